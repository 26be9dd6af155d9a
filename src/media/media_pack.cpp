// Media pack access over the executable's resource table.
#include "media/media_pack.h"

#include <algorithm>

#include "platform/file_io.h"
#include "platform/resources.h"
#include "platform/temp_file.h"

PackView GetPackView() {
  ResourceView resource = FindOwnResource(kMediaDataType, kMediaDataId);
  return {resource.data, resource.size};
}

namespace MediaPack {

bool Extract(const char* name, PackView view, std::vector<uint8_t>& out) {
  ArchiveReader reader;
  return reader.Extract(view.data, view.size, name, out);
}

int List(PackView view, std::vector<ArchiveEntry>& out) {
  ArchiveReader reader;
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
  return ReadWholeFile(path, out);
}
