// Command-line parsing: every switch form the screensaver machinery uses.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

struct Case {
  const char* text;
  SaverMode mode;
  uint64_t parent;
};

TEST(CommandLine, Table) {
  const Case cases[] = {
      {"saver", SaverMode::kConfig, 0},
      {"saver ", SaverMode::kConfig, 0},
      {"saver /c", SaverMode::kConfig, 0},
      {"saver /C:1234", SaverMode::kConfig, 1234},
      {"saver -s", SaverMode::kFullScreen, 0},
      {"saver /S", SaverMode::kFullScreen, 0},
      {"saver /x", SaverMode::kFullScreen, 0},
      {"saver /", SaverMode::kFullScreen, 0},
      {"saver /t", SaverMode::kTest, 0},
      {"saver -T 55", SaverMode::kTest, 0},
      {"saver /p 4711", SaverMode::kPreview, 4711},
      {"saver /p:12345", SaverMode::kPreview, 12345},
      {"saver /P12345", SaverMode::kPreview, 12345},
      {"saver /p", SaverMode::kPreview, 0},
      {"saver /p abc", SaverMode::kPreview, 0},
      {"saver /a 99", SaverMode::kPasswordChange, 99},
      {"\"/opt/my saver/ketra\" /p 7", SaverMode::kPreview, 7},
      {"\"/opt/-x/ketra\" /t", SaverMode::kTest, 0},   // the quoted name is skipped whole
      {"\"/opt/my saver/ketra\"", SaverMode::kConfig, 0},
      {"/usr/bin/ketra", SaverMode::kConfig, 0},       // slashes in an unquoted name are skipped
      {"\"unterminated /s", SaverMode::kConfig, 0},
  };
  for (const Case& c : cases) {
    uint64_t parent = 99999;
    EXPECT_EQ(ParseCommandLine(c.text, parent), c.mode) << c.text;
    EXPECT_EQ(parent, c.parent) << c.text;
  }
}

// The text where a preview's window id belongs, as the saver checks it before
// using the number the parser read.
TEST(CommandLine, WindowIdTextTable) {
  struct IdCase {
    const char* text;
    WindowIdText kind;
    const char* token;
  };
  const IdCase cases[] = {
      {"saver /p 4711", WindowIdText::kNumber, "4711"},
      {"saver /p:4711", WindowIdText::kNumber, "4711"},
      {"saver /P4711", WindowIdText::kNumber, "4711"},
      {"saver -p \t 0", WindowIdText::kNumber, "0"},           // zero is a number; no window has it
      {"saver /p 4711 extra", WindowIdText::kNumber, "4711"},   // only the first word is the id
      {"\"/opt/x 9/ketra\" /p 12", WindowIdText::kNumber, "12"},  // digits in the program name are not it
      {"saver /p", WindowIdText::kMissing, ""},
      {"saver /p   ", WindowIdText::kMissing, ""},
      {"saver /p:", WindowIdText::kMissing, ""},
      {"saver", WindowIdText::kMissing, ""},
      {"saver /p abc", WindowIdText::kNotANumber, "abc"},
      {"saver /p abc 123", WindowIdText::kNotANumber, "abc"},  // the parser would take 123
      {"saver /p 0x3a00004", WindowIdText::kNotANumber, "0x3a00004"},  // the parser would take 0
      {"saver /p 12abc", WindowIdText::kNotANumber, "12abc"},
      {"saver /p -5", WindowIdText::kNotANumber, "-5"},
      {"saver /preview", WindowIdText::kNotANumber, "review"},
  };
  for (const IdCase& c : cases) {
    std::string token = "stale";
    EXPECT_EQ(InspectWindowIdText(c.text, token), c.kind) << c.text;
    EXPECT_EQ(token, c.token) << c.text;
  }
}

TEST(CommandLine, JoinQuotesAProgramNameWithBlanks) {
  const char* argv[] = {"/opt/my saver/ketra", "/p", "42"};
  EXPECT_EQ(JoinCommandLine(3, argv), "\"/opt/my saver/ketra\" /p 42");
  uint64_t parent = 0;
  EXPECT_EQ(ParseCommandLine(JoinCommandLine(3, argv).c_str(), parent), SaverMode::kPreview);
  EXPECT_EQ(parent, 42u);
}

}  // namespace

namespace {

// The screensaver host's contract beside the switches: which command lines
// (with or without XSCREENSAVER_WINDOW) draw into a host's window, which one.
TEST(HostedCommandLine, TargetTable) {
  using Target = HostedRequest::Target;
  struct HostedCase {
    const char* text;
    const char* env;  // XSCREENSAVER_WINDOW
    bool hosted;
    Target target;
    uint64_t window;
  };
  const HostedCase cases[] = {
      {"saver -window-id 4711", nullptr, true, Target::kWindow, 4711},
      {"saver --window-id 0x2A", nullptr, true, Target::kWindow, 42},
      {"saver -window-id 4711", "0x10", true, Target::kWindow, 4711},  // the given window wins
      {"saver -root", nullptr, true, Target::kRoot, 0},                 // the root window itself
      {"saver -root", "0x400005", true, Target::kRoot, 0x400005},
      {"saver -root", "junk", true, Target::kRoot, 0},
      {"saver", "0x400005", true, Target::kRoot, 0x400005},
      {"saver -fps", "4194309", true, Target::kRoot, 4194309},
      {"\"/opt/my saver/ketra\" -root", nullptr, true, Target::kRoot, 0},
      {"saver", nullptr, false, Target::kRoot, 0},
      {"saver", "", false, Target::kRoot, 0},
      {"saver -fps", nullptr, false, Target::kRoot, 0},
      {"saver /s", "0x10", false, Target::kRoot, 0},  // a screensaver switch keeps its mode
      {"saver /p 4711", "0x10", false, Target::kRoot, 0},
      {"saver -s", "0x10", false, Target::kRoot, 0},
      {"saver -c:1234", "0x10", false, Target::kRoot, 0},
  };
  for (const HostedCase& c : cases) {
    HostedRequest r;
    EXPECT_EQ(ParseHostedCommandLine(c.text, c.env, r), c.hosted) << c.text;
    EXPECT_EQ(r.target, c.target) << c.text;
    EXPECT_EQ(r.window, c.window) << c.text;
    EXPECT_EQ(r.error, "") << c.text;
  }
}

TEST(HostedCommandLine, PanelOptions) {
  HostedRequest r;
  ASSERT_TRUE(ParseHostedCommandLine("saver -root -no-fps -clock -clock-type 24h -frame-cap 0 -volume 35 -gamma 150 -geometry x",
                                     nullptr, r));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.showFps, 0);
  EXPECT_EQ(r.showTime, 1);
  EXPECT_EQ(r.clockType, 1);
  EXPECT_EQ(r.frameCap, 0);
  EXPECT_EQ(r.volume, 35);
  EXPECT_EQ(r.gamma, 150);
  EXPECT_EQ(r.ignored, (std::vector<std::string>{"-geometry", "x"}));

  ASSERT_TRUE(ParseHostedCommandLine("saver -root", nullptr, r));  // nothing said: nothing changes
  EXPECT_EQ(r.showFps, -1);
  EXPECT_EQ(r.frameCap, -1);
  EXPECT_EQ(r.clockType, -1);
}

// A command line the host could not have meant is refused with a reason
// rather than drawing into a wrong window or with a wrong value.
TEST(HostedCommandLine, UnusableValuesAreErrors) {
  const char* const texts[] = {
      "saver -window-id",           "saver -window-id abc",        "saver -window-id 0",
      "saver -window-id 0x",        "saver -window-id 4294967296", "saver -window-id -12",
      "saver -root -frame-cap",     "saver -root -frame-cap 1001", "saver -root -frame-cap 2x",
      "saver -root -volume 101",    "saver -root -gamma 0",        "saver -root -clock-type 13h",
  };
  for (const char* text : texts) {
    HostedRequest r;
    EXPECT_TRUE(ParseHostedCommandLine(text, nullptr, r)) << text;
    EXPECT_NE(r.error, "") << text;
  }
}

TEST(HostedCommandLine, WindowIdForms) {
  struct IdCase {
    const char* text;
    bool ok;
    uint64_t id;
  };
  const IdCase cases[] = {{"123", true, 123},       {"0x7b", true, 123},      {"0X7B", true, 123},
                          {"4294967295", true, 0xFFFFFFFFu}, {"0xFFFFFFFF", true, 0xFFFFFFFFu},
                          {"0x100000000", false, 0}, {"12a", false, 0},        {"", false, 0},
                          {"+5", false, 0},          {"0", false, 0}};
  for (const IdCase& c : cases) {
    uint64_t id = 99;
    EXPECT_EQ(ParseX11WindowId(c.text, id), c.ok) << c.text;
    EXPECT_EQ(id, c.id) << c.text;
  }
}

}  // namespace
