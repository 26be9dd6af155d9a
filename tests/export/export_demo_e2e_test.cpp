// The shipped demo exported from the command line, end to end: the new
// saver's pack holds the scene and every member it needs, and played
// headless it draws the same frames as the shipped saver at the same seed
// and step. A refused description fails the command with a message.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../app/saver_process.h"
#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "platform/image_io.h"

namespace {

namespace fs = std::filesystem;

// The demo's description: its pictures and texts where the demo keeps them.
constexpr const char kDemoIni[] =
    "[EXPORT]\nOutDirectory=OUT\nSaverFileName=Island.scr\nSettings=Data\\cfg\\settings.txt\n"
    "Icon=Data\\Bitmap\\Logo.bmp\n"
    "[DIALOG]\nDialog_text=Data\\cfg\\Text.txt\n"
    "[DIGITS]\ndigits=Data\\Digits\\digits.tga\n"
    "[Clock]\nTable=Data\\Clock\\Table.tga\nHourArrow=Data\\Clock\\HourArrow.tga\n"
    "MinuteArrow=Data\\Clock\\MinuteArrow.tga\nSecondArrow=Data\\Clock\\SecondArrow.tga\n"
    "[LOADER]\nLoader=Data\\Notification\\Loader.jpg\nCorner_ld=Data\\Notification\\loader_ld.tga\n"
    "Corner_lu=Data\\Notification\\loader_lu.tga\nCorner_rd=Data\\Notification\\loader_rd.tga\n"
    "Corner_ru=Data\\Notification\\loader_ru.tga\n";

// The export is slow, so it runs once for the whole suite and its result sits in static members,
// because gtest builds a new fixture object for every test. Each test first asserts the export's
// status, so a failed export fails every test here with its output, not just the first.
class DemoExport : public ::testing::Test {
 protected:
  // One export for the suite: a copy of the demo's staged pack folder (the
  // editor's working folder), the description in it, the command run there.
  static void SetUpTestSuite() {
    // Allocated here and deleted in TearDownTestSuite, so the folder outlives each test's fixture
    // object and stays for the whole suite.
    folder_ = new TempFolder("ketra_export_demo_");
    work_ = fs::path(folder_->path) / "work";
    // The export writes OUT/ inside its working folder, so it runs on a recursive copy and the
    // build's staged folder is left as it was.
    fs::copy(fs::path(KETRA_BUILD_DIR) / "saver_pack_data", work_, fs::copy_options::recursive);
    // The description's relative paths, such as OUT and Data\cfg\settings.txt, resolve against
    // this copied folder. The temporary stream is flushed and closed at the end of the statement,
    // before the command reads the file.
    std::ofstream(work_ / "export.ini") << kDemoIni;
    const auto start = std::chrono::steady_clock::now();
    // The command goes through a shell that changes into the working folder first, because
    // export.ini and Data/Scene.xml are given relative to it. Quote keeps paths with blanks whole.
    export_ = new CommandResult(RunCommand("cd " + Quote(work_.string()) + " && " + Quote(ToolPath("ketra3d-editor")) +
                                           " --export export.ini Data/Scene.xml"));
    std::printf("demo export: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // If SetUpTestSuite stopped before RunCommand returned, export_ is still null, and deleting a
  // null pointer does nothing.
  static void TearDownTestSuite() {
    delete export_;
    delete folder_;
  }

  // Plays a saver headless for frames frames of 40 ms at seed 3; the
  // screenshot of every 50th frame lands in out.
  static void Play(const std::string& program, const fs::path& out, int frames) {
    fs::create_directories(out);
    SaverProcess saver;
    saver.program = program;
    // Both savers get the same settings, so a frame depends only on its number and the data the
    // saver reads. The XDG folders point into out, so neither run shares configuration with the
    // other run or the user.
    ASSERT_TRUE(saver.Start({"/t"},
                            {"SDL_VIDEODRIVER=offscreen", "KETRA3D_NO_MESSAGE_BOX=1", "KETRA3D_NOVSYNC=1",
                             "KETRA3D_FIXED_STEP=40", "KETRA3D_SEED=3", "KETRA3D_STATS=1",
                             "KETRA3D_FRAMES=" + std::to_string(frames), "XDG_RUNTIME_DIR=" + out.string(),
                             "XDG_CONFIG_HOME=" + (out / "config").string(),
                             "KETRA3D_SCREENSHOT=" + (out / "f.png").string(), "KETRA3D_SCREENSHOT_EVERY=50"},
                            out.string()));
    // A fatal assertion in a helper returns only from Play. The calling test goes on and then
    // fails at ReadImage, with this message shown first.
    ASSERT_EQ(saver.Wait(600), 0);
    // A pack missing a file is caught here by the stats line, and not only as a difference between
    // the frames.
    EXPECT_NE(saver.Output().find("failed_members: 0\n"), std::string::npos) << program << "\n" << saver.Output();
  }

  static TempFolder* folder_;
  static fs::path work_;
  static CommandResult* export_;
};

TempFolder* DemoExport::folder_ = nullptr;
fs::path DemoExport::work_;
CommandResult* DemoExport::export_ = nullptr;

TEST_F(DemoExport, PackHoldsTheSceneAndEveryMemberItNeeds) {
  // If the export itself failed, nothing below can be checked, so its output is shown here
  // instead.
  ASSERT_EQ(export_->status, 0) << export_->output;
  EXPECT_NE(export_->output.find("ketra3d-editor: exported "), std::string::npos) << export_->output;
  const std::string saver = (work_ / "OUT/Island.scr").string();
  CommandResult list = RunTool("ketra3d-pack", "list --from-exe " + Quote(saver));
  ASSERT_EQ(list.status, 0) << list.output;
  // The scene is stored under the fixed member name Data\scene.xml, whatever its source was called
  // (Data/Scene.xml here).
  EXPECT_NE(list.output.find("\nData\\scene.xml "), std::string::npos) << list.output;
  for (const char* member : {"Data\\cfg\\settings.txt", "Data\\cfg\\Text.txt", "Data\\Clock\\Table.tga",
                             "Data\\Notification\\loader_ru.tga", "Data\\Shaders\\EMD\\Phong.fxo",
                             "Data\\Textures\\fresnel_water_linear.bmp", "Data\\Sound\\waves.ogg",
                             "Data\\Bitmap\\Logo.bmp"})
    EXPECT_NE(list.output.find(std::string("\n") + member + " "), std::string::npos) << member;
  // Editor-only files under Data\GUI must not travel with the saver.
  EXPECT_EQ(list.output.find("Data\\GUI"), std::string::npos);

  // Every member the scene names is in the pack.
  const std::string unpacked = (fs::path(folder_->path) / "unpacked").string();
  ASSERT_EQ(RunTool("ketra3d-pack", "unpack --from-exe " + Quote(saver) + " " + Quote(unpacked)).status, 0);
  // Checks the scene against the unpacked tree, not the working folder, so a file missing from the
  // pack shows up as missing.
  CommandResult members = RunTool("ketra3d-scene", "members " + Quote(unpacked) + " Data/scene.xml");
  EXPECT_EQ(members.status, 0) << members.output;
  EXPECT_NE(members.output.find(" members, 0 missing"), std::string::npos) << members.output;
  // No staged Data folder may be left in the output. The icon is named after the saver, Island.png
  // for Island.scr.
  EXPECT_FALSE(fs::exists(work_ / "OUT/Data"));
  EXPECT_TRUE(fs::exists(work_ / "OUT/Island.png"));
}

TEST_F(DemoExport, ExportedSaverDrawsTheShippedSaversFrames) {
  ASSERT_EQ(export_->status, 0) << export_->output;
  const fs::path runs = fs::path(folder_->path) / "runs";
  Play(ToolPath("ketra3d-saver"), runs / "shipped", 150);
  Play((work_ / "OUT/Island.scr").string(), runs / "exported", 150);
  // With a screenshot every 50th frame over 150 frames, these three files are each run's only
  // captures.
  for (const char* frame : {"f-00050.png", "f-00100.png", "f-00150.png"}) {
    std::vector<uint32_t> shipped, exported;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(ReadImage((runs / "shipped" / frame).string(), shipped, w1, h1)) << frame;
    ASSERT_TRUE(ReadImage((runs / "exported" / frame).string(), exported, w2, h2)) << frame;
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    size_t differing = 0;
    // The loop runs only to the shorter of the two pixel arrays, so a size mismatch, already
    // reported above, cannot index past the end. Each differing pixel adds a bool that counts as
    // 1.
    for (size_t i = 0; i < std::min(shipped.size(), exported.size()); ++i) differing += shipped[i] != exported[i];
    EXPECT_EQ(differing, 0u) << frame;
  }
}

// Needs the good export first, so an OUT/Island.scr exists whose write time can show it was not
// touched.
TEST_F(DemoExport, RefusedDescriptionFailsTheCommandAndLeavesTheOutputAlone) {
  ASSERT_EQ(export_->status, 0) << export_->output;
  std::ofstream(work_ / "bad.ini") << "[EXPORT]\nOutDirectory=..\\elsewhere\n";
  const auto before = fs::last_write_time(work_ / "OUT/Island.scr");
  CommandResult bad = RunCommand("cd " + Quote(work_.string()) + " && " + Quote(ToolPath("ketra3d-editor")) +
                                 " --export bad.ini Data/Scene.xml");
  // Status 1 is a refused export; a wrong argument count gives 2.
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("export failed: [EXPORT] OutDirectory: \"..\\elsewhere\" goes up a folder"),
            std::string::npos)
      << bad.output;
  // From work/, the refused "..\elsewhere" would land at folder_/elsewhere, so nothing may appear
  // there.
  EXPECT_FALSE(fs::exists(fs::path(folder_->path) / "elsewhere"));
  EXPECT_EQ(fs::last_write_time(work_ / "OUT/Island.scr"), before);
}

}  // namespace
