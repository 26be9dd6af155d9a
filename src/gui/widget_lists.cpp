// The list kinds: ListBox (rows with a scroll bar of its own), ComboBox
// (the selected item and a drop-down list drawn over everything) and
// TreeList (sorted folders and items, open and closed, Shift-dragged).
//
// [SECTION] ListBox  [SECTION] ComboBox  [SECTION] TreeList
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/fixed_text.h"
#include "gui/gui_renderer.h"
#include "gui/widget_kinds.h"
#include "platform/input_devices.h"

namespace {
// Three list widgets on the shared Widget base, each loading skin elements by kind name through
// SkinOf and storing item text cut by CutItem. ListBoxWidget owns a ScrollBarWidget child whose
// range is the number of rows that do not fit; Relayout runs after every size or item change so
// the bar, FirstVisible and drawing agree. ComboBoxWidget draws its selected item and, while open_
// is set, a drop-down below itself in an overlay, holding mouse capture from the opening press
// until the release that follows the closing press. TreeListWidget owns a tree of heap Folder
// nodes with sorted folders and items, selects by a folder plus an item key, and flattens the open
// part of the tree into a row list rebuilt only when rowsDirty_ is set. SetCurrentFolder and
// NextTreeItem form a cursor over every item under a folder.
KindSkin SkinOf(GuiRenderer& renderer, const char* kind) { return KindSkin{renderer.Skin().Find(kind)}; }
constexpr uint32_t kBlack = 0xFF000000;
// Items hold 127 characters.
std::string CutItem(const char* text) { return std::string(text != nullptr ? text : "").substr(0, 127); }
}  // namespace

// [SECTION] ListBox

void ListBoxWidget::ApplySkin(GuiRenderer& renderer) {
  // back_ is checked for null before its offsets become the insets; the other elements go straight
  // to the renderer.
  KindSkin s = SkinOf(renderer, "ListBox");
  back_ = s.Element("ListBox_Back");
  border_ = s.Element("ListBox_Border");
  sel_ = s.Element("ListBox_SelItem");
  textSize_ = renderer.TextSize();
  itemSize_ = s.Float("font_size");
  // A skin font_size of zero or less falls back to the renderer's text size plus 2, so text size
  // 12 gives rows 14 high.
  if (itemSize_ <= 0) itemSize_ = textSize_ + 2;
  if (back_ != nullptr) SetInsets(back_->offsetX1, back_->offsetY1, back_->offsetX2, back_->offsetY2);
  // The scroll bar is made once and kept across later ApplySkin calls.
  if (bar_ == nullptr) {
    bar_ = new ScrollBarWidget;
    AddChild(bar_);
  }
  bar_->ApplySkin(renderer);
  bar_->SetStyle(1);
  Relayout();
}

// Counts rows in the client height minus half a row, truncated: client height 100 with rows of 14
// gives 7.14 - 0.5 = 6.64, so 6 rows; a negative result becomes 0.
int ListBoxWidget::VisibleRows() const {
  return std::max(int((height_ - insetTop_ - insetBottom_) / itemSize_ - 0.5f), 0);
}

// The bar value is the top row only while the bar shows; a hidden bar means the list starts at
// item 0.
int ListBoxWidget::FirstVisible() const { return bar_ != nullptr && bar_->IsVisible() ? bar_->GetValue() : 0; }

void ListBoxWidget::Relayout() {
  if (bar_ == nullptr) return;
  bar_->SetName(name_);
  // An arrow size of zero or less leaves the bar 16 wide.
  float barW = bar_->ArrowSize() > 0 ? bar_->ArrowSize() : 16;
  float clientW = width_ - insetLeft_ - insetRight_, clientH = height_ - insetTop_ - insetBottom_;
  bar_->SetPosition(clientW - barW, 0);
  bar_->SetSize(barW, clientH);
  // With 10 items and 6 visible rows, 4 are hidden and become the bar range, so the top row can be
  // item 0 to 4; when everything fits the bar is hidden with range 0.
  int hidden = GetItemCount() - VisibleRows();
  if (hidden < 1) {
    bar_->Hide();
    bar_->SetRange(0);
    return;
  }
  // The value is read before Show and SetRange and written back afterwards, so the scroll position
  // is kept when items are added or the height changes.
  int value = bar_->GetValue();
  bar_->Show();
  bar_->SetRange(hidden);
  bar_->SetValue(value);
}

void ListBoxWidget::SetHeight(float h) {
  Widget::SetHeight(h);
  Relayout();
}

void ListBoxWidget::AddItem(const char* text) {
  items_.push_back(CutItem(text));
  Relayout();
}

const char* ListBoxWidget::GetItem(int i) const {
  // Out-of-range indexes, including -1 for no selection, give an empty string.
  return i >= 0 && i < int(items_.size()) ? items_[size_t(i)].c_str() : "";
}

void ListBoxWidget::RemoveItem(int i) {
  if (i < 0 || i >= int(items_.size())) return;
  items_.erase(items_.begin() + i);
  // Removing the last item pulls the selection onto the new last one, or to -1 when the list
  // becomes empty.
  if (selectedIndex_ >= int(items_.size())) selectedIndex_ = int(items_.size()) - 1;
  Relayout();
}

void ListBoxWidget::ClearItems() {
  items_.clear();
  selectedIndex_ = -1;
  Relayout();
}

void ListBoxWidget::SetSelected(int i) {
  // Unlike Select, this allows -1 and raises no event; an empty list always gets -1, and index 20
  // in a list of 5 becomes 4.
  selectedIndex_ = items_.empty() ? -1 : std::clamp(i, -1, int(items_.size()) - 1);
  KeepSelectionShown();
}

// Scrolls only as far as needed: top row 3, 6 visible rows and selection 10 move the bar to 10 - 6
// + 1 = 5, making item 10 the bottom row.
void ListBoxWidget::KeepSelectionShown() {
  if (bar_ == nullptr || !bar_->IsVisible() || selectedIndex_ < 0) return;
  int first = bar_->GetValue(), rows = std::max(VisibleRows(), 1);
  if (selectedIndex_ < first) bar_->SetValue(selectedIndex_);
  if (selectedIndex_ >= first + rows) bar_->SetValue(selectedIndex_ - rows + 1);
}

// Clamps into 0..count-1, so clicks below the last item or wheel turns past either end settle on
// the end item; kEventSelectionChanged is raised only on a real change.
void ListBoxWidget::Select(int row) {
  if (items_.empty()) return;
  row = std::clamp(row, 0, int(items_.size()) - 1);
  if (row == selectedIndex_) return;
  selectedIndex_ = row;
  KeepSelectionShown();
  Raise(kEventSelectionChanged);
}

void ListBoxWidget::OnLeftDown(float x, float y) {
  // Presses on the visible scroll bar go to the base handler instead of selecting a row.
  if (bar_ != nullptr && bar_->IsVisible() && bar_->HitTest(x, y)) {
    Widget::OnLeftDown(x, y);
    return;
  }
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  // Row from the offset below the client top: 35 pixels with rows of 14 picks FirstVisible() + 2;
  // a press in the top inset truncates to 0 or below and Select clamps it.
  Select(FirstVisible() + int((y - (ay + insetTop_)) / itemSize_));
  // Capture is held so the matching release comes back to OnLeftUp.
  SetCapture(this);
}

void ListBoxWidget::OnLeftUp(float x, float y) {
  // Only the release ending this widget's own press is consumed; others go to the base handler.
  if (capture_ == this) {
    ReleaseCapture(this);
    return;
  }
  Widget::OnLeftUp(x, y);
}

// A positive wheel amount moves the selection toward item 0, one index per whole unit.
void ListBoxWidget::OnWheel(float amount) { Select(selectedIndex_ - int(amount)); }

void ListBoxWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1);
  renderer.DrawElement(back_, clip, x, y, width_, height_, white, depth_);
  GuiRect rows = GetClipRect(true);
  // Row highlights and text stop at the scroll bar's left edge while it shows.
  if (bar_ != nullptr && bar_->IsVisible()) rows.x2 -= bar_->GetWidth();
  float left = x + insetLeft_, top = y + insetTop_;
  int first = FirstVisible();
  int shown = VisibleRows() + 1;  // the part row below the last whole one
  // With 6 whole rows and top row 3, items 3 to 9 are drawn, the last cut by the clip rectangle.
  for (int i = first; i < int(items_.size()) && i < first + shown; ++i) {
    float ry = top + float(i - first) * itemSize_;
    if (i == selectedIndex_) renderer.DrawElement(sel_, rows, left, ry, rows.x2 - left, itemSize_, white, depth_);
    // Text is centred vertically in its row, 3 pixels in from the left.
    renderer.DrawText(items_[size_t(i)].c_str(), rows, left + 3, ry + itemSize_ / 2 - textSize_ / 2, textSize_,
                      Tint(0, 0, 0, 1), false, depth_);
  }
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
}

// [SECTION] ComboBox

void ComboBoxWidget::ApplySkin(GuiRenderer& renderer) {
  // Only elements are loaded; no insets are set, and row height comes from RowHeight.
  KindSkin s = SkinOf(renderer, "ComboBox");
  back_ = s.Element("ComboBox_Back");
  border_ = s.Element("ComboBox_Border");
  arrow_ = s.Element("ComboBox_Arrow");
  arrowSel_ = s.Element("ComboBox_ArrowSel");
  listBack_ = s.Element("ComboBox_ListBack");
  listBorder_ = s.Element("ComboBox_ListBorder");
  listSel_ = s.Element("ComboBox_ListSel");
  textSize_ = renderer.TextSize();
}

void ComboBoxWidget::AddItem(const char* text) { items_.push_back(CutItem(text)); }
const char* ComboBoxWidget::GetItem(int i) const {
  return i >= 0 && i < int(items_.size()) ? items_[size_t(i)].c_str() : "";
}
void ComboBoxWidget::RemoveItem(int i) {
  if (i < 0 || i >= int(items_.size())) return;
  items_.erase(items_.begin() + i);
  // As in the list box, removing from the end pulls the selection onto the new last item or to -1.
  if (selectedIndex_ >= int(items_.size())) selectedIndex_ = int(items_.size()) - 1;
}
void ComboBoxWidget::ClearItems() {
  items_.clear();
  selectedIndex_ = -1;
  // An open list is shut and capture dropped at once, without waiting for a release as Close does.
  if (open_) {
    open_ = false;
    hot_ = -1;
    ReleaseCapture(this);
  }
}
void ComboBoxWidget::SetSelected(int i) {
  // Sets the index without raising an event; -1 shows an empty box.
  selectedIndex_ = items_.empty() ? -1 : std::clamp(i, -1, int(items_.size()) - 1);
}

// The drop-down hangs below the box at the same width, one RowHeight per item up to kMaxShownRows
// rows; with no items it has zero height.
GuiRect ComboBoxWidget::ListRect() const {
  GuiRect box = AbsoluteRect();
  int rows = std::min(int(items_.size()), kMaxShownRows);
  return {box.x1, box.y2, box.x2, box.y2 + float(rows) * RowHeight()};
}

bool ComboBoxWidget::HitTest(float x, float y) const {
  // While open, presses on the list count as hits here although the list lies outside the widget's
  // own rectangle.
  return Widget::HitTest(x, y) || (open_ && ListRect().Contains(x, y));
}

void ComboBoxWidget::Close() {
  if (!open_) return;
  open_ = false;
  hot_ = -1;
  // The mouse stays here until the closing press is released, so that
  // release does not land on whatever lay under the list.
  releasing_ = true;
}

// The release after the opening press does nothing, so capture stays held while the list is open
// and every press reaches OnLeftDown; only the release after a closing press drops it.
void ComboBoxWidget::OnLeftUp(float, float) {
  if (!releasing_) return;
  releasing_ = false;
  ReleaseCapture(this);
}

void ComboBoxWidget::OnLeftDown(float x, float y) {
  if (!open_) {
    if (items_.empty()) return;
    open_ = true;
    hot_ = selectedIndex_;
    // The list opens with the selected item among its rows.
    firstShown_ = std::clamp(selectedIndex_ - kMaxShownRows + 1, 0, std::max(int(items_.size()) - kMaxShownRows, 0));
    SetCapture(this);
    return;
  }
  GuiRect list = ListRect();
  if (list.Contains(x, y)) {
    // A row past the last item falls through and only closes the list.
    int row = firstShown_ + int((y - list.y1) / RowHeight());
    if (row >= 0 && row < int(items_.size())) {
      bool changed = row != selectedIndex_;
      selectedIndex_ = row;
      Close();
      if (changed) Raise(kEventSelectionChanged);
      Raise(kEventDropDownChosen);  // the later event of the frame is the one reported
      return;
    }
  }
  Close();  // a press anywhere else closes the list without a choice
}

void ComboBoxWidget::OnMouseMove(float x, float y) {
  if (!open_) return;
  GuiRect list = ListRect();
  // hot_ is the row under the pointer for the highlight, or -1 off the list; it stays on the
  // selection from opening until the mouse first moves.
  hot_ = list.Contains(x, y) ? firstShown_ + int((y - list.y1) / RowHeight()) : -1;
}

void ComboBoxWidget::OnWheel(float amount) {
  if (open_) {
    // While open the wheel scrolls the list by whole rows within the bounds used on opening and
    // leaves the selection alone.
    firstShown_ = std::clamp(firstShown_ - int(amount), 0, std::max(int(items_.size()) - kMaxShownRows, 0));
    return;
  }
  if (items_.empty()) return;
  // While closed the wheel steps the selection, clamped to the ends, raising
  // kEventSelectionChanged only on a real change and never kEventDropDownChosen.
  int row = std::clamp(selectedIndex_ - int(amount), 0, int(items_.size()) - 1);
  if (row == selectedIndex_) return;
  selectedIndex_ = row;
  Raise(kEventSelectionChanged);
}

void ComboBoxWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1), black = Tint(0, 0, 0, 1);
  renderer.DrawElement(back_, clip, x, y, width_, height_, white, depth_);
  // The arrow is a square of the box height at the right end, in its selected look while open.
  renderer.DrawElement(open_ ? arrowSel_ : arrow_, clip, x + width_ - height_, y, height_, height_, white, depth_);
  GuiRect textClip = clip;
  // Selected text is clipped at the arrow's left edge so long items do not run under it.
  textClip.x2 = std::min(textClip.x2, x + width_ - height_);
  renderer.DrawText(GetItem(selectedIndex_), textClip, x + 4, y + height_ / 2 - textSize_ / 2, textSize_, black,
                    false, depth_);
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
  if (!open_) return;
  // The list lies over everything drawn later, clipped only by the screen.
  renderer.BeginOverlay();
  GuiRect list = ListRect();
  // Backgrounds and highlights use this huge clip so the box's own clip cannot cut the list; row
  // text is still clipped to the list rectangle.
  GuiRect all{-1e9f, -1e9f, 1e9f, 1e9f};
  float lh = list.y2 - list.y1;
  renderer.DrawElement(listBack_, all, list.x1, list.y1, width_, lh, white, depth_);
  float rh = RowHeight();
  // Draws at most kMaxShownRows items from firstShown_, highlighting the hot row rather than the
  // selected one.
  for (int k = 0; k < kMaxShownRows && firstShown_ + k < int(items_.size()); ++k) {
    int i = firstShown_ + k;
    float ry = list.y1 + float(k) * rh;
    if (i == hot_) renderer.DrawElement(listSel_, all, list.x1, ry, width_, rh, white, depth_);
    renderer.DrawText(items_[size_t(i)].c_str(), list, list.x1 + 4, ry + 2, textSize_, black, false, depth_);
  }
  renderer.DrawElement(listBorder_, all, list.x1, list.y1, width_, lh, white, depth_);
  renderer.EndOverlay();
}

// [SECTION] TreeList

TreeListWidget::Folder::~Folder() {
  // Each Folder owns its subfolders, so deleting one frees its whole subtree.
  for (Folder* f : folders) delete f;
}

TreeListWidget::TreeListWidget() { rows_.reserve(256); }
TreeListWidget::~TreeListWidget() = default;

// Compares bytes as signed char, so bytes of 0x80 and above sort before plain ASCII and case
// matters: Zeta sorts before alpha since Z is 90 and a is 97. When one name is a prefix of the
// other, the shorter comes first.
bool TreeListWidget::SortsBefore(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    signed char ca = static_cast<signed char>(a[i]), cb = static_cast<signed char>(b[i]);
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

void TreeListWidget::ApplySkin(GuiRenderer& renderer) {
  KindSkin s = SkinOf(renderer, "TreeList");
  back_ = s.Element("TreeList_Back");
  border_ = s.Element("TreeList_Border");
  sel_ = s.Element("TreeList_SelItem");
  folderIcon_ = s.Element("TreeList_Folder");
  plus_ = s.Element("TreeList_Plus");
  minus_ = s.Element("TreeList_Minus");
  textSize_ = renderer.TextSize();
  if (back_ != nullptr) SetInsets(back_->offsetX1, back_->offsetY1, back_->offsetX2, back_->offsetY2);
}

// The root is only emptied; selection, drag and the enumeration list are reset because they could
// point into deleted folders.
void TreeListWidget::ClearTree() {
  for (Folder* f : root_.folders) delete f;
  root_.folders.clear();
  root_.items.clear();
  selFolder_ = nullptr, selKey_ = 0;
  dragging_ = false, dragFolder_ = nullptr;
  enumList_.clear();
  rowsDirty_ = true;
}

void TreeListWidget::Insert(Folder* parent, Folder* folder) {
  folder->parent = parent;
  auto& list = parent->folders;
  list.push_back(folder);
  // One insertion-sort pass: the new folder is appended, then swapped forward while its left
  // neighbour does not sort before it, so the list must already be sorted and a new name equal to
  // an existing one lands before it.
  for (size_t i = list.size() - 1; i > 0 && !SortsBefore(list[i - 1]->name, folder->name); --i) {
    std::swap(list[i - 1], list[i]);
  }
  rowsDirty_ = true;
}

void TreeListWidget::InsertItem(Folder* folder, Item item) {
  auto& list = folder->items;
  list.push_back(std::move(item));
  // Same pass for items; after each swap list[i] is still the new item.
  for (size_t i = list.size() - 1; i > 0 && !SortsBefore(list[i - 1].text, list[i].text); --i) {
    std::swap(list[i - 1], list[i]);
  }
  rowsDirty_ = true;
}

// Resets depth for a moved subtree, each level one deeper than its parent.
void TreeListWidget::Renumber(Folder* folder, int depth) {
  folder->depth = depth;
  for (Folder* f : folder->folders) Renumber(f, depth + 1);
}

namespace {
// Splits a folder path at "\" and "/", skipping empty parts.
template <typename Fn>
bool ForEachPart(const char* path, Fn fn) {
  std::string part;
  // Runs of separators and a trailing one make empty parts that are skipped, so a//b/ yields a
  // then b; a null path has no parts and returns true, and the walk returns false as soon as fn
  // does.
  for (const char* c = path != nullptr ? path : "";; ++c) {
    if (*c == '\\' || *c == '/' || *c == '\0') {
      if (!part.empty() && !fn(part)) return false;
      part.clear();
      if (*c == '\0') return true;
    } else {
      part += *c;
    }
  }
}
}  // namespace

// One level per part, names matched without regard to case; an empty or null path yields the root,
// any missing part nullptr.
TreeListWidget::Folder* TreeListWidget::FindFolder(const char* path) const {
  const Folder* at = &root_;
  bool found = ForEachPart(path, [&](const std::string& name) {
    for (const Folder* f : at->folders) {
      if (EqualsNoCase(f->name.c_str(), name.c_str())) {
        at = f;
        return true;
      }
    }
    return false;
  });
  return found ? const_cast<Folder*>(at) : nullptr;
}

std::string TreeListWidget::PathOf(const Folder* folder) const {
  std::string path;
  // Climbs to the root joining names with a backslash, so b under a gives a\b; the root itself
  // gives an empty string.
  for (const Folder* f = folder; f != nullptr && f != &root_; f = f->parent) {
    path = path.empty() ? f->name : f->name + "\\" + path;
  }
  return path;
}

// Creates each missing level, reusing folders matched without regard to case, and returns the
// deepest; an empty path returns the root.
TreeListWidget::Folder* TreeListWidget::AddFolder(const char* path) {
  Folder* at = &root_;
  ForEachPart(path, [&](const std::string& name) {
    for (Folder* f : at->folders) {
      if (EqualsNoCase(f->name.c_str(), name.c_str())) {
        at = f;
        return true;
      }
    }
    Folder* f = new Folder;
    // New names keep at most 255 characters; ids are id plus a counter that only grows.
    f->name = name.substr(0, 255);
    char id[24];
    std::snprintf(id, sizeof(id), "id%i", ++counter_);
    f->id = id;
    f->depth = at->depth + 1;
    Insert(at, f);
    at = f;
    return true;
  });
  return at;
}

bool TreeListWidget::RenameFolder(const char* path, const char* newName) {
  Folder* f = FindFolder(path);
  // The root, unknown paths, empty names and a name a sibling already has (ignoring case) are
  // refused; the folder's own name in other case passes.
  if (f == nullptr || f == &root_ || newName == nullptr || newName[0] == '\0') return false;
  auto& siblings = f->parent->folders;
  for (const Folder* s : siblings) {
    if (s != f && EqualsNoCase(s->name.c_str(), newName)) return false;
  }
  // Taken out and reinserted so siblings stay sorted under the new name; depth and id are kept.
  siblings.erase(std::find(siblings.begin(), siblings.end(), f));
  f->name = std::string(newName).substr(0, 255);
  Insert(f->parent, f);
  return true;
}

bool TreeListWidget::IsFolderOpen(const char* path) const {
  const Folder* f = FindFolder(path);
  return f != nullptr && f->open;
}

void TreeListWidget::SetFolderOpen(const char* path, bool open) {
  if (Folder* f = FindFolder(path)) {
    f->open = open;
    rowsDirty_ = true;
  }
}

bool TreeListWidget::AddTreeItem(const char* folder, const char* text, int data) {
  // The folder path is created as needed, so this always succeeds; each item gets a fresh key from
  // nextKey_, and equal texts may sit side by side.
  Folder* f = AddFolder(folder);
  InsertItem(f, Item{CutItem(text), data, nextKey_++});
  return true;
}

// True when ancestor is the folder itself or any folder above it.
bool TreeListWidget::IsInside(const Folder* folder, const Folder* ancestor) const {
  for (const Folder* f = folder; f != nullptr; f = f->parent) {
    if (f == ancestor) return true;
  }
  return false;
}

bool TreeListWidget::RemoveFolder(const char* path) {
  Folder* f = FindFolder(path);
  if (f == nullptr || f == &root_) return false;
  // Selection and a pending drag inside the removed subtree are dropped before the delete so
  // neither points at freed folders.
  if (selFolder_ != nullptr && IsInside(selFolder_, f)) selFolder_ = nullptr, selKey_ = 0;
  if (dragFolder_ != nullptr && IsInside(dragFolder_, f)) dragging_ = false, dragFolder_ = nullptr;
  auto& siblings = f->parent->folders;
  siblings.erase(std::find(siblings.begin(), siblings.end(), f));
  delete f;
  // enumList_ holds folder pointers, so it is emptied rather than left pointing into the freed
  // subtree.
  enumList_.clear();
  rowsDirty_ = true;
  return true;
}

bool TreeListWidget::GetTreeSelection(std::string& text, std::string& folder, int& data) const {
  // A selected folder row has selKey_ 0 and no matching item, so this returns true with empty text
  // and data -1.
  if (selFolder_ == nullptr) return false;
  folder = PathOf(selFolder_);
  text.clear();
  data = -1;
  for (const Item& item : selFolder_->items) {
    if (item.key == selKey_) {
      text = item.text;
      data = item.data;
    }
  }
  return true;
}

bool TreeListWidget::SelectTreeItem(const char* text, const char* folder) {
  Folder* f = FindFolder(folder);
  if (f == nullptr) return false;
  for (const Item& item : f->items) {
    // Takes the first item with exactly this text, case included unlike folder lookup, and raises
    // no event.
    if (item.text == (text != nullptr ? text : "")) {
      selFolder_ = f, selKey_ = item.key;
      return true;
    }
  }
  return false;
}

bool TreeListWidget::RemoveTreeItem(const char* text, const char* folder) {
  Folder* f = FindFolder(folder);
  if (f == nullptr) return false;
  for (size_t i = 0; i < f->items.size(); ++i) {
    if (f->items[i].text == (text != nullptr ? text : "")) {
      // Removes only the first item with this text, clearing the selection if it was that item.
      if (selFolder_ == f && selKey_ == f->items[i].key) selFolder_ = nullptr, selKey_ = 0;
      f->items.erase(f->items.begin() + long(i));
      rowsDirty_ = true;
      return true;
    }
  }
  return false;
}

void TreeListWidget::SetCurrentFolder(const char* path) {
  enumList_.clear();
  enumFolder_ = enumItem_ = 0;
  Folder* start = FindFolder(path);
  if (start == nullptr) return;
  // The folder and every folder below it, depth first in their order.
  std::vector<Folder*> stack{start};
  while (!stack.empty()) {
    Folder* f = stack.back();
    stack.pop_back();
    enumList_.push_back(f);
    // Children are pushed last to first so they pop in sorted order: A with children B and C lists
    // A, B, B's subfolders, then C.
    for (size_t i = f->folders.size(); i-- > 0;) stack.push_back(f->folders[i]);
  }
}

bool TreeListWidget::NextTreeItem(std::string& text, std::string& folder, int& data) {
  // The cursor is a folder index into enumList_ plus an item index in that folder; it moves on
  // when a folder runs out and returns false after the last.
  while (enumFolder_ < enumList_.size()) {
    Folder* f = enumList_[enumFolder_];
    if (enumItem_ < f->items.size()) {
      const Item& item = f->items[enumItem_++];
      text = item.text, folder = PathOf(f), data = item.data;
      return true;
    }
    ++enumFolder_, enumItem_ = 0;
  }
  return false;
}

void TreeListWidget::BuildRows(Folder* folder) {
  // Each subfolder row is followed by its rows when open, and a folder's items follow all its
  // subfolders; item rows keep the owning folder and an index into its items.
  for (Folder* f : folder->folders) {
    rows_.push_back({f, -1});
    if (f->open) BuildRows(f);
  }
  for (size_t i = 0; i < folder->items.size(); ++i) rows_.push_back({folder, int(i)});
}

const std::vector<TreeListWidget::Row>& TreeListWidget::Rows() {
  // Each method above that changes folders, items or open state sets rowsDirty_, so stale item
  // indexes are never drawn.
  if (rowsDirty_) {
    rows_.clear();
    BuildRows(&root_);
    rowsDirty_ = false;
  }
  return rows_;
}

int TreeListWidget::RowAt(float y) {
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  float rel = y - (ay + insetTop_);
  if (rel < 0) return -1;
  // 30 pixels below the client top with rows of 14 is scroll_ + 2; above the client area or past
  // the last row gives -1.
  int row = scroll_ + int(rel / RowHeight());
  return row < int(Rows().size()) ? row : -1;
}

void TreeListWidget::OnLeftDown(float x, float y) {
  int r = RowAt(y);
  if (r < 0) return;
  Row row = Rows()[size_t(r)];
  float ax, ay;
  GetAbsolutePosition(ax, ay);
  const InputState* in = Gui().input;
  // With Shift held the press only starts a drag; dragKey_ 0 marks a folder drag, otherwise it is
  // the item's key.
  if (in != nullptr && in->ShiftHeld()) {
    dragging_ = true;
    dragFolder_ = row.folder;
    dragKey_ = row.item >= 0 ? row.folder->items[size_t(row.item)].key : 0;
    SetCapture(this);
    return;
  }
  if (row.item < 0) {
    // The open/close box is 12 wide, indented 12 per level: a depth 2 folder's box spans left+12
    // to left+24, and a click there toggles the folder without selecting it.
    float boxX = ax + insetLeft_ + float(row.folder->depth - 1) * 12;
    if (x >= boxX && x < boxX + 12) {
      row.folder->open = !row.folder->open;
      rowsDirty_ = true;
      return;
    }
  }
  // Folder rows select with key 0; pressing the selected row again raises nothing.
  unsigned key = row.item >= 0 ? row.folder->items[size_t(row.item)].key : 0;
  if (row.folder == selFolder_ && key == selKey_) return;
  selFolder_ = row.folder, selKey_ = key;
  Raise(kEventSelectionChanged);
}

void TreeListWidget::OnLeftUp(float, float y) {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture(this);
  int r = RowAt(y);
  // A folder row targets that folder, an item row the item's folder, and a drop below the rows the
  // root.
  Folder* target = r < 0 ? &root_ : Rows()[size_t(r)].folder;
  if (dragFolder_ != nullptr && dragKey_ == 0) {
    Folder* f = dragFolder_;
    // Never under itself or one of its own folders.
    if (f != &root_ && !IsInside(target, f) && f->parent != target) {
      auto& siblings = f->parent->folders;
      siblings.erase(std::find(siblings.begin(), siblings.end(), f));
      char id[24];
      // The moved folder gets a fresh id, is inserted sorted under the target, and its subtree
      // depths are reset to match.
      std::snprintf(id, sizeof(id), "id%i", ++counter_);
      f->id = id;
      Insert(target, f);
      Renumber(f, target->depth + 1);
    }
  } else if (dragFolder_ != nullptr && target != dragFolder_) {
    // The item with the dragged key moves to the target sorted, keeping its key, and a selection
    // on it follows.
    auto& items = dragFolder_->items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].key != dragKey_) continue;
      Item moved = items[i];
      items.erase(items.begin() + long(i));
      if (selKey_ == moved.key) selFolder_ = target;
      InsertItem(target, std::move(moved));
      break;
    }
  }
  // kEventDragEnded is raised after every Shift-drag release, whether or not anything moved.
  dragFolder_ = nullptr, dragKey_ = 0;
  rowsDirty_ = true;
  Raise(kEventDragEnded);
}

void TreeListWidget::OnDoubleClick(float, float) { Raise(kEventDoubleClick); }

void TreeListWidget::OnWheel(float amount) {
  int rows = int(Rows().size());
  // Scrolls by whole rows, positive amounts toward the top, until only the last row remains at the
  // top.
  scroll_ = std::clamp(scroll_ - int(amount), 0, std::max(rows - 1, 0));
}

void TreeListWidget::DrawSelf(GuiRenderer& renderer) {
  GuiRect clip = GetClipRect(false);
  float x, y;
  GetAbsolutePosition(x, y);
  uint32_t white = Tint(1, 1, 1, 1), black = Tint(0, 0, 0, 1);
  renderer.DrawElement(back_, clip, x, y, width_, height_, white, depth_);
  GuiRect inner = GetClipRect(true);
  float left = x + insetLeft_, top = y + insetTop_, rh = RowHeight();
  const auto& rows = Rows();
  for (size_t i = size_t(scroll_); i < rows.size(); ++i) {
    float ry = top + float(i - size_t(scroll_)) * rh;
    // Stops at the first row starting below the client area; a row starting inside but running
    // past it is cut by the clip.
    if (ry > inner.y2) break;
    const Row& row = rows[i];
    bool selected = row.folder == selFolder_ &&
                    (row.item < 0 ? selKey_ == 0 : row.folder->items[size_t(row.item)].key == selKey_);
    if (selected) renderer.DrawElement(sel_, inner, left, ry, inner.x2 - left, rh, white, depth_);
    if (row.item < 0) {
      float bx = left + float(row.folder->depth - 1) * 12;
      renderer.DrawElement(row.folder->open ? minus_ : plus_, inner, bx, ry + rh / 2 - 5, 10, 10, white, depth_);
      // The icon is a square two pixels shorter than the row, after the box, with the name after
      // the icon.
      renderer.DrawElement(folderIcon_, inner, bx + 12, ry + 1, rh - 2, rh - 2, white, depth_);
      renderer.DrawText(row.folder->name.c_str(), inner, bx + 14 + rh, ry + 1, textSize_, black, false, depth_);
    } else {
      // Items sit one level deeper than their folder's box plus 4: in a depth 2 folder the box
      // starts at left+12 and its items at left+28.
      float ix = left + float(row.folder->depth) * 12 + 4;
      renderer.DrawText(row.folder->items[size_t(row.item)].text.c_str(), inner, ix, ry + 1, textSize_, black, false,
                        depth_);
    }
  }
  renderer.DrawElement(border_, clip, x, y, width_, height_, white, depth_);
}
