// The files an exported saver gets beside it for a Linux desktop: icons read
// from hand-made icon files (tests/data/icons/make_icons.py), and the option
// file and desktop entry made from the installed saver's templates.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/desktop_files.h"
#include "platform/file_io.h"

namespace {

std::vector<uint8_t> Icon(const char* name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(std::string(KETRA_TEST_DATA) + "/icons/" + name, bytes)) << name;
  return bytes;
}

TEST(DecodeIcon, BitmapsAndPngPicturesTopRowFirst) {
  struct Case {
    const char* file;
    int width, height;
    std::vector<uint32_t> pixels;
  } cases[] = {
      // Alpha from the pixels themselves.
      {"bitmap32.ico", 2, 2, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF}},
      // Palette colours; the mask makes the top row's last pixel transparent.
      {"bitmap4.ico", 3, 2, {0xFFFF0000, 0xFFFFFF00, 0x00000000, 0xFFFFFF00, 0xFFFF0000, 0xFFFF0000}},
      // The larger of two pictures, stored as PNG.
      {"two_sizes.ico", 4, 3, {0xFF0A141E, 0xFF0A141E, 0xFF0A141E, 0xFF0A141E, 0xFF28323C, 0xFF28323C,
                               0xFF28323C, 0xFF28323C, 0x0046505A, 0x0046505A, 0x0046505A, 0x0046505A}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodeIcon(Icon(c.file), pixels, width, height)) << c.file;
    EXPECT_EQ(width, c.width) << c.file;
    EXPECT_EQ(height, c.height) << c.file;
    EXPECT_EQ(pixels, c.pixels) << c.file;
  }
}

TEST(DecodeIcon, DamagedOrOtherFilesAreRefused) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  EXPECT_FALSE(DecodeIcon(Icon("truncated.ico"), pixels, width, height));
  std::vector<uint8_t> cut = Icon("bitmap4.ico");
  cut.resize(40);  // the entry's picture is cut off
  EXPECT_FALSE(DecodeIcon(cut, pixels, width, height));
  EXPECT_FALSE(DecodeIcon({'B', 'M', 0, 0, 0, 0}, pixels, width, height));
  EXPECT_FALSE(DecodeIcon({}, pixels, width, height));
}

TEST(DesktopFiles, TemplatesFilledWithTheNewSaver) {
  std::string options = XscreensaverOptions("Island", "Island & Sea");
  EXPECT_NE(options.find("<screensaver name=\"Island\" _label=\"Island &amp; Sea\""), std::string::npos) << options;
  EXPECT_NE(options.find("arg=\"-frame-cap %\""), std::string::npos);  // the saver's own options stay
  EXPECT_EQ(options.find("ketra3d\""), std::string::npos);

  std::string entry = DesktopEntry("Island", "/home/u/Savers/OUT/Island.scr", "/home/u/Savers/OUT/Island.png");
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(entry.find("\nName=Island\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=/home/u/Savers/OUT/Island.scr /c\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTryExec=/home/u/Savers/OUT/Island.scr\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=/home/u/Savers/OUT/Island.scr /t\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=/home/u/Savers/OUT/Island.png\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("@BINDIR@"), std::string::npos);
  EXPECT_EQ(entry.find("ketra3d-saver"), std::string::npos);
  EXPECT_EQ(entry.find('#'), std::string::npos);  // the template's comments are about the installed saver

  // A path with blanks and shell characters is quoted in Exec, plain in TryExec.
  entry = DesktopEntry("My Saver", "/home/u/My Savers/$x/Saver.scr", "");
  EXPECT_NE(entry.find("\nExec=\"/home/u/My Savers/\\\\$x/Saver.scr\" /c\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTryExec=/home/u/My Savers/$x/Saver.scr\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("Icon="), std::string::npos);

  // A percent sign would start a field code: doubled in Exec only.
  entry = DesktopEntry("P", "/home/u/100%/Saver.scr", "");
  EXPECT_NE(entry.find("\nExec=\"/home/u/100%%/Saver.scr\" /c\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTryExec=/home/u/100%/Saver.scr\n"), std::string::npos) << entry;
}

}  // namespace
