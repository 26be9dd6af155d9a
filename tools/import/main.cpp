// ketra3d-import: turns an artist's model (glTF 2.0, OBJ, FBX, ... through
// Assimp) into our files: OUTDIR/<base>.EMD, one <base>_<animation>.ESA per
// skeletal animation, a starter <base>.eap graph, <base>_<camera>.ecm camera
// key files and the textures the model uses.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/import/assimp_loader.h"
#include "tools/import/model_output.h"

namespace {

// Prints to standard error, so it also serves as the error text after a bad option or a wrong
// count of paths; the default key step shown is kDefaultKeyStepMs.
void Usage() {
  std::fprintf(stderr,
               "usage: ketra3d-import [--key-step MS] [--anim-folder FOLDER] MODEL OUTDIR\n"
               "  writes OUTDIR/<base>.EMD, <base>_<animation>.ESA, <base>.eap, <base>_<camera>.ecm\n"
               "  and the model's textures (only those inside the model's folder).\n"
               "  --key-step MS       milliseconds between animation keys (default %d)\n"
               "  --anim-folder DIR   folder the graph names for its ESA files (default Data\\Anim\\)\n",
               kDefaultKeyStepMs);
}

// Models this big report each mesh and animation as they go.
constexpr std::uintmax_t kProgressFileSize = 4u << 20;

}  // namespace

// Exits with 0 on success or help, 2 on a bad command line and 1 when importing or writing fails;
// the model is fully imported before any output file is written.
int main(int argc, char** argv) {
  ImportOptions importOptions;
  OutputOptions outputOptions;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that is the last argument has no value, so it falls to the unknown-option branch
    // below and ends with usage.
    if ((arg == "--key-step" || arg == "--anim-folder") && i + 1 < argc) {
      std::string value = argv[++i];
      if (arg == "--anim-folder") {
        outputOptions.animFolder = value;
        continue;
      }
      char* end = nullptr;
      long step = std::strtol(value.c_str(), &end, 10);
      // Rejects an empty value, trailing text such as "33ms", and steps outside 1 to 10000, so the
      // int conversion below cannot overflow.
      if (end == value.c_str() || *end != '\0' || step <= 0 || step > 10000) {
        std::fprintf(stderr, "ketra3d-import: --key-step: %s is not a step of 1 to 10000 ms\n", value.c_str());
        return 2;
      }
      importOptions.keyStepMs = int(step);
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-' && arg.size() > 1) {
      std::fprintf(stderr, "ketra3d-import: unknown option %s\n", arg.c_str());
      Usage();
      return 2;
    } else {
      paths.push_back(arg);
    }
  }
  // Exactly two paths, the model then the output folder, in that order.
  if (paths.size() != 2) {
    Usage();
    return 2;
  }
  const std::string& model = paths[0];
  const std::string& outputFolder = paths[1];

  std::error_code code;
  std::uintmax_t size = std::filesystem::file_size(model, code);
  // A size that cannot be read only turns progress off; ImportModel reports the missing or
  // unreadable file itself.
  importOptions.progress = !code && size >= kProgressFileSize;
  if (importOptions.progress) std::fprintf(stderr, "ketra3d-import: reading %s\n", model.c_str());

  ImportResult imported;
  std::string error;
  if (!ImportModel(model, importOptions, imported, error)) {
    std::fprintf(stderr, "ketra3d-import: %s: %s\n", model.c_str(), error.c_str());
    return 1;
  }
  for (const std::string& warning : imported.warnings)
    std::fprintf(stderr, "ketra3d-import: %s: warning: %s\n", model.c_str(), warning.c_str());

  // "My Model.gltf" gives stem "My Model" and base name "My_Model"; a stem with no usable
  // characters gives "model".
  std::string baseName = SafeFileName(std::filesystem::path(model).stem().string(), "model");
  std::vector<std::string> written;
  if (!WriteModelFiles(imported, outputFolder, baseName, outputOptions, written, error)) {
    std::fprintf(stderr, "ketra3d-import: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& path : written) std::printf("wrote %s\n", path.c_str());
  return 0;
}
