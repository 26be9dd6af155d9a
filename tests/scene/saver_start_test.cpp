// The saver's scene start-up from its media pack: the scene file is staged to
// a temporary file that is always deleted, loaded, and play starts in every
// case; triggers from the pack's scene then fire on time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "media/archive_writer.h"
#include "nodes/all_types.h"
#include "probe_types.h"
#include "scene/saver_start.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// The pack's scene sets xc to 4 and holds a probe named "Lamp" and a trigger. After 2 seconds the
// trigger sends Hide to "lamp".
const char kScene[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Scene>
  <xc val="4.000000"></xc>
  <SceneObjects>
    <Node><Name val="Lamp"></Name><Type val="Probe"></Type><Properties></Properties></Node>
    <Node><Name val="T"></Name><Type val="Triger"></Type>
      <Properties>
        <TimeToSend val="2.000000"></TimeToSend>
        <command><Node val="lamp"></Node><command val="Hide"></command></command>
      </Properties>
    </Node>
  </SceneObjects>
</Scene>
)";

// The fixture points TMPDIR at a fresh folder, so any file staged from the pack lands where
// FilesLeft can count it. TearDown restores the old value, or unsets the variable when the old
// value was empty, and then deletes the folder.
class PackScene : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("ketra-pack-scene-");
    ASSERT_FALSE(folder_.empty());
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old != nullptr ? old : "";
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (oldTmp_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

  // Builds a one-member archive. `pack_` keeps the bytes alive, so the returned view is valid only
  // until the next Pack call or the end of the test.
  PackView Pack(const std::string& member, const std::string& text) {
    ArchiveWriter writer;
    EXPECT_TRUE(writer.AddFile(member, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0));
    pack_ = writer.Finish();
    return {pack_.data(), pack_.size()};
  }

  // Counts every entry in the temporary folder; `(void)entry` only marks the loop variable as
  // used.
  int FilesLeft() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) (void)entry, ++count;
    return count;
  }

  std::string folder_, oldTmp_;
  std::vector<uint8_t> pack_;
};

// 128 frames of 1/64 s add up to exactly 2.0 s, and the lamp is still shown. The trigger fires
// only on the 129th frame, once the elapsed time is past TimeToSend rather than equal to it.
TEST_F(PackScene, LoadsPlaysAndDeletesTheStagedFile) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  EXPECT_EQ(PlaySceneFromPack(scene, Pack("Data\\Scene.xml", kScene)), PackSceneResult::kLoaded);
  EXPECT_EQ(FilesLeft(), 0);
  EXPECT_TRUE(scene.IsPlaying());
  ASSERT_EQ(scene.ObjectCount(), 2);
  EXPECT_EQ(scene.View().xc, 4);
  EXPECT_TRUE(scene.ObjectAt(1)->IsActive());  // play start applied ActiveOnStartUp

  // The trigger fires in the first frame past two seconds.
  SceneNode* lamp = scene.FindNodeByName("Lamp");
  for (int frame = 1; frame <= 128; ++frame) scene.Update(1.0f / 64);
  EXPECT_TRUE(lamp->IsVisible());
  scene.Update(1.0f / 64);
  EXPECT_FALSE(lamp->IsVisible());
}

// The member is stored with forward slashes and different letter case, yet it is still found and
// loaded as the scene.
TEST_F(PackScene, MemberNamesMatchAsThePackDoes) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  EXPECT_EQ(PlaySceneFromPack(scene, Pack("data/scene.XML", kScene)), PackSceneResult::kLoaded);
  EXPECT_EQ(scene.ObjectCount(), 2);
}

// The cases are truncated XML, a wrong root element and empty text. Each one reports kLoadFailed
// and leaves no staged file behind. Play starts on an empty scene, which must then survive an
// Update and a Render.
TEST_F(PackScene, MalformedSceneIsDeletedAndPlayStillStarts) {
  const char* texts[] = {"<Scene><SceneObjects>", "<NotAScene/>", ""};
  for (const char* text : texts) {
    DevicelessServices offline;
    Scene scene(ProbeRegistry(), offline);
    scene.Initialise();
    EXPECT_EQ(PlaySceneFromPack(scene, Pack("Data\\Scene.xml", text)), PackSceneResult::kLoadFailed) << text;
    EXPECT_EQ(FilesLeft(), 0) << text;
    EXPECT_TRUE(scene.IsPlaying());
    EXPECT_EQ(scene.ObjectCount(), 0);
    scene.Update(0.1f);
    scene.Render(true);
  }
}

// Two cases both report kMissing and still start play: a pack without the scene member, and an
// empty PackView on a scene that was never initialised. No temporary file is created in either
// case.
TEST_F(PackScene, MissingSceneLeavesAnEmptyPlayingScene) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  EXPECT_EQ(PlaySceneFromPack(scene, Pack("Data\\Other.xml", kScene)), PackSceneResult::kMissing);
  EXPECT_TRUE(scene.IsPlaying());
  DevicelessServices noPackOffline;
  Scene noPack{ProgramTypes(), noPackOffline};
  EXPECT_EQ(PlaySceneFromPack(noPack, PackView{}), PackSceneResult::kMissing);
  EXPECT_TRUE(noPack.IsPlaying());
  EXPECT_EQ(FilesLeft(), 0);
}

}  // namespace
