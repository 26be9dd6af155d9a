// The shared test support itself: temporary folders come and go, the tool
// runner reports exit statuses and output faithfully, and the reference
// comparison passes within its tolerance and fails beyond it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pixels.h"
#include "platform/image_io.h"
#include "temp_folder.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

TEST(TempFolders, AreFreshAndRemovedWithTheirContents) {
  std::string kept;
  {
    TempFolder a("ketra_support_"), b("ketra_support_");
    ASSERT_FALSE(a.path.empty());
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(a.path.rfind("/tmp/ketra_support_", 0), 0u) << a.path;
    fs::create_directories(a.path + "/deep/er");
    std::ofstream(a.path + "/deep/er/file") << "x";
    kept = a.path;
  }
  EXPECT_FALSE(fs::exists(kept));
  RemoveFolder(kept);  // already gone: no error
  RemoveFolder("");
}

TEST(ToolRunner, ReportsExitStatusAndOutput) {
  struct Case {
    const char* command;
    Capture capture;
    int status;
    const char* output;
  };
  const Case cases[] = {
      {"printf 'out\\n'; printf 'err\\n' >&2", Capture::kOutputAndErrors, 0, "out\nerr\n"},
      {"printf 'out\\n'; printf 'err\\n' >&2", Capture::kOutputOnly, 0, "out\n"},
      {"exit 3", Capture::kOutputAndErrors, 3, ""},
      {"kill -9 $$", Capture::kOutputAndErrors, -1, ""},  // killed, not exited
  };
  for (const Case& c : cases) {
    CommandResult r = RunCommand(c.command, c.capture);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.output, c.output) << c.command;
  }
  EXPECT_EQ(RunShell("exit 4"), 4);
  EXPECT_EQ(RunShell("true"), 0);
}

TEST(ToolRunner, QuotesTextForTheShellAndFindsBuiltTools) {
  for (const std::string text : {"plain", "two words", "it's", "$HOME `x` \"q\" \\"})
    EXPECT_EQ(RunCommand("printf %s " + Quote(text)).output, text);
  EXPECT_EQ(ToolPath("ketra3d-pack"), std::string(KETRA_BIN_DIR) + "/ketra3d-pack");
  EXPECT_EQ(RunTool("no-such-tool", "").status, 127);  // the shell's "not found"
}

TEST(ReferencePictures, MatchWithinTheToleranceAndKeepTheDrawingWhenNot) {
  TempFolder folder("ketra_support_");
  const int w = 20, h = 10;
  std::vector<uint32_t> reference(size_t(w) * h, 0xFF406080);
  const std::string path = folder.path + "/reference.png", failed = folder.path + "/drawn.png";
  ASSERT_TRUE(WritePng(path, reference.data(), w, h));

  std::vector<uint32_t> drawn(reference.size(), 0x406080);  // no alpha: it is ignored
  drawn[0] = 0x4C6080;                                      // 12 off in red: within the tolerance
  drawn[1] = drawn[2] = 0x000000;                           // 2 of 200 pixels wrong: 1 % allows 2
  EXPECT_TRUE(MatchesReference(drawn, w, h, path, failed));
  EXPECT_FALSE(fs::exists(failed));

  drawn[3] = 0x40607F + 0x0E;  // 13 off in blue: a third wrong pixel
  EXPECT_FALSE(MatchesReference(drawn, w, h, path, failed));
  EXPECT_TRUE(fs::exists(failed));
  EXPECT_TRUE(MatchesReference(drawn, w, h, path, failed, 255, 1));  // any difference allowed

  EXPECT_FALSE(MatchesReference(std::vector<uint32_t>(size_t(w) * (h - 1)), w, h - 1, path, failed));  // size
  EXPECT_FALSE(MatchesReference(drawn, w, h, folder.path + "/none.png", failed));
}

}  // namespace
