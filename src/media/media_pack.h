// The media pack: the archive carried in the running executable as the
// "MEDIADATA" 455 resource, read one member at a time by name. Also the
// pack-or-disk loading that every resource loader shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/archive_reader.h"

// A read-only byte range over an archive in memory; empty when there is none.
struct PackView {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The running executable's own pack (empty when the resource is missing).
PackView GetPackView();

namespace MediaPack {

// Extracts a member; names match with either separator, any letter case, and
// an underscore standing for a separator. On failure out is empty.
bool Extract(const char* name, PackView view, std::vector<uint8_t>& out);

// Appends the archive's file entries (folders included) in archive order and
// returns their number (0 when the view holds no archive).
int List(PackView view, std::vector<ArchiveEntry>& out);

// Stages a block in a new temporary file (exclusive, mode 0600) for readers
// that need a path; returns the path, empty on failure. The caller deletes it.
std::string WriteTempFile(const char* prefix, const void* data, size_t size);

// The names asked of a pack that could not be extracted (missing or
// damaged), each once, in the order first asked: a scene that names a file
// its pack lacks shows up here instead of as a silent gap.
std::vector<std::string> FailedMembers();

// While one exists (on this thread), failed requests are not recorded: for
// loaders that look in a first place and then a second, or load something
// the pack may lack by design.
class ProbeScope {
 public:
  ProbeScope();
  ~ProbeScope();
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;
};

}  // namespace MediaPack

// Where a loader reads its files: from the pack (the saver) or from the disk
// relative to the working folder (the editor). Each loader keeps its own
// switch and loads through this one function.
// With fromPack set, a member missing from the pack is simply not loaded.
// On the disk, as in the pack, letter case is ignored when the exact name
// is missing.
bool LoadMediaFile(bool fromPack, const std::string& name, std::vector<uint8_t>& out);
