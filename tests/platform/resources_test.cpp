// The appended resource table: adding, replacing and keeping resources, damaged
// tables, and the original file left alone when an update fails.
#include "platform/resources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "platform/file_io.h"

namespace {

// Each test starts from a fresh temporary folder holding a small executable image, then calls
// UpdateResourceInFile to add or replace resources and reads the result back with
// ParseResourceTable or ReadResourceFromFile. An update names a source and a destination path. The
// tests pass the same path for both, or a bad source with a good destination, to show that the
// destination keeps its bytes when an update fails. TearDown removes the folder, so each test
// works only on its own files.
class ResourceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder("ketra_res_");
    ASSERT_FALSE(dir_.empty());
    exe_ = dir_ + "/saver";
    // The literal is split after \x7f because a hex escape would otherwise swallow the following
    // E. The image is exactly 18 bytes, the size the tests later expect as imageSize, and mode
    // 0755 is what the permission check at the end looks for.
    ASSERT_TRUE(WriteFileAtomically(exe_, "\x7f" "ELF program image", 18, 0755));
  }
  void TearDown() override { RemoveFolder(dir_); }

  std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> data;
    ReadWholeFile(path, data);
    return data;
  }

  std::string dir_, exe_;
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST_F(ResourceFiles, AddReplaceAndKeep) {
  std::string error;
  ASSERT_TRUE(UpdateResourceInFile(exe_, exe_, "ICON", 224, Bytes("icon"), error)) << error;
  ASSERT_TRUE(UpdateResourceInFile(exe_, exe_, kMediaDataType, kMediaDataId, Bytes("pack one"), error));
  // This second media update replaces the first rather than adding an entry, so the table below
  // holds two resources, not three.
  ASSERT_TRUE(UpdateResourceInFile(exe_, exe_, "mediadata", kMediaDataId, Bytes("pack two!"), error));

  std::vector<uint8_t> file = Read(exe_);
  std::vector<ResourceView> list;
  size_t imageSize = 0;
  ASSERT_TRUE(ParseResourceTable(file.data(), file.size(), list, imageSize));
  // imageSize is the length of the program image in front of the table: the 18 bytes written in
  // SetUp.
  EXPECT_EQ(imageSize, 18u);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::string(list[0].data, list[0].data + list[0].size), "icon");
  EXPECT_EQ(std::string(list[1].data, list[1].data + list[1].size), "pack two!");

  std::vector<uint8_t> pack;
  ASSERT_TRUE(ReadResourceFromFile(exe_, kMediaDataType, kMediaDataId, pack, error));
  EXPECT_EQ(pack, Bytes("pack two!"));
  // A type and id that were never added read as failure.
  EXPECT_FALSE(ReadResourceFromFile(exe_, "BASS", 471, pack, error));

  struct stat st;
  ASSERT_EQ(stat(exe_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);  // still executable
}

TEST_F(ResourceFiles, DamagedTableIsRefusedAndTargetUntouched) {
  std::string error;
  ASSERT_TRUE(UpdateResourceInFile(exe_, exe_, kMediaDataType, kMediaDataId, Bytes("pack"), error));
  std::vector<uint8_t> file = Read(exe_);
  // Point the only entry far beyond the file.
  std::vector<uint8_t> damaged = file;
  damaged[damaged.size() - 24 - 56 + 40] = 0xFF;
  std::string bad = dir_ + "/damaged";
  ASSERT_TRUE(WriteFileAtomically(bad, damaged.data(), damaged.size(), 0755));
  std::vector<ResourceView> list;
  size_t imageSize;
  EXPECT_FALSE(ParseResourceTable(damaged.data(), damaged.size(), list, imageSize));

  // One call reads the damaged table and the other a file that does not exist. Neither changes
  // exe_, as the byte-for-byte check below shows.
  EXPECT_FALSE(UpdateResourceInFile(bad, exe_, kMediaDataType, kMediaDataId, Bytes("new"), error));
  EXPECT_FALSE(UpdateResourceInFile(dir_ + "/missing", exe_, kMediaDataType, kMediaDataId, Bytes("new"), error));
  EXPECT_EQ(Read(exe_), file);
}

TEST(ResourceTable, FilesWithoutTableHaveNoResources) {
  const char plain[] = "just an ordinary program image, no trailer";
  std::vector<ResourceView> list;
  size_t imageSize = 0;
  EXPECT_TRUE(ParseResourceTable(reinterpret_cast<const uint8_t*>(plain), sizeof(plain), list, imageSize));
  EXPECT_TRUE(list.empty());
  // With no table, imageSize is the whole buffer, and sizeof counts the string's terminating NUL
  // too.
  EXPECT_EQ(imageSize, sizeof(plain));
}
