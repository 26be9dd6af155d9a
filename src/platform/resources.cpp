// The appended resource table: parsing, lookup in the running executable
// (mapped once, read-only) and rewriting a copy with one resource replaced.
#include "platform/resources.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/file_io.h"

namespace {

// The last 8 bytes of any file that carries a table.
constexpr char kMagic[8] = {'K', 'E', 'T', 'R', 'A', 'R', 'E', 'S'};
constexpr uint32_t kVersion = 1;
constexpr size_t kEntrySize = 56;
constexpr size_t kTrailerSize = 24;
constexpr size_t kTypeSize = 32;

// memcpy reads from unaligned offsets. Bytes are taken in host order as they are, which matches
// the little-endian layout only on a little-endian host.
uint32_t Get32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }  // little-endian host
uint64_t Get64(const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }
// Appends the raw bytes of v in host order.
void Put32(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); }
void Put64(std::vector<uint8_t>& out, uint64_t v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 8); }

// The running executable mapped read-only, with the resources parsed from it pointing into that
// mapping.
struct OwnImage {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<ResourceView> resources;
};

// Built once by the static initializer on first call. The mapping is never unmapped, so views into
// it stay valid for the life of the process, and closing fd does not remove it. A failed open, a
// failed map or a damaged table leaves no resources.
const OwnImage& MapOwnImage() {
  static OwnImage image = [] {
    OwnImage img;
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return img;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        img.data = static_cast<const uint8_t*>(p);
        img.size = size_t(st.st_size);
        size_t imageSize;
        if (!ParseResourceTable(img.data, img.size, img.resources, imageSize)) img.resources.clear();
      }
    }
    close(fd);
    return img;
  }();
  return image;
}

// Matches id exactly and type without regard to case, and returns the first match.
const ResourceView* FindIn(const std::vector<ResourceView>& list, const char* type, uint32_t id) {
  for (const ResourceView& r : list)
    if (r.id == id && strcasecmp(r.type.c_str(), type) == 0) return &r;
  return nullptr;
}

}  // namespace

// Reads the trailer from the last 24 bytes. Without the magic there, the file has no table and
// imageSize stays equal to size.
bool ParseResourceTable(const uint8_t* file, size_t size, std::vector<ResourceView>& out,
                        size_t& imageSize) {
  out.clear();
  imageSize = size;
  if (size < kTrailerSize || std::memcmp(file + size - 8, kMagic, 8) != 0) return true;
  const uint8_t* trailer = file + size - kTrailerSize;
  uint64_t image = Get64(trailer);
  uint64_t count = Get32(trailer + 8);
  if (Get32(trailer + 12) != kVersion) return false;
  uint64_t tableEnd = size - kTrailerSize;
  // The count test ensures all entries fit after the image, so entries below is never less than
  // image.
  if (image > tableEnd || count > (tableEnd - image) / kEntrySize) return false;
  uint64_t entries = tableEnd - count * kEntrySize;
  for (uint64_t i = 0; i < count; i++) {
    const uint8_t* e = file + entries + i * kEntrySize;
    uint64_t offset = Get64(e + 40), length = Get64(e + 48);
    // Each blob must lie between the end of the image and the entries. With size 1000, image 800
    // and 2 entries, the entries start at 864, leaving 64 blob bytes. Offset 10 with length 60
    // then fails, because 60 > 54.
    if (offset > entries - image || length > entries - image - offset) return false;
    ResourceView view;
    // The type field may fill all 32 bytes with no NUL, so strnlen bounds the read.
    view.type.assign(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), kTypeSize));
    view.id = Get32(e + 32);
    view.data = file + image + offset;
    view.size = size_t(length);
    out.push_back(view);
  }
  imageSize = size_t(image);
  return true;
}

// A missing resource returns a view with an empty type and null data.
ResourceView FindOwnResource(const char* type, uint32_t id) {
  const ResourceView* found = FindIn(MapOwnImage().resources, type, id);
  return found ? *found : ResourceView{};
}

bool ReadResourceFromFile(const std::string& path, const char* type, uint32_t id,
                          std::vector<uint8_t>& out, std::string& error) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file, &error)) return false;
  std::vector<ResourceView> list;
  size_t imageSize;
  if (!ParseResourceTable(file.data(), file.size(), list, imageSize)) {
    error = "damaged resource table in " + path;
    return false;
  }
  const ResourceView* found = FindIn(list, type, id);
  if (!found) {
    error = "no " + std::string(type) + " " + std::to_string(id) + " resource in " + path;
    return false;
  }
  // The bytes are copied because file is freed on return.
  out.assign(found->data, found->data + found->size);
  return true;
}

bool UpdateResourceInFile(const std::string& source, const std::string& target, const char* type,
                          uint32_t id, const std::vector<uint8_t>& data, std::string& error) {
  // The 32-byte type field must keep room for a terminating NUL.
  if (std::strlen(type) >= kTypeSize) {
    error = "resource type name too long: " + std::string(type);
    return false;
  }
  std::vector<uint8_t> file;
  if (!ReadWholeFile(source, file, &error)) return false;
  std::vector<ResourceView> list;
  size_t imageSize;
  if (!ParseResourceTable(file.data(), file.size(), list, imageSize)) {
    error = "damaged resource table in " + source;
    return false;
  }

  // Every existing resource is copied in table order, with the matching one's data swapped in. A
  // new resource goes at the end.
  std::vector<Resource> resources;
  bool replaced = false;
  for (const ResourceView& r : list) {
    bool same = r.id == id && strcasecmp(r.type.c_str(), type) == 0;
    resources.push_back({r.type, r.id, same ? data : std::vector<uint8_t>(r.data, r.data + r.size)});
    replaced |= same;
  }
  if (!replaced) resources.push_back({type, id, data});

  // Only the image bytes are kept. The old blobs, entries and trailer are rebuilt below.
  std::vector<uint8_t> result(file.begin(), file.begin() + long(imageSize));
  std::vector<uint64_t> offsets;
  for (const Resource& r : resources) {
    // Offsets count from the end of the image: the first blob is at 0 and the second at the first
    // blob's size.
    offsets.push_back(result.size() - imageSize);
    result.insert(result.end(), r.data.begin(), r.data.end());
  }
  for (size_t i = 0; i < resources.size(); i++) {
    char name[kTypeSize] = {};
    std::memcpy(name, resources[i].type.data(), std::min(resources[i].type.size(), kTypeSize - 1));
    result.insert(result.end(), name, name + kTypeSize);
    Put32(result, resources[i].id);
    Put32(result, 0);
    Put64(result, offsets[i]);
    Put64(result, resources[i].data.size());
  }
  // The trailer fields are written in the order ParseResourceTable reads them.
  Put64(result, imageSize);
  Put32(result, uint32_t(resources.size()));
  Put32(result, kVersion);
  result.insert(result.end(), kMagic, kMagic + 8);

  struct stat st;
  // Keeps the permission bits of source, so a copied executable stays executable. The mode is 0755
  // when source cannot be stat-ed.
  unsigned mode = stat(source.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
  return WriteFileAtomically(target, result.data(), result.size(), mode, &error);
}
