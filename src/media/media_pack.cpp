// Media pack access over the executable's resource table.
#include "media/media_pack.h"

#include <algorithm>
#include <mutex>

#include "platform/file_io.h"
#include "platform/resources.h"
#include "platform/temp_file.h"

PackView GetPackView() {
  ResourceView resource = FindOwnResource(kMediaDataType, kMediaDataId);
  return {resource.data, resource.size};
}

namespace MediaPack {

namespace {

// failedMutex guards failedMembers across threads; probeDepth is per thread, so a ProbeScope on
// one thread never silences failures on another.
std::mutex failedMutex;
std::vector<std::string> failedMembers;
thread_local int probeDepth = 0;

// Inside any ProbeScope nothing is recorded; otherwise a name that MemberNamesMatch equates with a
// known one (for example, differing only in case or separator) is dropped, so the first spelling
// asked is the one kept.
void RecordFailure(const char* name) {
  if (probeDepth > 0) return;
  std::lock_guard<std::mutex> lock(failedMutex);
  for (const std::string& known : failedMembers)
    if (MemberNamesMatch(known.c_str(), name)) return;
  failedMembers.emplace_back(name);
}

}  // namespace

bool Extract(const char* name, PackView view, std::vector<uint8_t>& out) {
  ArchiveReader reader;
  if (reader.Extract(view.data, view.size, name, out)) return true;
  RecordFailure(name);
  return false;
}

ProbeScope::ProbeScope() { ++probeDepth; }
ProbeScope::~ProbeScope() { --probeDepth; }

// Returns a copy taken under the lock, so callers may read it while other threads keep recording.
std::vector<std::string> FailedMembers() {
  std::lock_guard<std::mutex> lock(failedMutex);
  return failedMembers;
}

int List(PackView view, std::vector<ArchiveEntry>& out) {
  ArchiveReader reader;
  // A negative result from the reader, meaning no archive could be read, is reported as 0 entries.
  return std::max(0, reader.List(view.data, view.size, out));
}

std::string WriteTempFile(const char* prefix, const void* data, size_t size) {
  return ::WriteTempFile(prefix, data, size);
}

}  // namespace MediaPack

bool LoadMediaFile(bool fromPack, const std::string& name, std::vector<uint8_t>& out) {
  if (fromPack) return MediaPack::Extract(name.c_str(), GetPackView(), out);
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (ReadWholeFile(path, out)) return true;
  // Only a miss pays for searching the folders.
  const std::string found = FindFileIgnoringCase(path);
  // A found path equal to path already failed to read, so it is not tried again.
  return !found.empty() && found != path && ReadWholeFile(found, out);
}
