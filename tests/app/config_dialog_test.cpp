// The configuration and About dialogs' logic against a fake set of controls:
// what the dialog shows after opening, what each control does to the
// settings, what OK writes (and in which order), that Cancel writes nothing,
// Restore Defaults, and which addresses Visit hands to the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_folder.h"
#include "app/config_dialog.h"
#include "media/archive_writer.h"
#include "platform/registry_store.h"
#include "render/render_device.h"

namespace {

namespace ids = config_ids;

// Behaves like the toolkit's controls: sliders keep their position inside
// their range, calls on controls the template lacks do nothing.
class FakeControls : public DialogControls {
 public:
  // The state one fake control keeps, written by the setters and read back through operator[]. The
  // range starts at 0..100, so SetPos clamps into 0..100 until the dialog calls SetRange. A
  // selection of -1 means no item is chosen. Only the picture's size and first pixel are kept.
  struct Control {
    std::string text;
    bool checked = false, enabled = true;
    int minimum = 0, maximum = 100, page = 0, position = 0;
    std::vector<std::pair<std::string, intptr_t>> items;
    int selection = -1;
    int pictureWidth = 0, pictureHeight = 0;
    uint32_t firstPixel = 0;
  };

  // Creates one default control for each id in the template and no others. This is what lets Has
  // answer like the toolkit, and it makes every setter on an id the template lacks do nothing.
  explicit FakeControls(const DialogTemplate& t) {
    for (const ControlDesc& d : t.controls) controls[d.id] = Control{};
  }

  // Has is the guard used by every getter. For a missing control, GetCheck returns false, GetPos
  // returns 0 and ListSelection returns -1.
  bool Has(int id) const override { return controls.count(id) != 0; }
  void SetTitle(const std::string& t) override { title = t; }
  void SetText(int id, const std::string& t) override {
    if (Control* c = Get(id)) c->text = t;
  }
  void SetCheck(int id, bool on) override {
    if (Control* c = Get(id)) c->checked = on;
  }
  bool GetCheck(int id) const override { return Has(id) && controls.at(id).checked; }
  void Enable(int id, bool on) override {
    if (Control* c = Get(id)) c->enabled = on;
  }
  void SetRange(int id, int lo, int hi, int page) override {
    if (Control* c = Get(id)) c->minimum = lo, c->maximum = hi, c->page = page;
  }
  void SetPos(int id, int pos) override {
    // Clamps to the range last set, as a toolkit slider would. Example: with a range of 0..200, a
    // position of 250 is stored as 200.
    if (Control* c = Get(id)) c->position = std::clamp(pos, c->minimum, c->maximum);
  }
  int GetPos(int id) const override { return Has(id) ? controls.at(id).position : 0; }
  void ListClear(int id) override {
    // Also drops the selection, so a refilled list starts with nothing chosen. Restore Defaults
    // relies on this, and its test checks that the list is refilled rather than appended to.
    if (Control* c = Get(id)) c->items.clear(), c->selection = -1;
  }
  void ListAdd(int id, const std::string& t, intptr_t value) override {
    if (Control* c = Get(id)) c->items.emplace_back(t, value);
  }
  void ListSelect(int id, int index) override {
    if (Control* c = Get(id)) c->selection = index;
  }
  int ListSelection(int id) const override { return Has(id) ? controls.at(id).selection : -1; }
  intptr_t ListValue(int id, int index) const override { return controls.at(id).items.at(index).second; }
  void SetPicture(int id, const uint32_t* argb, int w, int h) override {
    // Reads argb[0], so the dialog must hand over at least one pixel.
    if (Control* c = Get(id)) c->pictureWidth = w, c->pictureHeight = h, c->firstPixel = argb[0];
  }
  void EndDialog(int r) override { result = r; }
  // Imitates a modal child dialog. It builds fresh controls for the child's template, replacing
  // any earlier child. It runs OnInit and then at once presses the template's default button. The
  // return value is whatever the child's EndDialog stored, or -1 if the handler never ended it.
  int RunChild(const DialogTemplate& t, DialogHandler& handler) override {
    child = std::make_unique<FakeControls>(t);
    handler.OnInit(*child);
    handler.OnCommand(*child, t.defaultButton);
    return child->result;
  }

  // The user's actions, as the toolkit reports them.
  void Click(DialogHandler& h, int id) { h.OnCommand(*this, id); }
  // The position is set before the handler is told. The handler therefore reads the clamped value
  // through GetPos; for example, 5000 on the frame cap arrives as the top of its range.
  void Slide(DialogHandler& h, int id, int pos, int code) {
    SetPos(id, pos);
    h.OnScroll(*this, id, code);
  }
  // Writes the selection directly, without a range check. This is how a selection of -1 ("nothing
  // chosen") reaches OnSelEndOk.
  void Choose(DialogHandler& h, int id, int index) {
    controls[id].selection = index;
    h.OnSelEndOk(*this, id);
  }
  // Uses at(), so reading a control the template lacks throws rather than creating one.
  const Control& operator[](int id) const { return controls.at(id); }
  std::vector<std::string> Items(int id) const {
    std::vector<std::string> texts;
    for (const auto& item : controls.at(id).items) texts.push_back(item.first);
    return texts;
  }

  std::map<int, Control> controls;
  std::string title;
  int result = -1;
  std::unique_ptr<FakeControls> child;

 private:
  // A null result for ids outside the template is what turns the setters into no-ops.
  Control* Get(int id) { return Has(id) ? &controls[id] : nullptr; }
};

// Overrides nothing, so the dialog sees the base class's behaviour for every host hook.
class NoHooks : public ConfigDialogHost {};

// A 2 x 1 picture, 24 bits, bottom-up: one red and one blue pixel.
std::string TinyBmp() {
  // Header sizes: 14 bytes of file header plus 40 of info header give the pixel offset of 54. One
  // row of 2 pixels is 6 bytes, padded to 8, so the file is 54 + 8 = 62 bytes.
  std::string b = "BM";
  // Appends little-endian, lowest byte first, as the bitmap format stores its numbers.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { b += static_cast<char>(v), b += static_cast<char>(v >> 8); };
  // After "BM", the 4 zero bytes are the file header's two reserved 16-bit fields.
  u32(62), u32(0), u32(54);                          // file size, reserved, pixel offset
  // A positive height of 1 marks the rows as stored bottom-up.
  u32(40), u32(2), u32(1), u16(1), u16(24), u32(0);  // info header: 2 x 1, 24 bits, no compression
  // These are the pixel data size (8 bytes, padding included), then zero resolutions and zero
  // palette counts.
  u32(8), u32(0), u32(0), u32(0), u32(0);
  // The first pixel's bytes 00 00 FF read as blue 0, green 0, red 255. The dialog shows it as
  // 0xFFFF0000: red with full alpha.
  b += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8);  // B G R, B G R, padding
  return b;
}

// Builds an in-memory archive in which each name holds its text as content. These bytes are what
// LoadPackSettings and the dialog both read.
std::vector<uint8_t> MakePack(const std::vector<std::pair<std::string, std::string>>& files) {
  ArchiveWriterOptions options;
  options.level = 0;
  ArchiveWriter writer(options);
  for (const auto& [name, text] : files)
    writer.AddFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
  return writer.Finish();
}

// Reg_Path supplies the key that key_ repeats for the store. The value "TRUE" for UseDktpSet makes
// a first run use the desktop settings. Width and Height put the default video mode at 1024 x 768.
const char* const kSettingsFile =
    "[settings]\nReg_Path=Software\\Test\\Saver\nExitOnMouseMove=true\nWidth=1024\nHeight=768\n"
    "UseDktpSet=TRUE\nTimerType=2\nGammControl=100\nmain_web_site_url=https://example.org/savers\n";
// The % in AboutCredits becomes a line break in the About box. The text file has no key for the
// FPS box, so that control keeps the text "text".
const char* const kTextFile =
    "[DIALOG]\nOptionsCaption=Saver Options\nBits=bits\nGamma=Brightness\nAANone=None\nAASamples=samples\n"
    "clck_12h=12h\nclck_24h=24h\nclck_analog=Analog\nOk=OK\nCancel=Cancel\nAboutCaption=About it\n"
    "AboutCredits=Made by us%in 2026\nAboutButton=Close\n";

class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The logo and the screen picture are the same 2 x 1 bitmap, so each picture control reports a
    // width of 2.
    packBytes_ = MakePack({{"Data\\cfg\\settings.txt", kSettingsFile},
                           {"Data\\cfg\\text.txt", kTextFile},
                           {"Data/Bitmap/Logo.bmp", TinyBmp()},
                           {"Data/Bitmap/screen_settings.bmp", TinyBmp()}});
    LoadPackSettings({packBytes_.data(), packBytes_.size()}, pack_);
    // The dialog edits settings_ in place. Each test therefore starts it from the pack's defaults,
    // and any stored values are layered on by OnInit.
    settings_ = pack_.defaults;
    DisplayFacts display;
    display.description = "Test display";
    // The 16-bit 1280 x 1024 display gives only a 16-bit entry, while the two 32-bit displays give
    // both depths. That makes five video modes in all.
    display.modes = {{800, 600, 32}, {1024, 768, 32}, {1280, 1024, 16}};
    ASSERT_EQ(device_.EnumerateAdapters({display}), 0);
  }
  ConfigDialog MakeDialog() {
    // The dialog is given the fixture's objects. openAddress is replaced by a recorder that
    // returns true, so Visit's tests see each address without starting a desktop program.
    ConfigDialog dialog(pack_, {packBytes_.data(), packBytes_.size()}, settings_, store_, device_, hooks_);
    dialog.openAddress = [this](const std::string& a) {
      opened_.push_back(a);
      return true;
    };
    return dialog;
  }
  std::string StoreFile() const {
    // Reads the whole store file, so tests can compare the exact text written.
    std::ifstream in(store_.Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Store(const char* name, uint32_t value) {
    store_.SetDword(key_, name, value);
    // Flushing puts the value on disk before the dialog reads the store, and before a test takes
    // its snapshot of the file.
    ASSERT_TRUE(store_.Flush());
  }

  // Members are built in declaration order, so the temporary folder exists before store_ takes a
  // path inside it.
  TempFolder folder_{"ketra_dialog"};
  RegistryStore store_{folder_.path + "/registry.ini"};
  const std::string key_ = "Software\\Test\\Saver";
  std::vector<uint8_t> packBytes_;
  PackSettings pack_;
  SaverSettings settings_;
  RenderDevice device_;
  NoHooks hooks_;
  std::vector<std::string> opened_;
};

TEST_F(ConfigDialogTest, OpensWithTheStoredSettingsAndThePackTexts) {
  Store("ShowFPS", 2);
  Store("ShowTime", 2);
  Store("TimerType", 1);
  // 0x1F4 is 500; its low byte, 0xF4, is the 244 expected below.
  Store("GmCntrl", 0x1F4);  // only the low byte counts: 244
  Store("MusicVolume", 40);
  Store("UseDesktopSettings", 1);
  Store("Width", 1280);
  Store("Height", 1024);
  Store("BitCount", 16);
  Store("FrameCap", 0);
  ConfigDialog dialog = MakeDialog();
  FakeControls c(ConfigDialogTemplate());
  dialog.OnInit(c);

  EXPECT_EQ(c.title, "Saver Options");
  EXPECT_TRUE(c[ids::kShowFps].checked);
  EXPECT_TRUE(c[ids::kShowTime].checked);
  EXPECT_TRUE(c[ids::kClockType].enabled);
  EXPECT_FALSE(c[ids::kUseDesktop].checked);
  EXPECT_TRUE(c[ids::kVideoModes].enabled);
  EXPECT_EQ(settings_.Gamma, 244);
  EXPECT_EQ(c[ids::kGammaLabel].text, "Brightness 244%");
  EXPECT_EQ(c[ids::kGamma].maximum, 200);
  EXPECT_EQ(c[ids::kMusicVolume].position, 40);
  EXPECT_EQ(c[ids::kMusicVolume].page, 10);
  EXPECT_EQ(c[ids::kFrameCap].position, 0);
  EXPECT_EQ(c.Items(ids::kClockType), (std::vector<std::string>{"12h", "24h", "Analog"}));
  EXPECT_EQ(c[ids::kClockType].selection, 1);
  // Every resolution at 32 bits and at 16; a 16-bit display only at 16.
  EXPECT_EQ(c.Items(ids::kVideoModes),
            (std::vector<std::string>{"800 x 600 16 bits", "800 x 600 32 bits", "1024 x 768 16 bits",
                                      "1024 x 768 32 bits", "1280 x 1024 16 bits"}));
  EXPECT_EQ(c[ids::kVideoModes].selection, 4);
  EXPECT_EQ(c.Items(ids::kAntiAliasing), (std::vector<std::string>{"None", "2 samples", "3 samples", "4 samples"}));
  EXPECT_EQ(c[ids::kAntiAliasing].selection, 0);
  EXPECT_EQ(c[ids::kOk].text, "OK");
  EXPECT_EQ(c[ids::kShowFps].text, "text");  // a key the text file lacks
  EXPECT_EQ(c[ids::kFrameCapLabel].text, kFrameCapFallbackLabel);
  EXPECT_EQ(c[ids::kScreenPicture].pictureWidth, 2);
  EXPECT_EQ(c[ids::kScreenPicture].firstPixel, 0xFFFF0000u);
}

TEST_F(ConfigDialogTest, FirstRunTakesClockTypeZeroAndDesktopSettingsFromTrue) {
  // The pack's default clock type is 2, yet a first run with nothing stored shows 0.
  ASSERT_EQ(pack_.defaults.ClockType, 2);
  ConfigDialog dialog = MakeDialog();
  FakeControls c(ConfigDialogTemplate());
  dialog.OnInit(c);
  EXPECT_EQ(settings_.ClockType, 0);
  EXPECT_EQ(c[ids::kClockType].selection, 0);
  EXPECT_FALSE(c[ids::kClockType].enabled);  // ShowTime off
  EXPECT_TRUE(settings_.UseDesktopSettings);  // "TRUE" in the settings file
  EXPECT_FALSE(c[ids::kVideoModes].enabled);
  // With no FrameCap stored, the slider starts at 60.
  EXPECT_EQ(c[ids::kFrameCap].position, 60);
}

// Which scroll codes move gamma and its label: a keyboard step alone does not,
// the end-of-track code that follows it does. The volumes follow any code.
TEST_F(ConfigDialogTest, ScrollCodes) {
  struct Case {
    int code;
    bool gammaFollows;
  };
  const Case cases[] = {
      {kScrollLineUp, false},       {kScrollLineDown, false},     {kScrollTop, false},
      {kScrollBottom, false},       {kScrollPageUp, true},        {kScrollPageDown, true},
      {kScrollThumbPosition, true}, {kScrollThumbTrack, true},    {kScrollEndTrack, true},
  };
  for (const Case& k : cases) {
    // Reset on each pass, because the previous case's gamma would otherwise still be in settings_.
    settings_ = pack_.defaults;
    ConfigDialog dialog = MakeDialog();
    FakeControls c(ConfigDialogTemplate());
    dialog.OnInit(c);
    // The volume slider is moved without telling the dialog. The check below shows that a scroll
    // on gamma also reads the volume, whatever the scroll code.
    c.SetPos(ids::kMusicVolume, 30);
    c.Slide(dialog, ids::kGamma, 150, k.code);
    EXPECT_EQ(settings_.Gamma, k.gammaFollows ? 150 : 100) << k.code;
    EXPECT_EQ(c[ids::kGammaLabel].text, k.gammaFollows ? "Brightness 150%" : "Brightness 100%") << k.code;
    EXPECT_EQ(settings_.MusicVolume, 30) << k.code;
  }
}

TEST_F(ConfigDialogTest, CheckBoxesListsAndTheFrameCapEditTheSettings) {
  ConfigDialog dialog = MakeDialog();
  FakeControls c(ConfigDialogTemplate());
  dialog.OnInit(c);

  c.Click(dialog, ids::kUseDesktop);
  EXPECT_FALSE(settings_.UseDesktopSettings);
  EXPECT_TRUE(c[ids::kVideoModes].enabled);
  c.Click(dialog, ids::kShowTime);
  EXPECT_TRUE(settings_.ShowTime);
  EXPECT_TRUE(c[ids::kClockType].enabled);
  c.Click(dialog, ids::kShowFps);
  EXPECT_TRUE(settings_.ShowFPS);
  EXPECT_TRUE(c[ids::kShowFps].checked);
  c.Click(dialog, ids::kExitMouseMove);
  EXPECT_FALSE(settings_.ExitOnMouseMove);
  EXPECT_FALSE(c[ids::kExitMouseMove].checked);

  // Index 4 is "1280 x 1024 16 bits".
  c.Choose(dialog, ids::kVideoModes, 4);
  EXPECT_EQ(settings_.Width, 1280);
  EXPECT_EQ(settings_.Height, 1024);
  EXPECT_EQ(settings_.BitCount, 16);
  // Index 3 is "4 samples", which gives FSAA 4; index 0, "None", gives 0.
  c.Choose(dialog, ids::kAntiAliasing, 3);
  EXPECT_EQ(settings_.FSAA, 4);
  c.Choose(dialog, ids::kAntiAliasing, 0);
  EXPECT_EQ(settings_.FSAA, 0);
  c.Choose(dialog, ids::kClockType, 2);
  EXPECT_EQ(settings_.ClockType, 2);
  c.Choose(dialog, ids::kClockType, -1);  // nothing selected: nothing changes
  EXPECT_EQ(settings_.ClockType, 2);

  c.Slide(dialog, ids::kFrameCap, 30, kScrollThumbPosition);
  EXPECT_EQ(settings_.FrameCap, 30);
  c.Slide(dialog, ids::kFrameCap, 5000, kScrollThumbPosition);  // kept inside the field's range
  EXPECT_EQ(settings_.FrameCap, static_cast<int>(kMaxFrameCap));
}

TEST_F(ConfigDialogTest, OkWritesEveryValueInOrder) {
  ConfigDialog dialog = MakeDialog();
  FakeControls c(ConfigDialogTemplate());
  dialog.OnInit(c);
  c.Click(dialog, ids::kShowFps);
  c.Slide(dialog, ids::kGamma, 120, kScrollThumbTrack);
  c.Slide(dialog, ids::kFrameCap, 25, kScrollThumbPosition);
  c.Click(dialog, ids::kOk);
  EXPECT_EQ(c.result, ConfigDialog::kEndedOk);
  // In hex: 0x78 = 120 for gamma, 0x300 = 768, 0x400 = 1024, 0x20 = 32, 0x64 = 100 and 0x19 = 25.
  // On/off values are written as 2 for on and 1 for off: ShowFPS, just switched on, is 2, and
  // ShowTime, left off, is 1.
  EXPECT_EQ(StoreFile(),
            "; Ketra 3D Saver user settings\n"
            "[Software\\Test\\Saver]\n"
            "ShowFPS=dword:00000002\nTimerType=dword:00000000\nShowTime=dword:00000001\n"
            "ExitOnMouseMove=dword:00000002\nUseDesktopSettings=dword:00000002\nGmCntrl=dword:00000078\n"
            "Height=dword:00000300\nWidth=dword:00000400\nBitCount=dword:00000020\nFSAA=dword:00000000\n"
            "MusicVolume=dword:00000064\nSoundVolume=dword:00000064\nFrameCap=dword:00000019\n");
}

TEST_F(ConfigDialogTest, CancelWritesNothingAlsoAfterRestoreDefaults) {
  Store("ShowFPS", 2);
  Store("GmCntrl", 150);
  Store("Width", 1280);
  const std::string before = StoreFile();
  // The second pass also presses Restore Defaults before Cancel. Both passes must leave the file
  // byte for byte as it was before.
  for (bool restore : {false, true}) {
    ConfigDialog dialog = MakeDialog();
    FakeControls c(ConfigDialogTemplate());
    dialog.OnInit(c);
    c.Click(dialog, ids::kExitMouseMove);
    if (restore) c.Click(dialog, ids::kRestoreDefaults);
    c.Click(dialog, ids::kCancel);
    EXPECT_EQ(c.result, ConfigDialog::kEndedCancel);
    EXPECT_EQ(StoreFile(), before) << restore;
  }
}

TEST_F(ConfigDialogTest, RestoreDefaultsShowsThePackDefaultsAndOkWritesThem) {
  Store("ShowFPS", 2);
  Store("GmCntrl", 150);
  Store("FrameCap", 15);
  ConfigDialog dialog = MakeDialog();
  FakeControls c(ConfigDialogTemplate());
  dialog.OnInit(c);
  c.Click(dialog, ids::kRestoreDefaults);
  EXPECT_FALSE(c[ids::kShowFps].checked);
  EXPECT_EQ(c[ids::kGamma].position, 100);
  EXPECT_EQ(c[ids::kGammaLabel].text, "Brightness 100%");
  EXPECT_EQ(c[ids::kFrameCap].position, 60);
  // The pack's default clock type, 2, differs from the 0 that a first run shows.
  EXPECT_EQ(c[ids::kClockType].selection, 2);  // the pack's default, not the first-run 0
  EXPECT_EQ(c.Items(ids::kClockType).size(), 3u);  // refilled, not appended
  EXPECT_EQ(c.Items(ids::kVideoModes).size(), 5u);
  EXPECT_EQ(c[ids::kVideoModes].selection, 3);  // 1024 x 768 at 32 bits
  c.Click(dialog, ids::kOk);

  // A fresh reader parses what OK wrote, so the comparison checks what was stored on disk, not the
  // dialog's memory.
  RegistryStore reader(store_.Path());
  SaverSettings read;
  ReadRegistrySettings(reader, key_, read);
  EXPECT_EQ(read, pack_.defaults);
}

TEST_F(ConfigDialogTest, AboutShowsCreditsOnTwoLinesAndTheLogo) {
  ConfigDialog dialog = MakeDialog();
  FakeControls c(ConfigDialogTemplate());
  dialog.OnInit(c);
  c.Click(dialog, ids::kAbout);
  ASSERT_NE(c.child, nullptr);
  EXPECT_EQ(c.child->title, "About it");
  EXPECT_EQ((*c.child)[ids::kAboutCredits].text, "Made by us\nin 2026");
  EXPECT_EQ((*c.child)[ids::kAboutButton].text, "Close");
  EXPECT_EQ((*c.child)[ids::kAboutLogo].pictureWidth, 2);
  EXPECT_EQ(c.child->result, ids::kAboutButton);  // its button ends it
  EXPECT_EQ(c.result, -1);                        // and the configuration dialog stays
  // Each % becomes a line break, so two in a row give an empty line between the parts.
  EXPECT_EQ(CreditsWithLineBreaks("a%%b"), "a\n\nb");
}

TEST_F(ConfigDialogTest, VisitOpensOnlyWebAddresses) {
  struct Case {
    const char* address;
    bool opened;
  };
  // Only http or https addresses are opened, in either letter case, and only with something after
  // the scheme. Any blank, line break or leading space refuses the address.
  const Case cases[] = {
      {"https://example.org/savers", true},
      {"HTTP://example.org", true},
      {"http://", false},  // nothing after the scheme
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"http://example.org/a b", false},  // would be two arguments on a command line
      {"http://example.org/\nx", false},
      {" https://example.org", false},
      {"ftp://example.org", false},
  };
  for (const Case& k : cases) {
    opened_.clear();
    // Set before the dialog is made, replacing the address the settings file gave.
    pack_.webSiteUrl = k.address;
    ConfigDialog dialog = MakeDialog();
    FakeControls c(ConfigDialogTemplate());
    dialog.OnInit(c);
    c.Click(dialog, ids::kVisit);
    EXPECT_EQ(opened_.size(), k.opened ? 1u : 0u) << k.address;
    if (k.opened) {
      EXPECT_EQ(opened_[0], k.address);
    }
    // Visit never ends the configuration dialog, whether or not the address was opened.
    EXPECT_EQ(c.result, -1);
  }
}

}  // namespace
