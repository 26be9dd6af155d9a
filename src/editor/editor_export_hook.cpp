// The editor's export buttons over the saver export (see editor_export_hook.h).
#include "editor/editor_export_hook.h"

#include "export/saver_export.h"
#include "export/scene_files.h"
#include "log/log.h"
#include "platform/gtk_message_box.h"
#include "scene/scene.h"
#include "sound/sound_system.h"

namespace {

// Sends each progress line to the log, prefixed with "export: ".
class LoggedProgress : public ExportProgress {
 public:
  void Line(const std::string& text) override { TheLog().Write("export: %s", text.c_str()); }
};

// With no file name the result is empty, which makes both buttons skip collecting files; otherwise
// folder and name are joined as they stand.
std::string SceneFileOf(const Scene& scene) {
  return scene.sceneFileName.empty() ? std::string() : scene.sceneFolder + scene.sceneFileName;
}

// Off until ShowExportReports turns it on.
bool showReports = false;

bool Report(const ExportResult& result, const char* title, std::string* error) {
  // The outcome follows the GTK file chooser, so it shows in GTK too; where
  // GTK shows nothing the platform's box (or stderr alone) reports it.
  const MessageBoxKind kind = result.ok ? MessageBoxKind::kInformation : MessageBoxKind::kError;
  // With reports on, the GTK box is tried first, and the platform box is used only when GTK shows
  // nothing; with reports off, the platform box is used directly.
  if (!showReports || !ShowGtkMessageBox(result.message.c_str(), title, kind))
    ShowMessageBox(result.message.c_str(), title, kind);
  // On success error is left untouched.
  if (!result.ok && error != nullptr) *error = result.message;
  return result.ok;
}

}  // namespace

void ShowExportReports(bool show) { showReports = show; }

bool EditorExportSaver(Scene& scene, const std::string& descriptionFile, std::string* error) {
  ExportRequest request;
  request.iniPath = descriptionFile;
  request.sceneFile = SceneFileOf(scene);
  request.saverTemplate = SaverBesideProgram();
  ExportFileList files;
  // Without a scene file the request goes out with an empty file list.
  if (!request.sceneFile.empty())
    CollectExportFiles(scene.Services(), &TheSoundSystem(), request.sceneFile, ExportKind::kSaver, files);
  request.files = files.Names();
  LoggedProgress progress;
  return Report(ExportSaver(request, progress), "Export", error);
}

// Same flow as EditorExportSaver, without a description file or saver template.
bool EditorExportData(Scene& scene, std::string* error) {
  ExportDataRequest request;
  request.sceneFile = SceneFileOf(scene);
  ExportFileList files;
  if (!request.sceneFile.empty())
    CollectExportFiles(scene.Services(), &TheSoundSystem(), request.sceneFile, ExportKind::kData, files);
  request.files = files.Names();
  LoggedProgress progress;
  return Report(ExportData(request, progress), "Export data", error);
}
