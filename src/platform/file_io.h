// Whole-file reading and atomic whole-file writing (temporary file in the same
// folder, flushed, then renamed over the target), so a crash or a full disk
// never leaves a half-written file behind. POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes the whole block to an open descriptor, retrying short writes.
bool WriteAllToDescriptor(int fd, const void* data, size_t size);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr);

// mode: permission bits of the new file (e.g. 0644, 0755).
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode,
                         std::string* error = nullptr);
