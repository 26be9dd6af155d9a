// The editor's export hook until the saver export is linked in: it logs
// that the export is not built and reports failure.
#include "editor/editor_export_hook.h"

#include <cstdio>

#include "log/log.h"

namespace {
bool NotBuilt(std::string* error) {
  TheLog().Write("export not built");
  std::fprintf(stderr, "export not built\n");
  if (error != nullptr) *error = "export not built";
  return false;
}
}  // namespace

bool EditorExportSaver(Scene& scene, const std::string& descriptionFile, std::string* error) {
  (void)scene;
  (void)descriptionFile;
  return NotBuilt(error);
}

bool EditorExportData(Scene& scene, std::string* error) {
  (void)scene;
  return NotBuilt(error);
}
