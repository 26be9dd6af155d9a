// Temporary files for readers that need a path: created exclusively with mode
// 0600 in $TMPDIR, else /tmp. The caller deletes the file when done.
#pragma once

#include <cstddef>
#include <string>

// Writes the block to a new temporary file named after the first three
// characters of prefix; returns its path, or an empty text on failure.
std::string WriteTempFile(const char* prefix, const void* data, size_t size);
