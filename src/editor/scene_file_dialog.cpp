// The scene file dialogs over GTK 3's file chooser (the open dialog is the
// toolkit's ChooseFile; saving needs GTK's save chooser, which asks before
// it replaces a file).
#include "editor/scene_file_dialog.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>

#include "gui/dialogs.h"

namespace {
std::string WorkingFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "";
}

// The chosen path, relative to the working folder when it lies inside it.
std::string Relative(const std::string& cwd, const std::string& chosen) {
  std::string name, folder;
  if (RelativeToWorkingFolder(cwd, chosen, name, folder)) return folder + name;
  return chosen;
}
}  // namespace

bool ChooseSceneFileToLoad(std::string& path) {
  std::string name, folder;
  if (!ChooseFile(name, folder, "Data\\Scenes\\", "*.xml")) return false;
  path = folder + name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return true;
}

bool ChooseSceneFileToSave(std::string& path) {
  static bool started = false;
  if (!started) {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    started = true;
  }
  std::string cwd = WorkingFolder();
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Select Scene to save", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT,
                                                  nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  std::string start = cwd + "/Data/Scenes/";
  if (g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, start.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Scene file (*.xml)");
  gtk_file_filter_add_pattern(filter, "*.xml");
  gtk_file_chooser_add_filter(chooser, filter);
  bool chosen = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      std::string full = name;
      g_free(name);
      if (full.find('.', full.find_last_of('/') + 1) == std::string::npos) full += ".xml";
      path = Relative(cwd, full);
      chosen = true;
    }
  }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  if (chdir(cwd.c_str()) != 0) return false;  // the dialog may have moved it
  return chosen;
}
