// The flare's textures: a soft corona, a filled circle and a ring, written
// as 32-bit TGA files under Data/Textures/Sun (the names the Flare and Sun
// types ask for).
#pragma once

#include <string>

bool WriteGlowTextures(const std::string& dataFolder);
