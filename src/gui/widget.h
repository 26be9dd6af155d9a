// The widget base of the GUI toolkit: a tree of controls addressed by name,
// positions in layout units relative to the parent's client area, focus,
// hover and mouse capture, mouse routing from the last child to the first,
// events handed to a listener as (widget, code), and every property
// operation a kind may answer. Kinds override what they use (widget_kinds.h).
#pragma once

#include <cstdint>
#include <vector>

#include "render/texture_cache.h"  // TextureRef

class GuiRenderer;
class Widget;
struct InputState;
class TextTable;

// What widgets report; the only values they and the manager produce.
enum EventCode : int {
  kEventNone = 0,
  kEventLeftDown = 1,
  kEventLeftUp = 2,
  kEventRightDown = 3,
  kEventRightUp = 4,
  kEventEnter = 5,
  kEventLeftArrow = 6,
  kEventRightArrow = 7,
  kEventValueChanged = 8,
  kEventSelectionChanged = 9,
  kEventDropDownChosen = 10,
  kEventDoubleClick = 11,
  kEventTextConfirmed = 12,
  kEventDragEnded = 13,  // a TreeList's Shift drag or a Slider's thumb drag released
};

class GuiListener {
 public:
  virtual void Notify(Widget* widget, int code) = 0;

 protected:
  ~GuiListener() = default;
};

// A rectangle in layout units, corners (x1, y1) and (x2, y2).
struct GuiRect {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Contains(float x, float y) const { return x > x1 && x < x2 && y > y1 && y < y2; }
  bool Empty() const { return x2 <= x1 || y2 <= y1; }
};

// The toolkit's shared state: the focused widget, the text table that
// captions' "$KEY$" names are looked up in, the input of this frame (for
// OnKeys) and the clipboard. One per program, set up by the GuiManager.
struct GuiContext {
  Widget* focused = nullptr;
  const TextTable* texts = nullptr;
  const InputState* input = nullptr;
  // The clipboard; tests swap in their own.
  bool (*getClipboard)(char* out, int size) = nullptr;
  void (*setClipboard)(const char* text) = nullptr;
};
GuiContext& Gui();

class Widget {
 public:
  static constexpr int kTextSize = 256;
  static constexpr int kNameSize = 128;

  Widget();
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // [SECTION] State
  virtual void SetListener(GuiListener* listener) { listener_ = listener; }
  bool IsActive() const { return active_; }
  bool IsVisible() const { return visible_; }
  bool HasFocus() const { return focused_; }
  bool IsEnabled() const { return enabled_; }
  bool IsHover() const { return hover_; }
  bool IsModal() const { return modal_; }
  void SetModal(bool modal) { modal_ = modal; }

  // [SECTION] Geometry
  float GetWidth() const { return width_; }
  virtual float GetHeight() const { return height_; }
  float GetX() const { return x_; }
  float GetY() const { return y_; }
  void GetParentPosition(float& x, float& y) const;
  void GetAbsolutePosition(float& x, float& y) const;
  GuiRect GetClipRect(bool clientOnly) const;
  GuiRect GetParentClientRect() const;
  GuiRect AbsoluteRect() const;
  void SetInsets(float left, float top, float right, float bottom);
  float InsetLeft() const { return insetLeft_; }
  float InsetTop() const { return insetTop_; }
  float InsetRight() const { return insetRight_; }
  float InsetBottom() const { return insetBottom_; }
  float Depth() const { return depth_; }

  // [SECTION] Names and tree
  const char* GetName() const { return name_; }
  const char* GetText() const { return text_; }
  Widget* GetParent() const { return parent_; }
  int GetChildCount() const { return int(children_.size()); }
  virtual bool CanTakeFocus() const { return false; }
  virtual bool HitTest(float x, float y) const;
  virtual void ApplySkin(GuiRenderer& renderer);
  virtual const char* TypeName() const { return "BaseWidget"; }
  // False while a kind hides its children (a collapsed rollout): they are
  // then neither drawn nor given the mouse.
  virtual bool ChildrenShown() const { return true; }

  virtual void SetActive(bool active);
  void SetFocus(bool focus);
  virtual void SetEnabled(bool enabled) { enabled_ = enabled; }
  virtual void Show() { visible_ = true; }
  virtual void Hide();
  void FitToParent(bool withBorder);

  void SetName(const char* name);
  virtual void SetText(const char* text);
  virtual void SetWidth(float w) { width_ = w; }
  virtual void SetHeight(float h) { height_ = h; }
  void SetSize(float w, float h) { SetWidth(w), SetHeight(h); }
  void SetX(float x) { x_ = x; }
  void SetY(float y) { y_ = y; }
  void SetPosition(float x, float y) { x_ = x, y_ = y; }
  void SetParent(Widget* parent) { parent_ = parent; }

  // Takes ownership of child.
  void AddChild(Widget* child);
  void RemoveChild(Widget* child);  // destroys it
  void DestroyChildren();
  int IndexOfChild(const Widget* child) const;
  Widget* ChildAt(int i) const;
  int CountChildren() const { return GetChildCount(); }
  Widget* FindWidget(const char* name);

  void FocusFirstChild();
  void FocusNext();
  void FocusPrevious();
  void BringToFront();

  void SetCapture(Widget* widget);
  void ReleaseCapture(Widget* widget);
  Widget* Capture() const { return capture_; }

  // [SECTION] Drawing
  void Draw(GuiRenderer& renderer);
  virtual void DrawSelf(GuiRenderer& renderer);

  // [SECTION] Kind properties (the base stores nothing and answers defaults)
  virtual void SetFramed(bool) {}
  virtual bool IsFramed() const { return false; }
  virtual void SetMarked(bool) {}
  virtual bool IsMarked() const { return false; }
  virtual void SetImageMode(bool) {}
  virtual bool IsImageMode() const { return false; }
  virtual void SetImage(const TextureRef&) {}
  virtual TextureRef GetImage() const { return TextureRef(); }
  virtual void SetStyle(int style) { style_ = style; }
  int GetStyle() const { return style_; }
  virtual void SetState(int state) { state_ = state; }
  int GetState() const { return state_; }
  virtual void SetCentered(bool) {}
  virtual bool IsCentered() const { return false; }
  virtual void SetJustified(bool) {}
  virtual bool IsJustified() const { return false; }
  virtual void SetRange(int) {}
  virtual int GetRange() const { return 0; }
  virtual void SetValue(int) {}
  virtual int GetValue() const { return 0; }
  virtual void AddItem(const char*) {}
  virtual const char* GetItem(int) const { return ""; }
  virtual void RemoveItem(int) {}
  virtual void ClearItems() {}
  virtual int GetItemCount() const { return 0; }
  virtual int GetSelected() const { return -1; }
  virtual void SetSelected(int) {}
  void SetColor(float r, float g, float b, float a) { r_ = r, g_ = g, b_ = b, a_ = a; }
  void GetColor(float& r, float& g, float& b, float& a) const { r = r_, g = g_, b = b_, a = a_; }
  // A skin colour (each 0..1) times the widget colour, packed ARGB.
  uint32_t Tint(float r, float g, float b, float a) const;

  // [SECTION] Input
  virtual void OnMouseMove(float x, float y);
  virtual void OnLeftDown(float x, float y);
  virtual void OnLeftUp(float x, float y);
  virtual void OnRightDown(float x, float y);
  virtual void OnRightUp(float x, float y);
  virtual void OnDoubleClick(float x, float y);
  virtual void OnTripleClick(float x, float y);
  virtual void OnWheel(float amount);
  virtual void OnKeys() {}
  virtual void OnKillFocus();
  virtual void OnSetFocus();

 protected:
  void Raise(int code);
  // Hands a button operation to the capture holder, or to the topmost
  // visible, enabled child under the pointer; false when none took it.
  using MouseOp = void (Widget::*)(float, float);
  bool RouteButton(MouseOp op, float x, float y, bool focusFirst);
  const std::vector<Widget*>& Children() const { return children_; }

  char text_[kTextSize] = {};
  char name_[kNameSize] = {};
  bool visible_ = true, focused_ = false, enabled_ = true, active_ = false, hover_ = false;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  float depth_ = 0.75f;
  float insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
  int style_ = 0, selectedIndex_ = -1, state_ = 0;
  bool modal_ = false;
  float r_ = 1, g_ = 1, b_ = 1, a_ = 1;
  Widget* parent_ = nullptr;
  std::vector<Widget*> children_;
  Widget* capture_ = nullptr;
  GuiListener* listener_ = nullptr;
};

// Copies text into a caption field, each "$KEY$" replaced by the text table's
// entry for KEY (letter case ignored); a key without entry stays as written.
void ExpandTextKeys(char* out, int size, const char* text, const TextTable* table);
