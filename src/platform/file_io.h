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

// A file mapped read-only into memory for as long as the object lives: large
// inputs are read without copying them into a buffer first.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool Open(const std::string& path, std::string* error = nullptr);
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr);

// The regular file path names, letter case ignored where the exact name is
// missing (scenes made on a system that ignores case name "sphere.EMD" for
// "Sphere.EMD"): path itself when it exists, else the first match found,
// folder by folder (every folder that matches is tried); "" for none.
std::string FindFileIgnoringCase(const std::string& path);

// mode: permission bits of the new file (e.g. 0644, 0755).
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode,
                         std::string* error = nullptr);
