// The widget kinds of the toolkit, each drawn from its skin entry (the kind's
// type name) and reacting to the mouse and keys as its kind does: Window,
// Panel, Button, CheckBox, Static, Slider, ScrollBar, TabSheetCntrl,
// TabSheet, EditBox, RollOut, RollOutCl, ListBox, ComboBox and TreeList.
#pragma once

#include <string>
#include <vector>

#include "gui/gui_skin.h"
#include "gui/widget.h"

// Looks up a kind's skin entry, its elements and parameters once at ApplySkin.
struct KindSkin {
  // The kind's entry from the skin, passed to every SkinData lookup below; nullptr until set.
  const SkinEntry* entry = nullptr;
  const SkinElement* Element(const char* name) const { return SkinData::Element(entry, name); }
  float Float(const char* name) const { return SkinData::Float(entry, name); }
  void Colour(const char* name, float out[4]) const { SkinData::Colour(entry, name, out); }
};

// A movable frame with a caption. A press on its title bar drags it, and all other input goes to
// the base class. ApplySkin must run before drawing for its elements to be set.
class WindowWidget : public Widget {
 public:
  const char* TypeName() const override { return "Window"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void OnMouseMove(float x, float y) override;
  bool IsDragging() const { return dragging_; }

 protected:
  void DrawFrame(GuiRenderer& renderer);
  // Set by ApplySkin from the skin entry; nullptr until it runs.
  const SkinElement *client_ = nullptr, *border_ = nullptr, *titleBar_ = nullptr;
  // RGBA components passed to Tint for the caption; white until the skin sets them.
  float caption_[4] = {1, 1, 1, 1};
  float captionX_ = 0, captionY_ = 0;
  float textSize_ = 16;
  // dragging_ is true from a title-bar press until the next left release. capturedForDrag_ says
  // whether that drag holds the capture.
  bool dragging_ = false, capturedForDrag_ = false;
  // The pointer position at the last drag event, so each move adds only the new travel.
  float lastX_ = 0, lastY_ = 0;
};

class PanelWidget : public Widget {
 public:
  const char* TypeName() const override { return "Panel"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;

 private:
  const SkinElement *back_ = nullptr, *border_ = nullptr;
};

// A button of one of four styles. Style 0 draws skin elements and can take focus, 1 draws frames
// of image_, 2 is a toggle that is hidden when disabled, and 3 is a toggle drawn from image_.
// Styles 2 and 3 keep their on/off state in state_.
class ButtonWidget : public Widget {
 public:
  const char* TypeName() const override { return "Button"; }
  // Only style 0 buttons can take focus.
  bool CanTakeFocus() const override { return style_ == 0; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void OnRightDown(float x, float y) override;
  void OnRightUp(float x, float y) override;
  void OnKeys() override;
  void SetCentered(bool on) override { centred_ = on; }
  bool IsCentered() const override { return centred_; }
  void SetImage(const TextureRef& image) override { image_ = image; }
  TextureRef GetImage() const override { return image_; }
  bool IsPushed() const { return pushed_; }

 private:
  // This order indexes looks_ and colours_ and must match the name tables in ApplySkin.
  enum Look { kNormal, kDisabled, kPushed, kActive, kCovered };
  Look Situation() const;
  const SkinElement* looks_[5] = {};
  // RGBA text colour per Look; zero until ApplySkin fills it.
  float colours_[5][4] = {};
  float textOffsetX_ = 0, textSize_ = 16;
  // pushed_ is true from this button's own press until its release.
  bool centred_ = false, pushed_ = false;
  TextureRef image_;
};

// A box with a label whose state_ flips on a press inside the box, not on the label.
class CheckBoxWidget : public Widget {
 public:
  const char* TypeName() const override { return "CheckBox"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;

 private:
  float BoxWidth() const;
  float BoxHeight() const;
  // check_ is drawn when state_ is non-zero and uncheck_ otherwise; both are drawn at the check_
  // sprite size.
  const SkinElement *check_ = nullptr, *uncheck_ = nullptr;
  float textColour_[4] = {0, 0, 0, 1};
  float textSize_ = 16;
  // Set by a press inside the box and cleared by the release, so only that release raises left-up.
  bool pressed_ = false;
};

// A label that can also show an image or colour swatch, an outline, and centred or justified text.
// The flags only change how DrawSelf draws.
class StaticWidget : public Widget {
 public:
  const char* TypeName() const override { return "Static"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnDoubleClick(float x, float y) override;
  void SetFramed(bool on) override { framed_ = on; }
  bool IsFramed() const override { return framed_; }
  void SetMarked(bool on) override { marked_ = on; }
  bool IsMarked() const override { return marked_; }
  void SetImageMode(bool on) override { imageMode_ = on; }
  bool IsImageMode() const override { return imageMode_; }
  void SetImage(const TextureRef& image) override { image_ = image; }
  TextureRef GetImage() const override { return image_; }
  void SetCentered(bool on) override { centred_ = on; }
  bool IsCentered() const override { return centred_; }
  void SetJustified(bool on) override { justified_ = on; }
  bool IsJustified() const override { return justified_; }

 private:
  // The text colour and the outline colour, both set from the skin.
  float textColour_[4] = {0, 0, 0, 1}, frame_[4] = {0, 0, 0, 1};
  float textOffsetX_ = 0, textSize_ = 16;
  bool framed_ = false, marked_ = false, imageMode_ = false, centred_ = false, justified_ = false;
  TextureRef image_;
};

// A horizontal slider whose integer value runs from 0 to range_, set by pressing and dragging
// along it.
class SliderWidget : public Widget {
 public:
  const char* TypeName() const override { return "Slider"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void OnMouseMove(float x, float y) override;
  void SetRange(int range) override;
  int GetRange() const override { return range_; }
  void SetValue(int value) override;
  int GetValue() const override { return value_; }
  bool IsDragging() const { return dragging_; }
  // A valid thumb in the skin replaces these sizes at the next ApplySkin.
  void SetThumbSize(float w, float h) { thumbW_ = w, thumbH_ = h; }

 private:
  void Track(float x);
  const SkinElement *bottom_ = nullptr, *over_ = nullptr, *thumb_ = nullptr;
  float backOffsetY_ = 0;
  float thumbW_ = 10, thumbH_ = 10;
  // Every setter, and Track too, keeps 0 <= value_ <= range_, and range_ is never negative.
  int range_ = 100, value_ = 0;
  bool dragging_ = false;
};

// A bar that scrolls an integer value from 0 to range_, with end arrows and a draggable thumb.
// style_ 1 lays it out vertically, and any other style lays it out horizontally.
class ScrollBarWidget : public Widget {
 public:
  const char* TypeName() const override { return "ScrollBar"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void OnMouseMove(float x, float y) override;
  void SetRange(int range) override;
  int GetRange() const override { return range_; }
  void SetValue(int value) override;
  int GetValue() const override { return value_; }
  bool IsDragging() const { return dragging_; }
  // The arrow's length along the bar for the current orientation; 0 when the skin has no arrow.
  float ArrowSize() const { return style_ == 1 ? arrowV_ : arrowH_; }
  float ThumbLength() const;

 private:
  // The bar's length along its axis: the height for style 1, the width otherwise.
  float Length() const { return style_ == 1 ? GetHeight() : width_; }
  const SkinElement *hBack_ = nullptr, *hThumb_ = nullptr, *hThumbSel_ = nullptr, *hLeft_ = nullptr,
                    *hRight_ = nullptr;
  const SkinElement *vBack_ = nullptr, *vThumb_ = nullptr, *vThumbSel_ = nullptr, *vUp_ = nullptr,
                    *vDown_ = nullptr;
  // From ApplySkin: the left arrow's width and the up arrow's height.
  float arrowH_ = 0, arrowV_ = 0;
  int range_ = 100, value_ = 0;
  bool dragging_ = false;
  // The pointer coordinate along the bar at the last drag event.
  float last_ = 0;
};

// A page of a TabControlWidget. It can take focus, and its text is the label drawn on its head.
class TabSheetWidget : public Widget {
 public:
  const char* TypeName() const override { return "TabSheet"; }
  bool CanTakeFocus() const override { return true; }
};

// A tab strip over overlapping sheets, which are its children. AddSheet and SelectSheet leave
// exactly one sheet visible, and that visibility is the selection. first_ scrolls the strip when
// there are more sheets than heads.
class TabControlWidget : public Widget {
 public:
  // Each head is kTabWidth wide and kTitleSize tall, and each of the two strip arrows is
  // kTitleSize square.
  static constexpr float kTabWidth = 80, kTitleSize = 16;
  const char* TypeName() const override { return "TabSheetCntrl"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void SetWidth(float w) override;
  void SetHeight(float h) override;
  // Sheets added show the first and hide the rest.
  void AddSheet(Widget* sheet);
  int FirstVisibleTab() const { return first_; }
  int SelectedSheet() const;
  void SelectSheet(int index);
  // Truncates: a 250-wide control fits 3 heads, and one under 80 wide fits 0, which the callers in
  // this class raise to 1.
  int VisibleTabCount() const { return int(width_ / kTabWidth); }

 private:
  void FitSheets();
  const SkinElement *back_ = nullptr, *border_ = nullptr, *head_ = nullptr, *headSel_ = nullptr,
                    *arrows_ = nullptr, *arrowLeft_ = nullptr, *arrowRight_ = nullptr;
  float normal_[4] = {0, 0, 0, 1}, selected_[4] = {0, 0, 0, 1};
  float offsetX_ = 0, offsetY_ = 0, textSize_ = 16;
  // Index of the leftmost head shown, kept between 0 and the last sheet by the arrow presses.
  int first_ = 0;
};

// A single-line text field edited from the frame's key presses. style_ 1 is read-only, and Accepts
// limits the other non-zero styles to digits and a few signs.
class EditBoxWidget : public Widget {
 public:
  // Insert never lets the text grow past this many characters.
  static constexpr int kMaxLength = 255;
  const char* TypeName() const override { return "EditBox"; }
  bool CanTakeFocus() const override { return true; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnKeys() override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  void SetText(const char* text) override;
  int Caret() const { return caret_; }
  int Anchor() const { return anchor_; }
  // Whether a character may be typed into the text as it stands, by style.
  static bool Accepts(int style, const char* text, char c);

 private:
  void Insert(const char* s);
  void Erase(int at);
  const SkinElement *back_ = nullptr, *selection_ = nullptr, *border_ = nullptr;
  float normal_[4] = {0, 0, 0, 1}, active_[4] = {0, 0, 0, 1};
  float textOffsetX_ = 0, textSize_ = 16;
  // caret_ is -1 without focus and otherwise an index from 0 to the text length. anchor_ is -1
  // without a selection and otherwise the other end of the selected span.
  int caret_ = -1, anchor_ = -1;
};

// A section with a clickable header that collapses to the header's height and hides its children.
class RollOutWidget : public Widget {
 public:
  const char* TypeName() const override { return "RollOut"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  // A collapsed rollout reports only its header height, so a column stacks it short.
  float GetHeight() const override { return expanded_ ? height_ : HeaderHeight(); }
  bool ChildrenShown() const override { return expanded_; }
  // The plus header's first sprite height, or 20 without a valid one.
  float HeaderHeight() const { return headPlus_ != nullptr && headPlus_->valid ? headPlus_->sprites[0].Height() : 20; }
  bool IsExpanded() const { return expanded_; }
  void SetExpanded(bool on) { expanded_ = on; }

 private:
  const SkinElement *back_ = nullptr, *border_ = nullptr, *headPlus_ = nullptr, *headMinus_ = nullptr;
  float textSize_ = 16;
  // New rollouts start open.
  bool expanded_ = true;
};

// A vertical column that stacks the children added after its scroll bar and scrolls them with that
// bar and the mouse wheel. Layout is redone on every draw and every mouse move.
class RollOutColumnWidget : public Widget {
 public:
  const char* TypeName() const override { return "RollOutCl"; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnMouseMove(float x, float y) override;
  void OnWheel(float amount) override;
  void Relayout();
  ScrollBarWidget* Bar() const { return bar_; }

 private:
  const SkinElement *back_ = nullptr, *border_ = nullptr;
  // Made as a child by the first ApplySkin; until then Relayout and OnWheel do nothing.
  ScrollBarWidget* bar_ = nullptr;
};

class ListBoxWidget : public Widget {
 public:
  static constexpr int kItemSize = 128;
  const char* TypeName() const override { return "ListBox"; }
  bool CanTakeFocus() const override { return true; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void OnWheel(float amount) override;
  void SetHeight(float h) override;
  void AddItem(const char* text) override;
  const char* GetItem(int i) const override;
  void RemoveItem(int i) override;
  void ClearItems() override;
  int GetItemCount() const override { return int(items_.size()); }
  int GetSelected() const override { return selectedIndex_; }
  void SetSelected(int i) override;
  void Relayout();
  int VisibleRows() const;
  int FirstVisible() const;
  ScrollBarWidget* Bar() const { return bar_; }

 private:
  void Select(int row);
  void KeepSelectionShown();
  const SkinElement *back_ = nullptr, *border_ = nullptr, *sel_ = nullptr;
  float itemSize_ = 16, textSize_ = 16;
  std::vector<std::string> items_;
  ScrollBarWidget* bar_ = nullptr;
};

class ComboBoxWidget : public Widget {
 public:
  static constexpr int kMaxShownRows = 6;
  const char* TypeName() const override { return "ComboBox"; }
  bool CanTakeFocus() const override { return true; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  bool HitTest(float x, float y) const override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void OnMouseMove(float x, float y) override;
  void OnWheel(float amount) override;
  void AddItem(const char* text) override;
  const char* GetItem(int i) const override;
  void RemoveItem(int i) override;
  void ClearItems() override;
  int GetItemCount() const override { return int(items_.size()); }
  int GetSelected() const override { return selectedIndex_; }
  void SetSelected(int i) override;
  bool IsOpen() const { return open_; }
  // Each drop-down row is the text size plus 4: 20 for 16-unit text.
  float RowHeight() const { return textSize_ + 4; }
  GuiRect ListRect() const;  // the drop-down's rectangle while open

 private:
  void Close();
  const SkinElement *back_ = nullptr, *border_ = nullptr, *arrow_ = nullptr, *arrowSel_ = nullptr,
                    *listBack_ = nullptr, *listBorder_ = nullptr, *listSel_ = nullptr;
  float textSize_ = 16;
  std::vector<std::string> items_;
  bool open_ = false, releasing_ = false;
  int hot_ = -1;  // the row under the pointer while open
  int firstShown_ = 0;
};

// A tree of folders (sorted by name, open or closed) holding items (text and
// a number), shown as indented rows.
class TreeListWidget : public Widget {
 public:
  struct Item {
    std::string text;
    int data = 0;
    unsigned key = 0;  // stays with the item while the folder re-sorts
  };
  struct Folder {
    std::string name, id;
    bool open = false;
    int depth = 0;
    Folder* parent = nullptr;
    std::vector<Item> items;
    std::vector<Folder*> folders;
    ~Folder();
  };
  TreeListWidget();
  ~TreeListWidget() override;
  const char* TypeName() const override { return "TreeList"; }
  bool CanTakeFocus() const override { return true; }
  void ApplySkin(GuiRenderer& renderer) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void OnDoubleClick(float x, float y) override;
  void OnWheel(float amount) override;

  void ClearTree();
  Folder* AddFolder(const char* path);
  bool RenameFolder(const char* path, const char* newName);
  bool IsFolderOpen(const char* path) const;
  void SetFolderOpen(const char* path, bool open);
  bool AddTreeItem(const char* folder, const char* text, int data);
  bool RemoveFolder(const char* path);
  bool GetTreeSelection(std::string& text, std::string& folder, int& data) const;
  bool SelectTreeItem(const char* text, const char* folder);
  bool RemoveTreeItem(const char* text, const char* folder);
  void SetCurrentFolder(const char* path);
  bool NextTreeItem(std::string& text, std::string& folder, int& data);
  Folder* FindFolder(const char* path) const;
  std::string PathOf(const Folder* folder) const;
  const Folder& Root() const { return root_; }
  // Each row is the text size plus 2: 18 for 16-unit text.
  float RowHeight() const { return textSize_ + 2; }
  // Rows as drawn: a folder, or an item of a folder.
  struct Row {
    Folder* folder;
    int item;  // index in the folder's items, -1 for the folder's own row
  };
  const std::vector<Row>& Rows();

  // Names sort by their characters as signed 8-bit values, a prefix first.
  static bool SortsBefore(const std::string& a, const std::string& b);

 private:
  void BuildRows(Folder* folder);
  int RowAt(float y);
  bool IsInside(const Folder* folder, const Folder* ancestor) const;
  void Insert(Folder* parent, Folder* folder);
  void InsertItem(Folder* folder, Item item);
  void Renumber(Folder* folder, int depth);
  const SkinElement *back_ = nullptr, *border_ = nullptr, *sel_ = nullptr, *folderIcon_ = nullptr,
                    *plus_ = nullptr, *minus_ = nullptr;
  float textSize_ = 16;
  Folder root_;
  int counter_ = 0;
  Folder* selFolder_ = nullptr;
  unsigned selKey_ = 0;  // 0: the folder itself
  unsigned nextKey_ = 1;
  std::vector<Row> rows_;
  bool rowsDirty_ = true;
  int scroll_ = 0;
  Folder* current_ = nullptr;  // enumeration
  size_t enumFolder_ = 0, enumItem_ = 0;
  std::vector<Folder*> enumList_;
  // A Shift+press drag of a folder or an item.
  bool dragging_ = false;
  Folder* dragFolder_ = nullptr;
  unsigned dragKey_ = 0;
};
