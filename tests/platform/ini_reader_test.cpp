// INI reading: the profile semantics the settings and text files rely on.
#include <gtest/gtest.h>

#include "platform/ini_reader.h"

namespace {

const char* kText =
    "\xEF\xBB\xBF; comment\r\n"
    "[Settings]\r\n"
    "  ShowFPS  =  TRUE  \r\n"
    "Width=1024\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Unbalanced=\"abc\r\n"
    "Width=640\r\n"
    "Empty=\r\n"
    "[other]\n"
    "Width=1\n"
    "[SETTINGS]\n"
    "Late=1\n";

struct Case {
  const char* section;
  const char* key;
  const char* defaultValue;
  size_t buffer;
  const char* expected;
};

TEST(IniReader, ProfileSemantics) {
  IniFile ini;
  ini.Parse(kText);
  const Case cases[] = {
      {"settings", "showfps", "x", 1024, "TRUE"},      // case-insensitive, trimmed
      {"settings", "Width", "", 1024, "1024"},         // first key wins
      {"other", "width", "", 1024, "1"},
      {"settings", "Quoted", "", 1024, "  spaced  "},  // one pair of quotes removed
      {"settings", "Single", "", 1024, "x"},
      {"settings", "Unbalanced", "", 1024, "\"abc"},
      {"settings", "Empty", "d", 1024, ""},            // present but empty: not the default
      {"settings", "Missing", "  dflt  ", 1024, "dflt"},
      {"settings", "Late", "no", 1024, "no"},          // a repeated section is not consulted
      {"missing", "Width", "800", 1024, "800"},
      {"settings", "Width", "", 3, "10"},              // cut to the buffer
      {"settings", "Width", "", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.GetString(c.section, c.key, c.defaultValue, c.buffer), c.expected)
        << c.section << "/" << c.key;
}

TEST(IniReader, KeysOutsideSectionsAndMissingFile) {
  IniFile ini;
  ini.Parse("Width=5\nno equals sign\n[s]\n=novalue\nk=v");
  EXPECT_FALSE(ini.HasKey("", "Width"));
  EXPECT_EQ(ini.GetString("s", "k", ""), "v");
  EXPECT_FALSE(ini.Load("/nonexistent/file.ini"));
  EXPECT_FALSE(ini.HasKey("s", "k"));
}

}  // namespace
