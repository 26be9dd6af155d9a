// ketra3d-model: tools for model-side files.
//   ketra3d-model info FILE        "key: value" lines about FILE
//   ketra3d-model markers OUTDIR   writes the editor's marker meshes
// A file that cannot be read gives one line on stderr and exit status 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/anim_info.h"
#include "model/camera_keys.h"
#include "model/emd_markers.h"
#include "model/model_info.h"
#include "platform/file_io.h"

namespace {

// One row per format: a file is described by the first row whose magic
// starts the file or, for a row without magic, whose extension ends the name
// (letter case ignored).
struct DescriberRow {
  const char* magic;      // null: none
  size_t magicSize;
  const char* extension;  // with the dot, or null
  ModelDescriber describe;
};

const DescriberRow kDescribers[] = {
    {"emd\0", 4, nullptr, DescribeEmd},
    {"ecm\0", 4, nullptr, DescribeCameraKeys},
    {"esa\0", 4, nullptr, DescribeEsa},
    {"efa\0", 4, nullptr, DescribeEfa},
    {nullptr, 0, ".eap", DescribeAnimGraph},
};

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = text[text.size() - n + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

int Fail(const std::string& file, const std::string& what) {
  std::fprintf(stderr, "ketra3d-model: %s: %s\n", file.c_str(), what.c_str());
  return 1;
}

int Info(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return Fail(path, "cannot read the file");
  for (const DescriberRow& row : kDescribers) {
    const bool byMagic = row.magic && bytes.size() >= row.magicSize &&
                         std::memcmp(bytes.data(), row.magic, row.magicSize) == 0;
    const bool byName = !row.magic && row.extension && EndsWithNoCase(path, row.extension);
    if (!byMagic && !byName) continue;
    std::string out, error;
    if (!row.describe(bytes.data(), bytes.size(), out, error)) return Fail(path, error);
    std::fputs(out.c_str(), stdout);
    return 0;
  }
  return Fail(path, "not a model, animation or camera file this tool knows");
}

int Usage() {
  std::fprintf(stderr,
               "usage: ketra3d-model info FILE\n"
               "       ketra3d-model markers OUTDIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string command = argv[1];
  if (command == "info") return Info(argv[2]);
  if (command == "markers") {
    std::string error;
    if (!WriteEmdMarkers(argv[2], error)) return Fail(argv[2], error);
    return 0;
  }
  return Usage();
}
