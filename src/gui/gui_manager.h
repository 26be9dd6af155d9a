// The GuiManager: the root of the widget tree and its renderer, the frame's
// mouse state machine (press, hold, release, double and triple clicks),
// focus and wheel routing, the last event of the frame, modal windows, the
// builders of every kind, the operations by control name, and the standard
// dialogs it owns (colour picker, text entry window).
#pragma once

#include <cstdint>
#include <string>

#include "gui/gui_renderer.h"
#include "gui/widget.h"
#include "gui/widget_kinds.h"

struct InputState;
class ColorPickerWindow;
class EditBoxWindow;

class GuiManager : public Widget, public GuiListener {
 public:
  // Device and cache may be null (tests without drawing).
  GuiManager(RenderDevice* device, TextureCache* textures);
  ~GuiManager() override;

  // Loads the skin (textures from dataRoot + "Data/GUI/"), empties the tree
  // and creates the hidden dialogs. False when the skin could not be read;
  // the toolkit then works with an empty skin.
  bool Init(const char* skinFile, const char* dataRoot);
  void SetTextTable(const TextTable* table) { Gui().texts = table; }
  GuiRenderer& Renderer() { return renderer_; }

  // Once per frame: the mouse and the dialogs; timeMs is the millisecond clock.
  void Update(const InputState& input, bool active, uint32_t timeMs);
  // Once per frame, after Update: the focused widget reads the keys.
  void UpdateKeys(const InputState& input);
  void Draw();
  bool IsPointOverGui(float x, float y) const;
  // The pointer of the last Update in layout units.
  float PointerX() const { return mouseX_; }
  float PointerY() const { return mouseY_; }
  int ButtonState() const { return buttonState_; }

  // [SECTION] Events
  // A slider's release is the frame's event (kEventDragEnded) in place of
  // the value change the same frame's pointer move made: the value change
  // is still reported for it, so readers of values miss no step of a drag.
  bool IsEvent(const char* name, int code) const;
  void Notify(Widget* widget, int code) override;
  // The slider whose thumb the left button drags now, or null: one drag is
  // one edit, recorded at its release.
  const SliderWidget* DraggedSlider() const;
  const char* EventName() const { return eventName_; }
  int EventCode() const { return eventCode_; }

  // [SECTION] Builders (nothing when the parent is missing; null returned)
  Widget* CreateButton(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateCheckBox(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateStatic(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateSlider(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateScrollBar(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreatePanel(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateTabControl(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateTabSheet(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateEditBox(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateRollout(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateRolloutCollector(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateListBox(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateComboBox(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateTreeList(const char* parent, const char* name, float x, float y, float w, float h);
  Widget* CreateWindow(const char* name, float x, float y, float w, float h);

  // [SECTION] Operations by control name (the manager's own widget
  // operations stay reachable beside them)
  using Widget::FitToParent;
  using Widget::FocusFirstChild;
  using Widget::GetChildCount;
  using Widget::GetColor;
  using Widget::GetHeight;
  using Widget::GetText;
  using Widget::GetWidth;
  using Widget::GetX;
  using Widget::GetY;
  using Widget::SetColor;
  using Widget::SetFocus;
  using Widget::SetText;
  using Widget::Show;
  void SetText(const char* name, const char* text);
  const char* GetText(const char* name);
  void SetX(const char* name, float v);
  void SetY(const char* name, float v);
  float GetX(const char* name);
  float GetY(const char* name);
  void SetWidth(const char* name, float v);
  void SetHeight(const char* name, float v);
  float GetWidth(const char* name);
  float GetHeight(const char* name);
  void Show(const char* name, bool show);
  bool IsVisible(const char* name);
  void SetEnabled(const char* name, bool on);
  bool IsEnabled(const char* name);
  void SetActive(const char* name, bool on);
  bool IsActive(const char* name);
  void SetFocus(const char* name, bool on);
  bool HasFocus(const char* name);
  void SetStyle(const char* name, int v);
  int GetStyle(const char* name);
  void SetState(const char* name, int v);
  int GetState(const char* name);
  void SetFramed(const char* name, bool on);
  bool IsFramed(const char* name);
  void SetMarked(const char* name, bool on);
  bool IsMarked(const char* name);
  void SetImageMode(const char* name, bool on);
  bool IsImageMode(const char* name);
  void SetCentered(const char* name, bool on);
  bool IsCentered(const char* name);
  void SetJustified(const char* name, bool on);
  bool IsJustified(const char* name);
  void SetImage(const char* name, const TextureRef& image);
  TextureRef GetImage(const char* name);
  void SetRange(const char* name, int v);
  int GetRange(const char* name);
  void SetValue(const char* name, int v);
  int GetValue(const char* name);
  void AddItem(const char* name, const char* text);
  const char* GetItem(const char* name, int i);
  void RemoveItem(const char* name, int i);
  int GetItemCount(const char* name);
  int GetSelected(const char* name);
  void SetSelected(const char* name, int i);
  void ClearItems(const char* name);
  void SetColor(const char* name, float r, float g, float b, float a);
  void GetColor(const char* name, float& r, float& g, float& b, float& a);
  void FitToParent(const char* name, bool withBorder);
  int GetChildCount(const char* name);
  void FocusFirstChild(const char* name);
  TreeListWidget* Tree(const char* name);  // the TreeList operations go through it; null when none

  void MakeModal(const char* name, bool on);
  void CenterOnScreen(const char* name);

  // [SECTION] Standard dialogs
  // Edits four floats in the colour picker; they follow the picker live and
  // get their entry values back on Cancel.
  void OpenColorPicker(float* r, float* g, float* b, float* a);
  // Asks for a line of text; on OK it is copied into buffer (bufferSize
  // bytes, cut to fit) and the frame's event is ("IDD_EditBoxWin", 12).
  void OpenEditBoxWindow(const char* caption, char* buffer, size_t bufferSize, int style);
  int ModalState() const { return modalState_; }
  ColorPickerWindow* ColorPicker() const { return picker_; }

 private:
  template <typename Kind>
  Kind* Build(const char* parent, const char* name, float x, float y, float w, float h, bool listen);
  void CloseModal(const char* name);
  void PollColorPicker();
  void PollEditBoxWindow();

  GuiRenderer renderer_;
  char eventName_[kNameSize] = {};
  int eventCode_ = 0;
  bool valueChangedAtEnd_ = false;  // the drag's end replaced this frame's value change
  int buttonState_ = 0;
  int clickCount_ = 0;
  uint32_t lastPressMs_ = 0;
  bool pressedBefore_ = false;
  float pressX_ = 0, pressY_ = 0;
  float mouseX_ = 0, mouseY_ = 0;
  int modalState_ = 0;
  ColorPickerWindow* picker_ = nullptr;
  EditBoxWindow* editWindow_ = nullptr;
  float* targets_[4] = {};
  float entry_[4] = {};
  char* editBuffer_ = nullptr;
  size_t editBufferSize_ = 0;
};
