// The export description and its paths: defaults, keys read with either
// separator, every way a path can leave the description's folder refused
// with a message, and the tree delete that never follows a link.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "export/export_description.h"
#include "export/export_paths.h"

namespace {

namespace fs = std::filesystem;

// Parent folders are made first. Binary mode writes the text byte for byte, with no newline
// translation.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// FolderPart keeps everything up to and including the last separator of either kind, and FilePart
// keeps what follows it. For example, "Data/Mixed\b.png" splits at the backslash into
// "Data/Mixed\" and "b.png".
TEST(ExportPathParts, FolderFileAndRelative) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
  } cases[] = {
      {"Data\\Meshes\\rock.EMD", "Data\\Meshes\\", "rock.EMD"},
      {"Data/Textures/a.png", "Data/Textures/", "a.png"},
      {"Data/Mixed\\b.png", "Data/Mixed\\", "b.png"},
      {"plain.txt", "", "plain.txt"},
      {"\\root.txt", "", "root.txt"},  // the only separator first: no folder
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exportpath::FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(exportpath::FilePart(c.path), c.file) << c.path;
  }
  // RelativeTo strips the base as a prefix. "/w" is not under "/work/", so it gives an empty
  // string rather than a path that goes up.
  EXPECT_EQ(exportpath::RelativeTo("/work/Data/a.png", "/work/"), "Data/a.png");
  EXPECT_EQ(exportpath::RelativeTo("/w", "/work/"), "");
}

class ExportDescriptionTest : public ::testing::Test {
 protected:
  // An empty path means the temporary folder was not made. A fatal failure in SetUp skips the test
  // body.
  void SetUp() override { ASSERT_FALSE(temp_.path.empty()); }
  // The INI lives in <temp>/SaverData; outside/ is a sibling folder that no
  // description may reach.
  fs::path Folder() const { return fs::path(temp_.path) / "SaverData"; }
  fs::path Outside() const { return fs::path(temp_.path) / "outside"; }
  // Every call overwrites the same export.ini, so a loop of cases reads one description at a time.
  std::string Ini(const std::string& text) {
    fs::path ini = Folder() / "export.ini";
    WriteText(ini, text);
    return ini.string();
  }
  TempFolder temp_{"ketra_export_ini_"};
};

TEST_F(ExportDescriptionTest, DefaultsWithoutSectionsAndMembersInCopyOrder) {
  ExportDescription d;
  std::string error;
  ASSERT_TRUE(ReadExportDescription(Ini("[EXPORT]\n"), d, error)) << error;
  // Defaults resolve against the description's own folder, not the current folder.
  EXPECT_EQ(d.outFolder, Folder() / "OUT");
  EXPECT_EQ(d.saverFileName, "Saver.scr");
  EXPECT_EQ(d.icon, Folder() / "Bitmap/icon.ico");
  EXPECT_EQ(d.settings, Folder() / "cfg/settings.txt");
  // The later index checks rely on this fixed order. Items 0 to 15 are digit pictures, 16 on are
  // clock pictures, 21 is a loader corner, 26 to 28 are the dialog's preview, logo and text, and
  // 29 is the settings file.
  ASSERT_EQ(d.items.size(), 30u);
  // No DIGITS section: the default digit pictures, in the table's order.
  EXPECT_EQ(d.items[0].source, Folder() / "Digits/digit_0.jpg");
  EXPECT_EQ(d.items[0].member, "Data\\Digits\\digit_0.jpg");
  EXPECT_EQ(d.items[14].member, "Data\\Digits\\digit_ddot.jpg");
  EXPECT_EQ(d.items[15].source, Folder() / "Digits/digits.tga");
  // The clock face and loader corners change their names in the pack.
  EXPECT_EQ(d.items[16].source, Folder() / "Clock/Table.jpg");
  EXPECT_EQ(d.items[16].member, "Data\\Clock\\Table.tga");
  EXPECT_EQ(d.items[21].source, Folder() / "Notification/4loader_ld.tga");
  EXPECT_EQ(d.items[21].member, "Data\\Notification\\loader_ld.tga");
  // The preview and logo defaults sit under Data/Bitmap inside the folder, unlike the other
  // defaults, which sit directly in it.
  EXPECT_EQ(d.items[26].source, Folder() / "Data/Bitmap/Preview.bmp");
  // The About dialog's logo goes with the dialog pictures.
  EXPECT_EQ(d.items[27].source, Folder() / "Data/Bitmap/Logo.bmp");
  EXPECT_EQ(d.items[27].member, "Data\\Bitmap\\Logo.bmp");
  EXPECT_EQ(d.items[28].member, "Data\\cfg\\Text.txt");
  EXPECT_EQ(d.items[29].member, "Data\\cfg\\settings.txt");
}

TEST_F(ExportDescriptionTest, KeysReadWithEitherSeparatorAndAnyCase) {
  ExportDescription d;
  std::string error;
  std::string ini = Ini(
      "[export]\noutdirectory = Build\\Saver\nSaverFileName=Island.scr\nIcon=art\\island.png\n"
      "Settings=conf/s.txt\n[Digits]\ndigit_5=\"My Digits\\five.png\"\n[clock]\ntable=faces/t.tga\n");
  // Section and key names match in any letter case. The quoted value loses its quotes and its
  // backslash becomes a folder separator, so digit_5 gives items[5] the source Folder()/"My
  // Digits/five.png".
  ASSERT_TRUE(ReadExportDescription(ini, d, error)) << error;
  EXPECT_EQ(d.outFolder, Folder() / "Build/Saver");
  EXPECT_EQ(d.saverFileName, "Island.scr");
  EXPECT_EQ(d.icon, Folder() / "art/island.png");
  EXPECT_EQ(d.settings, Folder() / "conf/s.txt");
  EXPECT_EQ(d.items[5].source, Folder() / "My Digits/five.png");
  EXPECT_EQ(d.items[16].source, Folder() / "faces/t.tga");
  EXPECT_EQ(d.items[17].source, Folder() / "Clock/HourArrow.tga");  // the rest keep their defaults
}

// Three links are made: link_out leads outside, link_in to a folder inside, and link_self back to
// the folder itself. Whether a link leaves is judged by where it resolves, not by its spelling.
TEST_F(ExportDescriptionTest, PathsLeavingTheFolderAreRefusedWithTheKeyNamed) {
  fs::create_directories(Outside());
  fs::create_directories(Folder() / "inner");
  fs::create_directory_symlink(Outside(), Folder() / "link_out");
  fs::create_directory_symlink(Folder() / "inner", Folder() / "link_in");
  fs::create_directory_symlink(Folder(), Folder() / "link_self");
  struct Case {
    const char* ini;
    const char* message;  // a part of the message
  } cases[] = {
      {"[EXPORT]\nOutDirectory=../x\n", "OutDirectory: \"../x\" goes up a folder"},
      {"[EXPORT]\nOutDirectory=OUT\\..\\..\\x\n", "OutDirectory: \"OUT\\..\\..\\x\" goes up"},
      {"[EXPORT]\nOutDirectory=a/../b\n", "goes up a folder"},
      {"[EXPORT]\nOutDirectory=/tmp/x\n", "OutDirectory: \"/tmp/x\" is an absolute path"},
      {"[EXPORT]\nOutDirectory=\\x\n", "is an absolute path"},
      {"[EXPORT]\nOutDirectory=C:\\x\n", "is an absolute path"},
      {"[EXPORT]\nOutDirectory=link_out\n", "OutDirectory: \"link_out\" leaves the folder"},
      {"[EXPORT]\nOutDirectory=link_out/OUT\n", "through a symbolic link"},
      {"[EXPORT]\nOutDirectory=.\n", "names the folder"},
      {"[EXPORT]\nOutDirectory=link_self\n", "names the folder"},
      {"[EXPORT]\nOutDirectory=\n", "OutDirectory: an empty path"},
      {"[EXPORT]\nSaverFileName=bin/Saver.scr\n", "SaverFileName: \"bin/Saver.scr\" is not a plain file name"},
      {"[EXPORT]\nSaverFileName=..\n", "not a plain file name"},
      {"[EXPORT]\nIcon=../icon.png\n", "[EXPORT] Icon:"},
      {"[EXPORT]\nSettings=/etc/passwd\n", "[EXPORT] Settings: \"/etc/passwd\" is an absolute path"},
      {"[DIALOG]\nPreview=link_out/p.bmp\n", "[DIALOG] Preview: \"link_out/p.bmp\" leaves the folder"},
      {"[LOADER]\nCorner_ru=..\\corner.tga\n", "[LOADER] Corner_ru:"},
      {"[DIALOG]\nLogo=/home/logo.bmp\n", "[DIALOG] Logo: \"/home/logo.bmp\" is an absolute path"},
      {"[EXPORT]\nSettings=OUT/settings.txt\n", "[EXPORT] Settings: " },
  };
  // Each case reads a fresh description. "a/../b" is refused although it ends inside, so any ".."
  // part is refused. "C:\x" counts as absolute even here. "." and link_self both name the
  // description's folder. A source under the output folder (OUT by default) is refused as well.
  for (const Case& c : cases) {
    ExportDescription d;
    std::string error;
    EXPECT_FALSE(ReadExportDescription(Ini(c.ini), d, error)) << c.ini;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.ini << " gave: " << error;
  }
  // A link that stays inside is a path like any other.
  ExportDescription d;
  std::string error;
  // link_in/OUT resolves inside the folder, so it is accepted like any plain path.
  EXPECT_TRUE(ReadExportDescription(Ini("[EXPORT]\nOutDirectory=link_in/OUT\n"), d, error)) << error;
  // A missing description fails with a message rather than falling back to the defaults.
  EXPECT_FALSE(ReadExportDescription((Folder() / "missing.ini").string(), d, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST_F(ExportDescriptionTest, DeleteTreeRemovesLinksNotWhatTheyPointAt) {
  WriteText(Outside() / "keep.txt", "precious");
  WriteText(Outside() / "sub/keep2.txt", "precious");
  fs::path tree = Folder() / "OUT";
  WriteText(tree / "Data/a.txt", "old");
  fs::create_directory_symlink(Outside(), tree / "Data/dir_link");
  fs::create_symlink(Outside() / "keep.txt", tree / "file_link");
  std::string error;
  ASSERT_TRUE(exportpath::DeleteTree(tree, error)) << error;
  // symlink_status looks at the entry itself, so a dangling link left behind would still count as
  // existing, where plain exists would follow it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(Outside() / "keep.txt"));
  EXPECT_TRUE(fs::exists(Outside() / "sub/keep2.txt"));

  // The folder itself a link: the link goes, its target stays whole.
  fs::create_directory_symlink(Outside(), tree);
  ASSERT_TRUE(exportpath::DeleteTree(tree, error)) << error;
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(Outside() / "keep.txt"));
  // Deleting a path that does not exist succeeds, so an output folder can be cleared before the
  // first export.
  EXPECT_TRUE(exportpath::DeleteTree(tree, error));  // already gone: no error
}

TEST_F(ExportDescriptionTest, CopyIntoTreeMakesFoldersAndReplacesALinkInsteadOfWritingThroughIt) {
  WriteText(Folder() / "src.txt", "new");
  WriteText(Outside() / "target.txt", "precious");
  fs::path dest = Folder() / "OUT/Data/cfg/settings.txt";
  std::string error;
  // The destination's parent folders OUT/Data/cfg do not exist yet, and CopyIntoTree creates them.
  ASSERT_TRUE(exportpath::CopyIntoTree(Folder() / "src.txt", dest, error)) << error;
  fs::create_symlink(Outside() / "target.txt", Folder() / "OUT/link.txt");
  // Copying onto an existing link replaces the link with a regular file, so the link's target
  // keeps its "precious" text.
  ASSERT_TRUE(exportpath::CopyIntoTree(Folder() / "src.txt", Folder() / "OUT/link.txt", error)) << error;
  EXPECT_FALSE(fs::is_symlink(Folder() / "OUT/link.txt"));
  std::ifstream outside(Outside() / "target.txt");
  std::string text((std::istreambuf_iterator<char>(outside)), {});
  EXPECT_EQ(text, "precious");
  // A missing source fails and leaves no partial file at the destination.
  EXPECT_FALSE(exportpath::CopyIntoTree(Folder() / "missing.txt", Folder() / "OUT/m.txt", error));
  EXPECT_FALSE(fs::exists(Folder() / "OUT/m.txt"));
}

}  // namespace
