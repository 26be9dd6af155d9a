// The GTK 3 message box (see gtk_message_box.h). GTK is started on first
// use, as the file chooser starts it; the box is destroyed and pending GTK
// events drained before returning, so it disappears at once.
#include "platform/gtk_message_box.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Headless runs under SDL's offscreen and dummy drivers (the tests that
// draw) get no box, even with a display at hand.
bool BoxesWanted() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver == nullptr || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

}  // namespace

bool ShowGtkMessageBox(const char* text, const char* title, MessageBoxKind kind) {
  if (!BoxesWanted()) return false;
  static bool started = false;
  if (!started) {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    started = true;
  }
  std::fprintf(stderr, "%s: %s\n", title, text);
  const GtkMessageType type = kind == MessageBoxKind::kError     ? GTK_MESSAGE_ERROR
                              : kind == MessageBoxKind::kWarning ? GTK_MESSAGE_WARNING
                                                                 : GTK_MESSAGE_INFO;
  // "%s": the text is shown as it is, never read as a format.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), title);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
}
