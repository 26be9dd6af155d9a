// ketra3d-pack as a user runs it: listing, testing, extracting, unpacking with
// hostile member names, packs embedded in a saver, and its error messages.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "../media/test_archives.h"

namespace {

using ToolRun = CommandResult;

// Runs ketra3d-pack with the given arguments; the checks search output and test status for zero or
// non-zero.
ToolRun Pack(const std::string& args) { return RunTool("ketra3d-pack", args); }

// True when stat succeeds, whatever kind of entry the path names.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class PackTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder("ketra_pack_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { RemoveFolder(dir_); }
  // Writes atomically with mode 0755, so the saver written here is executable; a failed write is
  // recorded by EXPECT_TRUE, but the path is still returned.
  std::string Write(const std::string& name, const std::vector<uint8_t>& data) {
    std::string path = dir_ + "/" + name;
    EXPECT_TRUE(WriteFileAtomically(path, data.data(), data.size(), 0755));
    return path;
  }
  std::string dir_;
};

}  // namespace

TEST_F(PackTool, ListShowsEveryMemberWithSizesAndMethod) {
  ToolRun run = Pack("list " + TestData("rar20/sharpcompress_Rar2.rar"));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("exe\\ "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("тест.txt"), std::string::npos);
  EXPECT_NE(run.output.find("jpg\\test.jpg"), std::string::npos);
  // A member size and the method in hex must both appear.
  EXPECT_NE(run.output.find("40372"), std::string::npos);
  EXPECT_NE(run.output.find("0x35"), std::string::npos);
}

TEST_F(PackTool, TestPassesEveryFixtureAndCatchesCorruption) {
  // Each fixture must test clean, with the summary reporting 0 failed.
  for (const char* f : {"zxtune_test_v2.rar", "zxtune_test_v2solid5.rar", "zxtune_mm.rar", "sharpcompress_Rar2.rar",
                        "junrar_BoatModernEnglish-regular-unpack20.rar", "rarfile_rar2-unix-owner.rar",
                        "rarfile_rar202-comment-nopsw.rar", "pyrescene_store_little.rar"}) {
    ToolRun run = Pack("test " + TestData(std::string("rar20/") + f));
    EXPECT_EQ(run.status, 0) << f << "\n" << run.output;
    EXPECT_NE(run.output.find(" 0 failed"), std::string::npos) << f;
  }
  std::vector<uint8_t> damaged = ReadTestFile("rar20/zxtune_test_v2.rar");
  damaged[20 + 16] ^= 1;  // CRC of the first member
  // Flipping one bit makes only p0.bin fail its CRC; the summary still counts all 7 members, so
  // testing goes on past a failure.
  ToolRun run = Pack("test " + Write("damaged.rar", damaged));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("FAILED  p0.bin: CRC mismatch"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("7 members, 1 failed"), std::string::npos);
}

TEST_F(PackTool, ExtractMatchesNamesLikeTheSaver) {
  std::string out = dir_ + "/out.jpg";
  // JPG/TEST.JPG finds jpg\test.jpg: the lookup ignores case and accepts / for \, and the
  // extracted bytes must equal the expected file.
  ToolRun run = Pack("extract " + TestData("rar20/sharpcompress_Rar2.rar") + " JPG/TEST.JPG " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadWholeFile(out, got));
  EXPECT_TRUE(got == ReadTestFile("rar20/sharpcompress_Rar2.expected/jpg/test.jpg"));

  // A non-ASCII name is found the same way.
  run = Pack("extract " + TestData("rar20/sharpcompress_Rar2.rar") + " тест.txt " + out);
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(PackTool, ErrorsSayWhatIsWrong) {
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {"list " + dir_ + "/missing.rar", "cannot open"},
      {"list " + Write("text.rar", {'h', 'e', 'l', 'l', 'o'}), "not a RAR archive"},
      {"extract " + TestData("rar20/zxtune_mm.rar") + " 2.M " + dir_ + "/x", "member not found"},
      {"list --from-exe " + Write("plain", {'E', 'L', 'F'}), "no MEDIADATA 455 resource"},
      {"frobnicate x", "usage:"},
      {"extract " + TestData("rar20/zxtune_mm.rar") + " 1.M", "usage:"},
  };
  // Each case needs a non-zero status and its text in output; the last two give usage because the
  // command is unknown or the output path is missing.
  for (const Case& c : cases) {
    ToolRun run = Pack(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
  }
}

TEST_F(PackTool, UnpackRefusesNamesThatLeaveTheFolder) {
  HandArchive archive;
  archive.Add({"..\\evil.txt", "x"})
      .Add({"/abs.txt", "x"})
      .Add({"C:\\drive.txt", "x"})
      .Add({"sub\\..\\..\\deep.txt", "x"})
      .Add({"ok\\good.txt", "good"})
      .Add({"dots..txt", "fine"});
  std::string target = dir_ + "/target";
  ToolRun run = Pack("unpack " + Write("hostile.rar", archive.bytes()) + " " + target);
  // Any refusal makes the run fail, yet the acceptable members are still written.
  EXPECT_NE(run.status, 0);
  for (const char* refused : {"..\\evil.txt", "/abs.txt", "C:\\drive.txt", "sub\\..\\..\\deep.txt"})
    EXPECT_NE(run.output.find(std::string("refused ") + refused), std::string::npos) << run.output;
  EXPECT_TRUE(Exists(target + "/ok/good.txt"));
  EXPECT_TRUE(Exists(target + "/dots..txt"));
  // Nothing lands beside or above the target.
  EXPECT_FALSE(Exists(dir_ + "/evil.txt"));
  EXPECT_FALSE(Exists(dir_ + "/deep.txt"));
  EXPECT_FALSE(Exists("/abs.txt"));
}

TEST_F(PackTool, UnpackRecreatesFoldersAndBytes) {
  std::string target = dir_ + "/out";
  ToolRun run = Pack("unpack " + TestData("rar20/sharpcompress_Rar2.rar") + " " + target);
  ASSERT_EQ(run.status, 0) << run.output;
  // Backslash paths in the archive become real subfolders, and each file is checked byte for byte
  // against the expected tree.
  for (const char* f : {"exe/test.exe", "jpg/test.jpg", "тест.txt"}) {
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadWholeFile(target + "/" + f, got)) << f;
    EXPECT_TRUE(got == ReadTestFile(std::string("rar20/sharpcompress_Rar2.expected/") + f)) << f;
  }
}

TEST_F(PackTool, EmbeddedPacksAreReadFromTheSaver) {
  // A few bytes opening like an ELF file serve as the saver that embed writes the archive into;
  // list and test then read it back with --from-exe.
  std::string saver = Write("saver", {0x7F, 'E', 'L', 'F', 1, 2, 3});
  ToolRun run = Pack("embed " + saver + " " + TestData("rar20/zxtune_test_v2.rar"));
  ASSERT_EQ(run.status, 0) << run.output;
  run = Pack("list --from-exe " + saver);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("pMM.bin"), std::string::npos) << run.output;
  run = Pack("test --from-exe " + saver);
  EXPECT_EQ(run.status, 0) << run.output;

  // A file that is no archive is refused and the saver stays as it was.
  std::vector<uint8_t> before;
  ASSERT_TRUE(ReadWholeFile(saver, before));
  run = Pack("embed " + saver + " " + Write("not.rar", {'n', 'o'}));
  EXPECT_NE(run.status, 0);
  std::vector<uint8_t> after;
  ASSERT_TRUE(ReadWholeFile(saver, after));
  EXPECT_EQ(before, after);
}
