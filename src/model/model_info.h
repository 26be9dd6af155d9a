// Describers of the model-side file formats for `ketra3d-model info`: each
// turns a whole file in memory into "key: value" lines, or fails with one
// short reason. The tool picks a describer by the file's magic (or, for
// formats without one, its extension); a new format adds its function and
// one row to the tool's table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using ModelDescriber = bool (*)(const uint8_t* bytes, size_t size, std::string& out, std::string& error);

// EMD meshes: version, materials with their textures, bones, locators,
// objects, faces, GPU vertices after de-duplication, and the box.
bool DescribeEmd(const uint8_t* bytes, size_t size, std::string& out, std::string& error);
