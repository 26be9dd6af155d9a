// ketra3d-content-models OUTDIR: writes the demo's models, clips and graph
// under OUTDIR (Data/Meshes, Data/Anim).
#include <cstdio>
#include <string>
#include <vector>

#include "make_models.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ketra3d-content-models OUTDIR\n");
    return 2;
  }
  std::vector<std::string> report;
  std::string error;
  if (!WriteDemoModels(argv[1], report, error)) {
    std::fprintf(stderr, "ketra3d-content-models: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& line : report) std::printf("%s\n", line.c_str());
  return 0;
}
