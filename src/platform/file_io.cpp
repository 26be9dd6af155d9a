// Whole-file reading and atomic writing on POSIX.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/fixed_text.h"

namespace {

// Builds "what path: reason" from errno, so it has to be called right after the failing call and
// before any other call that could change errno. A null error pointer skips the message.
void SetError(std::string* error, const std::string& what, const std::string& path) {
  if (error) *error = what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool WriteAllToDescriptor(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  // write may take fewer bytes than asked. For example, with 10 bytes, a write of 4 moves p on by
  // 4 and leaves 6 for the next pass. EINTR is retried. A result of 0 counts as failure so the
  // loop cannot spin forever.
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

MappedFile::~MappedFile() {
  // An empty file is never mapped, so data_ stays null and size_ stays 0. That pair means there is
  // nothing to unmap.
  if (data_ != nullptr && size_ != 0) munmap(const_cast<uint8_t*>(data_), size_);
}

bool MappedFile::Open(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot open", path);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file: " + path;
    close(fd);
    return false;
  }
  bool ok = true;
  // mmap rejects a length of 0, so an empty regular file is not mapped: Open succeeds with data()
  // null and size() 0.
  if (st.st_size > 0) {
    void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      SetError(error, "cannot read", path);
      ok = false;
    } else {
      // This is only a read-ahead hint, and its result is ignored.
      madvise(p, size_t(st.st_size), MADV_SEQUENTIAL);
      data_ = static_cast<const uint8_t*>(p);
      size_ = size_t(st.st_size);
    }
  }
  // The mapping stays valid after its descriptor is closed, so the descriptor is not kept.
  close(fd);
  return ok;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot open", path);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file: " + path;
    close(fd);
    return false;
  }
  // The buffer is sized from fstat. If the file ends early (read gives 0) or read fails, done
  // stays short of the size and the whole read is reported as failed.
  out.resize(size_t(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  if (done != out.size()) {
    SetError(error, "cannot read", path);
    out.clear();
    return false;
  }
  return true;
}

namespace {

// The file below folder whose path parts match parts[at..] without regard
// to letter case; every folder that matches a part is tried in turn.
std::filesystem::path FindParts(const std::filesystem::path& folder, const std::vector<std::string>& parts,
                                size_t at) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With every part matched, only a regular file counts. A folder at this point gives an empty
  // path, so the caller tries its next candidate.
  if (at == parts.size()) return fs::is_regular_file(folder, ec) ? folder : fs::path();
  // An unreadable folder sets ec and ends this branch with no match instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!EqualsNoCase(it->path().filename().c_str(), parts[at].c_str())) continue;
    // The search is depth first with backtracking. For "a/b.txt" with folders "A" and "a", "A" is
    // searched fully before "a" is tried.
    fs::path found = FindParts(it->path(), parts, at + 1);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The exact name wins, so the directory walk runs only when it is missing.
  if (fs::is_regular_file(path, ec)) return path;
  std::vector<std::string> parts;
  // relative_path drops the root "/", and "." parts are skipped. For example,
  // "./Scenes/sphere.EMD" gives the parts "Scenes" and "sphere.EMD".
  for (const fs::path& part : fs::path(path).relative_path())
    if (!part.empty() && part != ".") parts.push_back(part.string());
  if (parts.empty()) return "";
  // An absolute path is searched from "/", a relative one from the current folder.
  fs::path found = FindParts(!path.empty() && path[0] == '/' ? fs::path("/") : fs::path("."), parts, 0);
  // Removes the leading "./" that the search from "." puts on every match, giving
  // "Scenes/Sphere.EMD" and not "./Scenes/Sphere.EMD".
  return found.empty() ? "" : found.lexically_normal().string();
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode,
                         std::string* error) {
  // The temporary file sits in the target's folder so rename stays on one file system and swaps
  // the name in one step. mkstemp overwrites the six X's in place.
  std::string temp = path + ".tmpXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    SetError(error, "cannot create a temporary file beside", path);
    return false;
  }
  // The steps short-circuit in order. fchmod sets mode on the new file in place of mkstemp's own
  // permissions, and fsync puts the data on disk before the rename makes it visible under the
  // target name.
  bool ok = WriteAllToDescriptor(fd, data, size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (!ok) SetError(error, "cannot write", temp);
  // close can report a write failure deferred until then. The message is set only when no earlier
  // step failed, so the first cause is kept.
  if (close(fd) != 0 && ok) {
    SetError(error, "cannot write", temp);
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, "cannot replace", path);
    ok = false;
  }
  // On any failure the temporary file is removed and the target keeps its old contents.
  if (!ok) unlink(temp.c_str());
  return ok;
}
