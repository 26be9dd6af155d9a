// The panels' dialogs and pictures through the editor's controls: file
// requests reaching the dialogs and their answers (a cancel changes
// nothing), the default extension of save dialogs, the colour picker opened
// on a panel's channels, and picture controls given a texture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_panel_dialogs.h"
#include "gui/dialogs.h"
#include "gui/gui_manager.h"
#include "gui/gui_panel_controls.h"
#include "platform/file_chooser.h"
#include "platform/input_devices.h"
#include "render/texture_cache.h"

namespace {

TEST(SaveDialogName, TheDefaultExtensionIsAddedOnlyToANameWithoutOne) {
  struct Case {
    const char* path;
    const char* extension;
    const char* result;
  };
  for (const Case& c : {Case{"/w/Data/Shaders/EMD/shiny", "mtl", "/w/Data/Shaders/EMD/shiny.mtl"},
                        Case{"/w/shiny", ".mtl", "/w/shiny.mtl"},  // the dot is not doubled
                        Case{"/w/shiny.mtl", "mtl", "/w/shiny.mtl"},
                        Case{"/w/shiny.txt", "mtl", "/w/shiny.txt"},  // a typed extension wins
                        Case{"/w/a.b/shiny", "mtl", "/w/a.b/shiny.mtl"},  // a dot in a folder is no extension
                        Case{"/w/.hidden", "mtl", "/w/.hidden.mtl"},
                        Case{"/w/shiny", "", "/w/shiny"}, Case{"/w/shiny", nullptr, "/w/shiny"}}) {
    EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.result)
        << c.path << " " << (c.extension != nullptr ? c.extension : "null");
  }
}

class PanelDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui.Init("", "");
    gui.CreateWindow("IDW_Host", 0, 0, 300, 300);
    gui.CreateStatic("IDW_Host", "IDTST_Pic", 10, 10, 64, 64);
  }
  GuiManager gui{nullptr, nullptr};
  FakePanelDialogs dialogs;
  GuiPanelControls controls{gui, dialogs};
};

TEST_F(PanelDialogsTest, FileDialogsGetTheRequestAndACancelLeavesTheCallersValues) {
  FileRequest request;
  request.title = "Save material to file";
  request.startSubfolder = "\\Data\\Shaders\\EMD\\";
  request.filter = "*.mtl";
  request.defaultExtension = "mtl";
  std::string name = "kept", folder = "kept/";
  EXPECT_FALSE(controls.ChooseSaveFile(request, name, folder));  // no answer: cancelled
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(folder, "kept/");
  dialogs.answer = "shiny.mtl", dialogs.answerFolder = "Data/Shaders/EMD/";
  EXPECT_TRUE(controls.ChooseSaveFile(request, name, folder));
  EXPECT_EQ(name, "shiny.mtl");
  EXPECT_EQ(folder, "Data/Shaders/EMD/");
  request = FileRequest();
  request.filter = "*.emd";
  dialogs.answer = "tree.emd", dialogs.answerFolder = "";
  EXPECT_TRUE(controls.ChooseFile(request, name, folder));
  EXPECT_EQ(name, "tree.emd");
  EXPECT_EQ(folder, "");
  EXPECT_EQ(dialogs.requests, (std::vector<std::string>{"save|\\Data\\Shaders\\EMD\\|Save material to file|*.mtl|mtl",
                                                        "save|\\Data\\Shaders\\EMD\\|Save material to file|*.mtl|mtl",
                                                        "open||Open File|*.emd|"}));
  controls.ShowMessage("Can't use this name", "Erorroe");
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Erorroe|Can't use this name"}));
}

TEST_F(PanelDialogsTest, WithoutADisplayThePlatformDialogsAnswerCancelled) {
  // Without a display the GTK choosers cannot open; with one they would wait for a person.
  if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) GTEST_SKIP() << "a display";
  GuiPanelControls platform{gui};
  std::string name = "kept", folder = "kept/";
  EXPECT_FALSE(platform.ChooseFile(FileRequest(), name, folder));
  EXPECT_FALSE(platform.ChooseSaveFile(FileRequest(), name, folder));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(folder, "kept/");
}

TEST_F(PanelDialogsTest, TheColourPickerEditsThePanelsChannelsLiveAndCancelPutsThemBack) {
  float r = 0.25f, g = 0.5f, b = 1;
  ASSERT_TRUE(controls.ChooseColour(&r, &g, &b, nullptr));  // no alpha of its own
  EXPECT_TRUE(controls.ColourPickerOpen());
  EXPECT_TRUE(gui.IsVisible("IDD_ColorPicker"));
  float r2 = 0, g2 = 0, b2 = 0;
  EXPECT_FALSE(controls.ChooseColour(&r2, &g2, &b2, nullptr));  // one picker at a time
  auto* picker = static_cast<ColorPickerWindow*>(gui.FindWidget("IDD_ColorPicker"));
  ASSERT_NE(picker, nullptr);
  picker->R = 1, picker->G = 0, picker->B = 0;
  InputState none;
  gui.Update(none, true, 1000);
  EXPECT_FLOAT_EQ(r, 1);  // the picker writes the channels every frame
  EXPECT_FLOAT_EQ(g, 0);
  gui.Update(none, true, 1040);
  gui.Notify(gui.FindWidget("IDD_CPKR_CANCEL"), kEventLeftUp);
  gui.UpdateKeys(none);
  EXPECT_FALSE(controls.ColourPickerOpen());
  EXPECT_FLOAT_EQ(r, 0.25f);
  EXPECT_FLOAT_EQ(g, 0.5f);
  EXPECT_FLOAT_EQ(b, 1);
}

TEST_F(PanelDialogsTest, APictureControlDrawsTheGivenTexture) {
  TextureRef texture;
  std::snprintf(texture.name, sizeof texture.name, "%s", "sky_up.jpg");
  texture.index = 7;
  controls.SetImage("IDTST_Pic", texture);
  EXPECT_EQ(gui.GetImage("IDTST_Pic").index, 7);
  EXPECT_STREQ(gui.GetImage("IDTST_Pic").name, "sky_up.jpg");
  controls.SetImage("IDTST_Pic", TextureRef());
  EXPECT_EQ(gui.GetImage("IDTST_Pic").index, -1);
  controls.SetImage("IDTST_Missing", texture);  // no such control: nothing happens
}

}  // namespace
