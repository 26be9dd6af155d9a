// Camera node types and the camera key file: StaticCamera drift bounds and
// view, its PropertySet in scene files, AnimatedCamera playback between keys,
// key file reading (counts checked against the bytes) and writing, and the
// CameraTrack's scene XML.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "camera_test_helpers.h"
#include "media/archive_writer.h"
#include "model/camera_keys.h"
#include "nodes/all_types.h"
#include "nodes/camera/animated_camera.h"
#include "nodes/camera/camera_track.h"
#include "nodes/camera/static_camera.h"
#include "base/quaternion.h"
#include "base/fixed_text.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Each test gets its own scene built on device-less services and initialised before any node is
// made; Create makes a node from its type name, casts it to the requested class, names it and adds
// it to the scene.
class CameraNodes : public ::testing::Test {
 protected:
  CameraNodes() { scene.Initialise(); }
  template <class T>
  T* Create(const char* type, const char* name) {
    auto* node = dynamic_cast<T*>(scene.CreateNode(type));
    node->SetName(name);
    scene.AddNode(node);
    return node;
  }
  // Declared before the scene so that, by member order, the services exist when the scene is
  // constructed with them.
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

// [SECTION] StaticCamera

TEST_F(CameraNodes, StaticCameraShowsItsPositionAndDirection) {
  auto* camera = Create<StaticCamera>("StaticCamera", "cam");
  camera->SetPosition(1, 2, 3);
  camera->rotation = MatrixRotationY(0.7853982f);  // +z turned halfway to +x: yaw 45
  Viewpoint view;
  camera->ComputeView(view);
  // The position is copied straight into the view, so exact float equality holds.
  EXPECT_EQ(view.xc, 1);
  EXPECT_EQ(view.yc, 2);
  EXPECT_EQ(view.zc, 3);
  EXPECT_NEAR(view.alpha, 45, 1e-3);
  EXPECT_NEAR(view.betta, 0, 1e-3);
}

TEST_F(CameraNodes, StaticCameraDriftStaysWithinItsRange) {
  // Seeding the C library generator gives each run the same sequence, so the drift and its maxima
  // repeat.
  std::srand(7);
  auto* camera = Create<StaticCamera>("StaticCamera", "cam");
  camera->animate = true;
  camera->animSpeed = 4;
  camera->animRange = 3;
  float maxYaw = 0, maxPitch = 0;
  // With 64 steps to a second (32 steps are 500 ms below), this runs 20 seconds of drift.
  for (int i = 0; i < 64 * 20; ++i) {
    camera->Update(kStep, kSceneUpdateTag);
    camera->ComputeAngles();
    float dy = camera->yaw - 90, dp = camera->pitch;  // the base direction +z: yaw 90, pitch 0
    // The bound is the animRange of 3 degrees plus a little float slack, on both yaw and pitch.
    ASSERT_LE(std::fabs(dy), 3.0001f) << i;
    ASSERT_LE(std::fabs(dp), 3.0001f) << i;
    maxYaw = std::max(maxYaw, std::fabs(dy));
    maxPitch = std::max(maxPitch, std::fabs(dp));
  }
  // Staying near zero would also pass the bounds, so these check that the view really moves.
  EXPECT_GT(maxYaw, 1.0f) << "the view drifts";
  EXPECT_GT(maxPitch, 1.0f);
}

TEST_F(CameraNodes, StaticCameraWithoutAnimateDoesNotDriftAndCountsDownWhilePlaying) {
  auto* camera = Create<StaticCamera>("StaticCamera", "cam");
  // With no time set, the shot here comes out at 3 seconds.
  camera->BeginShot();
  EXPECT_EQ(camera->RemainingTime(), 3);
  camera->Update(1, kSceneUpdateTag);
  EXPECT_EQ(camera->RemainingTime(), 3) << "not playing: no count-down";
  scene.StartPlaying();
  // 256 steps are 4 seconds, one more than the shot, so the count-down must stop at 0 and not go
  // negative.
  for (int i = 0; i < 64 * 4; ++i) {
    camera->Update(kStep, kSceneUpdateTag);
    camera->ComputeAngles();
    ASSERT_NEAR(camera->yaw, 90, 1e-4);
  }
  EXPECT_EQ(camera->RemainingTime(), 0) << "never below 0";
}

TEST_F(CameraNodes, StaticCameraPropertiesTravelThroughSceneFiles) {
  // Element names, including the Triger spelling, are read as written, so this text must match
  // them exactly.
  const char* text = R"(<Scene><SceneObjects>
    <Node><Name val="cam"/><Type val="StaticCamera"/><Properties>
      <x val="1"/><y val="2"/><z val="3"/>
      <time val="4.5"/><FOV val="60"/><Animate val="1"/><AnimSpeed val="2"/><AnimRange val="7"/>
      <Str_Triger val="go"/><End_Triger val="stop"/>
    </Properties></Node>
    <Node><Name val="anim"/><Type val="AnimatedCamera"/><Properties>
      <CMD_File_filname val="fly.ecm"/><CMD_File_path val="Data/Cameras/"/><Str_Triger val="s"/>
    </Properties></Node>
  </SceneObjects></Scene>)";
  ASSERT_EQ(scene.LoadSceneFromText(text, std::strlen(text)), kSceneLoaded);
  ASSERT_EQ(scene.ObjectCount(), 2);
  auto* camera = dynamic_cast<StaticCamera*>(scene.ObjectAt(0));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->time, 4.5f);
  EXPECT_EQ(camera->fov, 60);
  EXPECT_TRUE(camera->animate);
  EXPECT_EQ(camera->animSpeed, 2);
  EXPECT_EQ(camera->animRange, 7);
  EXPECT_STREQ(camera->startTriger, "go");
  EXPECT_STREQ(camera->endTriger, "stop");
  EXPECT_EQ(camera->position[2], 3);
  auto* anim = dynamic_cast<AnimatedCamera*>(scene.ObjectAt(1));
  ASSERT_NE(anim, nullptr);
  EXPECT_STREQ(anim->cmdFile.file, "fly.ecm");
  EXPECT_STREQ(anim->cmdFile.folder, "Data/Cameras/");
  EXPECT_TRUE(anim->keys.keys.empty()) << "a missing key file leaves the camera without keys";
  // The triggers they activate, for scene checks; an empty name is no target.
  std::vector<const char*> targets;
  // The start target comes before the end one.
  camera->ListCommandTargets(targets);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_STREQ(targets[0], "go");
  EXPECT_STREQ(targets[1], "stop");
  targets.clear();
  anim->ListCommandTargets(targets);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_STREQ(targets[0], "s");

  // Each search starts where the previous element was found, so this checks the saved order and
  // not just presence.
  std::string saved = scene.SaveSceneToText();
  const char* order[] = {"<time ", "<FOV ", "<Animate ", "<AnimSpeed ", "<AnimRange ", "<Str_Triger val=\"go\"",
                         "<End_Triger ", "<CMD_File_filname val=\"fly.ecm\"", "<CMD_File_path "};
  size_t at = 0;
  for (const char* element : order) {
    size_t found = saved.find(element, at);
    ASSERT_NE(found, std::string::npos) << element;
    at = found;
  }
}

// [SECTION] Camera key file

CameraKeys SampleKeys() {
  // The header fields are given distinct values so a round trip shows each one is kept.
  CameraKeys keys;
  keys.durationMs = 2000;
  keys.secondValue = 77;
  // Turned a quarter about z, so the camera's (0, -1, 0) looks along +x.
  Quaternion q = QuaternionRotationMatrix(MatrixRotationZ(1.5707963f));
  // Each key holds time in ms, fov, x, y, z and the four quaternion parts; position moves 0 to
  // (10, 20, 30) to (10, 20, 40) while the turn stays fixed.
  keys.keys.push_back({0, 1.0f, 0, 0, 0, q.x, q.y, q.z, q.w});
  keys.keys.push_back({1000, 2.0f, 10, 20, 30, q.x, q.y, q.z, q.w});
  keys.keys.push_back({2000, 2.0f, 10, 20, 40, q.x, q.y, q.z, q.w});
  return keys;
}

TEST(CameraKeyFile, WrittenFileReadsBack) {
  std::vector<uint8_t> bytes = WriteCameraKeys(SampleKeys());
  // The file is a fixed header plus one fixed-size record for each key, with nothing else.
  ASSERT_EQ(bytes.size(), kCameraKeysHeaderSize + 3 * kCameraKeySize);
  EXPECT_EQ(std::memcmp(bytes.data(), "ecm\0\0\3", 6), 0) << "magic, zero byte, version 0x0300 little-endian";
  CameraKeys read;
  std::string error;
  ASSERT_TRUE(ReadCameraKeys(bytes.data(), bytes.size(), read, error)) << error;
  EXPECT_EQ(read.durationMs, 2000);
  EXPECT_EQ(read.secondValue, 77);
  ASSERT_EQ(read.keys.size(), 3u);
  EXPECT_EQ(read.keys[1].timeMs, 1000);
  EXPECT_EQ(read.keys[1].fov, 2.0f);
  EXPECT_EQ(read.keys[2].z, 40);
  EXPECT_EQ(read.keys[2].qw, SampleKeys().keys[2].qw);
}

TEST(CameraKeyFile, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = WriteCameraKeys(SampleKeys());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  // Copies the good file with one byte changed, so each case differs from a valid file in one
  // place.
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  // From these cases the key count is a little-endian 32-bit value at bytes 14 to 17: 4 at byte 14
  // asks for one key more than the bytes hold, 0x80 in byte 17 makes it negative, 0x7F in byte 16
  // makes it huge. A trailing byte is accepted, a cut one is not.
  const Case cases[] = {
      {"good", good, true},
      {"trailing byte", longer, true},
      {"empty", {}, false},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 17), false},
      {"last key cut", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
      {"magic", with(0, 'E'), false},
      {"magic zero byte", with(3, 'x'), false},
      {"version", with(5, 2), false},
      {"count beyond the bytes", with(14, 4), false},
      {"negative count", with(17, 0x80), false},
      {"huge count", with(16, 0x7F), false},
  };
  for (const Case& c : cases) {
    CameraKeys keys;
    std::string error;
    EXPECT_EQ(ReadCameraKeys(c.bytes.data(), c.bytes.size(), keys, error), c.ok) << c.what;
    // A refused file must both explain itself and leave the key list empty, not half filled.
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.what;
      EXPECT_TRUE(keys.keys.empty()) << c.what;
    }
  }
  CameraKeys header;
  std::string error;
  // Only the header with its count set to 0 must still be read.
  std::vector<uint8_t> none(good.begin(), good.begin() + kCameraKeysHeaderSize);
  none[14] = 0;
  EXPECT_TRUE(ReadCameraKeys(none.data(), none.size(), header, error)) << "no keys is a valid file";
}

TEST(CameraKeyFile, DescribedForTheModelTool) {
  std::vector<uint8_t> bytes = WriteCameraKeys(SampleKeys());
  std::string out, error;
  ASSERT_TRUE(DescribeCameraKeys(bytes.data(), bytes.size(), out, error)) << error;
  // The description gives the version in hex, the length and the key count; secondValue is not
  // part of it.
  EXPECT_EQ(out, "format: camera keys\nversion: 0x0300\nlength_ms: 2000\nkeys: 3\n");
  // One byte short, the third key no longer fits, and the output stays empty rather than holding a
  // partial description.
  bytes.resize(bytes.size() - 1);
  out.clear();
  EXPECT_FALSE(DescribeCameraKeys(bytes.data(), bytes.size(), out, error));
  EXPECT_EQ(error, "key count larger than the file");
  EXPECT_TRUE(out.empty());
}

// [SECTION] AnimatedCamera

TEST_F(CameraNodes, AnimatedCameraInterpolatesBetweenKeys) {
  auto* camera = Create<AnimatedCamera>("AnimatedCamera", "anim");
  camera->SetKeys(SampleKeys());
  scene.StartPlaying();
  camera->BeginShot();
  // 2000 ms in the file gives a 2-second shot.
  EXPECT_FLOAT_EQ(camera->RemainingTime(), 2.0f);
  for (int i = 0; i < 32; ++i) camera->Update(kStep, kSceneUpdateTag);  // 500 ms
  Viewpoint view;
  camera->ComputeView(view);
  // At 500 ms the camera is halfway between key 0 at (0, 0, 0) and key 1 at (10, 20, 30), so (5,
  // 10, 15).
  EXPECT_NEAR(view.xc, 5, 1e-3);
  EXPECT_NEAR(view.yc, 10, 1e-3);
  EXPECT_NEAR(view.zc, 15, 1e-3);
  EXPECT_NEAR(view.alpha, 0, 1e-2) << "(0, -1, 0) turned a quarter about z looks along +x";
  EXPECT_NEAR(view.betta, 0, 1e-2);
  // The fov goes from 1.0 to 2.0 between the same keys, 1.5 halfway, and 1.5 times 57.29578 is
  // about 85.94 degrees.
  EXPECT_NEAR(camera->ShotFov(), 1.5f * 57.29578f, 1e-2) << "radians in the file, degrees on screen";
  EXPECT_NEAR(camera->RemainingTime(), 1.5f, 1e-5);
  for (int i = 0; i < 64; ++i) camera->Update(kStep, kSceneUpdateTag);  // 1500 ms
  camera->ComputeView(view);
  // At 1500 ms z is halfway from 30 to 40.
  EXPECT_NEAR(view.zc, 35, 1e-3);
  // 40 steps are 625 ms, reaching 2125 ms; wrapping to 125 ms puts z back near the start, at 3.75
  // with straight interpolation, well under 30.
  for (int i = 0; i < 40; ++i) camera->Update(kStep, kSceneUpdateTag);  // past 2000 ms: from the start again
  camera->ComputeView(view);
  EXPECT_LT(view.zc, 30);
  EXPECT_EQ(camera->RemainingTime(), 0);
}

TEST_F(CameraNodes, AnimatedCameraWithoutKeysLeavesTheViewAlone) {
  auto* camera = Create<AnimatedCamera>("AnimatedCamera", "anim");
  // Without keys the shot still has a positive length, though the view is left as it was passed
  // in.
  camera->BeginShot();
  EXPECT_GT(camera->RemainingTime(), 0) << "still a shot of some length";
  camera->Update(kStep, kSceneUpdateTag);
  // The fields fill in order xc, yc, zc, alpha, betta, so each check below finds its input value
  // unchanged.
  Viewpoint view{1, 2, 3, 4, 5};
  camera->ComputeView(view);
  EXPECT_EQ(view.xc, 1);
  EXPECT_EQ(view.alpha, 4);
  EXPECT_EQ(view.betta, 5);
}

TEST_F(CameraNodes, AnimatedCameraReadsItsKeyFileFromTheDisk) {
  TempFolder temp("camera_keys_");
  // An empty path means the folder could not be made.
  ASSERT_FALSE(temp.path.empty());
  const char* folder = temp.path.c_str();
  std::string path = std::string(folder) + "/fly.ecm";
  std::vector<uint8_t> bytes = WriteCameraKeys(SampleKeys());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  auto* camera = Create<AnimatedCamera>("AnimatedCamera", "anim");
  // The folder keeps a trailing slash and the file name is kept apart from it.
  CopyText(camera->cmdFile.folder, (std::string(folder) + "/").c_str());
  CopyText(camera->cmdFile.file, "fly.ecm");
  camera->LoadResources();
  EXPECT_EQ(camera->keys.keys.size(), 3u);
  // The duration in seconds comes from the file's 2000 ms.
  EXPECT_FLOAT_EQ(camera->durationSeconds, 2.0f);

  bytes[0] = 'x';  // a wrong magic leaves the camera without keys
  f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  camera->LoadResources();
  EXPECT_TRUE(camera->keys.keys.empty());
  // The file goes first because the folder must be empty to be removed.
  std::remove(path.c_str());
  rmdir(folder);
}

TEST_F(CameraNodes, AnimatedCameraReadsItsKeyFileWhereItsScenesServicesRead) {
  // This scene's services read from a pack, where member names match in any
  // letter case and with either separator; a second scene's services still
  // read from the disk, which has no such file.
  std::vector<uint8_t> keys = WriteCameraKeys(SampleKeys());
  ArchiveWriter writer;
  // Stored with backslashes and mixed case, but looked up below as data/cameras/FLY.ecm.
  ASSERT_TRUE(writer.AddFile("Data\\Cameras\\fly.ecm", keys.data(), keys.size(), 0));
  std::vector<uint8_t> pack = writer.Finish();
  offline.services.ReadFromPack({pack.data(), pack.size()});
  EXPECT_TRUE(offline.services.FromPack());

  // A scene with its own services that never read a pack, so the same lookup there goes to the
  // disk and finds nothing.
  DevicelessServices diskOnly;
  Scene other{ProgramTypes(), diskOnly};
  auto* onDisk = static_cast<AnimatedCamera*>(other.CreateNode("AnimatedCamera"));
  other.AddNode(onDisk);
  auto* inPack = Create<AnimatedCamera>("AnimatedCamera", "anim");
  for (AnimatedCamera* camera : {inPack, onDisk}) {
    CopyText(camera->cmdFile.folder, "data/cameras/");
    CopyText(camera->cmdFile.file, "FLY.ecm");
    camera->LoadResources();
  }
  EXPECT_EQ(inPack->keys.keys.size(), 3u);
  EXPECT_TRUE(onDisk->keys.keys.empty());
}

// [SECTION] CameraTrack XML

TEST_F(CameraNodes, CameraTrackSceneXmlRoundTrip) {
  auto* track = Create<CameraTrack>("CameraTrack", "flight");
  track->fov = 60;
  CopyText(track->startTriger, "begin");
  CopyText(track->endTriger, "end");
  // Three points, speed 3, looped; read back below, they come out as ten handles.
  MakePath(track->path, {{0, 0, 0}, {10, 0, 0}, {10, 5, 10}}, 3, true);
  track->path.offset[1] = 2;
  std::string text = scene.SaveSceneToText();
  // The saved elements must follow this order: FOV, the two triggers, then the path offset.
  EXPECT_LT(text.find("<FOV"), text.find("<cStartTriger"));
  EXPECT_LT(text.find("<cStartTriger"), text.find("<cEndTriger"));
  EXPECT_LT(text.find("<cEndTriger"), text.find("<offset_x"));

  DevicelessServices copyOffline;
  Scene copy{ProgramTypes(), copyOffline};
  copy.Initialise();
  ASSERT_EQ(copy.LoadSceneFromText(text.c_str(), text.size()), kSceneLoaded);
  ASSERT_EQ(copy.ObjectCount(), 1);
  auto* read = dynamic_cast<CameraTrack*>(copy.ObjectAt(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->fov, 60);
  EXPECT_STREQ(read->startTriger, "begin");
  EXPECT_STREQ(read->endTriger, "end");
  EXPECT_TRUE(read->path.looped);
  EXPECT_EQ(read->path.offset[1], 2);
  ASSERT_EQ(read->path.handles.size(), 10u);
  EXPECT_EQ(read->path.handles[6].z, 10);
  EXPECT_EQ(read->path.handles[6].speed, 3);
  // Saving the loaded copy must give the very same text, so nothing is lost or reordered in the
  // round trip.
  EXPECT_EQ(copy.SaveSceneToText(), text) << "saving again gives the same text";
}

}  // namespace
