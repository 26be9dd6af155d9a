// Embedding a media pack into a saver executable: the archive is checked to
// be one our reader lists, then written as the saver's "MEDIADATA" 455
// resource. Shared by `ketra3d-pack embed` and the saver export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a copy of saver whose media pack is archive to output (output may be
// saver itself). The copy is written beside output and renamed over it, so
// on any failure output is left as it was. False with error set when the
// archive is not one our reader lists or a file cannot be read or written.
bool EmbedMediaPack(const std::string& saver, const std::vector<uint8_t>& archive, const std::string& output,
                    std::string& error);
