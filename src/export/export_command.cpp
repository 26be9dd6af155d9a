// The command-line export entry point (see export_command.h).
#include "export/export_command.h"

#include <cstdio>

int RunExportCommand(int /*argc*/, char** /*argv*/) {
  std::fprintf(stderr, "ketra3d-editor: export is not available in this build\n");
  return 2;
}
