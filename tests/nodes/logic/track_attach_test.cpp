// The Track modifier (following a Track node, its turn of rotate + 90
// degrees, triggers at keys and at the end, play stop back to the start with
// the last orientation kept) and the Attach modifier (placement with offset,
// size following, names compared exactly and never matching the owner), with
// their XML.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../camera/camera_test_helpers.h"
#include "nodes/all_types.h"
#include "nodes/camera/track.h"
#include "base/quaternion.h"
#include "nodes/logic/attach_gfx.h"
#include "base/fixed_text.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "nodes/logic/track_gfx.h"
#include "nodes/logic/triger.h"
#include "scene/type_registry.h"

namespace {

class Modifiers : public ::testing::Test {
 protected:
  Modifiers() { scene.Initialise(); }

  // The node is named before it joins the scene, because the modifiers find tracks and targets by
  // name.
  SceneNode* AddNode(const char* type, const char* name) {
    SceneNode* node = scene.CreateNode(type);
    node->SetName(name);
    scene.AddNode(node);
    return node;
  }

  // The modifier is made from the registry by type name, bound to its owner, and put in the
  // owner's modifier list.
  template <class G>
  G* AddGfx(const char* type, SceneNode* owner) {
    auto* gfx = static_cast<G*>(scene.Registry().CreateGfx(type));
    gfx->Attach(*owner);
    owner->modifiers.push_back(gfx);
    return gfx;
  }

  // The path has three points along +x, 10 units apart. Keys 0, 1 and 2 lie at 0, 10 and 20 units.
  Track* AddTrack(const char* name) {
    auto* track = static_cast<Track*>(AddNode("Track", name));
    MakePath(track->path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    return track;
  }

  Triger* AddWatch(const char* name) {
    auto* t = static_cast<Triger*>(AddNode("Triger", name));
    t->timeToSend = 1000;
    t->activeOnStartUp = false;
    return t;
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

// The owner's rotation turns its local +z, and the yaw is read from that direction.
float ForwardYaw(const SceneNode& node) {
  float yaw, pitch;
  AnglesFromDirection(TransformNormal({0, 0, 1}, node.rotation), yaw, pitch);
  return yaw;
}

// [SECTION] Track modifier

TEST_F(Modifiers, TrackFollowerFacesRotatePlusNinetyDegreesFromTheCursor) {
  AddTrack("path");
  struct Case {
    float rotate, yaw;
  };
  // The path runs along +x (cursor yaw 0); the follower's +z is turned a
  // further rotate + 90 degrees about the vertical axis.
  const Case cases[] = {{0, 270}, {90, 180}, {-90, 0}, {180, 90}};
  // Each case gets a new owner and deletes it at the end, so only one "walker" is ever in the
  // scene.
  for (const Case& c : cases) {
    SceneNode* owner = AddNode("Model", "walker");
    auto* follow = AddGfx<TrackGfx>("Track", owner);
    CopyText(follow->trackName, "path");
    follow->rotate = c.rotate;
    scene.StartPlaying();
    ASSERT_TRUE(follow->moving);
    scene.Update(kStep);
    // Adding 360 before fmod wraps a negative yaw into 0..360. For example, rotate -90 gives a yaw
    // of 0.
    EXPECT_NEAR(std::fmod(ForwardYaw(*owner) + 360, 360), c.yaw, 1e-2) << "rotate " << c.rotate;
    // The forward direction stays level, with no tilt up or down.
    EXPECT_NEAR(TransformNormal({0, 0, 1}, owner->rotation).y, 0, 1e-5);
    // One step at 20 units per second moves 20/64 = 0.3125 units along x.
    EXPECT_NEAR(owner->position[0], kStep * 20, 1e-3);
    scene.StopPlaying();
    scene.DeleteNode(owner);
  }
}

TEST_F(Modifiers, PlayStopPutsTheFollowerBackButKeepsItsOrientation) {
  Track* track = AddTrack("path");
  // The path is reshaped to turn at (10, 0, 0) toward +z. One second at 20 units per second covers
  // both 10-unit segments.
  MakePath(track->path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  SceneNode* owner = AddNode("Model", "walker");
  owner->SetPosition(-3, 4, 5);
  auto* follow = AddGfx<TrackGfx>("Track", owner);
  CopyText(follow->trackName, "path");
  scene.StartPlaying();
  for (int i = 0; i < 64; ++i) scene.Update(kStep);  // well into the second segment
  EXPECT_GT(owner->position[2], 1);
  Matrix4 turned = owner->rotation;
  scene.StopPlaying();
  EXPECT_FALSE(follow->moving);
  // The checks use exact equality, because the start position is put back as it was and not
  // computed again.
  EXPECT_EQ(owner->position[0], -3);
  EXPECT_EQ(owner->position[1], 4);
  EXPECT_EQ(owner->position[2], 5);
  // The rotation must match byte for byte the turn the owner had when play stopped.
  EXPECT_EQ(std::memcmp(&owner->rotation, &turned, sizeof turned), 0);
}

TEST_F(Modifiers, FollowerActivatesTriggersAtKeysAndAtTheEnd) {
  AddTrack("path");
  SceneNode* owner = AddNode("Model", "walker");
  auto* follow = AddGfx<TrackGfx>("Track", owner);
  CopyText(follow->trackName, "path");
  CopyText(follow->trigerName, "atEnd");
  TrackAction one, two;
  one.index = 1, CopyText(one.triger, "atOne");
  two.index = 2, CopyText(two.triger, "atTwo");
  follow->actions = {one, two};
  Triger* atEnd = AddWatch("atEnd");
  // "ATONE" is still found by the action's trigger name "atOne".
  Triger* atOne = AddWatch("ATONE");
  Triger* atTwo = AddWatch("atTwo");
  scene.StartPlaying();
  // A value of -1 means that trigger has not yet been seen active.
  int frameOne = -1, frameEnd = -1, frameTwo = -1;
  for (int frame = 1; frame <= 100; ++frame) {
    scene.Update(kStep);
    if (atOne->IsActive() && frameOne < 0) frameOne = frame;
    if (atTwo->IsActive() && frameTwo < 0) frameTwo = frame;
    if (atEnd->IsActive() && frameEnd < 0) frameEnd = frame;
  }
  // 32 steps make exactly 0.5 s, or 10 units, so key 1 fires on step 33. The end at 20 units fires
  // on step 65.
  EXPECT_EQ(frameOne, 33) << "10 units at 20 per second: passed on the step after 0.5 s";
  EXPECT_EQ(frameEnd, 65);
  EXPECT_EQ(frameTwo, 65) << "the last point of an open path is key 2";
}

TEST_F(Modifiers, InactiveOwnerStopsAndResumes) {
  AddTrack("path");
  SceneNode* owner = AddNode("Model", "walker");
  auto* follow = AddGfx<TrackGfx>("Track", owner);
  CopyText(follow->trackName, "path");
  scene.StartPlaying();
  // Eight steps move 2.5 units. While the owner is inactive, the position must not change at all.
  for (int i = 0; i < 8; ++i) scene.Update(kStep);
  float stopped = owner->position[0];
  owner->SetActive(false);
  for (int i = 0; i < 8; ++i) scene.Update(kStep);
  EXPECT_EQ(owner->position[0], stopped);
  owner->SetActive(true);
  scene.Update(kStep);
  // On resuming, one step adds 0.3125 units from where it stopped.
  EXPECT_NEAR(owner->position[0], stopped + kStep * 20, 1e-3);
}

TEST_F(Modifiers, FollowerStaysStillWithoutAUsableTrack) {
  Track* shortTrack = static_cast<Track*>(AddNode("Track", "stub"));
  MakePath(shortTrack->path, {{5, 5, 5}});
  AddTrack("path");
  // "PATH" differs from "path" only in letter case, "stub" has a single point, and "" and
  // "nowhere" match no node. In every case the owner stays at (1, 2, 3).
  const char* names[] = {"PATH", "stub", "", "nowhere"};  // track names compare exactly
  for (const char* name : names) {
    SceneNode* owner = AddNode("Model", "walker");
    owner->SetPosition(1, 2, 3);
    auto* follow = AddGfx<TrackGfx>("Track", owner);
    CopyText(follow->trackName, name);
    scene.StartPlaying();
    for (int i = 0; i < 8; ++i) scene.Update(kStep);
    EXPECT_FALSE(follow->moving) << name;
    EXPECT_EQ(owner->position[0], 1) << name;
    scene.StopPlaying();
    scene.DeleteNode(owner);
  }
}

TEST_F(Modifiers, TrackModifierXmlRoundTrip) {
  AddTrack("path");
  SceneNode* owner = AddNode("Model", "walker");
  auto* follow = AddGfx<TrackGfx>("Track", owner);
  CopyText(follow->trackName, "path");
  CopyText(follow->trigerName, "done");
  TrackAction a;
  a.index = 2, CopyText(a.triger, "two");
  // A default TrackAction is saved and read back with its index of -1.
  follow->actions = {a, TrackAction()};
  follow->rotate = 36;
  std::string text = scene.SaveSceneToText();
  // The exact indentation and the newline before the closing tag are part of what is checked.
  EXPECT_NE(text.find("          <TrackName val=\"path\">\n</TrackName>\n"), std::string::npos);
  EXPECT_NE(text.find("          <Action>\n            <triger val=\"two\"></triger>\n            <index val=\"2\">"),
            std::string::npos);
  DevicelessServices copyOffline;
  Scene copy{ProgramTypes(), copyOffline};
  copy.Initialise();
  ASSERT_EQ(copy.LoadSceneFromText(text.c_str(), text.size()), kSceneLoaded);
  // The track was added first, so the walker is object 1 in the copy.
  auto* read = dynamic_cast<TrackGfx*>(copy.ObjectAt(1)->modifiers.at(0));
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->trackName, "path");
  EXPECT_STREQ(read->trigerName, "done");
  ASSERT_EQ(read->actions.size(), 2u);
  EXPECT_EQ(read->actions[0].index, 2);
  EXPECT_STREQ(read->actions[0].triger, "two");
  EXPECT_EQ(read->actions[1].index, -1);
  EXPECT_EQ(read->rotate, 36);
  // Saving the loaded copy must give back the same text.
  EXPECT_EQ(copy.SaveSceneToText(), text);
}

// [SECTION] Attach

TEST_F(Modifiers, AttachFollowsTheTargetsSize) {
  SceneNode* target = AddNode("Model", "Rock");
  SceneNode* owner = AddNode("PointLight", "lamp");
  // The owner starts at scale 2 and is offset one unit along x from a target of scale 1.
  owner->scale[0] = owner->scale[1] = owner->scale[2] = 2;
  auto* attach = AddGfx<AttachGfx>("Attach", owner);
  CopyText(attach->attachName, "Rock");
  attach->offset.m[3][0] = 1;  // one unit beside the target
  scene.Update(kStep);
  ASSERT_EQ(attach->target, target);
  EXPECT_FALSE(attach->targetIsModel == false);
  EXPECT_EQ(owner->scale[0], 2);
  EXPECT_EQ(owner->position[0], 1);
  // With the target at scale 3, the owner's scale becomes 2 × 3 = 6 and its offset becomes 1 × 3 =
  // 3.
  target->scale[0] = target->scale[1] = target->scale[2] = 3;
  scene.Update(kStep);
  EXPECT_FLOAT_EQ(owner->scale[0], 6);
  EXPECT_FLOAT_EQ(owner->scale[1], 6);
  EXPECT_FLOAT_EQ(owner->position[0], 3) << "the offset grows with the target";
  // The target at (10, 20, 30) moves the owner to 10 + 3 = 13 on x and to 20 on y.
  target->SetPosition(10, 20, 30);
  scene.Update(kStep);
  EXPECT_FLOAT_EQ(owner->position[0], 13);
  EXPECT_FLOAT_EQ(owner->position[1], 20);
  EXPECT_FLOAT_EQ(owner->scale[2], 6);
}

TEST_F(Modifiers, AttachTurnsWithTheTargetAndKeepsItsSizeWhenNotFollowing) {
  SceneNode* target = AddNode("Model", "Rock");
  SceneNode* owner = AddNode("PointLight", "lamp");
  auto* attach = AddGfx<AttachGfx>("Attach", owner);
  CopyText(attach->attachName, "Rock");
  attach->attachSize = false;
  attach->offset.m[3][2] = 2;
  // The target is turned 90 degrees about y, so the offset (0, 0, 2) becomes (2, 0, 0). Added to
  // the target at (1, 0, 0), this puts the owner at x 3 and z 0.
  target->rotation = MatrixRotationY(1.5707963f);  // +z turns to +x
  target->SetPosition(1, 0, 0);
  scene.Update(kStep);
  EXPECT_NEAR(owner->position[0], 3, 1e-5);
  EXPECT_NEAR(owner->position[2], 0, 1e-5);
  EXPECT_NEAR(TransformNormal({0, 0, 1}, owner->rotation).x, 1, 1e-5);
  // With attachSize off, the target's scale of 5 changes neither the owner's scale nor its
  // position.
  target->scale[0] = 5;
  scene.Update(kStep);
  EXPECT_EQ(owner->scale[0], 1);
  EXPECT_NEAR(owner->position[0], 3, 1e-5);
}

TEST_F(Modifiers, AttachNamesCompareExactlyAndNeverFindTheOwner) {
  AddNode("Model", "Rock");
  AddNode("Model", "lamp");
  struct Case {
    const char* attachName;
    bool found;
  };
  // Only the exact "Rock" finds a target. The other spellings of rock, both spellings of lamp and
  // the empty name all find none.
  const Case cases[] = {{"Rock", true}, {"rock", false}, {"ROCK", false}, {"LAMP", false}, {"lamp", false}, {"", false}};
  for (const Case& c : cases) {
    SceneNode* owner = AddNode("PointLight", "Lamp");  // "lamp" differs from it only in letter case
    owner->SetPosition(7, 7, 7);
    auto* attach = AddGfx<AttachGfx>("Attach", owner);
    CopyText(attach->attachName, c.attachName);
    scene.Update(kStep);
    EXPECT_EQ(attach->target != nullptr, c.found) << c.attachName;
    if (!c.found) {
      EXPECT_EQ(owner->position[0], 7) << "stays where its properties put it";
    }
    // The owner is deleted, so the next case adds a new "Lamp" with a new modifier.
    scene.DeleteNode(owner);
  }
}

TEST_F(Modifiers, AttachReleaseMakesItsOwnerMovableAgain) {
  SceneNode* owner = AddNode("PointLight", "lamp");
  auto* attach = AddGfx<AttachGfx>("Attach", owner);
  // Attaching the modifier makes its owner not movable, and Release turns that back.
  EXPECT_FALSE(owner->movable);
  attach->Release();
  EXPECT_TRUE(owner->movable);
}

TEST_F(Modifiers, AttachKeepsTheOwnerInPlaceWhenTheTargetChanges) {
  SceneNode* target = AddNode("Model", "Rock");
  target->SetPosition(5, 0, 0);
  target->rotation = MatrixRotationY(0.5f);
  SceneNode* owner = AddNode("PointLight", "lamp");
  owner->SetPosition(1, 2, 3);
  auto* attach = AddGfx<AttachGfx>("Attach", owner);
  CopyText(attach->attachName, "Rock");
  // FindTarget runs before KeepOwnerInPlace. After the next update, the owner must still be at (1,
  // 2, 3) and face +z, even though the target sits at (5, 0, 0) turned 0.5 rad.
  attach->FindTarget();
  attach->KeepOwnerInPlace();
  scene.Update(kStep);
  EXPECT_NEAR(owner->position[0], 1, 1e-4);
  EXPECT_NEAR(owner->position[1], 2, 1e-4);
  EXPECT_NEAR(owner->position[2], 3, 1e-4);
  EXPECT_NEAR(TransformNormal({0, 0, 1}, owner->rotation).z, 1, 1e-4);
}

TEST_F(Modifiers, AttachXmlRoundTripAndAModelWithoutThatLocator) {
  AddNode("Model", "Rock");
  SceneNode* owner = AddNode("PointLight", "lamp");
  auto* attach = AddGfx<AttachGfx>("Attach", owner);
  CopyText(attach->attachName, "Rock");
  attach->locatorIndex = 4;
  attach->attachSize = false;
  attach->offset.m[3][1] = 2.5f;
  attach->offset.m[0][0] = 0.5f;
  std::string text = scene.SaveSceneToText();
  size_t name = text.find("<AttachName val=\"Rock\">"), locator = text.find("<LocatorIndex val=\"4\">");
  size_t offset = text.find("<Offset>"), size = text.find("<AttachSize val=\"0\">");
  ASSERT_NE(name, std::string::npos);
  // The saved elements must appear in this order: name, locator, offset, then size.
  EXPECT_LT(name, locator);
  EXPECT_LT(locator, offset);
  EXPECT_LT(offset, size);
  DevicelessServices copyOffline;
  Scene copy{ProgramTypes(), copyOffline};
  copy.Initialise();
  ASSERT_EQ(copy.LoadSceneFromText(text.c_str(), text.size()), kSceneLoaded);
  auto* read = dynamic_cast<AttachGfx*>(copy.ObjectAt(1)->modifiers.at(0));
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->attachName, "Rock");
  EXPECT_EQ(read->locatorIndex, 4);
  EXPECT_FALSE(read->attachSize);
  EXPECT_EQ(read->offset.m[3][1], 2.5f);
  EXPECT_EQ(read->offset.m[0][0], 0.5f);
  // The model has no locator 4: the owner sits on the model itself.
  copy.Update(kStep);
  // The model sits at the origin, so the owner's y is the offset's 2.5. The 0.5 in m[0][0] does
  // not change y.
  EXPECT_EQ(copy.ObjectAt(1)->position[1], 2.5f);
}

}  // namespace

namespace {

TEST_F(Modifiers, EditorTestRunMovesWithoutPlayAndPutsEverythingBack) {
  AddTrack("path");
  SceneNode* owner = AddNode("Model", "walker");
  owner->SetPosition(-3, 4, 5);
  owner->rotation = MatrixRotationX(0.3f);
  Matrix4 before = owner->rotation;
  // The owner is inactive, but a test run moves it anyway.
  owner->SetActive(false);  // the editor does not play: activity does not matter
  auto* follow = AddGfx<TrackGfx>("Track", owner);
  CopyText(follow->trackName, "path");
  follow->StartTestRun();
  EXPECT_TRUE(follow->moving);
  EXPECT_TRUE(follow->inputCaptured);
  for (int i = 0; i < 16; ++i) scene.Update(kStep);
  // 16 steps make 0.25 s, or 5 units along x from the track's start.
  EXPECT_NEAR(owner->position[0], 5, 1e-3);
  follow->EndTestRun();
  EXPECT_FALSE(follow->moving);
  EXPECT_FALSE(follow->inputCaptured);
  // Ending the run drops the track and puts back the start position.
  EXPECT_EQ(follow->track, nullptr);
  EXPECT_EQ(owner->position[0], -3);
  EXPECT_EQ(owner->position[2], 5);
  EXPECT_EQ(std::memcmp(&owner->rotation, &before, sizeof before), 0) << "unlike play stop, the turn is undone";
}

}  // namespace
