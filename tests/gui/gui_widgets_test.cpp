// Every widget kind's behaviour driven through the GuiManager as a person
// would use it, in the generated skin: slider and scroll bar drags, list
// scrolling at both ends, typing in edit boxes, combo picks, tab switching,
// rollouts, the tree's folders and drags, and the standard dialogs.
#include <gtest/gtest.h>

#include <string>

#include "gui/dialogs.h"
#include "gui/gui_manager.h"
#include "gui_driver.h"

namespace {
// Root of the GUI data with a trailing slash, so the skin path and the second argument to Init are
// formed by plain concatenation.
const std::string kRoot = KETRA_GUI_DATA_DIR "/";
const std::string kSkin = kRoot + "Data/GUI/skin.xml";

// Each test gets a manager with no device (both pointers null), a GuiDriver that feeds it input
// frame by frame, and one full-screen window "W" as the parent of every widget it makes.
class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test at once if the skin does not load, so no test body runs
    // against a manager without a skin.
    ASSERT_TRUE(gui.Init(kSkin.c_str(), kRoot.c_str()));
    // A panel at the origin without insets, so widget coordinates are screen coordinates.
    gui.CreateWindow("W", 0, 0, 1024, 768);
    gui.FindWidget("W")->SetInsets(0, 0, 0, 0);
  }
  void Later() { drive.timeMs += 1000; }  // the next press is no double click
  // Declared before drive because drive is built from gui, and members are initialised in the
  // order they are declared.
  GuiManager gui{nullptr, nullptr};
  GuiDriver drive{gui};
};

TEST_F(WidgetsTest, SliderTakesTheValueUnderThePointerAndKeepsTheMouseWhileDragged) {
  Widget* s = gui.CreateSlider("W", "S", 100, 100, 110, 20);
  // Thumb 10 by 10; every pointer position in this test assumes that size.
  static_cast<SliderWidget*>(s)->SetThumbSize(10, 10);
  drive.Press(155, 110);  // 55 units in: t = 50 / 105
  // The value is t times the top of the range, 100, rounded to the nearest: 50 / 105 is 47.6, read
  // as 48.
  EXPECT_EQ(gui.GetValue("S"), 48);
  EXPECT_TRUE(gui.IsEvent("S", kEventValueChanged));
  drive.Move(600, 400);  // far outside: still dragged, clamped at the range
  EXPECT_EQ(gui.GetValue("S"), 100);
  EXPECT_TRUE(gui.IsEvent("S", kEventValueChanged));
  // Left of the track the value clamps at the bottom of the range.
  drive.Move(10, 110);
  EXPECT_EQ(gui.GetValue("S"), 0);
  drive.Release();
  drive.Move(160, 110);  // released: moves change nothing
  EXPECT_EQ(gui.GetValue("S"), 0);
  // SetValue clamps too: 250 is stored as 100.
  gui.SetValue("S", 250);
  EXPECT_EQ(gui.GetValue("S"), 100);
  gui.SetRange("S", 10);
  EXPECT_EQ(gui.GetValue("S"), 0);
}

TEST_F(WidgetsTest, SliderReleaseEndsTheDragAndStillReportsTheValueItsFrameChanged) {
  Widget* s = gui.CreateSlider("W", "S", 100, 100, 110, 20);
  static_cast<SliderWidget*>(s)->SetThumbSize(10, 10);
  gui.CreateButton("W", "B", 400, 100, 50, 20);
  drive.Press(155, 110);
  // The press alone starts the drag, and no DragEnded is raised while it lasts.
  EXPECT_EQ(gui.DraggedSlider(), s);
  EXPECT_FALSE(gui.IsEvent("S", kEventDragEnded));
  // Moved and released in one frame: the release is the frame's event, and
  // the move's new value is still reported as a change.
  drive.MoveTo(120, 110);
  drive.Release();
  EXPECT_EQ(gui.GetValue("S"), 14);  // t = 15 / 105
  EXPECT_TRUE(gui.IsEvent("S", kEventDragEnded));
  EXPECT_TRUE(gui.IsEvent("S", kEventValueChanged));
  // The frame's value change belongs to the slider only, not to the other widget.
  EXPECT_FALSE(gui.IsEvent("B", kEventValueChanged));
  EXPECT_EQ(gui.DraggedSlider(), nullptr);
  // The release also gives back the mouse capture the drag held.
  EXPECT_EQ(gui.Capture(), nullptr);
  // Ended once: the next frames report nothing, and a click elsewhere is
  // no value change of the slider's.
  drive.Move(130, 110);
  // EventCode 0 means the frame raised no event at all.
  EXPECT_EQ(gui.EventCode(), 0);
  Later();
  // Later keeps this press from being read as a double click with the slider's release.
  drive.Click(420, 110);
  EXPECT_TRUE(gui.IsEvent("B", kEventLeftUp));
  EXPECT_FALSE(gui.IsEvent("S", kEventValueChanged));
  EXPECT_EQ(gui.GetValue("S"), 14);
}

TEST_F(WidgetsTest, ScrollBarArrowsStepWithoutEventsAndTheTrackDrags) {
  Widget* bar = gui.CreateScrollBar("W", "B", 100, 100, 16, 216);
  // Style 1, range 100, value 5; the positions below treat the bar as running top to bottom with a
  // 16-unit arrow at each end of its 216.
  gui.SetStyle("B", 1);
  gui.SetRange("B", 100);
  gui.SetValue("B", 5);
  ASSERT_FLOAT_EQ(static_cast<ScrollBarWidget*>(bar)->ArrowSize(), 16);
  // An arrow steps the value by one and raises no event, as EventCode 0 shows.
  drive.Click(108, 105);  // the up arrow
  EXPECT_EQ(gui.GetValue("B"), 4);
  EXPECT_EQ(gui.EventCode(), 0);
  Later();
  drive.Click(108, 310);  // the down arrow
  EXPECT_EQ(gui.GetValue("B"), 5);
  Later();
  drive.Press(108, 150);  // the track: an event, the value as it was
  EXPECT_TRUE(gui.IsEvent("B", kEventValueChanged));
  EXPECT_EQ(gui.GetValue("B"), 5);
  // Track 184, thumb 84 (184 - 100): each unit moved is one step.
  drive.Move(300, 170);
  // From y 150 to 170 is 20 units, so 20 steps: 5 + 20 = 25.
  EXPECT_EQ(gui.GetValue("B"), 25);
  // Far below the track (and off to the side at x 300) the drag still follows and clamps at 100.
  drive.Move(300, 900);
  EXPECT_EQ(gui.GetValue("B"), 100);
  drive.Release();
  EXPECT_EQ(gui.Capture(), nullptr);
  gui.SetEnabled("B", false);
  // OnLeftDown is called straight on the widget, past the manager, to show that a disabled bar
  // ignores even a direct press on its arrow.
  bar->OnLeftDown(108, 105);
  EXPECT_EQ(gui.GetValue("B"), 100);
}

TEST_F(WidgetsTest, ListBoxShowsWholeRowsAndItsScrollBarOnlyWhenItemsAreHidden) {
  ListBoxWidget* list = static_cast<ListBoxWidget*>(gui.CreateListBox("W", "L", 100, 100, 200, 10));
  float item = 18, insets = list->InsetTop() + list->InsetBottom();
  // Rows are 18 high; a height of 4.6 rows plus the insets shows only the 4 whole rows.
  gui.SetHeight("L", insets + 4.6f * item);
  for (int i = 0; i < 10; ++i) gui.AddItem("L", ("item " + std::to_string(i)).c_str());
  EXPECT_EQ(list->VisibleRows(), 4);
  EXPECT_TRUE(list->Bar()->IsVisible());
  // The bar's range is the items that do not fit: 10 - 4 = 6.
  EXPECT_EQ(list->Bar()->GetRange(), 6);
  // Removing from the end, indices 9 down to 4, leaves 4 items that all fit, so the bar hides.
  for (int i = 9; i >= 4; --i) gui.RemoveItem("L", i);
  EXPECT_FALSE(list->Bar()->IsVisible());
  gui.RemoveItem("L", 99);  // out of range: nothing
  EXPECT_EQ(gui.GetItemCount("L"), 4);
  // An index past the end reads as an empty string, not a failure.
  EXPECT_STREQ(gui.GetItem("L", 7), "");
}

TEST_F(WidgetsTest, ListBoxSelectsByClickAndWheelAndStopsAtBothEnds) {
  ListBoxWidget* list = static_cast<ListBoxWidget*>(gui.CreateListBox("W", "L", 100, 100, 200, 100));
  for (int i = 0; i < 20; ++i) gui.AddItem("L", ("item " + std::to_string(i)).c_str());
  float top = 100 + list->InsetTop();
  // Rows start at the client's top; 18 * 2 + 5 lands inside the third row, index 2.
  drive.Click(150, top + 18 * 2 + 5);
  EXPECT_TRUE(gui.IsEvent("L", kEventSelectionChanged) || gui.GetSelected("L") == 2);
  EXPECT_EQ(gui.GetSelected("L"), 2);
  drive.Wheel(1);  // up one
  EXPECT_EQ(gui.GetSelected("L"), 1);
  EXPECT_TRUE(gui.IsEvent("L", kEventSelectionChanged));
  // From 1, five steps up clamp at 0; the following step up finds it already there and raises
  // nothing.
  drive.Wheel(5);  // past the top: stays at the first, no event
  EXPECT_EQ(gui.GetSelected("L"), 0);
  drive.Wheel(1);
  EXPECT_EQ(gui.GetSelected("L"), 0);
  EXPECT_EQ(gui.EventCode(), 0);
  drive.Wheel(-40);  // past the end
  EXPECT_EQ(gui.GetSelected("L"), 19);
  EXPECT_EQ(list->FirstVisible(), 20 - list->VisibleRows());  // scrolled along
  drive.Wheel(-1);
  EXPECT_EQ(gui.GetSelected("L"), 19);
  EXPECT_EQ(gui.EventCode(), 0);
}

// Each case asks whether a character may be added to a text under a style: style 0 takes anything,
// 2 takes a leading minus and one point, 3 a leading minus and digits but no point, 4 a point but
// no minus, 5 neither, and 6 digits.
TEST_F(WidgetsTest, EditBoxStylesFilterWhatCanBeTyped) {
  struct Case {
    int style;
    const char* text;
    char c;
    bool accepted;
  } cases[] = {
      {0, "abc", 'x', true},  {0, "", '-', true},    {2, "", '-', true},    {2, "1", '-', false},
      {2, "1", '.', true},    {2, "1.5", '.', false}, {3, "", '-', true},    {3, "", '.', false},
      {3, "12", '7', true},   {3, "-", 'a', false},  {4, "", '-', false},   {4, "3", '.', true},
      {5, "", '-', false},    {5, "3", '.', false},  {6, "9", '0', true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditBoxWidget::Accepts(c.style, c.text, c.c), c.accepted)
        << "style " << c.style << " text '" << c.text << "' char " << c.c;
  }
}

TEST_F(WidgetsTest, TypingEditsTheTextAtTheCaret) {
  EditBoxWidget* box = static_cast<EditBoxWidget*>(gui.CreateEditBox("W", "E", 100, 100, 200, 24));
  gui.SetText("E", "ab");
  // Clicking into the box gives it focus and puts the caret at the end of "ab", index 2.
  drive.Click(150, 110);
  ASSERT_TRUE(gui.HasFocus("E"));
  EXPECT_EQ(box->Caret(), 2);
  // Type sends each character in turn, the blank and the capital included.
  drive.Type("c D");
  EXPECT_STREQ(gui.GetText("E"), "abc D");
  // From the end (5) two steps left put the caret at 3, between "c" and the blank, so Backspace
  // removes "c".
  drive.Key(kKeyLeft);
  drive.Key(kKeyLeft);
  drive.Key(kKeyBackspace);  // the character before the caret
  EXPECT_STREQ(gui.GetText("E"), "ab D");
  drive.Key(kKeyDelete);  // the one at the caret
  EXPECT_STREQ(gui.GetText("E"), "abD");
  // Caps Lock turns letters to upper case, Shift back to lower; digits stay.
  drive.input.capsLock = true;
  drive.Type("x1");
  drive.input.held[kKeyLeftShift] = true;
  drive.Key(45);  // x
  drive.input.held[kKeyLeftShift] = false;
  drive.input.capsLock = false;
  // "x1" under Caps Lock arrives as "X1", the shifted x as "x", all at the caret before "D".
  EXPECT_STREQ(gui.GetText("E"), "abX1xD");
  // Enter raises kEventEnter, takes the focus away and hides the caret (-1).
  drive.Key(kKeyEnter);
  EXPECT_TRUE(gui.IsEvent("E", kEventEnter));
  EXPECT_FALSE(gui.HasFocus("E"));
  EXPECT_EQ(box->Caret(), -1);
}

TEST_F(WidgetsTest, AHeldKeyTypesOnceAndTwoPressesInOneFrameBothCount) {
  gui.CreateEditBox("W", "E", 100, 100, 200, 24);
  gui.SetText("E", "");
  gui.SetFocus("E", true);
  drive.input.Press(30);  // a, held down over several frames
  // Three polls with the key still down give one character, because only the press types, not the
  // holding.
  drive.Frame();
  drive.Frame();
  drive.Frame();
  drive.input.held[30] = false;
  EXPECT_STREQ(gui.GetText("E"), "a");
  drive.input.Press(48);  // b and c pressed between two polls
  drive.input.Press(46);
  drive.Frame();
  EXPECT_STREQ(gui.GetText("E"), "abc");
}

// Shift+Home selects the whole text, as the copied "hello" shows; Ctrl stays held for the copy and
// the paste.
TEST_F(WidgetsTest, SelectionCopiesAndPastesThroughTheClipboard) {
  gui.CreateEditBox("W", "E", 100, 100, 200, 24);
  gui.SetText("E", "hello");
  gui.SetFocus("E", true);
  drive.input.held[kKeyLeftShift] = true;
  drive.Key(kKeyHome);
  drive.input.held[kKeyLeftShift] = false;
  drive.input.held[kKeyLeftCtrl] = true;
  drive.Key(kKeyC);
  EXPECT_EQ(FakeClipboard(), "hello");
  FakeClipboard() = "<>";
  // The paste puts "<>" at the start, where the caret stands after Home.
  drive.Key(kKeyV);
  drive.input.held[kKeyLeftCtrl] = false;
  EXPECT_STREQ(gui.GetText("E"), "<>hello");
  FakeClipboard().clear();  // an empty clipboard pastes nothing
  // Shift+Insert is the other paste key; with an empty clipboard it adds nothing.
  drive.input.held[kKeyRightShift] = true;
  drive.Key(kKeyInsert);
  drive.input.held[kKeyRightShift] = false;
  EXPECT_STREQ(gui.GetText("E"), "<>hello");
}

TEST_F(WidgetsTest, EditBoxHoldsAtMost255CharactersAndStyleOneIsReadOnly) {
  gui.CreateEditBox("W", "E", 100, 100, 200, 24);
  // 254 characters leave room for one more under the limit of 255.
  gui.SetText("E", std::string(254, 'x').c_str());
  gui.SetFocus("E", true);
  FakeClipboard() = "12345";
  drive.input.held[kKeyLeftCtrl] = true;
  drive.Key(kKeyV);
  drive.input.held[kKeyLeftCtrl] = false;
  drive.Type("z");
  // Only "1" of the pasted "12345" fits, and the typed "z" after it is refused.
  EXPECT_EQ(std::string(gui.GetText("E")), std::string(254, 'x') + "1");
  // Style 1 keeps the box read-only: typing and Backspace change nothing even with the focus.
  gui.SetStyle("E", 1);
  gui.SetText("E", "fixed");
  gui.SetFocus("E", true);
  drive.Type("q");
  drive.Key(kKeyBackspace);
  EXPECT_STREQ(gui.GetText("E"), "fixed");
}

TEST_F(WidgetsTest, ComboBoxOpensItsListAndReportsThePick) {
  ComboBoxWidget* combo = static_cast<ComboBoxWidget*>(gui.CreateComboBox("W", "C", 100, 100, 200, 22));
  gui.CreateButton("W", "Under", 100, 130, 200, 60);  // lies below the drop-down
  for (const char* item : {"one", "two", "three"}) gui.AddItem("C", item);
  gui.SetSelected("C", 0);
  // A click on the closed box opens its drop-down list.
  drive.Click(150, 110);
  ASSERT_TRUE(combo->IsOpen());
  Later();
  // The list starts at y 122, just under the 22-high box; two rows down plus 3 lands in the row of
  // "three".
  drive.Press(150, 122 + combo->RowHeight() * 2 + 3);  // "three", over the button
  // The pick happens on the press, and the list closes at once.
  EXPECT_TRUE(gui.IsEvent("C", kEventDropDownChosen));
  EXPECT_EQ(gui.GetSelected("C"), 2);
  EXPECT_FALSE(combo->IsOpen());
  drive.Release();
  // The release that follows is not passed to the button that lay under the list.
  EXPECT_FALSE(gui.IsEvent("Under", kEventLeftUp));
  // Opened and closed by a press elsewhere: no choice, no event.
  Later();
  drive.Click(150, 110);
  Later();
  // A press far from the box closes the list without a choice or any event.
  drive.Press(700, 600);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(gui.EventCode(), 0);
  EXPECT_EQ(gui.GetSelected("C"), 2);
}

TEST_F(WidgetsTest, TabHeadsSwitchSheetsAndTheArrowsScrollTheStrip) {
  gui.CreateTabControl("W", "T", 100, 100, 170, 150);  // room for two heads
  // Sheets made with a size of 0 take the control's client area; only the first is shown at first.
  for (const char* sheet : {"S1", "S2", "S3"}) gui.CreateTabSheet("T", sheet, 0, 0, 0, 0);
  EXPECT_TRUE(gui.IsVisible("S1"));
  EXPECT_FALSE(gui.IsVisible("S2"));
  EXPECT_FALSE(gui.IsVisible("S3"));
  EXPECT_FLOAT_EQ(gui.GetWidth("S2"), 170 - 4);  // the client area
  // Heads begin 2 units in and are 80 wide: x 192 is 10 units into the second head, at y 108 in
  // the strip.
  drive.Click(100 + 2 + 80 + 10, 108);  // the second head
  EXPECT_TRUE(gui.IsVisible("S2"));
  EXPECT_FALSE(gui.IsVisible("S1"));
  Later();
  // The right arrow sits 8 units in from the control's right edge.
  drive.Click(100 + 170 - 8, 108);  // the right arrow
  auto* tabs = static_cast<TabControlWidget*>(gui.FindWidget("T"));
  // One step of the arrow shifts the strip by one head.
  EXPECT_EQ(tabs->FirstVisibleTab(), 1);
  Later();
  // With the strip shifted, the same point now hits the third sheet's head.
  drive.Click(100 + 2 + 80 + 10, 108);  // now the head of the third sheet
  EXPECT_TRUE(gui.IsVisible("S3"));
  EXPECT_FALSE(gui.IsVisible("S2"));
}

TEST_F(WidgetsTest, CheckBoxTogglesOnlyFromItsBoxAndToggleButtonsKeepTheirState) {
  gui.CreateCheckBox("W", "C", 100, 100, 200, 20);
  // At x 105 the press lands on the box itself and toggles the state already on the press, not on
  // the release.
  drive.Press(105, 110);
  EXPECT_TRUE(gui.IsEvent("C", kEventLeftDown));
  EXPECT_EQ(gui.GetState("C"), 1);
  drive.Release();
  EXPECT_TRUE(gui.IsEvent("C", kEventLeftUp));
  Later();
  drive.Click(250, 110);  // on the caption: nothing
  EXPECT_EQ(gui.GetState("C"), 1);
  gui.CreateButton("W", "T", 100, 200, 100, 24);
  // Style 2 turns the button into a toggle that keeps its state between clicks.
  gui.SetStyle("T", 2);
  Later();
  drive.Click(150, 210);
  EXPECT_EQ(gui.GetState("T"), 1);
  Later();
  drive.Click(150, 210);
  EXPECT_EQ(gui.GetState("T"), 0);
}

TEST_F(WidgetsTest, ADisabledToggleButtonIsNotDrawnAtAll) {
  Widget* plain = gui.CreateButton("W", "P", 100, 100, 100, 24);
  Widget* toggle = gui.CreateButton("W", "T", 100, 200, 100, 24);
  gui.SetStyle("T", 2);
  gui.SetText("T", "Toggle");
  GuiRenderer& r = gui.Renderer();
  // Begin empties the quad list, so each count below holds only what was drawn since.
  r.Begin();
  toggle->Draw(r);
  EXPECT_GT(r.Quads().size(), 0u);
  gui.SetEnabled("T", false);
  gui.SetEnabled("P", false);
  r.Begin();
  toggle->Draw(r);
  EXPECT_EQ(r.Quads().size(), 0u);
  plain->Draw(r);  // a disabled push button still shows, greyed
  EXPECT_GT(r.Quads().size(), 0u);
}

TEST_F(WidgetsTest, RolloutsFoldAtTheirHeaderAndTheColumnStacksThem) {
  gui.CreateRolloutCollector("W", "Col", 100, 100, 300, 200);
  auto* column = static_cast<RollOutColumnWidget*>(gui.FindWidget("Col"));
  gui.CreateRollout("Col", "R1", 0, 0, 240, 150);
  gui.CreateRollout("Col", "R2", 0, 0, 240, 120);
  // Relayout stacks the rollouts 5 units apart, starting 5 from the top.
  column->Relayout();
  auto* r1 = static_cast<RollOutWidget*>(gui.FindWidget("R1"));
  float head = r1->HeaderHeight();
  EXPECT_FLOAT_EQ(gui.GetY("R1"), 5);
  EXPECT_FLOAT_EQ(gui.GetY("R2"), 5 + 150 + 5);
  // 5 + 150 + 5 + 120 + 5 = 285 stacked in a client of 196: 89 to scroll.
  float client = 200 - column->InsetTop() - column->InsetBottom();
  EXPECT_EQ(column->Bar()->GetRange(), int(285 - client));
  float x, y;
  r1->GetAbsolutePosition(x, y);
  // A click at mid-height of the header folds the rollout down to the header's height.
  drive.Click(x + 40, y + head / 2);
  EXPECT_FALSE(r1->IsExpanded());
  EXPECT_FLOAT_EQ(r1->GetHeight(), head);
  column->Relayout();
  // After the next Relayout R2 moves up under the folded header, and with everything fitting the
  // range is 0.
  EXPECT_FLOAT_EQ(gui.GetY("R2"), 5 + head + 5);
  EXPECT_EQ(column->Bar()->GetRange(), 0);
}

TEST_F(WidgetsTest, TreeFoldersAreNumberedAndSortedAsSignedCharacters) {
  auto* tree = static_cast<TreeListWidget*>(gui.CreateTreeList("W", "T", 100, 100, 300, 300));
  // "/" in a folder path makes nested folders: "Trees" with "Oaks" inside.
  tree->AddFolder("Trees/Oaks");
  tree->AddFolder("Tree");
  tree->AddFolder("\xE9t\xE9");  // a byte above 127 is negative as a signed char: first
  tree->AddFolder("Alpha");
  const auto& top = tree->Root().folders;
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0]->name, "\xE9t\xE9");
  EXPECT_EQ(top[1]->name, "Alpha");
  EXPECT_EQ(top[2]->name, "Tree");  // a prefix sorts first
  EXPECT_EQ(top[3]->name, "Trees");
  // Ids follow creation: "Trees" first as id1, then "Oaks" as id2, at depth 2.
  EXPECT_EQ(top[3]->id, "id1");
  EXPECT_EQ(top[3]->folders[0]->id, "id2");
  EXPECT_EQ(top[3]->folders[0]->depth, 2);
  EXPECT_FALSE(tree->RenameFolder("Tree", "Alpha"));  // a sibling's name
  EXPECT_FALSE(tree->RenameFolder("Tree", ""));
  // The list is sorted again after the rename, so "Zed" moves to the end.
  EXPECT_TRUE(tree->RenameFolder("Tree", "Zed"));
  EXPECT_EQ(top[3]->name, "Zed");
  // Item paths separate folders with a backslash.
  tree->AddTreeItem("Trees\\Oaks", "b", 2);
  tree->AddTreeItem("Trees\\Oaks", "a", 1);
  tree->AddTreeItem("Alpha", "c", 3);
  // NextTreeItem walks the current folder and its subfolders; "a" comes before "b" though it was
  // added second, and Alpha's "c" is never reached.
  tree->SetCurrentFolder("Trees");
  std::string text, folder;
  int data = 0;
  ASSERT_TRUE(tree->NextTreeItem(text, folder, data));
  EXPECT_EQ(text + "|" + folder + "|" + std::to_string(data), "a|Trees\\Oaks|1");
  ASSERT_TRUE(tree->NextTreeItem(text, folder, data));
  EXPECT_EQ(text, "b");
  EXPECT_FALSE(tree->NextTreeItem(text, folder, data));
}

TEST_F(WidgetsTest, ShiftDraggingMovesItemsAndFoldersButNeverAFolderIntoItself) {
  auto* tree = static_cast<TreeListWidget*>(gui.CreateTreeList("W", "T", 100, 100, 300, 300));
  tree->AddTreeItem("A", "thing", 7);
  tree->AddFolder("A/Inner");
  tree->AddFolder("B");
  tree->SetFolderOpen("A", true);
  // Rows: A, Inner, thing, B.
  ASSERT_EQ(tree->Rows().size(), 4u);
  // rowY gives the centre of row i, counted from the client's top.
  float top = 100 + tree->InsetTop(), row = tree->RowHeight();
  auto rowY = [&](int i) { return top + row * float(i) + row / 2; };
  // With Shift held, a press followed by a move drags the row under the pointer.
  drive.input.held[kKeyLeftShift] = true;
  drive.Press(250, rowY(2));  // the item
  drive.Move(250, rowY(3));
  drive.Release();
  EXPECT_TRUE(gui.IsEvent("T", kEventDragEnded));
  // The item has left A and now lies in B.
  EXPECT_TRUE(tree->FindFolder("A")->items.empty());
  ASSERT_EQ(tree->FindFolder("B")->items.size(), 1u);
  // A into its own sub-folder: refused, still an end of a drag.
  Later();
  drive.Press(250, rowY(0));
  drive.Release();
  Later();
  drive.Press(250, rowY(0));
  drive.Move(250, rowY(1));
  drive.Release();
  // Dropping A onto its own subfolder is refused, yet the drag still ends with DragEnded, and A
  // stays where it was.
  EXPECT_TRUE(gui.IsEvent("T", kEventDragEnded));
  EXPECT_NE(tree->FindFolder("A"), nullptr);
  // B into A: moved, renumbered and one level deeper.
  Later();
  drive.Press(250, rowY(2));  // rows now A, Inner, B
  drive.Move(250, rowY(0));
  drive.Release();
  drive.input.held[kKeyLeftShift] = false;
  ASSERT_NE(tree->FindFolder("A\\B"), nullptr);
  // Moved under the top-level A, B is one level deeper than before.
  EXPECT_EQ(tree->FindFolder("A\\B")->depth, 2);
  EXPECT_EQ(tree->FindFolder("A\\B")->id, "id4");
}

TEST_F(WidgetsTest, TreeSelectionByClickRaisesSelectionChangedAndDoubleClick) {
  auto* tree = static_cast<TreeListWidget*>(gui.CreateTreeList("W", "T", 100, 100, 300, 300));
  // An empty folder name puts the item at the root, in the first row.
  tree->AddTreeItem("", "root item", 3);
  float y = 100 + tree->InsetTop() + tree->RowHeight() / 2;
  drive.Press(250, y);
  EXPECT_TRUE(gui.IsEvent("T", kEventSelectionChanged));
  drive.Release();
  // No Later before this press, so it falls within the double-click time of the first.
  drive.Press(250, y);
  EXPECT_TRUE(gui.IsEvent("T", kEventDoubleClick));
  drive.Release();
  std::string text, folder;
  int data = 0;
  ASSERT_TRUE(tree->GetTreeSelection(text, folder, data));
  EXPECT_EQ(text, "root item");
  EXPECT_EQ(data, 3);
}

// [SECTION] Colour picker

class ColorPickerTest : public WidgetsTest {
 protected:
  // Opens the picker on pointers into colour, so the picker writes its choice straight into this
  // array; cx and cy are then set to the client area's origin on screen.
  void Open(float r, float g, float b, float a) {
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
    gui.OpenColorPicker(&colour[0], &colour[1], &colour[2], &colour[3]);
    picker = gui.ColorPicker();
    picker->GetAbsolutePosition(cx, cy);
    cx += picker->InsetLeft(), cy += picker->InsetTop();
  }
  float colour[4] = {};
  ColorPickerWindow* picker = nullptr;
  float cx = 0, cy = 0;  // the client area's origin
};

TEST_F(ColorPickerTest, OpeningConvertsToHslAndLeavesTheColourAsItWas) {
  Open(1, 0, 0, 1);
  // Pure red in HSL is hue 0, saturation 1 and lightness 0.5.
  EXPECT_FLOAT_EQ(picker->H, 0);
  EXPECT_FLOAT_EQ(picker->S, 1);
  EXPECT_FLOAT_EQ(picker->L, 0.5f);
  // A frame without input leaves the target colour as it was.
  drive.Frame();
  EXPECT_FLOAT_EQ(colour[0], 1);
  EXPECT_FLOAT_EQ(colour[1], 0);
  Open(0.25f, 0.25f, 0.25f, 1);
  EXPECT_FLOAT_EQ(picker->S, 0);
  // For a grey, with saturation 0, the picker reports hue 0.5.
  EXPECT_FLOAT_EQ(picker->H, 0.5f);
  EXPECT_FLOAT_EQ(picker->L, 0.25f);
  EXPECT_FLOAT_EQ(picker->R, 0.25f);
  EXPECT_FLOAT_EQ(picker->B, 0.25f);
}

TEST_F(ColorPickerTest, TheChannelBoxesTruncate) {
  Open(0.5f, 1, 0, 1);
  GuiRenderer& r = gui.Renderer();
  r.Begin();
  picker->Draw(r);
  // 0.5 * 255 is 127.5 and the box shows 127: the digits after the point are cut off, not rounded.
  EXPECT_STREQ(gui.GetText("IDD_CPKR_R"), "127");
  EXPECT_STREQ(gui.GetText("IDD_CPKR_G"), "255");
  EXPECT_STREQ(gui.GetText("IDD_CPKR_B"), "0");
}

TEST_F(ColorPickerTest, CancelRestoresTheEntryValuesAfterADragAndOkKeepsTheLast) {
  Open(0.2f, 0.4f, 0.6f, 0.8f);
  // The palette starts 10 units into the client; x 128 reads as H 0.5 and y 64 as S 0.75, which
  // fits a span of 256 with saturation falling downwards (1 - 64 / 256).
  drive.Press(cx + 10 + 128, cy + 10 + 64);  // palette: H 0.5, S 0.75
  drive.Move(cx + 10 + 64, cy + 10 + 64);
  // Moved to x 64, the hue follows: 64 / 256 = 0.25.
  EXPECT_FLOAT_EQ(picker->H, 0.25f);
  EXPECT_NE(colour[0], 0.2f);  // the target follows live
  drive.Release();
  Later();
  // Clicking Cancel closes the modal dialog and writes the four values given at opening back into
  // the array.
  drive.Click(cx + 360 + 30, cy + 240 + 10);  // Cancel
  EXPECT_EQ(gui.ModalState(), 0);
  EXPECT_FLOAT_EQ(colour[0], 0.2f);
  EXPECT_FLOAT_EQ(colour[1], 0.4f);
  EXPECT_FLOAT_EQ(colour[2], 0.6f);
  EXPECT_FLOAT_EQ(colour[3], 0.8f);
  Open(0.2f, 0.4f, 0.6f, 0.8f);
  Later();
  drive.Press(cx + 330, cy + 10 + 128);  // the alpha bar, half way
  drive.Release();
  Later();
  drive.Click(cx + 360 + 30, cy + 210 + 10);  // Ok
  EXPECT_EQ(gui.ModalState(), 0);
  // Ok keeps the last value set: 128 down a bar of 256 is alpha 0.5.
  EXPECT_FLOAT_EQ(colour[3], 0.5f);
}

TEST_F(ColorPickerTest, TheLightnessBarClampsAndThePaletteEdgeStartsNoDrag) {
  Open(0.2f, 0.4f, 0.6f, 1);
  // x 290 lies on the lightness bar, which is dragMode 2.
  drive.Press(cx + 290, cy + 100);
  EXPECT_EQ(picker->dragMode, 2);
  drive.Move(cx + 290, cy - 300);  // above the bar: white
  EXPECT_FLOAT_EQ(picker->L, 1);
  EXPECT_FLOAT_EQ(colour[0], 1);
  drive.Move(cx + 290, cy + 900);  // below: black
  EXPECT_FLOAT_EQ(picker->L, 0);
  EXPECT_FLOAT_EQ(colour[2], 0);
  drive.Release();
  // Releasing the mouse ends any drag mode.
  EXPECT_EQ(picker->dragMode, 0);
  Later();
  drive.Press(cx + 10, cy + 100);  // exactly on the palette's left edge
  EXPECT_NE(picker->dragMode, 1);
  drive.Release();
}

TEST(ChooseFileTest, ChosenFilesAreNamedRelativeToTheWorkingFolder) {
  struct Case {
    const char* work;
    const char* chosen;
    bool inside;
    const char* name;
    const char* folder;
  } cases[] = {
      {"/w", "/w/Data/Textures/a.tga", true, "a.tga", "Data/Textures/"},
      {"/w/", "/w/a.tga", true, "a.tga", ""},
      {"/w", "/w2/a.tga", false, "", ""},
      {"/w", "/other/a.tga", false, "", ""},
      {"/w", "/w/../x/a.tga", false, "", ""},
      {"/", "/Data/a.tga", true, "a.tga", "Data/"},
  };
  for (const Case& c : cases) {
    // Both outputs start as "unchanged"; they are checked only when the file lies inside the
    // working folder.
    std::string name = "unchanged", folder = "unchanged";
    EXPECT_EQ(RelativeToWorkingFolder(c.work, c.chosen, name, folder), c.inside) << c.chosen;
    if (c.inside) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(folder, c.folder);
    }
  }
}
}  // namespace
