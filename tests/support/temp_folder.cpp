// Temporary folders for tests (see temp_folder.h): mkdtemp makes them, the
// filesystem library removes them.
#include "temp_folder.h"

#include <stdlib.h>  // Required for: mkdtemp()

#include <filesystem>
#include <system_error>
#include <vector>

std::string MakeTempFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}

void RemoveFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;  // a folder already gone is what was wanted
  std::filesystem::remove_all(path, ignored);
}
