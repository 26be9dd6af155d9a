// Path functions, the below-the-folder check, and copy and delete of trees
// for the saver export (see export_paths.h).
#include "export/export_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/file_io.h"

namespace exportpath {

namespace fs = std::filesystem;

std::string FolderPart(const std::string& path) {
  size_t last = path.find_last_of("/\\");
  if (last == std::string::npos || last == 0) return "";
  return path.substr(0, last + 1);
}

std::string FilePart(const std::string& path) {
  size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string RelativeTo(const std::string& path, const std::string& base) {
  return path.size() < base.size() ? std::string() : path.substr(base.size());
}

std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  fs::path target = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  // A trailing separator leaves an empty last part in base.
  return b == base.end() || (std::next(b) == base.end() && b->empty());
}

bool ResolveBelow(const fs::path& base, const std::string& relative, bool strictlyBelow, fs::path& out,
                  std::string& error) {
  const std::string quoted = "\"" + relative + "\"";
  std::string value = ForwardSlashes(relative);
  if (value.empty()) {
    error = "an empty path";
    return false;
  }
  if (value[0] == '/' || (value.size() >= 2 && value[1] == ':')) {
    error = quoted + " is an absolute path";
    return false;
  }
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find('/', start);
    if (end == std::string::npos) end = value.size();
    if (value.compare(start, end - start, "..") == 0 && end - start == 2) {
      error = quoted + " goes up a folder (\"..\")";
      return false;
    }
    start = end + 1;
  }
  fs::path joined = base / fs::path(value);
  if (!IsWithin(joined, base)) {
    error = quoted + " leaves the folder " + base.string() + " through a symbolic link";
    return false;
  }
  if (strictlyBelow) {
    std::error_code ec;
    if (fs::weakly_canonical(joined, ec) == fs::weakly_canonical(base, ec)) {
      error = quoted + " names the folder " + base.string() + " itself";
      return false;
    }
  }
  out = joined.lexically_normal();
  return true;
}

bool DeleteTree(const fs::path& folder, std::string& error) {
  std::error_code ec;
  // remove_all takes a link as a link: neither the folder itself nor any
  // entry below it is followed when it is one.
  fs::remove_all(folder, ec);
  if (ec) {
    error = "cannot delete " + folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool CopyIntoTree(const fs::path& source, const fs::path& dest, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(source.string(), bytes, &error)) return false;
  std::error_code ec;
  if (dest.has_parent_path()) fs::create_directories(dest.parent_path(), ec);
  if (ec) {
    error = "cannot create " + dest.parent_path().string() + ": " + ec.message();
    return false;
  }
  struct stat st;
  unsigned mode = stat(source.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
  // Written beside dest and renamed over it: a link standing at dest is
  // replaced, not written through.
  return WriteFileAtomically(dest.string(), bytes.data(), bytes.size(), mode, &error);
}

}  // namespace exportpath
