// Exclusive temporary files (mkstemp) in $TMPDIR or /tmp.
#include "platform/temp_file.h"

#include "platform/file_io.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string TryWrite(const std::string& folder, const char* prefix, const void* data, size_t size) {
  std::string path = folder + "/" + std::string(prefix ? prefix : "").substr(0, 3) + "XXXXXX";
  int fd = mkstemp(path.data());  // creates the file exclusively, mode 0600
  if (fd < 0) return {};
  bool ok = WriteAllToDescriptor(fd, data, size);
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

}  // namespace

std::string WriteTempFile(const char* prefix, const void* data, size_t size) {
  // An unusable $TMPDIR (missing, read-only) falls back to /tmp.
  const char* env = std::getenv("TMPDIR");
  if (env != nullptr && env[0] != '\0') {
    std::string path = TryWrite(env, prefix, data, size);
    if (!path.empty()) return path;
  }
  return TryWrite("/tmp", prefix, data, size);
}
