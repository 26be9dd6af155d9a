// The GuiManager driven as a person would use it, without a display: the
// mouse state machine and its events, double and triple clicks, focus and
// keyboard routing, capture, modal windows, lookups by name and caption keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/saver_settings.h"
#include "gui/gui_manager.h"
#include "gui_driver.h"

namespace {
// Built from the compile-time test data directory; SetUp passes it to Init together with that same
// directory as the base for the skin's own files.
const std::string kSkin = std::string(KETRA_TEST_DATA) + "/gui/test_skin.xml";

// Records the mouse operations that reach it.
class Probe : public Widget {
 public:
  // Each override appends one tag, so the vector is the ordered trace of the handlers that ran,
  // and the tests compare it whole.
  std::vector<std::string> calls;
  bool CanTakeFocus() const override { return true; }
  void OnLeftDown(float, float) override { calls.push_back("down"); }
  void OnLeftUp(float, float) override { calls.push_back("up"); }
  void OnDoubleClick(float, float) override { calls.push_back("double"); }
  void OnTripleClick(float, float) override { calls.push_back("triple"); }
  void OnRightDown(float, float) override { calls.push_back("right"); }
};

class GuiManagerTest : public ::testing::Test {
 protected:
  // Creation order gives the focus order that the arrow-key test walks: Quit, Save, Name, Load,
  // each button 30 units below the one before.
  void SetUp() override {
    gui.Init(kSkin.c_str(), KETRA_TEST_DATA "/gui/");
    gui.CreateWindow("IDW_Main", 100, 100, 400, 300);
    gui.CreateButton("IDW_Main", "IDCP_Quit", 10, 10, 80, 24);
    gui.CreateButton("IDW_Main", "IDCP_Save", 10, 40, 80, 24);
    gui.CreateEditBox("IDW_Main", "IDCP_Name", 10, 70, 120, 24);
    gui.CreateButton("IDW_Main", "IDCP_Load", 10, 100, 80, 24);
  }
  // Null device and texture pointers: these tests check input, events and state, and draw nothing
  // to a device.
  GuiManager gui{nullptr, nullptr};
  // Declared after gui so that gui is constructed first, since members initialise in declaration
  // order.
  GuiDriver drive{gui};
  // Screen point of a position in the main window's client area (insets 4, 24).
  static float X(float x) { return 100 + 4 + x; }
  static float Y(float y) { return 100 + 24 + y; }
};

// Each event is reported only in the frame it happened; a frame with the button still held reports
// code 0.
TEST_F(GuiManagerTest, AClickGivesPressThenReleaseEventsEachLastingOneFrame) {
  drive.Press(X(20), Y(20));
  EXPECT_TRUE(gui.IsEvent("IDCP_Quit", kEventLeftDown));
  drive.Frame();  // held
  EXPECT_FALSE(gui.IsEvent("IDCP_Quit", kEventLeftDown));
  EXPECT_EQ(gui.EventCode(), 0);
  drive.Release();
  EXPECT_TRUE(gui.IsEvent("IDCP_Quit", kEventLeftUp));
  drive.Frame();
  EXPECT_FALSE(gui.IsEvent("IDCP_Quit", kEventLeftUp));
}

// The press hands the capture to Quit, so moving to (900, 700), far off the window, keeps it; the
// release clears it, and the next press is hit-tested afresh.
TEST_F(GuiManagerTest, AReleaseOutsideTheButtonStillReachesItThroughTheCapture) {
  drive.Press(X(20), Y(20));
  drive.Move(900, 700);
  EXPECT_EQ(gui.Capture(), gui.FindWidget("IDCP_Quit"));
  drive.Release();
  EXPECT_TRUE(gui.IsEvent("IDCP_Quit", kEventLeftUp));
  EXPECT_EQ(gui.Capture(), nullptr);
  drive.Press(X(20), Y(50));  // the next click goes where it is pointed
  EXPECT_TRUE(gui.IsEvent("IDCP_Save", kEventLeftDown)) << gui.EventName() << gui.EventCode() << gui.ButtonState();
  drive.Release();
  EXPECT_TRUE(gui.IsEvent("IDCP_Save", kEventLeftUp)) << gui.EventName() << gui.EventCode();
}

TEST_F(GuiManagerTest, APressReleasedBeforeTheNextFrameStillEndsTheClick) {
  // The poll saw the button down once, then up: the release is delivered so
  // the button lets go of the mouse instead of keeping it captured.
  drive.Press(X(20), Y(20));
  EXPECT_TRUE(gui.IsEvent("IDCP_Quit", kEventLeftDown));
  // Ends the press through a bare frame with the button up, the same state change Release makes.
  drive.input.buttons[0] = false;
  drive.Frame();
  EXPECT_TRUE(gui.IsEvent("IDCP_Quit", kEventLeftUp));
  EXPECT_EQ(gui.Capture(), nullptr);
}

// The probe is a direct child of the manager, and (650, 550) is its centre. At the default 40 ms
// step each click spans two frames, so presses come 80 ms apart; the fourth press restarts the
// count. A release after a double or triple press adds no "up".
TEST_F(GuiManagerTest, PressesWithinTheDoubleClickTimeCountOneTwoThreeThenStartAgain) {
  Probe* probe = new Probe;
  gui.AddChild(probe);
  probe->SetPosition(600, 500);
  probe->SetSize(100, 100);
  for (int i = 0; i < 4; ++i) drive.Click(650, 550);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "up", "double", "triple", "down", "up"}));
  // Slower than the double-click time: every press is a plain press.
  probe->calls.clear();
  // Presses now come 2 × 600 = 1200 ms apart.
  drive.stepMs = 600;
  drive.Click(650, 550);
  drive.Click(650, 550);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "up", "down", "up"}));
}

// The second press becomes "double" once; the two held frames add nothing, and its release gives
// no "up".
TEST_F(GuiManagerTest, ADoubleClickHeldDownIsNotCountedAgainAsAPress) {
  Probe* probe = new Probe;
  gui.AddChild(probe);
  probe->SetPosition(600, 500);
  probe->SetSize(100, 100);
  drive.Click(650, 550);
  drive.Press(650, 550);
  drive.Frame();
  drive.Frame();
  drive.Release();
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "up", "double"}));
}

// Case matters: "idcp_quit" finds nothing.
TEST_F(GuiManagerTest, FindWidgetComparesNamesExactly) {
  EXPECT_NE(gui.FindWidget("IDCP_Quit"), nullptr);
  EXPECT_EQ(gui.FindWidget("idcp_quit"), nullptr);
  // Operations on a missing control do nothing and answer their defaults.
  gui.SetText("idcp_quit", "x");
  EXPECT_STREQ(gui.GetText("idcp_quit"), "");
  EXPECT_EQ(gui.GetSelected("nothing"), -1);
  // An unknown parent makes creation return null and registers no widget under the new name.
  EXPECT_EQ(gui.CreateButton("no parent", "IDX", 0, 0, 1, 1), nullptr);
  EXPECT_EQ(gui.FindWidget("IDX"), nullptr);
}

// "$ok$" matches the key for TextId::Ok although the case differs. An unknown key and a lone "$"
// stay literal, and with no table set every key stays as written.
TEST_F(GuiManagerTest, CaptionKeysBetweenDollarSignsComeFromTheTextTable) {
  TextTable table;
  table.Set(TextId::Ok, "Fine");
  gui.SetTextTable(&table);
  gui.SetText("IDCP_Quit", "Press $ok$ now");
  EXPECT_STREQ(gui.GetText("IDCP_Quit"), "Press Fine now");
  gui.SetText("IDCP_Quit", "$NoSuchKey$ and $5");
  EXPECT_STREQ(gui.GetText("IDCP_Quit"), "$NoSuchKey$ and $5");
  gui.SetTextTable(nullptr);
  gui.SetText("IDCP_Quit", "$OK$");
  EXPECT_STREQ(gui.GetText("IDCP_Quit"), "$OK$");
}

// Focus moves in creation order and wraps at both ends. The edit box takes part because it can
// take focus. Enter and the side arrows raise events named after the focused widget.
TEST_F(GuiManagerTest, ArrowKeysMoveTheFocusAmongButtonsAndEnterPressesTheFocusedOne) {
  drive.Click(X(20), Y(20));
  ASSERT_TRUE(gui.HasFocus("IDCP_Quit"));
  drive.Key(kKeyDown);
  EXPECT_TRUE(gui.HasFocus("IDCP_Save"));
  EXPECT_FALSE(gui.HasFocus("IDCP_Quit"));
  drive.Key(kKeyDown);  // the edit box takes focus too
  EXPECT_TRUE(gui.HasFocus("IDCP_Name"));
  gui.SetFocus("IDCP_Load", true);
  drive.Key(kKeyDown);  // wraps around to the first
  EXPECT_TRUE(gui.HasFocus("IDCP_Quit"));
  drive.Key(kKeyUp);
  EXPECT_TRUE(gui.HasFocus("IDCP_Load"));
  drive.Key(kKeyEnter);
  EXPECT_TRUE(gui.IsEvent("IDCP_Load", kEventEnter));
  drive.Key(kKeyLeft);
  EXPECT_TRUE(gui.IsEvent("IDCP_Load", kEventLeftArrow));
  drive.Key(kKeyRight);
  EXPECT_TRUE(gui.IsEvent("IDCP_Load", kEventRightArrow));
}

// Hiding the window clears the focus itself as well as its widget's focus query.
TEST_F(GuiManagerTest, HidingAParentTakesTheFocusFromItsChild) {
  gui.SetFocus("IDCP_Save", true);
  gui.Show("IDW_Main", false);
  EXPECT_FALSE(gui.HasFocus("IDCP_Save"));
  EXPECT_EQ(Gui().focused, nullptr);
}

// Hover is worked out again on each frame from the pointer.
TEST_F(GuiManagerTest, HoverFollowsThePointerAndADisabledWidgetGetsNoClicks) {
  drive.Move(X(20), Y(20));
  EXPECT_TRUE(gui.FindWidget("IDCP_Quit")->IsHover());
  drive.Move(X(20), Y(50));
  EXPECT_FALSE(gui.FindWidget("IDCP_Quit")->IsHover());
  EXPECT_TRUE(gui.FindWidget("IDCP_Save")->IsHover());
  gui.SetEnabled("IDCP_Save", false);
  drive.Click(X(20), Y(50));
  // The disabled button lets the click pass without raising any event.
  EXPECT_EQ(gui.EventCode(), 0);
}

// (50, 700) lies outside both windows, so before the modal is made it is not over the GUI.
TEST_F(GuiManagerTest, AModalWindowKeepsEveryClickAndCoversTheWholeScreen) {
  gui.CreateWindow("IDW_Modal", 600, 400, 200, 150);
  gui.CreateButton("IDW_Modal", "IDM_Ok", 10, 10, 60, 24);
  EXPECT_FALSE(gui.IsPointOverGui(50, 700));
  gui.MakeModal("IDW_Modal", true);
  EXPECT_TRUE(gui.IsActive("IDW_Modal"));
  // Making a window modal moves it to the end of the child list, drawn in front.
  EXPECT_EQ(gui.ChildAt(gui.GetChildCount() - 1), gui.FindWidget("IDW_Modal"));  // in front
  drive.Click(X(20), Y(20));  // on the main window's button, behind
  EXPECT_EQ(gui.EventCode(), 0);
  EXPECT_FALSE(gui.HasFocus("IDCP_Quit"));
  drive.Click(600 + 4 + 20, 400 + 24 + 20);
  EXPECT_TRUE(gui.IsEvent("IDM_Ok", kEventLeftUp));
  gui.MakeModal("IDW_Modal", false);
  drive.Click(X(20), Y(20));
  EXPECT_TRUE(gui.IsEvent("IDCP_Quit", kEventLeftUp));
}

// The window is 320 wide, so it is centred at x = (1024 − 320) / 2 = 352. While it is open, even
// (1, 1) counts as over the GUI.
TEST_F(GuiManagerTest, TheTextEntryWindowIsModalAndItsOkIsTheFramesOnlyEvent) {
  char buffer[256] = "old";
  gui.OpenEditBoxWindow("Name?", buffer, sizeof(buffer), 0);
  EXPECT_TRUE(gui.IsPointOverGui(1, 1));
  EXPECT_STREQ(gui.GetText("IDD_EBW_EDITBOX"), "old");
  float wx = gui.GetX("IDD_EditBoxWin"), wy = gui.GetY("IDD_EditBoxWin");
  EXPECT_FLOAT_EQ(wx, (1024 - 320) / 2.f);
  drive.Click(wx + 4 + 100, wy + 24 + 30);  // into the edit box
  // Backspace after the click removes the last character, "old" → "ol", and typing gives "olne".
  drive.Key(kKeyBackspace);
  drive.Type("ne");
  drive.Click(X(20), Y(20));  // behind the dialog: nothing
  EXPECT_EQ(gui.EventCode(), 0);
  drive.Press(wx + 4 + 100, wy + 24 + 60);  // Ok
  drive.Release();
  // Ok reports its confirmation as an event of the window, not as the button's release.
  EXPECT_TRUE(gui.IsEvent("IDD_EditBoxWin", kEventTextConfirmed));
  EXPECT_FALSE(gui.IsEvent("IDD_EBW_OK", kEventLeftUp));
  EXPECT_STREQ(buffer, "olne");
  EXPECT_EQ(gui.ModalState(), 0);
  EXPECT_FALSE(gui.IsVisible("IDD_EditBoxWin"));
  EXPECT_FALSE(gui.IsPointOverGui(1, 1));
}

// The buffer holds 8 bytes, so the confirmed text is cut to 7 characters plus the terminator.
TEST_F(GuiManagerTest, TheTextEntryWindowCancelsAndConfirmsWithEnterOnItsButtons) {
  char buffer[8] = "keep";
  gui.OpenEditBoxWindow("Name?", buffer, sizeof(buffer), 0);
  gui.SetText("IDD_EBW_EDITBOX", "a longer text than the buffer");
  gui.SetFocus("IDD_EBW_CANCEL", true);
  // Enter on the focused Cancel closes the dialog and leaves the buffer as it was.
  drive.Key(kKeyEnter);
  EXPECT_EQ(gui.ModalState(), 0);
  EXPECT_STREQ(buffer, "keep");
  gui.OpenEditBoxWindow("Name?", buffer, sizeof(buffer), 0);
  gui.SetText("IDD_EBW_EDITBOX", "a longer text than the buffer");
  gui.SetFocus("IDD_EBW_OK", true);
  drive.Key(kKeyEnter);
  EXPECT_TRUE(gui.IsEvent("IDD_EditBoxWin", kEventTextConfirmed));
  EXPECT_STREQ(buffer, "a longe");  // cut to the caller's buffer
}

TEST_F(GuiManagerTest, AWindowIsDraggedByItsTitleBar) {
  // y = 110 lies in the 24-unit title bar of the window whose top is at 100.
  drive.Press(X(100), 110);  // in the title bar (24 high)
  drive.Move(X(130), 150);
  drive.Move(X(150), 170);
  drive.Release();
  // The pointer moved +50 in x (X(150) − X(100)) and +60 in y (110 → 170), so the window goes from
  // (100, 100) to (150, 160).
  EXPECT_FLOAT_EQ(gui.GetX("IDW_Main"), 150);
  EXPECT_FLOAT_EQ(gui.GetY("IDW_Main"), 160);
  // After the release, moving the pointer no longer drags the window.
  drive.Move(X(300), 300);
  EXPECT_FLOAT_EQ(gui.GetX("IDW_Main"), 150);
}
}  // namespace

namespace {
// In pixel units the 200 × 100 window centres in the 800 × 600 viewport at ((800 − 200) / 2, (600
// − 100) / 2) = (300, 250).
TEST(GuiPixelUnitsTest, ASkinInPixelUnitsTakesThePointerInPixelsAndCentresOnTheViewport) {
  GuiManager gui(nullptr, nullptr);
  ASSERT_TRUE(gui.Init(KETRA_TEST_DATA "/gui/pixel_skin.xml", KETRA_TEST_DATA "/gui/"));
  gui.Renderer().SetViewportSize(800, 600);
  gui.CreateWindow("W", 0, 0, 200, 100);
  gui.CenterOnScreen("W");
  EXPECT_FLOAT_EQ(gui.GetX("W"), 300);
  EXPECT_FLOAT_EQ(gui.GetY("W"), 250);
  gui.CreateButton("W", "B", 10, 10, 50, 20);
  GuiDriver drive(gui);
  // The pixel position (330, 270) lies on B, while the normalised (0.9, 0.9) would not; PointerX
  // reports the pixel value.
  drive.input.pointerPixelX = 330, drive.input.pointerPixelY = 270;
  drive.input.pointerX = 0.9f, drive.input.pointerY = 0.9f;  // ignored in pixel units
  drive.input.buttons[0] = true;
  drive.Frame();
  EXPECT_TRUE(gui.IsEvent("B", kEventLeftDown));
  EXPECT_FLOAT_EQ(gui.PointerX(), 330);
  // Without a skin entry a kind has no elements and draws nothing but text.
  GuiRenderer& r = gui.Renderer();
  r.Begin();
  gui.FindWidget("B")->Draw(r);
  EXPECT_TRUE(r.Quads().empty());
  gui.SetText("B", "Hi");
  r.Begin();
  gui.FindWidget("B")->Draw(r);
  // The two-character caption "Hi" gives two quads.
  EXPECT_EQ(r.Quads().size(), 2u);
}

// Init reports the missing skin as false, yet the built-in dialogs are still created, hidden, and
// no modal is active.
TEST(GuiPixelUnitsTest, AMissingSkinLeavesTheToolkitWorking) {
  GuiManager gui(nullptr, nullptr);
  EXPECT_FALSE(gui.Init("/nonexistent/skin.xml", "/nonexistent/"));
  EXPECT_NE(gui.FindWidget("IDD_ColorPicker"), nullptr);
  EXPECT_NE(gui.FindWidget("IDD_EditBoxWin"), nullptr);
  EXPECT_FALSE(gui.IsVisible("IDD_ColorPicker"));
  EXPECT_EQ(gui.ModalState(), 0);
}
}  // namespace
