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
