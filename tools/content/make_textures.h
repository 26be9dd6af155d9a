// Writes the demo's textures under DATA/Textures (with SkyBox/ and Sun/).
#pragma once

#include <string>

// dataFolder is the "Data" folder; its subfolders must exist. False when a
// file could not be written.
bool WriteDemoTextures(const std::string& dataFolder);
