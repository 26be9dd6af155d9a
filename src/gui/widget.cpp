// The widget base: tree, geometry, focus, capture, mouse routing and the
// caption's text-table keys. The kinds build on it in widget_kinds.cpp.
#include "gui/widget.h"

#include <algorithm>
#include <cstring>

#include "app/saver_settings.h"  // TextTable
#include "base/fixed_text.h"
#include "gui/gui_renderer.h"

// A function-local static, so the one context is built on first use and shared by every widget and
// the manager.
GuiContext& Gui() {
  static GuiContext context;
  return context;
}

// Copies text into out, replacing each "$KEY$" with the table's entry and stopping at size - 1
// characters. With entry OK = "Okay", "$OK$ now" gives "Okay now". A '$' that has no closing '$'
// after it is copied as a plain character.
void ExpandTextKeys(char* out, int size, const char* text, const TextTable* table) {
  if (size <= 0) return;
  int n = 0;
  auto put = [&](const char* s, size_t length) {
    for (size_t i = 0; i < length && n < size - 1; ++i) out[n++] = s[i];
  };
  const char* p = text != nullptr ? text : "";
  while (*p != '\0' && n < size - 1) {
    const char* close = *p == '$' ? std::strchr(p + 1, '$') : nullptr;
    if (close == nullptr) {
      put(p, 1);
      ++p;
      continue;
    }
    char key[Widget::kTextSize];
    // Keys longer than kTextSize - 1 characters are cut before the lookup.
    size_t length = std::min(size_t(close - p - 1), sizeof(key) - 1);
    std::memcpy(key, p + 1, length);
    key[length] = '\0';
    const char* entry = table != nullptr ? table->Find(key) : nullptr;
    if (entry != nullptr) {
      put(entry, std::strlen(entry));
    } else {
      // An unknown key is kept with both dollar signs, and the scan goes on after the closing one,
      // so that '$' never opens a new key.
      put(p, size_t(close - p + 1));
    }
    p = close + 1;
  }
  out[n] = '\0';
}

Widget::Widget() = default;

// Children are deleted first, and their destructors recurse. Then the shared focus pointer and any
// ancestor's capture are cleared, so nothing is left pointing at this widget.
Widget::~Widget() {
  for (Widget* child : children_) delete child;
  children_.clear();
  if (Gui().focused == this) Gui().focused = nullptr;
  // Ancestors may still route the mouse here.
  for (Widget* w = parent_; w != nullptr; w = w->parent_) {
    if (w->capture_ == this) w->capture_ = nullptr;
  }
}

// [SECTION] Geometry

void Widget::GetParentPosition(float& x, float& y) const {
  x = y = 0;
  if (parent_ != nullptr) parent_->GetAbsolutePosition(x, y);
}

// Adds each ancestor's position plus its left and top insets. A child at (5, 5) in a root parent
// at (10, 20) with insets 4 and 16 lands at (19, 41).
void Widget::GetAbsolutePosition(float& x, float& y) const {
  x = x_, y = y_;
  if (parent_ != nullptr) {
    float px, py;
    parent_->GetAbsolutePosition(px, py);
    x += px + parent_->insetLeft_;
    y += py + parent_->insetTop_;
  }
}

GuiRect Widget::AbsoluteRect() const {
  float x, y;
  GetAbsolutePosition(x, y);
  return {x, y, x + width_, y + GetHeight()};
}

GuiRect Widget::GetParentClientRect() const {
  // A huge rectangle, so that intersecting with it changes nothing.
  if (parent_ == nullptr) return {-1e9f, -1e9f, 1e9f, 1e9f};  // the root clips nothing
  return parent_->GetClipRect(true);
}

// Intersects this rectangle (shrunk by the insets when clientOnly is set) with the parent's client
// clip, which is itself clipped up the tree. The result may be Empty when they do not overlap.
GuiRect Widget::GetClipRect(bool clientOnly) const {
  GuiRect r = AbsoluteRect();
  if (clientOnly) {
    r.x1 += insetLeft_, r.y1 += insetTop_;
    r.x2 -= insetRight_, r.y2 -= insetBottom_;
  }
  GuiRect p = GetParentClientRect();
  r.x1 = std::max(r.x1, p.x1), r.y1 = std::max(r.y1, p.y1);
  r.x2 = std::min(r.x2, p.x2), r.y2 = std::min(r.y2, p.y2);
  return r;
}

void Widget::SetInsets(float left, float top, float right, float bottom) {
  insetLeft_ = left, insetTop_ = top, insetRight_ = right, insetBottom_ = bottom;
}

bool Widget::HitTest(float x, float y) const { return AbsoluteRect().Contains(x, y); }

void Widget::ApplySkin(GuiRenderer&) { width_ = height_ = 3200; }

// Each channel is the product of the skin and widget values, clamped to 0..1 and truncated to
// 0..255. For example, r = 1 with r_ = 0.5 gives 127. Alpha goes in the top byte.
uint32_t Widget::Tint(float r, float g, float b, float a) const {
  auto channel = [](float v) { return uint32_t(std::clamp(v, 0.f, 1.f) * 255.f); };
  return channel(a * a_) << 24 | channel(r * r_) << 16 | channel(g * g_) << 8 | channel(b * b_);
}

// [SECTION] State

void Widget::SetActive(bool active) {
  active_ = active;
  if (active) BringToFront();
}

// The flag is set before the hook, so OnSetFocus can tell this widget apart from the previous
// holder.
void Widget::SetFocus(bool focus) {
  focused_ = focus;
  if (focus) {
    OnSetFocus();
  } else {
    OnKillFocus();
  }
}

// Unfocusing the previous widget runs its OnKillFocus, which clears the shared pointer before this
// widget takes it.
void Widget::OnSetFocus() {
  Widget* previous = Gui().focused;
  if (previous != nullptr && previous != this) previous->SetFocus(false);
  Gui().focused = this;
  focused_ = true;
}

void Widget::OnKillFocus() {
  if (Gui().focused == this) {
    Gui().focused = nullptr;
  } else if (Gui().focused != nullptr) {
    Gui().focused->SetFocus(false);
  }
  focused_ = false;
}

// The focus is dropped only when the focused widget is a direct child.
void Widget::Hide() {
  visible_ = false;
  Widget* f = Gui().focused;
  if (f != nullptr && f->parent_ == this) f->SetFocus(false);
}

// Fills the parent's client area. With withBorder, the widget is shifted and grown by its own
// insets so that its client area matches the parent's. A parent 200 wide with insets 5 and 5 gives
// 190; own insets of 2 and 2 then give x = -2 and width 194.
void Widget::FitToParent(bool withBorder) {
  if (parent_ == nullptr) {
    SetPosition(0, 0);
    SetSize(1, 1);
    return;
  }
  float cw = parent_->width_ - parent_->insetLeft_ - parent_->insetRight_;
  float ch = parent_->GetHeight() - parent_->insetTop_ - parent_->insetBottom_;
  if (withBorder) {
    SetPosition(-insetLeft_, -insetTop_);
    SetSize(cw + insetLeft_ + insetRight_, ch + insetTop_ + insetBottom_);
  } else {
    SetPosition(0, 0);
    SetSize(cw, ch);
  }
}

void Widget::SetName(const char* name) { CopyText(name_, name); }

// The text is expanded with the table current at the time of the call and cut to kTextSize - 1
// characters.
void Widget::SetText(const char* text) {
  char expanded[kTextSize];
  ExpandTextKeys(expanded, kTextSize, text, Gui().texts);
  CopyText(text_, expanded);
}

// [SECTION] Tree

void Widget::AddChild(Widget* child) {
  // The child is not taken out of any earlier parent's list.
  if (child == nullptr) return;
  child->parent_ = this;
  children_.push_back(child);
}

void Widget::RemoveChild(Widget* child) {
  int i = IndexOfChild(child);
  if (i < 0) return;
  children_.erase(children_.begin() + i);
  delete child;  // its destructor destroys its own children
}

// The list is swapped out first, so children_ is already empty while the children are being
// deleted.
void Widget::DestroyChildren() {
  std::vector<Widget*> doomed;
  doomed.swap(children_);
  for (Widget* child : doomed) delete child;
}

int Widget::IndexOfChild(const Widget* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i] == child) return int(i);
  }
  return -1;
}

Widget* Widget::ChildAt(int i) const { return i >= 0 && i < int(children_.size()) ? children_[i] : nullptr; }

// Searches depth-first, starting with this widget, and returns the first widget whose name
// matches.
Widget* Widget::FindWidget(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name_, name) == 0) return this;
  for (Widget* child : children_) {
    if (Widget* found = child->FindWidget(name)) return found;
  }
  return nullptr;
}

void Widget::FocusFirstChild() {
  for (Widget* child : children_) {
    if (child->CanTakeFocus()) {
      child->SetFocus(true);
      return;
    }
  }
}

// Walks this widget's children cyclically, starting after the focused one. It does nothing when
// the focused widget is not among them. With 4 children and the focus on 2, it tries 3, 0 and then
// 1.
void Widget::FocusNext() {
  Widget* f = Gui().focused;
  if (f == nullptr || f->parent_ == nullptr) return;
  int start = IndexOfChild(f);
  int n = int(children_.size());
  if (start < 0) return;
  for (int i = (start + 1) % n; i != start; i = (i + 1) % n) {
    if (children_[i]->CanTakeFocus()) {
      children_[i]->SetFocus(true);
      return;
    }
  }
}

void Widget::FocusPrevious() {
  Widget* f = Gui().focused;
  if (f == nullptr || f->parent_ == nullptr) return;
  int start = IndexOfChild(f);
  int n = int(children_.size());
  if (start < 0) return;
  for (int i = (start + n - 1) % n; i != start; i = (i + n - 1) % n) {
    if (children_[i]->CanTakeFocus()) {
      children_[i]->SetFocus(true);
      return;
    }
  }
}

// Moving the widget to the end of its siblings makes it drawn last and hit first. Every sibling,
// this one included, is made inactive before this widget is set active.
void Widget::BringToFront() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
    for (Widget* s : siblings) s->active_ = false;
  }
  active_ = true;
}

// Sets the capture here and on each ancestor, stopping at the first ancestor that already holds a
// capture.
void Widget::SetCapture(Widget* widget) {
  for (Widget* w = this; w != nullptr; w = w->parent_) {
    if (w != this && w->capture_ != nullptr) break;
    w->capture_ = widget;
  }
}

// Clears the capture upward only while each widget holds exactly this capture.
void Widget::ReleaseCapture(Widget* widget) {
  for (Widget* w = this; w != nullptr && w->capture_ == widget; w = w->parent_) w->capture_ = nullptr;
}

// [SECTION] Drawing

void Widget::Draw(GuiRenderer& renderer) {
  // The widget is drawn before its children, and the children in list order, so later children
  // paint on top.
  DrawSelf(renderer);
  if (!ChildrenShown()) return;
  for (Widget* child : children_) {
    if (child->visible_) child->Draw(renderer);
  }
}

void Widget::DrawSelf(GuiRenderer&) {}

// [SECTION] Input

void Widget::Raise(int code) {
  if (listener_ != nullptr) listener_->Notify(this, code);
}

void Widget::OnMouseMove(float x, float y) {
  if (capture_ != nullptr && capture_ != this) {
    capture_->OnMouseMove(x, y);
    return;
  }
  // Every child gets the move, hit or not, so that each one clears its own children's hover flags.
  for (Widget* child : children_) child->hover_ = false;
  if (!ChildrenShown()) return;
  // A child may reorder its siblings (a window brought to front) while it
  // handles the move, so the visit works on the order at the start.
  for (size_t i = children_.size(); i-- > 0;) {
    if (i >= children_.size()) continue;
    Widget* child = children_[i];
    if (child->visible_ && child->enabled_ && child->HitTest(x, y)) {
      child->hover_ = true;
      hover_ = false;
    }
    child->OnMouseMove(x, y);
  }
}

// Children are scanned from last to first, matching the drawing order, so the topmost widget under
// the pointer wins.
bool Widget::RouteButton(MouseOp op, float x, float y, bool focusFirst) {
  Widget* target = nullptr;
  if (capture_ != nullptr && capture_ != this) {
    target = capture_;
  } else if (ChildrenShown()) {
    for (size_t i = children_.size(); i-- > 0;) {
      Widget* child = children_[i];
      if (child->visible_ && child->enabled_ && child->HitTest(x, y)) {
        target = child;
        break;
      }
    }
  }
  if (target == nullptr) return false;
  if (focusFirst && target->CanTakeFocus() && !target->focused_) target->SetFocus(true);
  (target->*op)(x, y);
  return true;
}

// Only the down events focus the target before handling it; the up and click events leave the
// focus as it is.
void Widget::OnLeftDown(float x, float y) { RouteButton(&Widget::OnLeftDown, x, y, true); }
void Widget::OnLeftUp(float x, float y) { RouteButton(&Widget::OnLeftUp, x, y, false); }
void Widget::OnRightDown(float x, float y) { RouteButton(&Widget::OnRightDown, x, y, true); }
void Widget::OnRightUp(float x, float y) { RouteButton(&Widget::OnRightUp, x, y, false); }
void Widget::OnDoubleClick(float x, float y) { RouteButton(&Widget::OnDoubleClick, x, y, false); }
void Widget::OnTripleClick(float x, float y) { RouteButton(&Widget::OnTripleClick, x, y, false); }
void Widget::OnWheel(float) {}
