// The command-line export entry point (see export_command.h): collects the
// scene's files without a window and runs the same export as the editor.
#include "export/export_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/saver_export.h"
#include "export/scene_files.h"

namespace {

// Reports each progress line on stdout under the program's name and flushes at once, so the lines
// appear in order as the export runs, even when stdout goes to a pipe or a build log.
class PrintedProgress : public ExportProgress {
 public:
  void Line(const std::string& text) override {
    std::printf("ketra3d-editor: %s\n", text.c_str());
    std::fflush(stdout);
  }
};

}  // namespace

int RunExportCommand(int argc, char** argv) {
  // Exactly four arguments are accepted: the program, "--export", the INI and the scene; anything
  // else prints usage to stderr and exits with 2, which keeps wrong usage apart from a failed
  // export (1).
  if (argc != 4 || std::strcmp(argv[1], "--export") != 0) {
    std::fprintf(stderr,
                 "usage: ketra3d-editor --export EXPORT.ini SCENE.xml\n"
                 "Exports SCENE.xml as a stand-alone saver as EXPORT.ini describes; the scene's files\n"
                 "are read below the working folder. KETRA3D_SAVER_TEMPLATE names the saver to copy\n"
                 "(default: ketra3d-saver beside this program).\n");
    return 2;
  }
  ExportRequest request;
  request.iniPath = argv[2];
  request.sceneFile = argv[3];
  const char* saverTemplate = std::getenv("KETRA3D_SAVER_TEMPLATE");
  // An unset variable and an empty one both fall back to SaverBesideProgram.
  request.saverTemplate = saverTemplate != nullptr && saverTemplate[0] != '\0' ? saverTemplate : SaverBesideProgram();

  PrintedProgress progress;
  ExportFileList files;
  std::string error;
  progress.Line("collecting the files of " + request.sceneFile);
  // A failure here or in the export prints one line to stderr and returns 1; the export only gets
  // the collected file names.
  if (!CollectSceneFiles(request.sceneFile, ExportKind::kSaver, files, error)) {
    std::fprintf(stderr, "ketra3d-editor: export failed: %s\n", error.c_str());
    return 1;
  }
  request.files = files.Names();
  ExportResult result = ExportSaver(request, progress);
  if (!result.ok) {
    std::fprintf(stderr, "ketra3d-editor: export failed: %s\n", result.message.c_str());
    return 1;
  }
  return 0;
}
