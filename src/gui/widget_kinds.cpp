// Drawing and behaviour of the simple widget kinds: Window, Panel, Button,
// CheckBox, Static, Slider, ScrollBar, the tab strip and its sheets, EditBox
// and the rollouts. Lists (ListBox, ComboBox, TreeList) are in widget_lists.cpp.
//
// [SECTION] Window  [SECTION] Panel  [SECTION] Button  [SECTION] CheckBox
// [SECTION] Static  [SECTION] Slider  [SECTION] ScrollBar  [SECTION] Tabs
// [SECTION] EditBox  [SECTION] RollOut  [SECTION] RollOutCl
#include "gui/widget_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/gui_renderer.h"
#include "platform/input_devices.h"

namespace {
// Wraps the entry the skin finds for a kind name, so each ApplySkin below reads its elements,
// colours and numbers through a KindSkin built from its own kind's name.
KindSkin SkinOf(GuiRenderer& renderer, const char* kind) { return KindSkin{renderer.Skin().Find(kind)}; }
constexpr uint32_t kBlack = 0xFF000000;
}  // namespace

// [SECTION] Window

void WindowWidget::ApplySkin(GuiRenderer& renderer) {
  // Reads the window's skin pieces once. DrawFrame and DrawSelf use only the stored pointers and
  // values, so a new skin shows only after ApplySkin runs again.
  KindSkin s = SkinOf(renderer, "Window");
  client_ = s.Element("ClientArea");
  border_ = s.Element("Border");
  titleBar_ = s.Element("TitleBar");
  s.Colour("caption_color", caption_);
  captionX_ = s.Float("Caption_offset_x");
  captionY_ = s.Float("Caption_offset_y");
  textSize_ = renderer.TextSize();
  // The client area element's offsets become the insets, which keeps children inside the area the
  // frame leaves free. Without that element the insets keep whatever values they had.
  if (client_ != nullptr) SetInsets(client_->offsetX1, client_->offsetY1, client_->offsetX2, client_->offsetY2);
}

// Stretches all three elements over the whole widget rectangle in the order client area, border,
// title bar, so each later one is drawn over the earlier ones.
void WindowWidget::DrawFrame(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  renderer.DrawElement(client_, clip, x, y, width_, height_, white, depth_);
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
  renderer.DrawElement(titleBar_, clip, x, y, width_, height_, white, depth_);
}

// The caption is drawn after the frame, at the skin's offsets from the window's top-left corner
// and in the skin's caption colour.
void WindowWidget::DrawSelf(GuiRenderer& renderer) {
  DrawFrame(renderer);
  float x, y;
  GetAbsolutePosition(x, y);
  renderer.DrawText(text_, GetClipRect(false), x + captionX_, y + captionY_, textSize_,
                    Tint(caption_[0], caption_[1], caption_[2], caption_[3]), false, depth_);
}

// A press starts a drag only when it lands inside the window and above its top plus the title bar
// height, taken from the title bar element's first sprite. With the window at ay = 100 and a
// 20-tall bar, a press at y = 110 drags and one at y = 125 goes to the base class. Without a valid
// title bar element the height is 0, and no press drags.
void WindowWidget::OnLeftDown(float x, float y) {
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  float bar = titleBar_ != nullptr && titleBar_->valid ? titleBar_->sprites[0].Height() : 0;
  if (HitTest(x, y) && y < ay + bar) {
    dragging_ = true;
    lastX_ = x, lastY_ = y;
    // A modal window drags without taking the capture. The flag records whether OnLeftUp has a
    // capture of its own to release.
    capturedForDrag_ = !modal_;
    if (capturedForDrag_) SetCapture(this);
    return;
  }
  Widget::OnLeftDown(x, y);
}

// While dragging, the position moves by the pointer's travel since the last event: going from (50,
// 50) to (53, 48) adds 3 to x_ and -2 to y_. Moves during a drag are not passed to the base class.
void WindowWidget::OnMouseMove(float x, float y) {
  if (dragging_) {
    x_ += x - lastX_, y_ += y - lastY_;
    lastX_ = x, lastY_ = y;
    return;
  }
  Widget::OnMouseMove(x, y);
}

// Ends the drag and releases the capture only when this window took it. It then clears the flag so
// the next drag starts from a known state.
void WindowWidget::OnLeftUp(float x, float y) {
  if (dragging_) {
    dragging_ = false;
    if (capturedForDrag_) ReleaseCapture(this);
    capturedForDrag_ = false;
    return;
  }
  Widget::OnLeftUp(x, y);
}

// [SECTION] Panel

void PanelWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "Panel");
  back_ = s.Element("Panel_Back");
  border_ = s.Element("Panel_Border");
  // The back element's offsets become the insets, as the window does with its client area. Without
  // a back element the insets stay unchanged.
  if (back_ != nullptr) SetInsets(back_->offsetX1, back_->offsetY1, back_->offsetX2, back_->offsetY2);
}

// Draws the back first and the border over it, both stretched over the whole panel.
void PanelWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  renderer.DrawElement(back_, clip, x, y, width_, height_, white, depth_);
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
}

// [SECTION] Button

void ButtonWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "Button");
  // Both tables are indexed by Look: entry i holds the element and text colour of Look value i.
  // Their order must therefore stay kNormal, kDisabled, kPushed, kActive, kCovered, as the enum
  // declares.
  static constexpr const char* kElements[5] = {"Button", "ButtonDisabled", "ButtonPushed", "ButtonActive",
                                               "ButtonCovered"};
  static constexpr const char* kColours[5] = {"text_color", "text_disabled_color", "text_pressed_color",
                                              "text_active_color", "text_covered_color"};
  for (int i = 0; i < 5; ++i) {
    looks_[i] = s.Element(kElements[i]);
    s.Colour(kColours[i], colours_[i]);
  }
  textOffsetX_ = s.Float("Text_offset_x");
  textSize_ = renderer.TextSize();
}

// Styles 2 and 3 are toggles whose state_ flips on each press. A toggle that is on shows pushed,
// or covered while hovered, and enabled_ is not consulted for it. An off toggle prefers pushed,
// then focus, then hover. Other styles check disabled first, then pushed, hover and focus, so a
// focused plain button under the pointer shows covered while a focused toggle shows active.
ButtonWidget::Look ButtonWidget::Situation() const {
  if (style_ == 2 || style_ == 3) {
    if (state_ == 1) return hover_ ? kCovered : kPushed;
    if (pushed_) return kPushed;
    if (focused_) return kActive;
    return hover_ ? kCovered : kNormal;
  }
  if (!enabled_) return kDisabled;
  if (pushed_) return kPushed;
  if (hover_) return kCovered;
  if (focused_) return kActive;
  return kNormal;
}

void ButtonWidget::DrawSelf(GuiRenderer& renderer) {
  if (style_ == 2 && !enabled_) return;  // a disabled toggle is not drawn at all
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  // Situation never yields kDisabled for toggles, so a disabled style 3 button is forced to the
  // disabled look here.
  Look look = (style_ == 3 && !enabled_) ? kDisabled : Situation();
  // Styles 1 and 3 draw a quarter of the button's image; the other styles stretch the skin element
  // of the chosen look.
  if (style_ == 1 || style_ == 3) {
    // The image holds four frames side by side: normal, covered, pushed, disabled.
    int frame = look == kCovered ? 1 : look == kPushed ? 2 : look == kDisabled ? 3 : 0;
    uint32_t c = Tint(1, 1, 1, 1);
    const uint32_t colours[4] = {c, c, c, c};
    // Frame f takes u from 0.25 f to 0.25 (f + 1) over the full height: pushed is frame 2, u 0.5
    // to 0.75. The active look falls to frame 0, like normal.
    renderer.DrawImageRect(image_.index, clip, x, y, width_, height_, 0.25f * float(frame), 0,
                           0.25f * float(frame + 1), 1, colours, depth_);
  } else {
    renderer.DrawElement(looks_[look], clip, x, y, width_, height_, Tint(1, 1, 1, 1), depth_);
  }
  // The text colour follows the same look as the background, including the forced disabled look.
  const float* c = colours_[look];
  uint32_t colour = Tint(c[0], c[1], c[2], c[3]);
  if (centred_) {
    renderer.DrawTextCentred(text_, clip, x, y, width_, height_, textSize_, colour, depth_);
  } else {
    // Left-aligned text starts at the skin's text offset and is centred vertically: a 30-tall
    // button with 16-unit text places it 7 below the top.
    renderer.DrawText(text_, clip, x + textOffsetX_, y + height_ / 2 - textSize_ / 2, textSize_, colour, false,
                      depth_);
  }
}

// A toggle flips its state on the press, not the release. The capture brings the release back here
// even if the pointer has left the button.
void ButtonWidget::OnLeftDown(float, float) {
  pushed_ = true;
  if (style_ == 2 || style_ == 3) state_ = state_ == 0 ? 1 : 0;
  SetCapture(this);
  Raise(kEventLeftDown);
}

void ButtonWidget::OnLeftUp(float, float) {
  // Only the release of this button's own press is a click: a press that
  // began elsewhere and ends here must not fire it.
  if (!pushed_) return;
  pushed_ = false;
  ReleaseCapture(this);
  Raise(kEventLeftUp);
}

// Right-button presses and releases are only passed on as events; they do not change how the
// button looks.
void ButtonWidget::OnRightDown(float, float) { Raise(kEventRightDown); }
void ButtonWidget::OnRightUp(float, float) { Raise(kEventRightUp); }

// Handles at most one key per call, tested in the order written, so Down wins over Enter when both
// are reported. Down and Up move focus through the parent and do nothing for a button without one.
void ButtonWidget::OnKeys() {
  const InputState* in = Gui().input;
  if (in == nullptr) return;
  if (in->KeyState(kKeyDown, 1) && parent_ != nullptr) {
    parent_->FocusNext();
  } else if (in->KeyState(kKeyUp, 1) && parent_ != nullptr) {
    parent_->FocusPrevious();
  } else if (in->KeyState(kKeyEnter, 1)) {
    Raise(kEventEnter);
  } else if (in->KeyState(kKeyLeft, 1)) {
    Raise(kEventLeftArrow);
  } else if (in->KeyState(kKeyRight, 1)) {
    Raise(kEventRightArrow);
  }
}

// [SECTION] CheckBox

void CheckBoxWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "CheckBox");
  check_ = s.Element("CheckBox_check");
  uncheck_ = s.Element("CheckBox_uncheck");
  s.Colour("text_color", textColour_);
  textSize_ = renderer.TextSize();
}

// Both the checked and unchecked pictures are drawn at the size of the checked element's first
// sprite, which is 16 by 16 when that element is missing or invalid.
float CheckBoxWidget::BoxWidth() const { return check_ != nullptr && check_->valid ? check_->sprites[0].Width() : 16; }
float CheckBoxWidget::BoxHeight() const {
  return check_ != nullptr && check_->valid ? check_->sprites[0].Height() : 16;
}

void CheckBoxWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  float bw = BoxWidth(), bh = BoxHeight();
  // The box sits at the left edge, centred vertically, and the label starts 4 units to its right.
  renderer.DrawElement(state_ != 0 ? check_ : uncheck_, clip, x, y + height_ / 2 - bh / 2, bw, bh, Tint(1, 1, 1, 1),
                       depth_);
  renderer.DrawText(text_, clip, x + bw + 4, y + height_ / 2 - textSize_ / 2, textSize_,
                    Tint(textColour_[0], textColour_[1], textColour_[2], textColour_[3]), false, depth_);
}

// Only a press inside the box counts, not one on the label. With ay = 0, height 30 and a 16-tall
// box, the box spans y 7 to 23, so a press at y = 5 is ignored. The state flips on the press, and
// the capture brings the release back here.
void CheckBoxWidget::OnLeftDown(float x, float y) {
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  float bw = BoxWidth(), bh = BoxHeight();
  float top = ay + height_ / 2 - bh / 2;
  if (x < ax || x > ax + bw || y < top || y > top + bh) return;
  pressed_ = true;
  state_ = state_ == 0 ? 1 : 0;
  SetCapture(this);
  Raise(kEventLeftDown);
}

// A release whose press did not start in the box does nothing, so only this box's own presses
// raise the left-up event.
void CheckBoxWidget::OnLeftUp(float, float) {
  if (!pressed_) return;
  pressed_ = false;
  ReleaseCapture(this);
  Raise(kEventLeftUp);
}

// [SECTION] Static

void StaticWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "Static");
  s.Colour("text_color", textColour_);
  // The frame text colour is the outline colour DrawSelf uses when framed_ is set.
  s.Colour("frame_text_color", frame_);
  textOffsetX_ = s.Float("Text_offset_x");
  textSize_ = renderer.TextSize();
}

void StaticWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  if (imageMode_) {
    // Without an image the quad shows the widget colour alone: a colour swatch.
    renderer.DrawImage(image_, clip, x, y, width_, height_, Tint(1, 1, 1, 1), depth_);
  }
  // The outline is drawn over the image and before the text.
  if (framed_) renderer.DrawOutline(clip, x, y, width_, height_, Tint(frame_[0], frame_[1], frame_[2], frame_[3]), depth_);
  // Empty text ends drawing after the image and the outline.
  if (text_[0] == '\0') return;
  uint32_t colour = Tint(textColour_[0], textColour_[1], textColour_[2], textColour_[3]);
  if (centred_) {
    renderer.DrawTextCentred(text_, clip, x, y, width_, height_, textSize_, colour, depth_);
  } else {
    // Only the left-aligned path passes justified_; centred text ignores it.
    renderer.DrawText(text_, clip, x + textOffsetX_, y + height_ / 2 - textSize_ / 2, textSize_, colour, justified_,
                      depth_);
  }
}

void StaticWidget::OnDoubleClick(float, float) { Raise(kEventDoubleClick); }

// [SECTION] Slider

void SliderWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "Slider");
  bottom_ = s.Element("SliderBottom");
  over_ = s.Element("SliderOver");
  thumb_ = s.Element("SliderThumb");
  backOffsetY_ = s.Float("Back_offset_y");
  // The thumb size comes from the thumb sprite only when that element is valid. Otherwise it keeps
  // its earlier value, either 10 by 10 or whatever SetThumbSize set.
  if (thumb_ != nullptr && thumb_->valid) {
    thumbW_ = thumb_->sprites[0].Width();
    thumbH_ = thumb_->sprites[0].Height();
  }
}

void SliderWidget::SetRange(int range) {
  // A negative range becomes 0 and the value goes back to 0, so a caller must set the range before
  // the value.
  range_ = std::max(range, 0);
  value_ = 0;
}

// Values outside 0..range are clamped: with range 100, 150 becomes 100 and -5 becomes 0.
void SliderWidget::SetValue(int value) { value_ = std::clamp(value, 0, range_); }

// Maps the pointer x to a value through t = (x - left - thumbW/2) / (width - thumbW/2), capped at
// 1, then rounds t times range. With left 0, width 110, thumbW 20 and range 100, x = 60 gives t =
// 0.5 and value 50, while x = 5 gives a negative t and so 0. The event is raised on every call,
// even when the value is unchanged.
void SliderWidget::Track(float x) {
  float left, top;
  GetAbsolutePosition(left, top);
  float t = std::min((x - left - thumbW_ / 2) / (width_ - thumbW_ / 2), 1.f);
  if (!(t > 0)) t = 0;  // negative, or no width to move in
  value_ = std::clamp(int(std::lround(float(range_) * t)), 0, range_);
  Raise(kEventValueChanged);
}

// A press anywhere on the slider jumps the value to the pointer at once, then keeps tracking under
// capture until the release.
void SliderWidget::OnLeftDown(float x, float) {
  dragging_ = true;
  SetCapture(this);
  Track(x);
}

void SliderWidget::OnMouseMove(float x, float) {
  if (dragging_) Track(x);
}

void SliderWidget::OnLeftUp(float, float) {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture(this);
  // The drag is over: an editor takes the value it left as one edit.
  Raise(kEventDragEnded);
}

void SliderWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  float barH = height_ - 2 * backOffsetY_;
  // The thumb's left edge sits at x + t·(width - thumbW), with t = value/range and 0 for an empty
  // range. Width 110, thumbW 20 and value 50 of 100 put it at x + 45. The filled bar runs from the
  // left edge to the thumb's centre, and both bars are inset by the back offset at top and bottom.
  float t = range_ > 0 ? float(value_) / float(range_) : 0;
  float thumbX = x + t * (width_ - thumbW_);
  renderer.DrawElement(bottom_, clip, x, y + backOffsetY_, width_, barH, white, depth_);
  renderer.DrawElement(over_, clip, x, y + backOffsetY_, thumbX - x + thumbW_ / 2, barH, white, depth_);
  // A disabled slider shows both bars but no thumb.
  if (enabled_) renderer.DrawElement(thumb_, clip, thumbX, y + height_ / 2 - thumbH_ / 2, thumbW_, thumbH_, white, depth_);
}

// [SECTION] ScrollBar

void ScrollBarWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "ScrollBar");
  hBack_ = s.Element("ScrollH_Back");
  hThumb_ = s.Element("ScrollH_Thumb");
  hThumbSel_ = s.Element("ScrollH_ThumbSel");
  hLeft_ = s.Element("ScrollH_LeftA");
  hRight_ = s.Element("ScrollH_RightA");
  vBack_ = s.Element("ScrollV_Back");
  vThumb_ = s.Element("ScrollV_Thumb");
  vThumbSel_ = s.Element("ScrollV_ThumbSel");
  vUp_ = s.Element("ScrollV_UpA");
  vDown_ = s.Element("ScrollV_DownA");
  // Both orientations' elements are loaded, and style_ picks which set is drawn. The arrow length
  // along the bar comes from the left arrow's width and the up arrow's height, and is 0 without
  // them.
  arrowH_ = hLeft_ != nullptr && hLeft_->valid ? hLeft_->sprites[0].Width() : 0;
  arrowV_ = vUp_ != nullptr && vUp_->valid ? vUp_->sprites[0].Height() : 0;
}

// Works as the slider does: a negative range becomes 0 and the value resets to 0.
void ScrollBarWidget::SetRange(int range) {
  range_ = std::max(range, 0);
  value_ = 0;
}

void ScrollBarWidget::SetValue(int value) { value_ = std::clamp(value, 0, range_); }

// The thumb is the track between the arrows less the range, never below 30. A 200-long bar with
// 16-long arrows has a 168 track, so range 100 gives a 68 thumb and range 200 or more gives 30.
float ScrollBarWidget::ThumbLength() const {
  float track = Length() - 2 * ArrowSize();
  return std::max(track - float(range_), 30.f);
}

// The press position is measured along the bar: downward for style 1, across otherwise. A press on
// an arrow steps the value by one. A press anywhere between the arrows starts a drag without
// moving the value to the pointer.
void ScrollBarWidget::OnLeftDown(float x, float y) {
  if (!enabled_) return;
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  float along = style_ == 1 ? y - ay : x - ax;
  float arrow = ArrowSize();
  if (along < arrow) {
    SetValue(value_ - 1);
  } else if (along > Length() - arrow) {
    SetValue(value_ + 1);
  } else {
    dragging_ = true;
    last_ = style_ == 1 ? y : x;
    SetCapture(this);
    Raise(kEventValueChanged);
  }
}

// Each move adds range / span per unit of travel, truncated toward zero: range 100, span 50 and 3
// units of travel add 6. With range 10 and span 100, a 5-unit move adds int(0.5) = 0, and because
// last_ still advances, that travel is not carried into later moves. A span of 0 or less leaves
// the value alone, yet the event is still raised.
void ScrollBarWidget::OnMouseMove(float x, float y) {
  if (!dragging_ || !enabled_) return;
  float now = style_ == 1 ? y : x;
  float span = Length() - 2 * ArrowSize() - ThumbLength();
  if (span > 0) SetValue(value_ + int(float(range_) / span * (now - last_)));
  last_ = now;
  Raise(kEventValueChanged);
}

void ScrollBarWidget::OnLeftUp(float, float) {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture(this);
}

void ScrollBarWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  float arrow = ArrowSize();
  float thumb = ThumbLength();
  float span = std::max(Length() - 2 * arrow - thumb, 0.f);
  // The thumb starts at arrow + span·value/range along the bar. Length 200, arrows 16 and thumb 68
  // leave span 100, so value 50 of 100 puts it 66 from the start. The selected thumb element is
  // drawn while dragging.
  float at = arrow + (range_ > 0 ? span * float(value_) / float(range_) : 0);
  if (style_ == 1) {
    renderer.DrawElement(vBack_, clip, x, y, width_, height_, white, depth_);
    renderer.DrawElement(vUp_, clip, x, y, width_, arrow, white, depth_);
    renderer.DrawElement(vDown_, clip, x, y + height_ - arrow, width_, arrow, white, depth_);
    renderer.DrawElement(dragging_ ? vThumbSel_ : vThumb_, clip, x, y + at, width_, thumb, white, depth_);
  } else {
    renderer.DrawElement(hBack_, clip, x, y, width_, height_, white, depth_);
    renderer.DrawElement(hLeft_, clip, x, y, arrow, height_, white, depth_);
    renderer.DrawElement(hRight_, clip, x + width_ - arrow, y, arrow, height_, white, depth_);
    renderer.DrawElement(dragging_ ? hThumbSel_ : hThumb_, clip, x + at, y, thumb, height_, white, depth_);
  }
}

// [SECTION] Tabs

void TabControlWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "TabSheetCntrl");
  back_ = s.Element("TabSheet_Back");
  border_ = s.Element("TabSheet_Border");
  head_ = s.Element("TabSheet_Head");
  headSel_ = s.Element("TabSheet_HeadSel");
  arrows_ = s.Element("TabSheet_Arrows");
  arrowLeft_ = s.Element("TabSheet_ArrowsLft");
  arrowRight_ = s.Element("TabSheet_ArrowsRgt");
  s.Colour("normal_color", normal_);
  s.Colour("sel_color", selected_);
  offsetX_ = s.Float("Offset_x");
  offsetY_ = s.Float("Offset_y");
  textSize_ = renderer.TextSize();
  // The back element's offsets become the insets, and FitSheets sizes every sheet from them.
  if (back_ != nullptr) SetInsets(back_->offsetX1, back_->offsetY1, back_->offsetX2, back_->offsetY2);
}

// Every sheet is placed at the client origin and sized to the control minus its insets. The sheets
// therefore overlap, and only visibility tells them apart.
void TabControlWidget::FitSheets() {
  for (Widget* sheet : Children()) {
    sheet->SetPosition(0, 0);
    sheet->SetSize(width_ - insetLeft_ - insetRight_, height_ - insetTop_ - insetBottom_);
  }
}

// Refitting after each resize keeps every sheet matching the client area; SetHeight does the same.
void TabControlWidget::SetWidth(float w) {
  Widget::SetWidth(w);
  FitSheets();
}

void TabControlWidget::SetHeight(float h) {
  Widget::SetHeight(h);
  FitSheets();
}

// Adding a sheet shows sheet 0 and hides all others, so each add resets the selection to the first
// sheet.
void TabControlWidget::AddSheet(Widget* sheet) {
  AddChild(sheet);
  FitSheets();
  for (int i = 0; i < GetChildCount(); ++i) {
    if (i == 0) {
      ChildAt(i)->Show();
    } else {
      ChildAt(i)->Hide();
    }
  }
}

// The selection is kept only as visibility: the first visible child is the selected sheet. The
// result is -1 when no sheet is visible or there are none.
int TabControlWidget::SelectedSheet() const {
  for (int i = 0; i < GetChildCount(); ++i) {
    if (ChildAt(i)->IsVisible()) return i;
  }
  return -1;
}

void TabControlWidget::SelectSheet(int index) {
  // An index out of range leaves the current sheet shown.
  if (index < 0 || index >= GetChildCount()) return;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (i == index) {
      ChildAt(i)->Show();
    } else {
      ChildAt(i)->Hide();
    }
  }
}

// Only presses in the head strip are handled here; the strip is kTitleSize tall and starts
// offsetY_ below the top. The strip shows VisibleTabCount heads, and at least 1.
void TabControlWidget::OnLeftDown(float x, float y) {
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  float headTop = ay + offsetY_;
  if (y >= headTop && y < headTop + kTitleSize) {
    int shown = std::max(VisibleTabCount(), 1);
    // The arrows appear only when there are more sheets than heads. Each arrow scrolls first_ by
    // one, kept between 0 and the last sheet. They are tested before the heads they overlap.
    bool scrolls = GetChildCount() > shown;
    // The arrows sit at the strip's right end, one title size each.
    float arrowsLeft = ax + width_ - 2 * kTitleSize;
    if (scrolls && x >= arrowsLeft) {
      if (x < arrowsLeft + kTitleSize) {
        first_ = std::max(first_ - 1, 0);
      } else {
        first_ = std::min(first_ + 1, GetChildCount() - 1);
      }
      return;
    }
    // The head index is the press's distance past offsetX_ in whole tab widths. With offsetX_ 4, a
    // press 170 right of the control's edge gives floor(166 / 80) = 2, so sheet first_ + 2 is
    // selected. Presses beyond the last head go to the base class.
    int k = int(std::floor((x - ax - offsetX_) / kTabWidth));
    if (k >= 0 && k < shown && first_ + k < GetChildCount()) {
      SelectSheet(first_ + k);
      return;
    }
  }
  Widget::OnLeftDown(x, y);
}

void TabControlWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  renderer.DrawElement(back_, clip, x, y, width_, height_, white, depth_);
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
  // Draws the heads from first_ on, as many as fit, marking a head selected when its sheet is
  // visible. The label size is held to at most kTitleSize - 2 so it fits in the head.
  int shown = std::max(VisibleTabCount(), 1);
  for (int k = 0; k < shown && first_ + k < GetChildCount(); ++k) {
    Widget* sheet = ChildAt(first_ + k);
    bool sel = sheet->IsVisible();
    float hx = x + offsetX_ + float(k) * kTabWidth, hy = y + offsetY_;
    renderer.DrawElement(sel ? headSel_ : head_, clip, hx, hy, kTabWidth, kTitleSize, white, depth_);
    const float* c = sel ? selected_ : normal_;
    renderer.DrawTextCentred(sheet->GetText(), clip, hx, hy, kTabWidth, kTitleSize, std::min(textSize_, kTitleSize - 2),
                             Tint(c[0], c[1], c[2], c[3]), depth_);
  }
  // The arrows are drawn over the strip's rightmost two title sizes, the same place OnLeftDown
  // tests.
  if (GetChildCount() > shown) {
    float ax = x + width_ - 2 * kTitleSize, ay = y + offsetY_;
    renderer.DrawElement(arrows_, clip, ax, ay, 2 * kTitleSize, kTitleSize, white, depth_);
    renderer.DrawElement(arrowLeft_, clip, ax, ay, kTitleSize, kTitleSize, white, depth_);
    renderer.DrawElement(arrowRight_, clip, ax + kTitleSize, ay, kTitleSize, kTitleSize, white, depth_);
  }
}

// [SECTION] EditBox

void EditBoxWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "EditBox");
  back_ = s.Element("EditBox_Back");
  selection_ = s.Element("EditBox_SelText");
  border_ = s.Element("EditBox_Border");
  s.Colour("normal_color", normal_);
  s.Colour("active_color", active_);
  textOffsetX_ = s.Float("Text_offset_x");
  textSize_ = renderer.TextSize();
}

// After the base class stores the text, caret and anchor are pulled back to its length so neither
// points past the end; a value of -1 stays -1.
void EditBoxWidget::SetText(const char* text) {
  Widget::SetText(text);
  int length = int(std::strlen(text_));
  if (caret_ > length) caret_ = length;
  if (anchor_ > length) anchor_ = length;
}

// Gaining focus puts the caret after the last character with no selection.
void EditBoxWidget::OnSetFocus() {
  Widget::OnSetFocus();
  caret_ = int(std::strlen(text_));
  anchor_ = -1;
}

// A caret of -1 marks a box without focus, and DrawSelf then draws no caret.
void EditBoxWidget::OnKillFocus() {
  Widget::OnKillFocus();
  caret_ = -1;
  anchor_ = -1;
}

// Style 0 takes any character, and every other style takes digits. A '-' is allowed for styles 2
// and 3, and only into empty text. A '.' is allowed for styles 2 and 4, and only once. Style 3
// accepts '-' into "" but not into "5", and style 4 rejects '.' into "1.5". The test is made
// against the whole text, not the caret position.
bool EditBoxWidget::Accepts(int style, const char* text, char c) {
  if (style == 0) return true;
  if (c >= '0' && c <= '9') return true;
  if (c == '-') return (style == 2 || style == 3) && text[0] == '\0';
  if (c == '.') return (style == 2 || style == 4) && std::strchr(text, '.') == nullptr;
  return false;
}

// The tail from the caret, terminator included, moves right by the inserted count before the new
// characters are copied in, and the caret ends up after them. With 250 characters stored,
// inserting 10 puts in only the first 5.
void EditBoxWidget::Insert(const char* s) {
  int length = int(std::strlen(text_));
  int add = std::min(int(std::strlen(s)), kMaxLength - length);  // the field holds 255 characters
  if (add <= 0) return;
  caret_ = std::clamp(caret_, 0, length);
  std::memmove(text_ + caret_ + add, text_ + caret_, size_t(length - caret_ + 1));
  std::memcpy(text_ + caret_, s, size_t(add));
  caret_ += add;
}

// Removes one character by moving the tail, terminator included, left by one. A position outside
// the text, such as the caret at the end, does nothing.
void EditBoxWidget::Erase(int at) {
  int length = int(std::strlen(text_));
  if (at < 0 || at >= length) return;
  std::memmove(text_ + at, text_ + at + 1, size_t(length - at));
}

// A read-only box (style 1) or one without focus ignores keys. The caret is clamped first because
// the text may have been set since the last frame.
void EditBoxWidget::OnKeys() {
  const InputState* in = Gui().input;
  if (in == nullptr || style_ == 1 || !focused_) return;
  int length = int(std::strlen(text_));
  caret_ = std::clamp(caret_, 0, length);
  // Every press of the frame in order, so fast typing loses no character;
  // a key held down types once (presses are key-down transitions only).
  for (int i = 0; i < in->pressCount && focused_; ++i) {
    uint8_t key = in->presses[i];
    // Shift and Ctrl count when recorded with the press or when held now. The length is measured
    // again for each press because earlier presses in the same frame change the text.
    bool shift = in->pressShift[i] || in->ShiftHeld(), ctrl = in->pressCtrl[i] || in->CtrlHeld();
    length = int(std::strlen(text_));
    // Shift with an arrow starts a selection anchored at the caret if none exists, and a plain
    // arrow drops the selection. The caret stays between 0 and the length.
    if (key == kKeyLeft || key == kKeyRight) {
      if (shift) {
        if (anchor_ < 0) anchor_ = caret_;
      } else {
        anchor_ = -1;
      }
      caret_ = std::clamp(caret_ + (key == kKeyLeft ? -1 : 1), 0, length);
    } else if (key == kKeyEnter || key == kKeyPadEnter) {
      // Enter raises its event and gives up focus, which ends the loop, so later presses in the
      // same frame are not typed.
      Raise(kEventEnter);
      SetFocus(false);
    } else if ((ctrl && key == kKeyV) || (shift && key == kKeyInsert)) {
      // Paste inserts at the caret whatever the clipboard callback wrote into the zeroed buffer.
      // It happens only when that callback exists and reports success.
      char clip[kTextSize] = {};
      if (Gui().getClipboard != nullptr && Gui().getClipboard(clip, kTextSize)) Insert(clip);
    } else if (shift && (key == kKeyHome || key == kKeyEnd)) {
      // Shift+Home and Shift+End start or extend the selection; without Shift these keys reach the
      // character branch below.
      if (anchor_ < 0) anchor_ = caret_;
      caret_ = key == kKeyHome ? 0 : length;
    } else if ((ctrl && key == kKeyC) || (ctrl && key == kKeyInsert)) {
      // Copy needs a selection of at least one character. The span between anchor and caret, in
      // either order, is copied with a terminator added.
      if (anchor_ >= 0 && anchor_ != caret_ && Gui().setClipboard != nullptr) {
        int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
        char part[kTextSize];
        std::memcpy(part, text_ + a, size_t(b - a));
        part[b - a] = '\0';
        Gui().setClipboard(part);
      }
    } else if (key == kKeyBackspace) {
      // Backspace moves the caret back and erases the character it passes over; nothing happens at
      // position 0.
      if (caret_ > 0) Erase(--caret_);
    } else if (key == kKeyDelete) {
      Erase(caret_);
    } else if (!ctrl) {
      // For letters, Shift and Caps Lock cancel each other: with both on, a letter comes out as it
      // would with neither. Other keys use Shift alone. A key with no character (c < 0) is
      // skipped.
      bool letter = CharacterOfKey(key, false) >= 'a' && CharacterOfKey(key, false) <= 'z';
      int c = CharacterOfKey(key, letter ? shift != in->capsLock : shift);
      if (c < 0) continue;
      // Any character key clears the selection anchor, even one that Accepts then rejects.
      anchor_ = -1;
      if (!Accepts(style_, text_, char(c))) continue;
      const char s[2] = {char(c), '\0'};
      Insert(s);
    }
  }
}

void EditBoxWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  renderer.DrawElement(back_, clip, x, y, width_, height_, white, depth_);
  // Text is centred vertically and starts at the skin's text offset. The selection, text, caret
  // and border are drawn in that order, so the border lies over the text.
  float ty = y + height_ / 2 - textSize_ / 2, tx = x + textOffsetX_;
  // Widths of a prefix of the text, as the caret and the selection need
  // them: the font's own measure in layout units, the same the text is drawn
  // with, so the caret sits right after the character before it.
  auto prefix = [&](int n) {
    char part[kTextSize];
    std::memcpy(part, text_, size_t(n));
    part[n] = '\0';
    return renderer.TextWidth(part, textSize_);
  };
  if (focused_ && anchor_ >= 0 && anchor_ != caret_) {
    // The highlight spans from the width of the shorter prefix to that of the longer one,
    // whichever of anchor and caret comes first.
    float a = prefix(std::min(anchor_, caret_)), b = prefix(std::max(anchor_, caret_));
    renderer.DrawElement(selection_, clip, tx + a, ty, b - a, textSize_, white, depth_);
  }
  const float* c = focused_ ? active_ : normal_;
  uint32_t colour = Tint(c[0], c[1], c[2], c[3]);
  renderer.DrawText(text_, clip, tx, ty, textSize_, colour, false, depth_);
  // The caret is a '|' glyph drawn 2 units left of the width of the text before it.
  if (focused_ && caret_ >= 0) renderer.DrawText("|", clip, tx + prefix(caret_) - 2, ty, textSize_, colour, false, depth_);
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
}

// [SECTION] RollOut

void RollOutWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "RollOut");
  back_ = s.Element("RollOut_Back");
  border_ = s.Element("RollOut_Border");
  headPlus_ = s.Element("RollOut_HeadPlus");
  headMinus_ = s.Element("RollOut_HeadMinus");
  textSize_ = renderer.TextSize();
  // The header height becomes the top inset, so children sit below the header.
  SetInsets(0, HeaderHeight(), 0, 0);
}

void RollOutWidget::OnLeftDown(float x, float y) {
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  // A press on the header, between 5 from the left and 10 from the right, toggles open and closed
  // and is not passed on. Collapsing makes GetHeight return the header height and hides the
  // children.
  if (y < ay + HeaderHeight() && x >= ax + 5 && x <= ax + width_ - 10) {
    expanded_ = !expanded_;
    return;
  }
  Widget::OnLeftDown(x, y);
}

void RollOutWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  // Uses GetHeight, so a collapsed rollout draws its back and border only as tall as its header.
  // The title is drawn in black, 25 from the left.
  float h = GetHeight(), head = HeaderHeight();
  renderer.DrawElement(back_, clip, x, y, width_, h, white, depth_);
  renderer.DrawElement(border_, clip, x, y, width_, h, white, depth_);
  renderer.DrawElement(expanded_ ? headMinus_ : headPlus_, clip, x + 5, y, width_ - 10, head, white, depth_);
  renderer.DrawText(text_, clip, x + 25, y + head / 2 - textSize_ / 2, textSize_, Tint(0, 0, 0, 1), false, depth_);
}

// [SECTION] RollOutCl

void RollOutColumnWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "RollOutCl");
  back_ = s.Element("RollOutCl_Back");
  border_ = s.Element("RollOutCl_Border");
  if (back_ != nullptr) SetInsets(back_->offsetX1, back_->offsetY1, back_->offsetX2, back_->offsetY2);
  // The scroll bar is created and added as a child only on the first ApplySkin, so re-skinning
  // reuses it. It then takes the column's name and its own skin, and style 1 makes it vertical.
  if (bar_ == nullptr) {
    bar_ = new ScrollBarWidget;
    AddChild(bar_);
  }
  bar_->SetName(name_);
  bar_->ApplySkin(renderer);
  bar_->SetStyle(1);
}

// Does nothing before ApplySkin has made the bar. The bar fills the right edge of the client area,
// as wide as its arrow size, or 16 without one.
void RollOutColumnWidget::Relayout() {
  if (bar_ == nullptr) return;
  bar_->SetName(name_);
  float clientW = width_ - insetLeft_ - insetRight_, clientH = height_ - insetTop_ - insetBottom_;
  float barW = bar_->ArrowSize() > 0 ? bar_->ArrowSize() : 16;
  bar_->SetPosition(clientW - barW, 0);
  bar_->SetSize(barW, clientH);
  float y = 5;
  bool after = false;
  // Only children added after the bar are laid out; earlier ones keep their place. Each gets x 5
  // and the width left beside the bar, and a hidden child takes no vertical room. The visible ones
  // stack 5 apart from y 5 and are moved up by the bar's value.
  for (Widget* child : Children()) {
    if (child == bar_) {
      after = true;
      continue;
    }
    if (!after) continue;
    child->SetX(5);
    child->SetWidth(width_ - 10 - insetLeft_ - insetRight_ - barW);
    if (!child->IsVisible()) continue;
    child->SetY(y - float(bar_->GetValue()));
    y += child->GetHeight() + 5;
  }
  // The content height sets the range: rollouts 100 and 50 tall end at y = 165, so a 120-tall bar
  // gets range 45. SetRange zeroes the value, so the value is saved first and set back, clamped to
  // the new range.
  int value = bar_->GetValue();
  bar_->SetRange(y > bar_->GetHeight() ? int(y - bar_->GetHeight()) : 0);
  bar_->SetValue(value);
}

// Lays the children out again before passing the move on, so they follow any rollout that opened
// or closed since the last layout.
void RollOutColumnWidget::OnMouseMove(float x, float y) {
  Relayout();
  Widget::OnMouseMove(x, y);
}

// Each wheel unit scrolls 20, and a positive amount scrolls toward the top: value 50 and amount 1
// give 30. SetValue clamps the result, and the children move at the next Relayout.
void RollOutColumnWidget::OnWheel(float amount) {
  if (bar_ != nullptr) bar_->SetValue(bar_->GetValue() - int(amount * 20));
}

void RollOutColumnWidget::DrawSelf(GuiRenderer& renderer) {
  // Lays the children out before the frame is drawn, so they show at this frame's scroll position.
  Relayout();
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  renderer.DrawElement(back_, clip, x, y, width_, height_, white, depth_);
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
}
