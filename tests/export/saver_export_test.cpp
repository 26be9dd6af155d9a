// The saver export on a small hand-made working folder: the saver with its
// new pack and the files beside it, a second export replacing the first, a
// failed one leaving the previous output whole, refused descriptions
// touching nothing, editor textures left out, and the data-only export.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "export/desktop_files.h"
#include "export/export_command.h"
#include "export/saver_export.h"
#include "export/scene_files.h"
#include "media/archive_reader.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "platform/resources.h"
#include "scene/scene_services.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The pack inside a saver: member name -> bytes.
std::vector<std::pair<std::string, std::string>> PackOf(const fs::path& saver) {
  std::vector<uint8_t> archive;
  std::string error;
  EXPECT_TRUE(ReadResourceFromFile(saver.string(), kMediaDataType, kMediaDataId, archive, error)) << error;
  std::vector<std::pair<std::string, std::string>> members;
  ArchiveReader reader;
  reader.ExtractAll(archive.data(), archive.size(),
                    [&](const ArchiveEntry& e, ArchiveError result, const std::vector<uint8_t>& data) {
                      EXPECT_EQ(result, ArchiveError::None) << e.name;
                      if (!e.IsDirectory()) members.push_back({e.name, std::string(data.begin(), data.end())});
                    });
  return members;
}

std::string Member(const std::vector<std::pair<std::string, std::string>>& pack, const std::string& name) {
  for (const auto& [member, bytes] : pack)
    if (member == name) return bytes;
  return "<missing>";
}

// A working folder laid out as an editor's: the scene and its files under
// Data/, the export description in SaverData/ with its settings, texts and
// pictures; the test runs inside it.
class SaverExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path.empty());
    previous_ = fs::current_path();
    work_ = fs::path(temp_.path) / "work";
    fs::create_directories(work_);
    fs::current_path(work_);
    WriteText("Data/Scenes/island.xml", "<Scene/>");
    WriteText("Data/Textures/rock.png", "rock");
    WriteText("Data/Meshes/rock.EMD", "mesh");
    WriteText("SaverData/cfg/settings.txt", "[settings]\nReg_Path=Island\n");
    WriteText("SaverData/cfg/Text.txt", "[DIALOG]\n");
    WriteText("SaverData/Digits/digit_0.jpg", "zero");
    WriteText("SaverData/Digits/digit_ddot.jpg", "colon");
    uint32_t pixels[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0, 0xFF000000};
    fs::create_directories("SaverData/Bitmap");
    ASSERT_TRUE(WritePng("SaverData/Bitmap/island.png", pixels, 3, 2));
    WriteText("SaverData/export.ini", "[EXPORT]\nOutDirectory=OUT\nSaverFileName=Saver.scr\nIcon=Bitmap\\island.png\n");
    WriteText("saver-template", std::string("\x7F" "ELF template saver", 19));
    ::chmod("saver-template", 0755);
  }
  void TearDown() override { fs::current_path(previous_); }

  ExportRequest Request(const std::string& ini = "SaverData/export.ini") {
    ExportRequest request;
    request.iniPath = ini;
    request.sceneFile = "Data/Scenes/island.xml";
    request.saverTemplate = "saver-template";
    request.files = {"Data\\Meshes\\rock.EMD", "Data\\Textures\\rock.png"};
    return request;
  }
  // What a folder holds, names relative to it, sorted.
  static std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder temp_{"ketra_export_"};
  fs::path previous_, work_;
  ExportLines lines_;
};

TEST_F(SaverExportTest, SaverDataExampleWritesTheSaverWithItsPackAndDesktopFiles) {
  ExportResult result = ExportSaver(Request(), lines_);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.saverPath, work_ / "SaverData/OUT/Saver.scr");
  // The working files are gone: no Data folder, nothing staged left behind.
  EXPECT_EQ(Tree("SaverData/OUT"),
            (std::vector<std::string>{"Saver.png", "Saver.scr", "Saver.scr.xml", "install.sh", "settings.txt"}));
  EXPECT_EQ(Tree("SaverData"), (std::vector<std::string>{"Bitmap", "Bitmap/island.png", "Digits",
                                                          "Digits/digit_0.jpg", "Digits/digit_ddot.jpg", "OUT",
                                                          "OUT/Saver.png", "OUT/Saver.scr", "OUT/Saver.scr.xml",
                                                          "OUT/install.sh", "OUT/settings.txt", "cfg",
                                                          "cfg/Text.txt", "cfg/settings.txt", "export.ini"}));
  struct stat st;
  ASSERT_EQ(::stat("SaverData/OUT/Saver.scr", &st), 0);
  EXPECT_NE(st.st_mode & 0100, 0u);  // runnable, as the template is

  auto pack = PackOf("SaverData/OUT/Saver.scr");
  EXPECT_EQ(Member(pack, "Data\\scene.xml"), "<Scene/>");
  EXPECT_EQ(Member(pack, "Data\\Meshes\\rock.EMD"), "mesh");
  EXPECT_EQ(Member(pack, "Data\\Textures\\rock.png"), "rock");
  EXPECT_EQ(Member(pack, "Data\\cfg\\settings.txt"), "[settings]\nReg_Path=Island\n");
  EXPECT_EQ(Member(pack, "Data\\cfg\\Text.txt"), "[DIALOG]\n");
  // No DIGITS section: the default digit pictures that exist are taken.
  EXPECT_EQ(Member(pack, "Data\\Digits\\digit_0.jpg"), "zero");
  EXPECT_EQ(Member(pack, "Data\\Digits\\digit_ddot.jpg"), "colon");
  EXPECT_EQ(pack.size(), 7u);
  EXPECT_EQ(ReadText("SaverData/OUT/settings.txt"), "[settings]\nReg_Path=Island\n");
  // The image before the pack is the template's.
  EXPECT_EQ(ReadText("SaverData/OUT/Saver.scr").substr(0, 19), ReadText("saver-template"));

  std::vector<uint32_t> icon;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadImage("SaverData/OUT/Saver.png", icon, width, height));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(icon[3], 0x80FFFFFFu);
  // The desktop entry is written where the folder ends up, by its script.
  ASSERT_EQ(::stat("SaverData/OUT/install.sh", &st), 0);
  EXPECT_NE(st.st_mode & 0100, 0u);
  EXPECT_NE(ReadText("SaverData/OUT/Saver.scr.xml").find("<screensaver name=\"Saver.scr\" _label=\"Saver\""),
            std::string::npos);
  // Missing pictures are reported, not fatal.
  EXPECT_NE(std::find(result.skipped.begin(), result.skipped.end(), "Clock/Table.jpg"), result.skipped.end());
}

// The output folder moved to paths that a desktop entry must quote and
// escape: its install script writes the entry for where the folder stands,
// the same entry the program writes for that absolute path, and again after
// the next move. GLib's own reader of desktop entries (gio) then starts the
// saver from it, where gio is installed.
TEST_F(SaverExportTest, InstallScriptWritesTheEntryForWhereTheFolderStands) {
  ASSERT_TRUE(ExportSaver(Request(), lines_).ok);
  // A saver that tells how it was started.
  WriteText("SaverData/OUT/Saver.scr", "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >\"$KETRA_RAN\"\n");
  ::chmod("SaverData/OUT/Saver.scr", 0755);
  const bool gio = RunShell("command -v gio >/dev/null 2>&1") == 0;
  const fs::path apps = work_ / "apps", ran = work_ / "ran.txt";
  fs::path folder = work_ / "SaverData/OUT";
  struct Case {
    const char* place;
    bool launch;  // GLib looks for the program before it reads percent signs, so never finds one below a "%"
  } cases[] = {{"installed/My \"$aver\" a\\b `c` 'd'", true}, {"elsewhere/100% %k", false}};
  for (const Case& c : cases) {
    const char* place = c.place;
    const fs::path moved = work_ / place;
    fs::create_directories(moved.parent_path());
    fs::rename(folder, moved);
    folder = moved;
    CommandResult install = RunCommand("sh " + Quote((folder / "install.sh").string()) + " " + Quote(apps.string()));
    ASSERT_EQ(install.status, 0) << install.output;
    EXPECT_EQ(install.output.find("warning: the folder's path holds a %") != std::string::npos, !c.launch)
        << install.output;
    const std::string entry = ReadText(apps / "Saver.desktop");
    EXPECT_EQ(entry, DesktopEntry("Saver", (folder / "Saver.scr").string(), (folder / "Saver.png").string())) << place;
    EXPECT_EQ(Tree(apps), (std::vector<std::string>{"Saver.desktop"}));  // written whole, nothing left beside
    if (!gio || !c.launch) continue;
    fs::remove(ran);
    CommandResult launch =
        RunCommand("KETRA_RAN=" + Quote(ran.string()) + " gio launch " + Quote((apps / "Saver.desktop").string()));
    ASSERT_EQ(launch.status, 0) << launch.output;
    for (int i = 0; i < 100 && ReadText(ran).empty(); ++i) usleep(100000);  // gio does not wait for it
    EXPECT_EQ(ReadText(ran), (folder / "Saver.scr").string() + "\n/c\n") << place;
  }
}

// The About dialog reads its picture from the pack as the other dialog
// pictures are read: the export carries it from its default place or from
// where the description's key names it.
TEST_F(SaverExportTest, AboutLogoTravelsInThePack) {
  struct Case {
    const char* ini;
    const char* source;
  } cases[] = {
      {"[EXPORT]\n", "SaverData/Data/Bitmap/Logo.bmp"},
      {"[DIALOG]\nLogo=Bitmap\\about.bmp\n", "SaverData/Bitmap/about.bmp"},
  };
  for (const Case& c : cases) {
    WriteText("SaverData/logo.ini", c.ini);
    WriteText(c.source, std::string("BM logo from ") + c.source);
    ExportResult result = ExportSaver(Request("SaverData/logo.ini"), lines_);
    ASSERT_TRUE(result.ok) << result.message;
    auto pack = PackOf("SaverData/OUT/Saver.scr");
    EXPECT_EQ(Member(pack, "Data\\Bitmap\\Logo.bmp"), std::string("BM logo from ") + c.source) << c.ini;
    fs::remove(c.source);
  }
}

TEST_F(SaverExportTest, SecondExportReplacesTheFirstAndAFailedOneLeavesItWhole) {
  ASSERT_TRUE(ExportSaver(Request(), lines_).ok);
  WriteText("SaverData/OUT/stale.txt", "from before");
  fs::remove("Data/Textures/rock.png");
  ExportResult second = ExportSaver(Request(), lines_);
  ASSERT_TRUE(second.ok) << second.message;
  EXPECT_FALSE(fs::exists("SaverData/OUT/stale.txt"));
  auto pack = PackOf("SaverData/OUT/Saver.scr");
  EXPECT_EQ(Member(pack, "Data\\Textures\\rock.png"), "<missing>");  // a missing source is skipped
  EXPECT_EQ(second.skipped.front(), "Data\\Textures\\rock.png");

  // A template whose resource table is damaged fails after the pack is made.
  const std::string before = ReadText("SaverData/OUT/Saver.scr");
  std::string damaged = "\x7F" "ELF";
  damaged += std::string(20, '\xFF') + "KETRARES";
  WriteText("saver-template", damaged);
  ExportResult failed = ExportSaver(Request(), lines_);
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.message.find("writing the saver"), std::string::npos) << failed.message;
  EXPECT_EQ(ReadText("SaverData/OUT/Saver.scr"), before);
  EXPECT_EQ(Tree("SaverData/OUT"),
            (std::vector<std::string>{"Saver.png", "Saver.scr", "Saver.scr.xml", "install.sh", "settings.txt"}));
  for (const auto& e : fs::directory_iterator("SaverData"))
    EXPECT_EQ(e.path().filename().string().find(".OUT.export"), std::string::npos) << e.path();
}

TEST_F(SaverExportTest, RefusedDescriptionsTouchNothing) {
  fs::path outside = fs::path(temp_.path) / "outside";
  WriteText(outside / "keep.txt", "precious");
  WriteText("SaverData/x/keep.txt", "inside");
  WriteText("x/keep.txt", "beside");
  fs::create_directory_symlink(outside, "SaverData/link_out");
  const std::string absolute = (outside / "x").string();
  struct Case {
    std::string outDirectory;
    const char* message;
  } cases[] = {
      {"../x", "goes up a folder"},
      {absolute, "is an absolute path"},
      {"link_out", "leaves the folder"},
      {"link_out/OUT", "leaves the folder"},
      {".", "names the folder"},
  };
  for (const Case& c : cases) {
    WriteText("SaverData/bad.ini", "[EXPORT]\nOutDirectory=" + c.outDirectory + "\n");
    ExportResult result = ExportSaver(Request("SaverData/bad.ini"), lines_);
    EXPECT_FALSE(result.ok) << c.outDirectory;
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
  }
  EXPECT_EQ(ReadText(outside / "keep.txt"), "precious");
  EXPECT_EQ(Tree(outside), (std::vector<std::string>{"keep.txt"}));
  EXPECT_EQ(ReadText("x/keep.txt"), "beside");
  EXPECT_EQ(ReadText("SaverData/x/keep.txt"), "inside");

  // A description whose output folder holds what the export reads.
  WriteText("SaverData/data.ini", "[EXPORT]\nOutDirectory=cfg\n");
  ExportResult result = ExportSaver(Request("SaverData/data.ini"), lines_);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("inside the output folder"), std::string::npos) << result.message;
  EXPECT_TRUE(fs::exists("SaverData/cfg/settings.txt"));

  // A saver named as a file written beside it would be overwritten by it.
  for (const char* name : {"settings.txt", "Saver.PNG", "install.sh"}) {
    WriteText("SaverData/name.ini", std::string("[EXPORT]\nSaverFileName=") + name + "\n");
    result = ExportSaver(Request("SaverData/name.ini"), lines_);
    EXPECT_FALSE(result.ok) << name;
    EXPECT_NE(result.message.find("is the name of a file written beside the saver"), std::string::npos)
        << result.message;
  }

  // No scene file known: nothing happens, and it is said.
  ExportRequest request = Request();
  request.sceneFile.clear();
  result = ExportSaver(request, lines_);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("no scene file"), std::string::npos);
  EXPECT_FALSE(fs::exists("SaverData/OUT"));
}

TEST_F(SaverExportTest, SceneFilesOutsideTheWorkingFolderStayOut) {
  WriteText(fs::path(temp_.path) / "secret.txt", "secret");
  ExportRequest request = Request();
  request.files.push_back("../secret.txt");
  request.files.push_back("/etc/hostname");
  ExportResult result = ExportSaver(request, lines_);
  ASSERT_TRUE(result.ok) << result.message;
  for (const auto& [name, bytes] : PackOf("SaverData/OUT/Saver.scr")) {
    EXPECT_EQ(name.find("secret"), std::string::npos) << name;
    EXPECT_EQ(name.find("hostname"), std::string::npos) << name;
  }
  EXPECT_FALSE(fs::exists(fs::path(temp_.path) / "secret.txt.new"));
  EXPECT_EQ(std::count_if(lines_.lines.begin(), lines_.lines.end(),
                          [](const std::string& l) { return l.rfind("refused", 0) == 0; }),
            2);
}

TEST_F(SaverExportTest, EditorTexturesAreLeftOutOfTheCachedFiles) {
  WriteText("Data/Editor/Meshes/gizmo.png", "x");
  WriteText("Data/GUI/skin.png", "x");
  DevicelessServices offline;
  offline.services.textures.Load("rock.png", "Data\\Textures\\", true);
  offline.services.textures.Load("gizmo.png", "Data/Editor/Meshes/", true);
  offline.services.textures.Load("skin.png", "Data\\GUI\\", true);
  ExportFileList files;
  AddCachedFiles(offline.services, nullptr, ExportKind::kSaver, files);
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"Data\\Textures\\rock.png"}));

  struct Case {
    const char* name;
    bool editor;
  } cases[] = {{"Data/Editor/Meshes/a.png", true}, {"Data\\Editor\\b.png", true}, {"Data/GUI/c.png", true},
               {"Data\\GUI\\d.png", true},          {"Data/Textures/e.png", false}, {"Data/Guide/f.png", false}};
  for (const Case& c : cases) EXPECT_EQ(IsEditorFile(c.name), c.editor) << c.name;
}

TEST_F(SaverExportTest, DataExportCollectsTheSceneAndItsFilesIntoOut) {
  WriteText("Out/old.txt", "old");
  ExportDataRequest request;
  request.sceneFile = "Data/Scenes/island.xml";
  request.files = {"Data\\Meshes\\rock.EMD", "Data/Textures/rock.png"};
  ExportResult result = ExportData(request, lines_);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(Tree("Out"), (std::vector<std::string>{"Data", "Data/Meshes", "Data/Meshes/rock.EMD", "Data/Scenes",
                                                   "Data/Scenes/island.xml", "Data/Textures",
                                                   "Data/Textures/rock.png"}));
  request.outFolder = "../Out";
  EXPECT_FALSE(ExportData(request, lines_).ok);
}

TEST_F(SaverExportTest, CommandLineRefusesWithAMessageAndExitCode) {
  std::string program = "ketra3d-editor", option = "--export", ini = "SaverData/missing.ini",
              scene = "Data/Scenes/island.xml";
  char* usage[] = {program.data(), option.data(), ini.data()};
  EXPECT_EQ(RunExportCommand(3, usage), 2);
  char* missing[] = {program.data(), option.data(), ini.data(), scene.data()};
  ::setenv("KETRA3D_SAVER_TEMPLATE", "saver-template", 1);
  testing::internal::CaptureStderr();
  int status = RunExportCommand(4, missing);
  std::string errors = testing::internal::GetCapturedStderr();
  ::unsetenv("KETRA3D_SAVER_TEMPLATE");
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors.find("export failed: cannot read the export description SaverData/missing.ini"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists("SaverData/OUT"));
}

// A scene written by hand: a music node whose start piece is on disk in
// another letter case and whose loop piece is missing, a sound effect, and
// an animated camera with its key file.
constexpr const char kSoundScene[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Scene>
  <SceneObjects>
    <Node>
      <Name val="Music"></Name>
      <Type val="Music"></Type>
      <Properties>
        <Start_filname val="START.ogg"></Start_filname>
        <Start_path val="Data/Sound/"></Start_path>
        <Loop_filname val="loop.ogg"></Loop_filname>
        <Loop_path val="Data/Sound/"></Loop_path>
      </Properties>
    </Node>
    <Node>
      <Name val="Surf"></Name>
      <Type val="SFX"></Type>
      <Properties>
        <SFX_filname val="surf.wav"></SFX_filname>
        <SFX_path val="Data\Sound\"></SFX_path>
      </Properties>
    </Node>
    <Node>
      <Name val="Fly"></Name>
      <Type val="AnimatedCamera"></Type>
      <Properties>
        <CMD_File_filname val="fly.ecm"></CMD_File_filname>
        <CMD_File_path val="Data/Cameras/"></CMD_File_path>
      </Properties>
    </Node>
  </SceneObjects>
</Scene>
)";

TEST_F(SaverExportTest, CommandLineCollectsWhatTheSceneNamesWhateverItsLetterCase) {
  WriteText("Data/Scenes/sound.xml", kSoundScene);
  WriteText("Data/sound/start.ogg", "start");
  WriteText("Data/Sound/surf.wav", "surf");
  WriteText("Data/Cameras/fly.ecm", "keys");
  ExportFileList files;
  std::string error;
  ASSERT_TRUE(CollectSceneFiles("Data/Scenes/sound.xml", ExportKind::kSaver, files, error)) << error;
  auto has = [&](const std::string& name) {
    return std::find(files.Names().begin(), files.Names().end(), name) != files.Names().end();
  };
  EXPECT_TRUE(has("Data/Sound/START.ogg"));
  EXPECT_TRUE(has("Data\\Sound\\surf.wav"));
  EXPECT_TRUE(has("Data/Cameras/fly.ecm"));
  EXPECT_FALSE(has("Data/Sound/loop.ogg"));  // not on disk: nothing to take along
  EXPECT_EQ(FindOnDisk("data\\SOUND\\Start.OGG"), "Data/sound/start.ogg");
  EXPECT_EQ(FindOnDisk("Data/Sound/loop.ogg"), "");

  ExportRequest request = Request();
  request.sceneFile = "Data/Scenes/sound.xml";
  request.files = files.Names();
  ExportResult result = ExportSaver(request, lines_);
  ASSERT_TRUE(result.ok) << result.message;
  auto pack = PackOf("SaverData/OUT/Saver.scr");
  // Named in the pack as the loaders ask for it; read from the file on disk.
  EXPECT_EQ(Member(pack, "Data\\Sound\\START.ogg"), "start");
  EXPECT_EQ(Member(pack, "Data\\Sound\\surf.wav"), "surf");
  EXPECT_EQ(Member(pack, "Data\\Cameras\\fly.ecm"), "keys");
}

}  // namespace
