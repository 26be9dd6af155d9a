// GTK 3 dialogs (see gtk_dialogs.h): one GtkWindow per dialog with its
// controls in a grid, a nested main loop for modality, and the toolkit's
// signals turned into the handler's calls.
//
// [SECTION] The dialog window
// [SECTION] Signals
// [SECTION] Controls
// [SECTION] Entry points
#include "platform/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// [SECTION] The dialog window

class GtkDialogWindow : public DialogControls {
 public:
  // Only references are kept, so the template and the handler must outlive the window. No widget
  // exists until Run builds it.
  GtkDialogWindow(const DialogTemplate& dialog, DialogHandler& handler) : template_(dialog), handler_(handler) {}
  // Run destroys the window and clears window_ itself, so this runs only when Run was left before
  // its end.
  ~GtkDialogWindow() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  int Run(GtkWindow* owner, const std::string& layoutFile = {});

  bool Has(int id) const override { return controls_.count(id) != 0; }
  // window_ exists only between the start and end of Run, so this may be called from the handler
  // (for example OnInit), not before Run.
  void SetTitle(const std::string& title) override { gtk_window_set_title(GTK_WINDOW(window_), title.c_str()); }
  void SetText(int id, const std::string& text) override;
  void SetCheck(int id, bool checked) override;
  bool GetCheck(int id) const override;
  void Enable(int id, bool enabled) override;
  void SetRange(int id, int minimum, int maximum, int pageSize) override;
  void SetPos(int id, int position) override;
  int GetPos(int id) const override;
  void ListClear(int id) override;
  void ListAdd(int id, const std::string& text, intptr_t value) override;
  void ListSelect(int id, int index) override;
  int ListSelection(int id) const override;
  intptr_t ListValue(int id, int index) const override;
  void SetPicture(int id, const uint32_t* argb, int width, int height) override;
  // Nothing is torn down here. Run's loop sees ended_ after the current event and destroys the
  // window, and from now on no signal reaches the handler.
  void EndDialog(int result) override {
    result_ = result;
    ended_ = true;
  }
  // The child is modal over this window, and its own loop runs inside the handler's call. Control
  // returns to the handler, with the child's result, only after the child ends.
  int RunChild(const DialogTemplate& dialog, DialogHandler& handler) override {
    GtkDialogWindow child(dialog, handler);
    return child.Run(GTK_WINDOW(window_));
  }

  // There is one Control per template id. Each signal gets a pointer to it as user data, and
  // through dialog it reaches the handler.
  struct Control {
    GtkDialogWindow* dialog = nullptr;
    int id = 0;
    ControlKind kind = ControlKind::kLabel;
    GtkWidget* widget = nullptr;
    std::vector<intptr_t> values;  // list entries' item values
    std::vector<uint32_t> pixels;  // the picture, as cairo's ARGB32 (opaque, so unpremultiplied is fine)
    int pictureWidth = 0, pictureHeight = 0;
    // ChangeValue sets this before each move. It is not reset afterwards, so it holds the kind of
    // the last move until the next one.
    int scrollCode = kScrollThumbTrack;  // what the pending slider move is
  };

 private:
  friend struct Signals;
  // Changes the program makes are no user actions: signals raised while one is
  // under way are not reported.
  struct Quiet {
    explicit Quiet(GtkDialogWindow& d) : d_(d) { ++d_.quiet_; }
    ~Quiet() { --d_.quiet_; }
    GtkDialogWindow& d_;
  };
  // Unknown ids give nullptr, so every setter below quietly ignores ids the template does not
  // have.
  Control* Find(int id) {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
  }
  const Control* Find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
  }
  GtkWidget* MakeWidget(Control& c);
  void WriteLayout(const std::string& file);

  const DialogTemplate& template_;
  DialogHandler& handler_;
  GtkWidget* window_ = nullptr;
  std::map<int, Control> controls_;  // nodes stay put: signals hold their addresses
  int quiet_ = 0;
  bool ended_ = false;
  int result_ = 0;
};

// [SECTION] Signals

struct Signals {
  // Signals are dropped while any Quiet scope is open or once EndDialog has run, so the handler
  // never sees its own changes or late events.
  static bool Reporting(GtkDialogWindow::Control* c) { return c->dialog->quiet_ == 0 && !c->dialog->ended_; }

  // Serves both a check box's "toggled" and a push button's "clicked"; either way the handler gets
  // OnCommand with the control's id.
  static void Clicked(GtkWidget*, gpointer data) {
    auto* c = static_cast<GtkDialogWindow::Control*>(data);
    if (Reporting(c)) c->dialog->handler_.OnCommand(*c->dialog, c->id);
  }
  static void Changed(GtkWidget*, gpointer data) {
    auto* c = static_cast<GtkDialogWindow::Control*>(data);
    // Clearing the list or removing the selection leaves the active index at -1; such changes are
    // not reported as a choice.
    if (Reporting(c) && gtk_combo_box_get_active(GTK_COMBO_BOX(c->widget)) >= 0)
      c->dialog->handler_.OnSelEndOk(*c->dialog, c->id);
  }
  // Comes before the move: remembers what kind of move it is.
  static gboolean ChangeValue(GtkRange*, GtkScrollType scroll, gdouble, gpointer data) {
    auto* c = static_cast<GtkDialogWindow::Control*>(data);
    switch (scroll) {
      case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_LEFT: case GTK_SCROLL_STEP_UP:
        c->scrollCode = kScrollLineUp; break;
      case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_RIGHT: case GTK_SCROLL_STEP_DOWN:
        c->scrollCode = kScrollLineDown; break;
      case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_LEFT: case GTK_SCROLL_PAGE_UP:
        c->scrollCode = kScrollPageUp; break;
      case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_RIGHT: case GTK_SCROLL_PAGE_DOWN:
        c->scrollCode = kScrollPageDown; break;
      case GTK_SCROLL_START: c->scrollCode = kScrollTop; break;
      case GTK_SCROLL_END: c->scrollCode = kScrollBottom; break;
      // Drags and jumps made with the mouse fall here and are reported as thumb tracking.
      default: c->scrollCode = kScrollThumbTrack; break;
    }
    return FALSE;  // GTK moves the slider, then value-changed reports it
  }
  static void ValueChanged(GtkWidget*, gpointer data) {
    auto* c = static_cast<GtkDialogWindow::Control*>(data);
    // A spin button has no change-value step, so it always reports a thumb position; a slider
    // reports what ChangeValue recorded.
    int code = c->kind == ControlKind::kSpin ? kScrollThumbPosition : c->scrollCode;
    if (Reporting(c)) c->dialog->handler_.OnScroll(*c->dialog, c->id, code);
  }
  // The key or button that moved a slider is let go: the move is over.
  static gboolean KeyReleased(GtkWidget*, GdkEventKey*, gpointer data) {
    auto* c = static_cast<GtkDialogWindow::Control*>(data);
    // Connected after the default handler, so the slider has already moved when the end of the
    // move is reported.
    if (Reporting(c)) c->dialog->handler_.OnScroll(*c->dialog, c->id, kScrollEndTrack);
    return FALSE;
  }
  static gboolean ButtonReleased(GtkWidget*, GdkEventButton*, gpointer data) {
    auto* c = static_cast<GtkDialogWindow::Control*>(data);
    // Releasing the mouse first reports the final position, then the end of the move, as two
    // separate OnScroll calls.
    if (Reporting(c)) c->dialog->handler_.OnScroll(*c->dialog, c->id, kScrollThumbPosition);
    if (Reporting(c)) c->dialog->handler_.OnScroll(*c->dialog, c->id, kScrollEndTrack);
    return FALSE;
  }
  static gboolean Draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* c = static_cast<GtkDialogWindow::Control*>(data);
    if (c->pixels.empty()) return FALSE;
    // The surface wraps c->pixels without copying, so it is destroyed within this call, before
    // SetPicture can reallocate the vector. The stride is 4 bytes per ARGB32 pixel.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(c->pixels.data()), CAIRO_FORMAT_ARGB32, c->pictureWidth, c->pictureHeight,
        c->pictureWidth * 4);
    cairo_save(cr);
    // For example, a 100x55 picture in the 200x110 frame is scaled by 2 on each axis. A logo is
    // drawn at its own size, which SetPicture also gave the widget.
    if (c->kind == ControlKind::kPicture)  // stretched over the whole frame
      cairo_scale(cr, double(gtk_widget_get_allocated_width(widget)) / c->pictureWidth,
                  double(gtk_widget_get_allocated_height(widget)) / c->pictureHeight);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return FALSE;
  }
  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<GtkDialogWindow*>(data);
    if (!d->ended_) d->handler_.OnCommand(*d, d->template_.cancelButton);
    // Returning TRUE blocks GTK's default destroy. The window's close button acts like the cancel
    // button, and the handler decides whether to call EndDialog.
    return TRUE;  // the dialog ends through its handler, never under it
  }
  // Escape always means cancel. Enter means the default button, unless a push button has the
  // focus. Other keys go on to the widgets.
  static gboolean KeyPressed(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto* d = static_cast<GtkDialogWindow*>(data);
    if (d->ended_) return FALSE;
    if (event->keyval == GDK_KEY_Escape) {
      d->handler_.OnCommand(*d, d->template_.cancelButton);
      return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter) {
      GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
      // A push button with the focus is pressed by Enter itself; every other
      // control lets Enter through to the default button.
      if (focus != nullptr && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
      // Commits text typed into a spin button, so the handler reads the typed value, not the last
      // committed one.
      if (focus != nullptr && GTK_IS_SPIN_BUTTON(focus)) gtk_spin_button_update(GTK_SPIN_BUTTON(focus));
      if (!d->ended_) d->handler_.OnCommand(*d, d->template_.defaultButton);
      return TRUE;
    }
    return FALSE;
  }
};

// The signals get &c, which stays valid because map nodes never move. Group boxes and labels
// connect no signal and never report.
GtkWidget* GtkDialogWindow::MakeWidget(Control& c) {
  GtkWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::kGroupBox: {
      w = gtk_label_new("");
      PangoAttrList* bold = pango_attr_list_new();
      pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
      gtk_label_set_attributes(GTK_LABEL(w), bold);
      pango_attr_list_unref(bold);
      gtk_label_set_xalign(GTK_LABEL(w), 0);
      gtk_widget_set_margin_top(w, 6);
      break;
    }
    case ControlKind::kLabel:
      w = gtk_label_new("");
      gtk_label_set_xalign(GTK_LABEL(w), 0);
      break;
    case ControlKind::kCheckBox:
      w = gtk_check_button_new_with_label("");
      g_signal_connect(w, "toggled", G_CALLBACK(Signals::Clicked), &c);
      break;
    case ControlKind::kButton:
      w = gtk_button_new_with_label("");
      g_signal_connect(w, "clicked", G_CALLBACK(Signals::Clicked), &c);
      break;
    case ControlKind::kDropDown:
      w = gtk_combo_box_text_new();
      g_signal_connect(w, "changed", G_CALLBACK(Signals::Changed), &c);
      break;
    case ControlKind::kSlider:
      // The range is 0 to 100 until SetRange replaces it; the number is hidden and whole.
      w = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
      gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
      gtk_scale_set_digits(GTK_SCALE(w), 0);
      gtk_widget_set_size_request(w, 180, -1);
      gtk_widget_set_hexpand(w, TRUE);
      g_signal_connect(w, "change-value", G_CALLBACK(Signals::ChangeValue), &c);
      g_signal_connect(w, "value-changed", G_CALLBACK(Signals::ValueChanged), &c);
      g_signal_connect_after(w, "key-release-event", G_CALLBACK(Signals::KeyReleased), &c);
      g_signal_connect_after(w, "button-release-event", G_CALLBACK(Signals::ButtonReleased), &c);
      break;
    case ControlKind::kSpin:
      w = gtk_spin_button_new_with_range(0, 100, 1);
      gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(w), TRUE);
      g_signal_connect(w, "value-changed", G_CALLBACK(Signals::ValueChanged), &c);
      break;
    case ControlKind::kPicture:
    case ControlKind::kLogo:
      w = gtk_drawing_area_new();
      // A picture gets a fixed 200x110 frame and is stretched into it. A logo's size is set later
      // from its image in SetPicture.
      if (c.kind == ControlKind::kPicture) gtk_widget_set_size_request(w, 200, 110);
      g_signal_connect(w, "draw", G_CALLBACK(Signals::Draw), &c);
      break;
  }
  return w;
}

// Writes one line per control, "id x y width height", in window coordinates and in ascending id
// order, since controls_ is a std::map.
void GtkDialogWindow::WriteLayout(const std::string& file) {
  // Until the window is mapped and laid out, allocations are placeholders.
  for (int i = 0; i < 200 && !gtk_widget_get_mapped(window_); ++i) gtk_main_iteration_do(TRUE);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  std::string temp = file + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "w");
  // If the file cannot be opened, no layout is written, and Run goes on without any sign of it.
  if (out == nullptr) return;
  for (const auto& [id, c] : controls_) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(c.widget, window_, 0, 0, &x, &y);
    std::fprintf(out, "%d %d %d %d %d\n", id, x, y, gtk_widget_get_allocated_width(c.widget),
                 gtk_widget_get_allocated_height(c.widget));
  }
  std::fclose(out);
  std::rename(temp.c_str(), file.c_str());  // readers never see half a file
}

// The order is: build the window and the controls, let OnInit fill them in, show the window, focus
// the default button, optionally write the layout, then loop until EndDialog sets ended_ and
// return its result.
int GtkDialogWindow::Run(GtkWindow* owner, const std::string& layoutFile) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  if (owner != nullptr) gtk_window_set_transient_for(window, owner);
  gtk_window_set_position(window, owner != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(window_), 12);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_add(GTK_CONTAINER(window_), grid);

  for (const ControlDesc& desc : template_.controls) {
    // A duplicate id in the template reuses the same entry. Its widget pointer is replaced, while
    // the earlier widget stays in the grid with no entry of its own.
    Control& c = controls_[desc.id];
    c.dialog = this, c.id = desc.id, c.kind = desc.kind;
    c.widget = MakeWidget(c);
    gtk_grid_attach(GTK_GRID(grid), c.widget, desc.column, desc.row, desc.columnSpan, desc.rowSpan);
  }
  g_signal_connect(window_, "delete-event", G_CALLBACK(Signals::Delete), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(Signals::KeyPressed), this);

  // OnInit runs before the window is shown, so its setters fill the controls in before the user
  // can see or touch them.
  handler_.OnInit(*this);
  gtk_widget_show_all(window_);
  if (const Control* ok = Find(template_.defaultButton)) gtk_widget_grab_focus(ok->widget);
  if (!layoutFile.empty()) WriteLayout(layoutFile);
  while (!ended_) gtk_main_iteration_do(TRUE);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  // Let the server see the window go before the caller carries on.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return result_;
}

// [SECTION] Controls

void GtkDialogWindow::SetText(int id, const std::string& text) {
  Control* c = Find(id);
  if (c == nullptr) return;
  Quiet quiet(*this);
  // Labels and group boxes take the text as their label; buttons and check boxes take it as their
  // caption. Other kinds ignore it.
  if (GTK_IS_LABEL(c->widget)) gtk_label_set_text(GTK_LABEL(c->widget), text.c_str());
  else if (GTK_IS_BUTTON(c->widget)) gtk_button_set_label(GTK_BUTTON(c->widget), text.c_str());
}

void GtkDialogWindow::SetCheck(int id, bool checked) {
  Control* c = Find(id);
  // Only toggle buttons (check boxes) take this; other ids are ignored.
  if (c == nullptr || !GTK_IS_TOGGLE_BUTTON(c->widget)) return;
  Quiet quiet(*this);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->widget), checked);
}

bool GtkDialogWindow::GetCheck(int id) const {
  const Control* c = Find(id);
  return c != nullptr && GTK_IS_TOGGLE_BUTTON(c->widget) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget));
}

void GtkDialogWindow::Enable(int id, bool enabled) {
  if (Control* c = Find(id)) gtk_widget_set_sensitive(c->widget, enabled);
}

void GtkDialogWindow::SetRange(int id, int minimum, int maximum, int pageSize) {
  Control* c = Find(id);
  if (c == nullptr) return;
  Quiet quiet(*this);
  if (c->kind == ControlKind::kSlider) {
    gtk_range_set_range(GTK_RANGE(c->widget), minimum, maximum);
    // The step is always 1, and pageSize is used for page moves; kinds other than slider and spin
    // are ignored.
    gtk_range_set_increments(GTK_RANGE(c->widget), 1, pageSize);
  } else if (c->kind == ControlKind::kSpin) {
    gtk_spin_button_set_range(GTK_SPIN_BUTTON(c->widget), minimum, maximum);
    gtk_spin_button_set_increments(GTK_SPIN_BUTTON(c->widget), 1, pageSize);
  }
}

void GtkDialogWindow::SetPos(int id, int position) {
  Control* c = Find(id);
  if (c == nullptr) return;
  Quiet quiet(*this);
  // Setting the value raises value-changed, which Quiet keeps from the handler.
  if (c->kind == ControlKind::kSlider) gtk_range_set_value(GTK_RANGE(c->widget), position);
  else if (c->kind == ControlKind::kSpin) gtk_spin_button_set_value(GTK_SPIN_BUTTON(c->widget), position);
}

int GtkDialogWindow::GetPos(int id) const {
  const Control* c = Find(id);
  if (c == nullptr) return 0;
  // A slider's value is a double; lround takes it to the nearest whole number, so 49.5 gives 50.
  if (c->kind == ControlKind::kSlider) return static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(c->widget))));
  if (c->kind == ControlKind::kSpin) return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(c->widget));
  return 0;
}

void GtkDialogWindow::ListClear(int id) {
  Control* c = Find(id);
  if (c == nullptr || c->kind != ControlKind::kDropDown) return;
  Quiet quiet(*this);
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c->widget));
  // values is cleared together with the entries, so ListValue's indices keep matching the list's
  // positions.
  c->values.clear();
}

void GtkDialogWindow::ListAdd(int id, const std::string& text, intptr_t value) {
  Control* c = Find(id);
  if (c == nullptr || c->kind != ControlKind::kDropDown) return;
  Quiet quiet(*this);
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c->widget), text.c_str());
  // An entry's index in the list is its position in values, since both grow by one here.
  c->values.push_back(value);
}

void GtkDialogWindow::ListSelect(int id, int index) {
  Control* c = Find(id);
  if (c == nullptr || c->kind != ControlKind::kDropDown) return;
  Quiet quiet(*this);
  // An index of -1 removes the selection.
  gtk_combo_box_set_active(GTK_COMBO_BOX(c->widget), index);
}

int GtkDialogWindow::ListSelection(int id) const {
  const Control* c = Find(id);
  if (c == nullptr || c->kind != ControlKind::kDropDown) return -1;
  // Gives -1 when nothing is selected or the id is not a drop-down.
  return gtk_combo_box_get_active(GTK_COMBO_BOX(c->widget));
}

intptr_t GtkDialogWindow::ListValue(int id, int index) const {
  const Control* c = Find(id);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->values.size())) return -1;
  return c->values[static_cast<size_t>(index)];
}

void GtkDialogWindow::SetPicture(int id, const uint32_t* argb, int width, int height) {
  Control* c = Find(id);
  if (c == nullptr || width <= 0 || height <= 0) return;
  // Copies width times height pixels, so argb must hold that many. Non-positive sizes are ignored
  // and the old picture is kept.
  c->pixels.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
  c->pictureWidth = width, c->pictureHeight = height;
  if (c->kind == ControlKind::kLogo) gtk_widget_set_size_request(c->widget, width, height);
  gtk_widget_queue_draw(c->widget);
}

}  // namespace

// [SECTION] Entry points

bool GtkDialogsAvailable() {
  // GTK is initialised once, on the first call, and the result is kept; without a display this
  // stays false and is not retried.
  static const bool available = gtk_init_check(nullptr, nullptr);
  return available;
}

int RunGtkDialog(const DialogTemplate& dialog, DialogHandler& handler, const std::string& layoutFile) {
  // Gives -1 when GTK cannot be used; otherwise the dialog runs top-level with no owner.
  if (!GtkDialogsAvailable()) return -1;
  GtkDialogWindow window(dialog, handler);
  return window.Run(nullptr, layoutFile);
}

bool OpenAddressWithDesktop(const std::string& address) {
  // The address is passed as one argument to the program, with no shell, so its characters are not
  // interpreted.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(address.c_str()), nullptr};
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the program itself; the
  // dialog does not wait for the browser.
  gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  // Reports only whether the program was started, not whether it managed to open the address.
  return started;
}
