// The demo terrain's pictures: its ground layers (Textures/Terra, with the black base), the
// grass blades (Textures/Grass) and the decals (Textures/Decals).
#pragma once

#include <string>

// dataFolder is the "Data" folder; the subfolders are made here. False when a file could not
// be written.
bool WriteTerrainTextures(const std::string& dataFolder);
