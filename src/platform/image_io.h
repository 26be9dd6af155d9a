// Image files written by the program and its tests: PNG from 0xAARRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rows top first; false when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);
// Reads a PNG (or any image stb reads) as 0xAARRGGBB pixels, rows top first.
bool ReadImage(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height);
