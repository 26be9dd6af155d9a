// Runs the export command as `ketra3d-editor --export EXPORT.ini SCENE.xml`
// does, for the end-to-end test and for trying the export from a shell
// (ketra3d-export-cli --export EXPORT.ini SCENE.xml).
#include "export/export_command.h"

int main(int argc, char** argv) { return RunExportCommand(argc, argv); }
