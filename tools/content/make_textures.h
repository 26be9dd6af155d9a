// Writes the demo's textures under DATA/Textures (with SkyBox/ and Sun/).
#pragma once

#include <string>

#include "content_image.h"

// dataFolder is the "Data" folder; its subfolders must exist. False when a
// file could not be written.
bool WriteDemoTextures(const std::string& dataFolder);

// The sky's colour seen along a unit direction (y up): the one sky of the
// demo, painted on its sky box and in the water's environment cube.
Rgba SkyColour(float dx, float dy, float dz);
