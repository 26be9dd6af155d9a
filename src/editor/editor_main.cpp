// ketra3d-editor: the scene editor. Run it in the folder that holds a scene's
// Data tree:
//   ketra3d-editor [SCENE.xml]              edit (the scene loaded at start)
//   ketra3d-editor --export EXPORT.ini SCENE.xml   write a stand-alone saver
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/editor_shell.h"
#include "export/export_command.h"

#ifndef KETRA_EDITOR_DATA_DIR
#define KETRA_EDITOR_DATA_DIR "."
#endif

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--export") == 0) return RunExportCommand(argc, argv);
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::fprintf(argc > 2 ? stderr : stdout,
                 "usage: ketra3d-editor [SCENE.xml]\n"
                 "       ketra3d-editor --export EXPORT.ini SCENE.xml\n"
                 "Run it in the folder that holds the scene's Data tree.\n");
    return argc > 2 ? 2 : 0;
  }
  EditorShellOptions options;
  if (argc == 2) options.scenePath = argv[1];
  const char* root = std::getenv("KETRA3D_EDITOR_DATA");
  options.dataRoot = root != nullptr && root[0] != '\0' ? root : KETRA_EDITOR_DATA_DIR;
  // KETRA3D_EDITOR_SIZE=WxH: the window's (and back buffer's) first size.
  if (const char* size = std::getenv("KETRA3D_EDITOR_SIZE")) {
    int w = 0, h = 0;
    if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240 && w <= 8192 && h <= 8192)
      options.width = w, options.height = h;
  }
  return RunEditorShell(options);
}
