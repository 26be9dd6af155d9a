// Writes the textures the demo's water reads: the environment cube
// (Textures/cubemap.dds) painted with the demo's sky, the fresnel ramp
// (Textures/fresnel_water_linear.bmp) and the foam image list
// (Textures/Water2/Water.ifl with its frames).
#pragma once

#include <string>

// dataFolder is the "Data" folder. False when a file could not be written.
bool WriteWaterTextures(const std::string& dataFolder);
