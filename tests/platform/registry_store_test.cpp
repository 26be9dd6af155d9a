// The settings store: round trip, case rules, damaged files, atomic writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "platform/registry_store.h"

namespace {

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("ketra_reg");
    ASSERT_FALSE(folder_.empty());
    // The sub folder does not exist yet, so Flush must create the missing parent folder.
    path_ = folder_ + "/sub/registry.ini";
  }
  void TearDown() override { RemoveFolder(folder_); }
  std::string ReadFile() {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_;
  std::string path_;
};

TEST_F(RegistryStoreTest, RoundTripAndCaseInsensitiveNames) {
  RegistryStore store(path_);
  EXPECT_FALSE(store.Load());  // no file yet
  store.SetDword("Software\\Ketra\\3D Saver", "ShowFPS", 2);
  // Key paths and value names compare case-insensitively, so this overwrites the 2 written above
  // with 1.
  store.SetDword("software\\ketra\\3d saver", "showfps", 1);  // same value
  // The largest 32-bit value must survive the round trip unchanged.
  store.SetDword("Software\\Other", "Width", 0xFFFFFFFF);
  ASSERT_TRUE(store.Flush());

  RegistryStore again(path_);
  ASSERT_TRUE(again.Load());
  uint32_t v = 0;
  ASSERT_TRUE(again.QueryDword("SOFTWARE\\KETRA\\3D SAVER", "ShowFps", v));
  EXPECT_EQ(v, 1u);
  ASSERT_TRUE(again.QueryDword("Software\\Other", "Width", v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  // A missing value under an existing key and a missing key both report failure.
  EXPECT_FALSE(again.QueryDword("Software\\Other", "Height", v));
  EXPECT_FALSE(again.QueryDword("Software\\Missing", "Width", v));
}

TEST_F(RegistryStoreTest, DamagedFileReadsEmptyAndStaysUntilAWrite) {
  RegistryStore store(path_);
  store.SetDword("K", "A", 7);
  ASSERT_TRUE(store.Flush());
  { std::ofstream(path_, std::ios::app) << "garbage line\n"; }
  std::string damaged = ReadFile();

  RegistryStore reader(path_);
  // A damaged file loads as empty, so even the earlier value A is not found, and IsDamaged reports
  // it.
  EXPECT_FALSE(reader.Load());
  EXPECT_TRUE(reader.IsDamaged());
  uint32_t v = 0;
  EXPECT_FALSE(reader.QueryDword("K", "A", v));
  EXPECT_EQ(ReadFile(), damaged);  // reading never rewrites

  // The first write after damage is flushed as a whole new file, which then loads cleanly.
  reader.SetDword("K", "B", 3);
  ASSERT_TRUE(reader.Flush());
  RegistryStore fresh(path_);
  ASSERT_TRUE(fresh.Load());
  EXPECT_TRUE(fresh.QueryDword("K", "B", v));
  EXPECT_EQ(v, 3u);
}

TEST_F(RegistryStoreTest, DefaultPathFollowsXdgConfigHome) {
  setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), folder_ + "/ketra3d/registry.ini");
  // This undoes the setenv so later tests do not inherit this folder as their config home.
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
