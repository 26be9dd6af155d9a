// The GuiManager's frame (mouse state machine, clicks, wheel, dialogs), its
// events, builders and operations by control name, and the opening and
// polling of the colour picker and the text entry window.
//
// [SECTION] Frame  [SECTION] Events  [SECTION] Builders  [SECTION] By name
// [SECTION] Dialogs
#include "gui/gui_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/fixed_text.h"
#include "gui/dialogs.h"
#include "platform/input_devices.h"

namespace {
// Pointer travel allowed between the presses of a double or triple click, checked per axis from
// the first press of the series. For example, a first press at (100, 100) and a second at (103,
// 105) differ by 5 in y, so the second press starts a new count.
constexpr float kDoubleClickSlop = 4;  // layout units the pointer may move between the clicks of a double click

// Adapts GetClipboardText's std::string to the toolkit's char-buffer hook. On failure it returns
// false and leaves out untouched; otherwise the text goes into out through CopyTextTo, bounded by
// size.
bool PlatformClipboardGet(char* out, int size) {
  std::string text;
  if (!GetClipboardText(text)) return false;
  CopyTextTo(out, size_t(size), text.c_str());
  return true;
}
}  // namespace

GuiManager::GuiManager(RenderDevice* device, TextureCache* textures) : renderer_(device, textures) {
  // Hooks are installed only where none is set, so clipboard functions assigned before the manager
  // is constructed are kept.
  if (Gui().getClipboard == nullptr) Gui().getClipboard = &PlatformClipboardGet;
  if (Gui().setClipboard == nullptr) Gui().setClipboard = &SetClipboardText;
}

GuiManager::~GuiManager() {
  // The tree is destroyed first, then the shared focus and input pointers are cleared, so the
  // shared state keeps no pointer into deleted widgets or into the last frame's InputState.
  DestroyChildren();
  Gui().focused = nullptr;
  Gui().input = nullptr;
}

bool GuiManager::Init(const char* skinFile, const char* dataRoot) {
  // The order matters: the root is reskinned, the old tree and its capture and focus are dropped,
  // and then the skin is loaded. Calling Init again therefore deletes the previous dialogs before
  // new ones are made.
  modalState_ = 0;
  Widget::ApplySkin(renderer_);  // the root covers everything: 3200 x 3200
  DestroyChildren();
  capture_ = nullptr;
  Gui().focused = nullptr;
  // The load result is only returned at the end, so the two dialogs are built even when the skin
  // file could not be read.
  bool loaded = renderer_.LoadSkin(skinFile, dataRoot);

  // The picker is attached to the root before it is named and skinned. It stays hidden until
  // OpenColorPicker, and its listener is the manager, so its buttons' events reach Notify.
  picker_ = new ColorPickerWindow;
  AddChild(picker_);
  picker_->SetName("IDD_ColorPicker");
  picker_->ApplySkin(renderer_);
  picker_->SetPosition(250, 150);
  picker_->SetText("");
  picker_->Hide();
  picker_->SetListener(this);
  picker_->SetActive(true);

  // No position is set here, because OpenEditBoxWindow centres the window each time it opens.
  editWindow_ = new EditBoxWindow;
  AddChild(editWindow_);
  editWindow_->SetName("IDD_EditBoxWin");
  editWindow_->ApplySkin(renderer_);
  editWindow_->SetText("");
  editWindow_->Hide();
  editWindow_->SetListener(this);
  editWindow_->SetActive(true);
  return loaded;
}

// [SECTION] Frame

void GuiManager::Update(const InputState& input, bool active, uint32_t timeMs) {
  // The button state machine below runs even when active is false, so a press or release during an
  // inactive frame still moves the state. The values are: 0 idle, 1 left pressed this frame, 2
  // left held, 3 left released, 4/5/6 the same for the right button, and 7/8 a double/triple click
  // held. For example, left down, down, up gives 1, 2, 3, and the next frame is 0 again, or 1 if
  // the button is pressed anew.
  Gui().input = &input;
  bool left = input.buttons[0], right = input.buttons[1];
  int s = buttonState_;
  // A release ends its click in its own frame: a press in the very next
  // frame is a new press, not lost to the state's way back through 0.
  if (s == 3 || s == 6) s = 0;
  // Left wins over right when both go down in the same idle frame.
  if (s == 0 && left) {
    s = 1;
  } else if ((s == 1 || s == 2) && left) {
    s = 2;
  } else if ((s == 1 || s == 2) && !left) {
    // A press seen for one frame only is released like any other: without
    // the release, the pressed widget would keep the mouse captured.
    s = 3;
  } else if (s == 0 && right) {
    s = 4;
  } else if ((s == 4 || s == 5) && right) {
    s = 5;
  } else if ((s == 4 || s == 5) && !right) {
    s = 6;
  } else if ((s == 7 || s == 8) && left) {
    // A double or triple click still held: wait for its release rather than
    // counting the held button as a new press the frame after.
  } else {
    // This branch also ends states 7 and 8 when the button is released, so a double or triple
    // click's release goes straight to 0 and OnLeftUp is not called for it.
    s = 0;
  }
  buttonState_ = s;
  // The frame's event is cleared before the early return, so IsEvent only reports what this
  // frame's Update or UpdateKeys raised.
  eventName_[0] = '\0';
  eventCode_ = 0;
  valueChangedAtEnd_ = false;
  if (!active) return;

  // Without pixel units, the normalised pointer is scaled to a 1024 x 768 layout: a pointer at
  // (0.5, 0.5) becomes (512, 384).
  if (renderer_.Skin().PixelUnits()) {
    mouseX_ = float(input.pointerPixelX), mouseY_ = float(input.pointerPixelY);
  } else {
    mouseX_ = input.pointerX * 1024.f, mouseY_ = input.pointerY * 768.f;
  }
  OnMouseMove(mouseX_, mouseY_);

  if (buttonState_ == 1) {
    // Presses in different places are separate clicks, however quick.
    bool moved = std::fabs(mouseX_ - pressX_) > kDoubleClickSlop || std::fabs(mouseY_ - pressY_) > kDoubleClickSlop;
    // A press restarts the count when it is the first ever, moved past the slop, came too late, or
    // would be a fourth click. pressX_/pressY_ are only reset here, so the slop is measured from
    // the series' first press. If DoubleClickTimeMs() gave 500, presses at 1000 and 1200 ms in one
    // spot would count 2, and a fourth quick press would count 1 again.
    if (!pressedBefore_ || moved || timeMs - lastPressMs_ > DoubleClickTimeMs() || clickCount_ + 1 > 3) {
      clickCount_ = 1;
      pressX_ = mouseX_, pressY_ = mouseY_;
    } else {
      ++clickCount_;
    }
    // A double or triple click drops focus and calls its own handler instead of OnLeftDown. The
    // state becomes 7 or 8 so the held button is not taken as a new press next frame.
    if (clickCount_ == 2 || clickCount_ == 3) {
      if (Gui().focused != nullptr) Gui().focused->SetFocus(false);
      if (clickCount_ == 2) {
        OnDoubleClick(mouseX_, mouseY_);
        buttonState_ = 7;
      } else {
        OnTripleClick(mouseX_, mouseY_);
        buttonState_ = 8;
      }
    }
    lastPressMs_ = timeMs;
    pressedBefore_ = true;
    // buttonState_ is still 1 only for a single click, so OnLeftDown never follows a double or
    // triple click.
    if (buttonState_ == 1) {
      if (Gui().focused != nullptr) Gui().focused->SetFocus(false);
      OnLeftDown(mouseX_, mouseY_);
    }
  } else if (buttonState_ == 3) {
    OnLeftUp(mouseX_, mouseY_);
  } else if (buttonState_ == 4) {
    if (Gui().focused != nullptr) Gui().focused->SetFocus(false);
    OnRightDown(mouseX_, mouseY_);
  } else if (buttonState_ == 6) {
    OnRightUp(mouseX_, mouseY_);
  }
  // The wheel reaches only the focused widget, scaled by 0.01: a wheel value of 120 arrives as
  // 1.2.
  if (Gui().focused != nullptr && input.wheel != 0) Gui().focused->OnWheel(input.wheel * 0.01f);
  // The dialogs are polled after the mouse handlers, so they see the button events raised by this
  // frame's clicks.
  if (modalState_ == 1) PollColorPicker();
  if (modalState_ == 2) PollEditBoxWindow();
}

void GuiManager::UpdateKeys(const InputState& input) {
  Gui().input = &input;
  // The focused widget reads the keys; an unfocused GUI consumes none.
  if (Gui().focused != nullptr) Gui().focused->OnKeys();
  // Enter on a dialog's focused OK or Cancel button is raised here, after
  // the frame's Update: the dialogs look at it now, or it would be cleared
  // by the next Update before they saw it.
  if (modalState_ == 1) PollColorPicker();
  if (modalState_ == 2) PollEditBoxWindow();
}

void GuiManager::Draw() {
  renderer_.Begin();
  // The whole tree draws between the renderer's Begin and End calls.
  Widget::Draw(renderer_);
  renderer_.End();
}

bool GuiManager::IsPointOverGui(float x, float y) const {
  // While a dialog is open, every point counts as over the GUI. Otherwise only visible top-level
  // children are hit-tested, so hidden windows never claim the pointer.
  if (modalState_ != 0) return true;
  for (const Widget* child : Children()) {
    if (child->IsVisible() && child->HitTest(x, y)) return true;
  }
  return false;
}

// [SECTION] Events

bool GuiManager::IsEvent(const char* name, int code) const {
  // A null name never matches, and neither does a different name, whatever the code.
  if (name == nullptr || std::strcmp(eventName_, name) != 0) return false;
  // Asking for a value change also matches a drag end that replaced a value change of the same
  // widget in this frame.
  return eventCode_ == code || (code == kEventValueChanged && eventCode_ == kEventDragEnded && valueChangedAtEnd_);
}

void GuiManager::Notify(Widget* widget, int code) {
  const char* name = widget != nullptr ? widget->GetName() : "";
  // This must be computed before the name and code are overwritten. For example, slider "S"
  // notifying ValueChanged and then DragEnded leaves ("S", DragEnded) with the flag set, so
  // IsEvent("S", kEventValueChanged) is still true. Each call otherwise replaces the previous
  // event, and a null widget stores an empty name.
  valueChangedAtEnd_ = code == kEventDragEnded && eventCode_ == kEventValueChanged && std::strcmp(eventName_, name) == 0;
  CopyText(eventName_, name);
  eventCode_ = code;
}

const SliderWidget* GuiManager::DraggedSlider() const {
  const Widget* held = Capture();
  // The type is checked by its TypeName string before the static_cast. A slider that is captured
  // but not dragging gives null.
  if (held == nullptr || std::strcmp(held->TypeName(), "Slider") != 0) return nullptr;
  const auto* slider = static_cast<const SliderWidget*>(held);
  return slider->IsDragging() ? slider : nullptr;
}

// [SECTION] Builders

template <typename Kind>
Kind* GuiManager::Build(const char* parentName, const char* name, float x, float y, float w, float h, bool listen) {
  // The parent is looked up by name. When it is missing, nothing is allocated and null is
  // returned. The widget is attached before it is named and skinned, and it is shown even under a
  // hidden parent.
  Widget* parent = FindWidget(parentName);
  if (parent == nullptr) return nullptr;
  Kind* widget = new Kind;
  parent->AddChild(widget);
  widget->SetName(name);
  widget->ApplySkin(renderer_);
  widget->SetPosition(x, y);
  widget->SetSize(w, h);
  // The qualified call runs Widget's own SetText, not an override a kind may have.
  widget->Widget::SetText("");
  widget->Show();
  // Panels, tab controls and windows are built with listen false, so they report nothing to
  // Notify.
  if (listen) widget->SetListener(this);
  return widget;
}

Widget* GuiManager::CreateButton(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<ButtonWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateCheckBox(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<CheckBoxWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateStatic(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<StaticWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateSlider(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<SliderWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateScrollBar(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<ScrollBarWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreatePanel(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<PanelWidget>(p, n, x, y, w, h, false);
}
Widget* GuiManager::CreateTabControl(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<TabControlWidget>(p, n, x, y, w, h, false);
}
// The position and size arguments are ignored: the sheet fills the parent's inner area. For
// example, a 200 x 100 parent with insets of 2 on each side gets a 196 x 96 sheet. The sheet is
// set up hidden before it is attached.
Widget* GuiManager::CreateTabSheet(const char* p, const char* n, float, float, float, float) {
  Widget* parent = FindWidget(p);
  if (parent == nullptr) return nullptr;
  TabSheetWidget* sheet = new TabSheetWidget;
  sheet->SetName(n);
  sheet->ApplySkin(renderer_);
  sheet->SetPosition(0, 0);
  sheet->SetSize(parent->GetWidth() - parent->InsetLeft() - parent->InsetRight(),
                 parent->GetHeight() - parent->InsetTop() - parent->InsetBottom());
  sheet->Widget::SetText("");
  sheet->Hide();
  // A tab strip shows its first sheet and hides the others.
  if (auto* tabs = dynamic_cast<TabControlWidget*>(parent)) {
    tabs->AddSheet(sheet);
  } else {
    // Any other parent just takes the sheet as a plain, hidden child.
    parent->AddChild(sheet);
  }
  return sheet;
}
Widget* GuiManager::CreateEditBox(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<EditBoxWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateRollout(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<RollOutWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateRolloutCollector(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<RollOutColumnWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateListBox(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<ListBoxWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateComboBox(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<ComboBoxWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateTreeList(const char* p, const char* n, float x, float y, float w, float h) {
  return Build<TreeListWidget>(p, n, x, y, w, h, true);
}
Widget* GuiManager::CreateWindow(const char* name, float x, float y, float w, float h) {
  // name_ is the manager's own name, so windows are built on the root; they are not listened to.
  return Build<WindowWidget>(name_, name, x, y, w, h, false);
}

// [SECTION] By name

#define KETRA_BY_NAME(call) \
  if (Widget* w = FindWidget(name)) w->call
#define KETRA_BY_NAME_OR(call, fallback) \
  Widget* w = FindWidget(name);          \
  return w != nullptr ? w->call : fallback

// Each by-name operation looks the name up on every call. A missing name makes a setter do nothing
// and a getter return the fallback written beside it.
void GuiManager::SetText(const char* name, const char* text) { KETRA_BY_NAME(SetText(text)); }
const char* GuiManager::GetText(const char* name) { KETRA_BY_NAME_OR(GetText(), ""); }
void GuiManager::SetX(const char* name, float v) { KETRA_BY_NAME(SetX(v)); }
void GuiManager::SetY(const char* name, float v) { KETRA_BY_NAME(SetY(v)); }
float GuiManager::GetX(const char* name) { KETRA_BY_NAME_OR(GetX(), 0.f); }
float GuiManager::GetY(const char* name) { KETRA_BY_NAME_OR(GetY(), 0.f); }
void GuiManager::SetWidth(const char* name, float v) { KETRA_BY_NAME(SetWidth(v)); }
void GuiManager::SetHeight(const char* name, float v) { KETRA_BY_NAME(SetHeight(v)); }
float GuiManager::GetWidth(const char* name) { KETRA_BY_NAME_OR(GetWidth(), 0.f); }
float GuiManager::GetHeight(const char* name) { KETRA_BY_NAME_OR(GetHeight(), 0.f); }
void GuiManager::Show(const char* name, bool show) {
  if (Widget* w = FindWidget(name)) {
    if (show) {
      w->Show();
    } else {
      w->Hide();
    }
  }
}
bool GuiManager::IsVisible(const char* name) { KETRA_BY_NAME_OR(IsVisible(), false); }
void GuiManager::SetEnabled(const char* name, bool on) { KETRA_BY_NAME(SetEnabled(on)); }
bool GuiManager::IsEnabled(const char* name) { KETRA_BY_NAME_OR(IsEnabled(), false); }
void GuiManager::SetActive(const char* name, bool on) { KETRA_BY_NAME(SetActive(on)); }
bool GuiManager::IsActive(const char* name) { KETRA_BY_NAME_OR(IsActive(), false); }
void GuiManager::SetFocus(const char* name, bool on) { KETRA_BY_NAME(SetFocus(on)); }
bool GuiManager::HasFocus(const char* name) { KETRA_BY_NAME_OR(HasFocus(), false); }
void GuiManager::SetStyle(const char* name, int v) { KETRA_BY_NAME(SetStyle(v)); }
int GuiManager::GetStyle(const char* name) { KETRA_BY_NAME_OR(GetStyle(), 0); }
void GuiManager::SetState(const char* name, int v) { KETRA_BY_NAME(SetState(v)); }
int GuiManager::GetState(const char* name) { KETRA_BY_NAME_OR(GetState(), 0); }
void GuiManager::SetFramed(const char* name, bool on) { KETRA_BY_NAME(SetFramed(on)); }
bool GuiManager::IsFramed(const char* name) { KETRA_BY_NAME_OR(IsFramed(), false); }
void GuiManager::SetMarked(const char* name, bool on) { KETRA_BY_NAME(SetMarked(on)); }
bool GuiManager::IsMarked(const char* name) { KETRA_BY_NAME_OR(IsMarked(), false); }
void GuiManager::SetImageMode(const char* name, bool on) { KETRA_BY_NAME(SetImageMode(on)); }
bool GuiManager::IsImageMode(const char* name) { KETRA_BY_NAME_OR(IsImageMode(), false); }
void GuiManager::SetCentered(const char* name, bool on) { KETRA_BY_NAME(SetCentered(on)); }
bool GuiManager::IsCentered(const char* name) { KETRA_BY_NAME_OR(IsCentered(), false); }
void GuiManager::SetJustified(const char* name, bool on) { KETRA_BY_NAME(SetJustified(on)); }
bool GuiManager::IsJustified(const char* name) { KETRA_BY_NAME_OR(IsJustified(), false); }
void GuiManager::SetImage(const char* name, const TextureRef& image) { KETRA_BY_NAME(SetImage(image)); }
TextureRef GuiManager::GetImage(const char* name) { KETRA_BY_NAME_OR(GetImage(), TextureRef()); }
void GuiManager::SetRange(const char* name, int v) { KETRA_BY_NAME(SetRange(v)); }
int GuiManager::GetRange(const char* name) { KETRA_BY_NAME_OR(GetRange(), 0); }
void GuiManager::SetValue(const char* name, int v) { KETRA_BY_NAME(SetValue(v)); }
int GuiManager::GetValue(const char* name) { KETRA_BY_NAME_OR(GetValue(), 0); }
void GuiManager::AddItem(const char* name, const char* text) { KETRA_BY_NAME(AddItem(text)); }
const char* GuiManager::GetItem(const char* name, int i) { KETRA_BY_NAME_OR(GetItem(i), ""); }
void GuiManager::RemoveItem(const char* name, int i) { KETRA_BY_NAME(RemoveItem(i)); }
int GuiManager::GetItemCount(const char* name) { KETRA_BY_NAME_OR(GetItemCount(), 0); }
// The fallback is -1, so a missing control cannot be mistaken for one with item 0 selected.
int GuiManager::GetSelected(const char* name) { KETRA_BY_NAME_OR(GetSelected(), -1); }
void GuiManager::SetSelected(const char* name, int i) { KETRA_BY_NAME(SetSelected(i)); }
void GuiManager::ClearItems(const char* name) { KETRA_BY_NAME(ClearItems()); }
void GuiManager::SetColor(const char* name, float r, float g, float b, float a) {
  KETRA_BY_NAME(SetColor(r, g, b, a));
}
void GuiManager::GetColor(const char* name, float& r, float& g, float& b, float& a) {
  // The outputs are preset to opaque white, which is what a missing control yields.
  r = g = b = a = 1;
  KETRA_BY_NAME(GetColor(r, g, b, a));
}
void GuiManager::FitToParent(const char* name, bool withBorder) { KETRA_BY_NAME(FitToParent(withBorder)); }
int GuiManager::GetChildCount(const char* name) { KETRA_BY_NAME_OR(GetChildCount(), 0); }
void GuiManager::FocusFirstChild(const char* name) { KETRA_BY_NAME(FocusFirstChild()); }
// The result is null both for a missing name and for a control that is not a tree list.
TreeListWidget* GuiManager::Tree(const char* name) { return dynamic_cast<TreeListWidget*>(FindWidget(name)); }

#undef KETRA_BY_NAME
#undef KETRA_BY_NAME_OR

void GuiManager::MakeModal(const char* name, bool on) {
  Widget* w = FindWidget(name);
  if (w == nullptr) return;
  // Turning modality on takes the mouse capture for the widget and activates it; turning it off
  // releases the capture. A missing name changes nothing.
  w->SetModal(on);
  if (on) {
    SetCapture(w);
    w->SetActive(true);
  } else {
    ReleaseCapture(w);
  }
}

void GuiManager::CenterOnScreen(const char* name) {
  Widget* w = FindWidget(name);
  if (w == nullptr) return;
  // For example, a 300-wide widget on a 1024-wide layout lands at x = 362.
  w->SetPosition((renderer_.UnitsWidth() - w->GetWidth()) / 2, (renderer_.UnitsHeight() - w->GetHeight()) / 2);
}

// [SECTION] Dialogs

void GuiManager::CloseModal(const char* name) {
  Show(name, false);
  // modalState_ is cleared before the capture is released, so IsPointOverGui and the polls stop
  // treating the dialog as open.
  modalState_ = 0;
  MakeModal(name, false);
}

void GuiManager::OpenColorPicker(float* r, float* g, float* b, float* a) {
  // Any null target leaves the picker closed and modalState_ unchanged.
  if (picker_ == nullptr || r == nullptr || g == nullptr || b == nullptr || a == nullptr) return;
  float* targets[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) {
    targets_[i] = targets[i];
    // The entry values are kept for Cancel, and the pointers are kept so PollColorPicker can write
    // into them.
    entry_[i] = *targets[i];
  }
  modalState_ = 1;
  Show("IDD_ColorPicker", true);
  // The picker gets the RGBA values first; RgbToHsl then derives its other form from them.
  picker_->R = *r, picker_->G = *g, picker_->B = *b, picker_->A = *a;
  picker_->RgbToHsl();
  CenterOnScreen("IDD_ColorPicker");
  MakeModal("IDD_ColorPicker", true);
}

void GuiManager::PollColorPicker() {
  *targets_[0] = picker_->R, *targets_[1] = picker_->G, *targets_[2] = picker_->B, *targets_[3] = picker_->A;
  if (IsEvent("IDD_CPKR_OK", kEventLeftUp) || IsEvent("IDD_CPKR_OK", kEventEnter)) {
    CloseModal("IDD_ColorPicker");
    return;
  }
  if (IsEvent("IDD_CPKR_CANCEL", kEventLeftUp) || IsEvent("IDD_CPKR_CANCEL", kEventEnter)) {
    // Cancel writes the entry values back over what the live updates left.
    for (int i = 0; i < 4; ++i) *targets_[i] = entry_[i];
    CloseModal("IDD_ColorPicker");
  }
}

void GuiManager::OpenEditBoxWindow(const char* caption, char* buffer, size_t bufferSize, int style) {
  // The buffer is not touched until OK, and Cancel leaves it as it was.
  if (editWindow_ == nullptr || buffer == nullptr || bufferSize == 0) return;
  editBuffer_ = buffer;
  editBufferSize_ = bufferSize;
  modalState_ = 2;
  Show("IDD_EditBoxWin", true);
  editWindow_->SetText(caption);
  SetText("IDD_EBW_EDITBOX", buffer);
  SetStyle("IDD_EBW_EDITBOX", style);
  CenterOnScreen("IDD_EditBoxWin");
  MakeModal("IDD_EditBoxWin", true);
}

void GuiManager::PollEditBoxWindow() {
  if (IsEvent("IDD_EBW_OK", kEventLeftUp) || IsEvent("IDD_EBW_OK", kEventEnter)) {
    CloseModal("IDD_EditBoxWin");
    // CloseModal runs first and the edit box's text is copied afterwards, cut to editBufferSize_.
    CopyTextTo(editBuffer_, editBufferSize_, GetText("IDD_EBW_EDITBOX"));
    // This replaces the OK button's event, so the frame's remaining event is the window's text
    // confirmation.
    Notify(editWindow_, kEventTextConfirmed);
    return;
  }
  if (IsEvent("IDD_EBW_CANCEL", kEventLeftUp) || IsEvent("IDD_EBW_CANCEL", kEventEnter)) {
    CloseModal("IDD_EditBoxWin");
  }
}
