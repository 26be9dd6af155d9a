// The open-file dialog over GTK 3's file chooser. GTK is started on first
// use; the dialog runs its own loop and is destroyed before returning, with
// pending GTK events drained so the window disappears at once.
#include "platform/file_chooser.h"

#include <gtk/gtk.h>

bool OpenFileDialog(const char* title, const char* startFolder, const char* filter, std::string& chosenPath) {
  static bool started = false;
  if (!started) {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    started = true;
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (startFolder != nullptr && startFolder[0] != '\0') gtk_file_chooser_set_current_folder(chooser, startFolder);
  if (filter != nullptr && filter[0] != '\0') {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter);
    gtk_file_filter_add_pattern(f, filter);
    gtk_file_chooser_add_filter(chooser, f);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "*");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
  }
  bool picked = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      chosenPath = name;
      g_free(name);
      picked = g_file_test(chosenPath.c_str(), G_FILE_TEST_IS_REGULAR);  // the file must exist
    }
  }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return picked;
}
