// The open-file and save-file dialogs over GTK 3's file chooser. GTK is started on first
// use; the dialog runs its own loop and is destroyed before returning, with
// pending GTK events drained so the window disappears at once.
#include "platform/file_chooser.h"

#include <gtk/gtk.h>

std::string WithDefaultExtension(const std::string& path, const char* extension) {
  if (extension == nullptr) return path;
  while (*extension == '.') ++extension;
  if (*extension == '\0' || path.empty()) return path;
  const size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name's leading dot (a hidden file) is no extension.
  if (name.find('.', 1) != std::string::npos) return path;
  return path + "." + extension;
}

namespace {
bool StartGtk() {
  static bool started = false;
  if (!started) started = gtk_init_check(nullptr, nullptr);
  return started;
}

void AddFilter(GtkFileChooser* chooser, const char* filter) {
  if (filter == nullptr || filter[0] == '\0') return;
  GtkFileFilter* f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, filter);
  gtk_file_filter_add_pattern(f, filter);
  gtk_file_chooser_add_filter(chooser, f);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "*");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
}

// Runs the dialog; the chosen path, or "" when cancelled. The dialog is gone
// (its events drained) on return.
std::string Run(GtkWidget* dialog) {
  std::string chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return chosen;
}
}  // namespace

bool OpenFileDialog(const char* title, const char* startFolder, const char* filter, std::string& chosenPath) {
  if (!StartGtk()) return false;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (startFolder != nullptr && startFolder[0] != '\0') gtk_file_chooser_set_current_folder(chooser, startFolder);
  AddFilter(chooser, filter);
  std::string chosen = Run(dialog);
  if (chosen.empty() || !g_file_test(chosen.c_str(), G_FILE_TEST_IS_REGULAR)) return false;  // the file must exist
  chosenPath = chosen;
  return true;
}

bool SaveFileDialog(const char* title, const char* startFolder, const char* filter, const char* defaultExtension,
                    std::string& chosenPath) {
  if (!StartGtk()) return false;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (startFolder != nullptr && g_file_test(startFolder, G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, startFolder);
  AddFilter(chooser, filter);
  std::string chosen = Run(dialog);
  if (chosen.empty() || g_file_test(chosen.c_str(), G_FILE_TEST_IS_DIR)) return false;
  chosenPath = WithDefaultExtension(chosen, defaultExtension);
  return true;
}
