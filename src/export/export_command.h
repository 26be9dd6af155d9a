// The command-line form of the saver export, for build pipelines:
//   ketra3d-editor --export EXPORT.ini SCENE.xml
// It runs the same export as the editor's button, without a window.
#pragma once

// argv[0] is the program, argv[1] "--export"; returns the process exit code
// and prints progress lines, or one clear message on failure.
int RunExportCommand(int argc, char** argv);
