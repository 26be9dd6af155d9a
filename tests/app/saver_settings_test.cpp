// Settings and texts from the pack, and the user's values in the settings store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_folder.h"
#include "app/saver_settings.h"
#include "media/archive_writer.h"
#include "platform/registry_store.h"

namespace {

// Builds a pack in memory from (member name, text) pairs, added in the given order, and returns
// the bytes that Finish produces.
std::vector<uint8_t> MakePack(const std::vector<std::pair<std::string, std::string>>& files) {
  ArchiveWriterOptions options;
  options.level = 0;
  ArchiveWriter writer(options);
  for (const auto& [name, text] : files)
    writer.AddFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
  return writer.Finish();
}

// Hands the pack bytes over as a pointer and a size, and returns whatever LoadPackSettings left in
// a default-constructed PackSettings.
PackSettings Load(const std::vector<uint8_t>& pack) {
  PackSettings settings;
  LoadPackSettings({pack.data(), pack.size()}, settings);
  return settings;
}

// A pack whose only member is unrelated keeps the compiled-in values: default settings, the stock
// registry path, and a caption slot that reads its own name.
TEST(PackSettings, CompiledInDefaultsWithoutFiles) {
  PackSettings s = Load(MakePack({{"Data\\Other.txt", "x"}}));
  EXPECT_EQ(s.defaults, SaverSettings{});
  EXPECT_EQ(s.regPath, "Software\\Ketra\\3D Saver");
  EXPECT_STREQ(s.texts.Get(TextId::OptionsCaption), "OptionsCaption");  // placeholder
}

TEST(PackSettings, SettingsFileKeysAndTheirDefaults) {
  PackSettings s = Load(MakePack({{"data/CFG/Settings.TXT",  // member names ignore case and separators
                                   "[settings]\r\nReg_Path=Software\\Maker\\Product\r\n"
                                   "ShowFPS=True\r\nUseDktpSet=TRUE\r\nWidth=1024\r\nHeight=0x300\r\n"
                                   "TimerType=1\r\nGammControl=150\r\nFSAA=4\r\n"}}));
  EXPECT_EQ(s.regPath, "Software\\Maker\\Product");
  EXPECT_TRUE(s.defaults.ShowFPS);
  EXPECT_FALSE(s.defaults.ExitOnMouseMove);  // absent key reads "false"
  EXPECT_FALSE(s.defaults.ShowTime);         // no key in this file
  EXPECT_TRUE(s.defaults.UseDesktopSettings);
  EXPECT_EQ(s.defaults.Width, 1024);
  // 0x300 is 3 × 256, which gives 768.
  EXPECT_EQ(s.defaults.Height, 768);         // "%i" reads hexadecimal too
  // BitCount and MusicVolume have no key in this file, so they keep their defaults of 32 and 100.
  EXPECT_EQ(s.defaults.BitCount, 32);
  EXPECT_EQ(s.defaults.ClockType, 1);
  EXPECT_EQ(s.defaults.Gamma, 150);
  EXPECT_EQ(s.defaults.FSAA, 4);
  EXPECT_EQ(s.defaults.MusicVolume, 100);

  // Only a true spelling counts, so "yes" reads as false, and with no Reg_Path key the path falls
  // back to kDefaultRegPath.
  PackSettings yes = Load(MakePack({{"Data\\cfg\\settings.txt", "[settings]\nUseDktpSet=yes\n"}}));
  EXPECT_FALSE(yes.defaults.UseDesktopSettings);
  EXPECT_EQ(yes.regPath, kDefaultRegPath);
}

TEST(PackSettings, TextFileFillsSlotsAndMissingKeysReadText) {
  std::string longText(400, 'x');
  PackSettings s = Load(MakePack({{"Data\\cfg\\Text.txt",
                                   "[DIALOG]\nOptionsCaption=Ketra Options\nAboutCredits=" + longText +
                                       "\n"}}));
  EXPECT_STREQ(s.texts.Get(TextId::OptionsCaption), "Ketra Options");
  // A slot that the text file does not name reads "text".
  EXPECT_STREQ(s.texts.Get(TextId::Cancel), "text");
  // The 400 characters come back as 255, so a slot holds at most 255 characters and the rest is
  // cut.
  EXPECT_EQ(std::strlen(s.texts.Get(TextId::AboutCredits)), 255u);
  // Find ignores case and gives nullptr for a key that no slot has.
  EXPECT_STREQ(s.texts.Find("optionscaption"), "Ketra Options");
  EXPECT_EQ(s.texts.Find("NoSuchKey"), nullptr);
}

// Each test gets a temporary folder of its own, which is removed afterwards; key_ is the same path
// as the compiled-in registry path.
class RegistrySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("ketra_regs");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { RemoveFolder(folder_); }
  std::string folder_;
  const std::string key_ = "Software\\Ketra\\3D Saver";
};

// An empty store changes nothing but ClockType, which is reset to 0; every other field keeps the
// caller's value.
TEST_F(RegistrySettingsTest, FirstRunSetsOnlyTheClockType) {
  RegistryStore store(folder_ + "/r.ini");
  SaverSettings s;
  s.ClockType = 2;
  SaverSettings expected = s;
  expected.ClockType = 0;
  ReadRegistrySettings(store, key_, s);
  EXPECT_EQ(s, expected);
}

// For the flags, 2 stores true and 1 stores false. ShowTime starts out true to show that 1 turns
// it off.
TEST_F(RegistrySettingsTest, ValueRules) {
  RegistryStore store(folder_ + "/r.ini");
  store.SetDword(key_, "ShowFPS", 2);
  store.SetDword(key_, "ShowTime", 1);
  store.SetDword(key_, "ExitOnMouseMove", 3);  // neither 1 nor 2: unchanged
  // 0x1F4 is 500, and 500 − 256 gives 244.
  store.SetDword(key_, "GmCntrl", 0x1F4);      // low byte: 244
  store.SetDword(key_, "TimerType", 1);
  store.SetDword(key_, "Width", 0);            // zero: unchanged
  store.SetDword(key_, "Height", 1024);
  ASSERT_TRUE(store.Flush());

  SaverSettings s;
  s.ShowTime = true;
  ReadRegistrySettings(store, key_, s);
  EXPECT_TRUE(s.ShowFPS);
  EXPECT_FALSE(s.ShowTime);
  EXPECT_TRUE(s.ExitOnMouseMove);
  EXPECT_EQ(s.Gamma, 244);
  EXPECT_EQ(s.ClockType, 1);
  // The stored zero leaves Width at its default of 800.
  EXPECT_EQ(s.Width, 800);
  EXPECT_EQ(s.Height, 1024);
}

// The frame cap is read as stored, 0 included (no cap); a missing value keeps
// the default, and an absurd one is held at the highest cap.
TEST_F(RegistrySettingsTest, FrameCapValues) {
  struct Case {
    bool stored;
    uint32_t value;
    int32_t expected;
  };
  // 1001 is held at 1000. 0xFFFFFFFF also gives 1000, so it is not taken as −1.
  const Case cases[] = {{false, 0, 60}, {true, 0, 0}, {true, 20, 20}, {true, 1000, 1000},
                        {true, 1001, 1000}, {true, 0xFFFFFFFFu, 1000}};
  for (const Case& c : cases) {
    // Each case starts from a fresh file. The file is removed at the end of the case so that the
    // next case cannot see this value.
    RegistryStore store(folder_ + "/cap.ini");
    store.Load();
    if (c.stored) store.SetDword(key_, "FrameCap", c.value);
    ASSERT_TRUE(store.Flush());
    SaverSettings s;
    ReadRegistrySettings(store, key_, s);
    EXPECT_EQ(s.FrameCap, c.expected) << c.stored << " " << c.value;
    std::remove((folder_ + "/cap.ini").c_str());
  }
}

TEST_F(RegistrySettingsTest, WriteThenReadGivesTheSameSettings) {
  RegistryStore store(folder_ + "/r.ini");
  SaverSettings written;
  written.ShowFPS = true;
  written.ExitOnMouseMove = false;
  written.UseDesktopSettings = false;
  written.Width = 1280;
  written.Height = 1024;
  written.BitCount = 16;
  written.FSAA = 4;
  written.ClockType = 1;
  written.Gamma = 180;
  written.MusicVolume = 35;
  written.SoundVolume = 20;
  // Every field is set away from its default, so a field that is written or read wrongly breaks
  // the equality.
  written.FrameCap = 0;  // no cap survives the round trip, unlike the other zero values
  WriteRegistrySettings(store, key_, written);

  // A second store opened on the same file does the reading.
  RegistryStore reader(folder_ + "/r.ini");
  SaverSettings read;
  ReadRegistrySettings(reader, key_, read);
  EXPECT_EQ(read, written);
}

}  // namespace
