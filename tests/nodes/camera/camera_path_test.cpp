// The shared path walk: angles of directions, orientations, tangents and
// lengths, arrival times at speed, freeze times, looped wrapping, target
// points, rotation blending and the path XML.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <vector>

#include "camera_test_helpers.h"
#include "nodes/camera/camera_path.h"
#include "base/quaternion.h"
#include "base/xml_values.h"

namespace {

// One table row: a direction vector and the yaw and pitch in degrees that AnglesFromDirection is
// expected to give for it.
struct DirectionCase {
  Float3 d;
  float yaw, pitch;
};

TEST(CameraAngles, DirectionsGiveYawAndPitch) {
  // The rows fix the convention. Yaw is measured in the xz plane from +x toward +z and always
  // lands in 0 to 360, so (1, 0, -1) gives 315, not -45. Pitch is the angle above the horizontal:
  // for (2, -2, 0) the horizontal length is 2 and the drop is 2, giving -45. The zero vector gives
  // 0, 0.
  const DirectionCase cases[] = {
      {{1, 0, -1}, 315, 0}, {{-1, 0, 0}, 180, 0}, {{1, 1, 0}, 0, 45},   {{1, 0, 0}, 0, 0},
      {{1, 0, 1}, 45, 0},   {{-1, 0, -1}, 225, 0}, {{-1, 0, 1}, 135, 0}, {{0, 0, 1}, 90, 0},
      {{0, 0, -1}, 270, 0}, {{2, -2, 0}, 0, -45},  {{0, 3, 0}, 0, 90},   {{0, 0, 0}, 0, 0},
  };
  for (const DirectionCase& c : cases) {
    // Both outputs start at -1, so a call that leaves them unwritten cannot pass the checks.
    float yaw = -1, pitch = -1;
    AnglesFromDirection(c.d, yaw, pitch);
    EXPECT_NEAR(yaw, c.yaw, 1e-3) << c.d.x << "," << c.d.y << "," << c.d.z;
    EXPECT_NEAR(pitch, c.pitch, 1e-3) << c.d.x << "," << c.d.y << "," << c.d.z;
  }
}

TEST(CameraAngles, OrientationTurnsForwardIntoTheViewDirection) {
  // The controller reads a track's view back from its orientation applied to +z.
  const float angles[][2] = {{0, 0}, {90, 0}, {180, 10}, {270, -30}, {315, 45}, {33, 60}, {123, -80}};
  for (const auto& a : angles) {
    Quaternion q = OrientationFromAngles(a[0], a[1]);
    Float3 forward = RotateVector(q, {0, 0, 1});
    float yaw, pitch;
    AnglesFromDirection(forward, yaw, pitch);
    // The yaw difference is wrapped into -180 to 180 before it is compared, so 359.999 against 0
    // still passes. For example, a difference of 0.005 gives fmod(540.005, 360) - 180 = 0.005.
    EXPECT_NEAR(std::fmod(yaw - a[0] + 540, 360) - 180, 0, 1e-2) << a[0] << " " << a[1];
    EXPECT_NEAR(pitch, a[1], 1e-2) << a[0] << " " << a[1];
    Float3 up = RotateVector(q, {0, 1, 0});
    // Up stays positive in y even at pitch -80 and 60, so the orientation carries no roll that
    // would turn the picture over.
    EXPECT_GT(up.y, 0) << "the camera stays upright";
  }
}

// Handles are laid out as point, control, control, point, so handles[0] and handles[3] are the
// points. The controls sit at 0.33 of the 10-unit chord from their own points: 3.3 and 10 - 3.3 =
// 6.7.
TEST(CameraPathShape, OneSegmentControlsLieOnTheLineAtAThird) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  EXPECT_EQ(path.SegmentCount(), 1);
  EXPECT_EQ(path.PointCount(), 2);
  EXPECT_NEAR(path.handles[1].x, 3.3f, 1e-4);
  EXPECT_NEAR(path.handles[2].x, 6.7f, 1e-4);
  EXPECT_NEAR(path.SegmentLength(0), 10.0f, 1e-3);
  // t runs from 1 at the first point to 0 at the second.
  EXPECT_NEAR(path.CurvePoint(0, 1).x, 0, 1e-5);
  EXPECT_NEAR(path.CurvePoint(0, 0).x, 10, 1e-5);
}

TEST(CameraPathShape, AutomaticTangentsFollowTheNeighbours) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  // Point 1: direction from point 0 to point 2, (1, 0, 1) / sqrt 2.
  float k = 0.33f * 10 / std::sqrt(2.0f);
  EXPECT_NEAR(path.handles[4].x, 10 + k, 1e-4);  // leaving point 1
  EXPECT_NEAR(path.handles[4].z, k, 1e-4);
  EXPECT_NEAR(path.handles[2].x, 10 - k, 1e-4);  // arriving at point 1
  EXPECT_NEAR(path.handles[2].z, -k, 1e-4);
  // Open ends: toward the neighbouring control at 0.85 of its distance.
  EXPECT_NEAR(path.handles[1].x, 0.85f * path.handles[2].x, 1e-4);
  EXPECT_NEAR(path.handles[1].z, 0.85f * path.handles[2].z, 1e-4);
  // Point 2 is at (10, 0, 10), so the end control is that point plus 0.85 of the vector from it to
  // handles[4].
  EXPECT_NEAR(path.handles[5].x, 10 + 0.85f * (path.handles[4].x - 10), 1e-4);
  EXPECT_NEAR(path.handles[5].z, 10 + 0.85f * (path.handles[4].z - 10), 1e-4);
}

TEST(CameraPathShape, ControlsOfPointsWithoutTheFlagStay) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  // The flag sits on the point handle (index 3), and Recompute then leaves both controls beside it
  // untouched, the arriving one (2) and the leaving one (4).
  path.handles[3].autoGenTangent = false;
  path.handles[2].x = 4, path.handles[2].y = 5;
  path.handles[4].x = 6, path.handles[4].y = 7;
  path.Recompute();
  EXPECT_EQ(path.handles[2].x, 4);
  EXPECT_EQ(path.handles[2].y, 5);
  EXPECT_EQ(path.handles[4].x, 6);
  EXPECT_EQ(path.handles[4].y, 7);
}

TEST(CameraPathShape, LoopedPointZeroTakesTheLastPointAsItsPrevious) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 2, true);
  // Three points plus the repeated point 0 make 4 point handles, and 1 + 3 × 3 = 10 handles in
  // all. PointCount does not count the repeat.
  ASSERT_EQ(path.handles.size(), 10u);
  EXPECT_EQ(path.SegmentCount(), 3);
  EXPECT_EQ(path.PointCount(), 3);
  // Previous of point 0 is point 2 (10, 0, 10), next is point 1 (10, 0, 0): direction (0, 0, -1).
  EXPECT_NEAR(path.handles[1].x, 0, 1e-4);
  // This is 3.3 units, 0.33 of segment 0's chord of 10, along (0, 0, -1).
  EXPECT_NEAR(path.handles[1].z, -3.3f, 1e-4);
  // The closing segment's last control arrives at point 0 from the other side.
  EXPECT_NEAR(path.handles[8].x, 0, 1e-4);
  // The closing segment runs from (10, 0, 10) to (0, 0, 0), a chord of sqrt 200, so its arriving
  // control is 0.33 × sqrt 200, about 4.67 units, along +z from point 0.
  EXPECT_NEAR(path.handles[8].z, 0.33f * std::sqrt(200.0f), 1e-3);
}

// [SECTION] Walking

TEST(CameraPathWalk, TwoPointsTenApartAtSpeedTwoArriveAfterHalfASecond) {
  // At speed 2 the 10 units take 0.5 s, so the walk covers 10 units per second per unit of speed
  // (20 units per second here).
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  TrackCursor c;
  path.Start(c, 0);
  EXPECT_NEAR(c.position.x, 0, 1e-5);
  EXPECT_NEAR(c.yaw, 0, 1e-3);
  float time = 0;
  bool finishedEarly = false;
  // This runs 32 steps of 1/64 s, which is exactly 0.5 s. The half-step margin keeps the loop from
  // taking one extra step through rounding.
  while (time < 0.5f - kStep / 2) {
    path.Advance(c, kStep);
    time += kStep;
    // kStep is a power of two, so after 16 steps time is exactly 0.25f and this exact comparison
    // does fire.
    if (time == 0.25f) {
      EXPECT_NEAR(c.position.x, 5, 1e-3);
    }
    finishedEarly |= c.endReached;
  }
  // Reaching the end point exactly does not raise endReached. Only the following step reports the
  // end, together with passedKey 1.
  EXPECT_FALSE(finishedEarly);
  EXPECT_NEAR(c.position.x, 10, 2e-3);
  EXPECT_NEAR(c.position.y, 0, 1e-5);
  path.Advance(c, kStep);
  EXPECT_TRUE(c.endReached);
  EXPECT_EQ(c.passedKey, 1);
}

TEST(CameraPathWalk, SpeedChangesAlongTheSegment) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  // Speed is blended from point 0's 2 to point 1's 4 by the fraction of the segment already
  // covered, taken at the start of the step.
  path.handles[3].speed = 4;
  TrackCursor c;
  path.Start(c, 0);
  path.Advance(c, 0.1f);  // at speed 2: 2 units
  EXPECT_NEAR(c.position.x, 2, 1e-3);
  path.Advance(c, 0.1f);  // speed 2 + 2 * 0.2 = 2.4: 2.4 more units
  EXPECT_NEAR(c.position.x, 4.4f, 1e-3);
}

TEST(CameraPathWalk, ZeroSecondsStillMoveALittle) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  TrackCursor c;
  path.Start(c, 0);
  path.Advance(c, 0);
  // Even a zero time step moves the cursor by 0.0001 × speed 2 × length 10 = 0.002 units.
  EXPECT_NEAR(c.position.x, 0.0001f * 2 * 10, 1e-6);
}

TEST(CameraPathWalk, FreezeTimeHoldsAtThePointForOneSecond) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  // The freeze time is read from the point handle that is being passed, here point 1 (index 3).
  path.handles[3].freezeTime = 1;
  TrackCursor c;
  path.Start(c, 0);
  // Point 1 is 10 units on: reached after 0.5 s; it then holds for 1 s.
  int steps = 0;
  while (c.passedKey != 1) {
    path.Advance(c, kStep);
    ASSERT_LT(++steps, 100);
  }
  // After 32 steps the cursor stands exactly on x = 10 but has not yet passed the point. The 33rd
  // step passes it and starts the freeze.
  EXPECT_EQ(steps, 33) << "the step after 0.5 s passes the point";
  EXPECT_NEAR(c.position.x, 10, 1e-3);
  for (int i = 0; i < 63; ++i) {  // 63 steps: under a second
    path.Advance(c, kStep);
    EXPECT_NEAR(c.position.x, 10, 1e-3) << "step " << i;
  }
  // That brings 64 held steps, one full second. The next step moves 20 × 1/64, about 0.31 units,
  // and the bounds allow for rounding in that amount.
  path.Advance(c, kStep);  // the freeze ends exactly here, leaving nothing to move
  path.Advance(c, kStep);
  EXPECT_GT(c.position.x, 10.1f);
  EXPECT_LT(c.position.x, 10.7f);
}

TEST(CameraPathWalk, FreezeAtTheStartPointHoldsBeforeMoving) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  // A freeze on handles[0] takes effect as soon as the walk starts from it.
  path.handles[0].freezeTime = 0.5f;
  TrackCursor c;
  path.Start(c, 0);
  // 32 steps make exactly the 0.5 s hold. The 33rd step then moves a full 1/64 s at 20 units per
  // second, 0.3125 units.
  for (int i = 0; i < 32; ++i) path.Advance(c, kStep);
  EXPECT_NEAR(c.position.x, 0, 1e-6);
  path.Advance(c, kStep);
  EXPECT_NEAR(c.position.x, kStep * 20, 1e-4);
}

TEST(CameraPathWalk, LoopedPathWrapsOnlyAfterTheClosingSegment) {
  CameraPath path;
  // A square of side 10: four segments, the fourth closing back to point 0.
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, 2, true);
  float total = 0;
  // Summing SegmentCount segments includes the closing one, so total is the whole loop.
  for (int s = 0; s < path.SegmentCount(); ++s) total += path.SegmentLength(s);
  TrackCursor c;
  path.Start(c, 0);
  std::vector<int> keys;
  float time = 0;
  float endTime = -1;
  while (time < 10 && endTime < 0) {
    path.Advance(c, kStep);
    time += kStep;
    if (c.passedKey != -1) keys.push_back(c.passedKey);
    if (c.endReached) endTime = time;
  }
  // Arriving back at the repeated closing point is reported as key 0, not 4.
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 0}));
  float expected = total / 20;  // 20 units per second at speed 2
  // The end is flagged after about one lap at 20 units per second; two steps of slack cover the
  // step that reports it.
  EXPECT_NEAR(endTime, expected, 2 * kStep);
  // On the end of a lap the cursor is put back on segment 0 near the origin, and walking continues
  // from there.
  EXPECT_EQ(c.segment, 0);
  EXPECT_LT(Distance(c.position, {0, 0, 0}), 0.5f);
  // It goes on round: the next step is not an end again.
  path.Advance(c, kStep);
  EXPECT_FALSE(c.endReached);
}

TEST(CameraPathWalk, OpenPathOfThreePointsEndsAfterBothSegments) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  TrackCursor c;
  path.Start(c, 0);
  std::vector<int> keys;
  // The 200-step limit only stops a walk that never ends. The path needs about 1 s, which is 64
  // steps.
  for (int i = 0; i < 200 && !c.endReached; ++i) {
    path.Advance(c, kStep);
    if (c.passedKey != -1) keys.push_back(c.passedKey);
  }
  EXPECT_TRUE(c.endReached);
  EXPECT_EQ(keys, (std::vector<int>{1, 2}));
}

TEST(CameraPathWalk, ViewTurnsTowardTheDirectionOfTravelAtItsTurnRate) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {0, 0, 10}});  // straight along +z: yaw 90
  TrackCursor c;
  path.Start(c, 0);
  EXPECT_NEAR(c.yaw, 90, 1e-3);
  struct Case {
    float rotSpeed, startYaw, yawAfterOneStep;
  };
  // Each step turns by the yaw difference × rotSpeed × seconds × 10, taking the shorter way and
  // never going past the target. From 300 toward 90 the short way is +150, so yaw becomes 300 +
  // 150 × 10/64, about 323.4. With rotSpeed 100 the turn would be far beyond 90 and is held at 90.
  // rotSpeed 0 keeps the start yaw.
  const Case cases[] = {
      {1, 0, 90 * 10 * kStep},        // RotSpeed x seconds x 10 of the difference
      {1, 180, 180 - 90 * 10 * kStep},
      {1, 300, 300 + 150 * 10 * kStep},  // the short way round, through 360
      {0.5f, 0, 90 * 5 * kStep},
      {100, 0, 90},                    // a long step turns all the way, never past
      {0, 0, 0},
  };
  for (const Case& k : cases) {
    path.handles[0].rotSpeed = k.rotSpeed;
    // Start resets the cursor's view, so the start yaw is set only after it, just before the step
    // being checked.
    path.Start(c, 0);
    c.yaw = k.startYaw;
    path.Advance(c, kStep);
    // The expected yaw is wrapped the same way the cursor keeps its yaw, within 0 to 360.
    EXPECT_NEAR(c.yaw, std::fmod(k.yawAfterOneStep, 360), 1e-3) << k.rotSpeed << " " << k.startYaw;
    EXPECT_GE(c.yaw, 0);
    EXPECT_LT(c.yaw, 360);
    Float3 forward = RotateVector(c.orientation, {0, 0, 1});
    float yaw, pitch;
    AnglesFromDirection(forward, yaw, pitch);
    EXPECT_NEAR(std::fmod(yaw - c.yaw + 540, 360) - 180, 0, 1e-2) << "the orientation follows the angles";
  }
}

TEST(CameraPathWalk, StartLooksAlongTheCurvesFirstStretch) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  TrackCursor c;
  path.Start(c, 0);
  // The start view follows a short secant of the curve, from t = 1 to t = 0.965, not the straight
  // line to point 1.
  Float3 p1 = path.CurvePoint(0, 1), p2 = path.CurvePoint(0, 0.965f);
  float yaw, pitch;
  AnglesFromDirection({p2.x - p1.x, p2.y - p1.y, p2.z - p1.z}, yaw, pitch);
  EXPECT_NEAR(c.yaw, yaw, 1e-3);
  // Point 0's automatic control is 0.85 of a control with negative z, so the curve leaves toward
  // -z and the yaw falls just below 360.
  EXPECT_GT(c.yaw, 300) << "the curve leaves point 0 bending away from point 2";
}

TEST(CameraPathWalk, TargetPointIsLookedAtFromItsPoint) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  // The offset lifts the path by 5 in y, and the target is lifted by the same amount, so the line
  // of sight stays level.
  path.offset[1] = 5;  // the offset moves the target too
  path.handles[0].useTPoint = true;
  path.handles[0].tx = 5, path.handles[0].ty = 0, path.handles[0].tz = -10;
  path.handles[0].rotSpeed = 100;  // turns all the way each step
  TrackCursor c;
  path.Start(c, 0);
  EXPECT_NEAR(c.position.y, 5, 1e-5);
  // From (0, 5, 0) toward (5, 5, -10).
  float yaw, pitch;
  AnglesFromDirection({5, 0, -10}, yaw, pitch);
  EXPECT_NEAR(c.yaw, yaw, 1e-3);
  for (int i = 0; i < 10; ++i) path.Advance(c, kStep);
  // After moving, the view is aimed again from the cursor's current position toward the same
  // target.
  AnglesFromDirection({5 - c.position.x, 0, -10}, yaw, pitch);
  EXPECT_NEAR(c.yaw, yaw, 1e-3);
}

TEST(CameraPathWalk, PointRotationsBlendAlongTheSegment) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  // Rotations of 0.5 and 1.5 radians about y, stored on the two point handles.
  Quaternion a = QuaternionRotationMatrix(MatrixRotationY(0.5f));
  Quaternion b = QuaternionRotationMatrix(MatrixRotationY(1.5f));
  path.handles[0].useRotation = true, path.handles[0].rotation = a;
  path.handles[3].useRotation = true, path.handles[3].rotation = b;
  TrackCursor c;
  path.Start(c, 0);
  // 16 steps are 0.25 s at 20 units per second, which is 5 of the 10 units, so the blend should
  // sit at 0.5.
  for (int i = 0; i < 16; ++i) path.Advance(c, kStep);  // 5 of 10 units
  Quaternion half = QuaternionSlerp(a, b, 0.5f);
  float dot = half.x * c.orientation.x + half.y * c.orientation.y + half.z * c.orientation.z + half.w * c.orientation.w;
  // q and -q give the same rotation, so only the absolute dot product has to be 1.
  EXPECT_NEAR(std::fabs(dot), 1, 1e-4);
  // Only the end uses its rotation: from the travel direction toward it.
  path.handles[0].useRotation = false;
  path.Start(c, 0);
  // When only the end point carries a rotation, the walk starts at the travel direction, yaw 0 and
  // pitch 0 along +x.
  Quaternion travel = OrientationFromAngles(0, 0);
  dot = travel.x * c.orientation.x + travel.y * c.orientation.y + travel.z * c.orientation.z + travel.w * c.orientation.w;
  EXPECT_NEAR(std::fabs(dot), 1, 1e-4);
}

TEST(CameraPathWalk, PathsTooShortOrOfZeroLengthAreSafe) {
  CameraPath one;
  MakePath(one, {{1, 2, 3}});
  // A single point makes no segment, so CanWalk is false and Start and Advance leave the cursor
  // where it was.
  EXPECT_FALSE(one.CanWalk());
  TrackCursor c;
  c.position = {7, 7, 7};
  one.Start(c, 0);
  one.Advance(c, 1);
  EXPECT_EQ(c.position.x, 7) << "a single point does not move its follower";

  CameraPath still;
  MakePath(still, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  still.Start(c, 0);
  // All three points coincide, so each segment has length 0. The step must still end, with
  // endReached set and the cursor on the point.
  still.Advance(c, 1);  // must come back although no segment has length
  EXPECT_TRUE(c.endReached);
  EXPECT_NEAR(c.position.x, 1, 1e-6);

  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  path.Start(c, 7);  // a point beyond the path starts at point 0
  EXPECT_EQ(c.segment, 0);
  // Advance has to clamp a stored segment index that no longer exists before it uses it.
  c.segment = 5;  // the path lost points since the cursor's last step
  path.Advance(c, kStep);
  EXPECT_EQ(c.segment, 0);
}

// [SECTION] XML

TEST(CameraPathXml, RoundTripKeepsEveryHandleField) {
  CameraPath path;
  // A looped path of 3 points has 10 handles, and handles[3] is point 1.
  MakePath(path, {{0, 1, 2}, {10, 0, 0}, {10, 0, 10}}, 2, true);
  path.offset[0] = 1.5f, path.offset[1] = -2, path.offset[2] = 3;
  PathHandle& p1 = path.handles[3];
  p1.useTPoint = true, p1.tx = 4, p1.ty = 5, p1.tz = 6;
  p1.speed = 3.25f, p1.freezeTime = 1.5f, p1.rotSpeed = 0.5f, p1.autoGenTangent = false, p1.useRotation = true;
  // A unit quaternion, 0.6² + 0.8² = 1.
  p1.rotation = {0, 0.6f, 0, 0.8f};
  path.handles[6].tx = 99;  // not written while UseTPoint is off
  // With autoGenTangent cleared on point 1, Recompute keeps that point's controls, so they are
  // saved as they stand.
  path.Recompute();

  XmlWriter writer;
  // Save at indent level 5 inside Properties at level 4. The expected text shows a handle's fields
  // at 12 spaces, one level deeper than <Point>.
  writer.WriteLine(4, "<Properties>\n");
  path.Save(writer, 5);
  writer.WriteLine(4, "</Properties>\n");
  const std::string& text = writer.Text();
  // Element order of one handle, and the target only where UseTPoint is set.
  EXPECT_NE(text.find("<Point>\n            <x val=\"10.000000\"></x>\n            <y val"), std::string::npos);
  EXPECT_NE(text.find("<UseTPoint val=\"1\"></UseTPoint>\n            <tx val=\"4.000000\"></tx>"), std::string::npos);
  // The 99 set on point 2 appears nowhere because that point has no target.
  EXPECT_EQ(text.find("99.0"), std::string::npos);
  // The file order is offsets, then the loop flag, then the handles, and within each handle its
  // fields in a fixed order.
  EXPECT_LT(text.find("offset_z"), text.find("Loped"));
  EXPECT_LT(text.find("Loped"), text.find("<Point>"));
  EXPECT_LT(text.find("<Speed"), text.find("<FreezeTime"));
  EXPECT_LT(text.find("<RotSpeed"), text.find("<autoGenTangent"));
  EXPECT_LT(text.find("<autoGenTangent"), text.find("<useRotation"));

  TiXmlDocument doc;
  doc.Parse(text.c_str());
  ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  CameraPath read;
  // Load takes the Properties element itself as its root.
  read.Load(*doc.RootElement());
  EXPECT_TRUE(read.looped);
  EXPECT_EQ(read.offset[0], 1.5f);
  EXPECT_EQ(read.offset[1], -2);
  EXPECT_EQ(read.offset[2], 3);
  ASSERT_EQ(read.handles.size(), path.handles.size());
  for (size_t i = 0; i < path.handles.size(); ++i) {
    const PathHandle &a = path.handles[i], &b = read.handles[i];
    // Six decimals in the file ("%f").
    EXPECT_NEAR(a.x, b.x, 1e-5) << i;
    EXPECT_NEAR(a.y, b.y, 1e-5) << i;
    EXPECT_NEAR(a.z, b.z, 1e-5) << i;
    EXPECT_NEAR(a.rotation.y, b.rotation.y, 1e-6) << i;
    EXPECT_NEAR(a.rotation.w, b.rotation.w, 1e-6) << i;
    EXPECT_EQ(a.useTPoint, b.useTPoint) << i;
    EXPECT_EQ(a.speed, b.speed) << i;
    EXPECT_EQ(a.freezeTime, b.freezeTime) << i;
    EXPECT_EQ(a.rotSpeed, b.rotSpeed) << i;
    EXPECT_EQ(a.autoGenTangent, b.autoGenTangent) << i;
    EXPECT_EQ(a.useRotation, b.useRotation) << i;
  }
  EXPECT_EQ(read.handles[3].tx, 4);
  EXPECT_EQ(read.handles[3].tz, 6);
  // An absent target leaves tx at its default of 0, not the 99 it was saved with.
  EXPECT_EQ(read.handles[6].tx, 0) << "no target was read for a point without one";
  // The reloaded handles give the same segment length, so the curve comes back unchanged.
  EXPECT_NEAR(read.SegmentLength(0), path.SegmentLength(0), 1e-4);
}

TEST(CameraPathXml, MissingValuesKeepDefaultsAndStrayHandlesAreIgnored) {
  // Only the loop flag and three x values are given. Two Point elements are empty, and every other
  // field is missing.
  const char* text =
      "<Properties><Loped val=\"0\"/>"
      "<Point><x val=\"0\"/></Point><Point/><Point/><Point><x val=\"10\"/></Point><Point><x val=\"50\"/></Point>"
      "</Properties>";
  TiXmlDocument doc;
  doc.Parse(text);
  CameraPath path;
  path.Load(*doc.RootElement());
  ASSERT_EQ(path.handles.size(), 5u);
  // Integer division gives (5 - 1) / 3 = 1 segment. The handle at x = 50 is loaded but never
  // walked to.
  EXPECT_EQ(path.SegmentCount(), 1) << "(5 - 1) / 3 segments: the fifth handle starts nothing";
  // Fields missing from the file take the defaults: speed 2 and automatic tangents.
  EXPECT_EQ(path.handles[4].speed, 2);
  EXPECT_TRUE(path.handles[4].autoGenTangent);
  TrackCursor c;
  path.Start(c, 0);
  // 40 steps are 0.625 s, longer than the 0.5 s the 10 units need, so the cursor would go past x =
  // 10 if the stray handle were part of the walk.
  for (int i = 0; i < 40; ++i) path.Advance(c, kStep);
  EXPECT_TRUE(c.position.x <= 10.001f);
}

}  // namespace

namespace {

// [SECTION] Editing

std::vector<float> PointXs(const CameraPath& path) {
  std::vector<float> xs;
  // Every third handle is a point, so this lists the points' x values in order.
  for (size_t i = 0; i < path.handles.size(); i += 3) xs.push_back(path.handles[i].x);
  return xs;
}

TEST(CameraPathEdit, InsertedPointComesAfterTheChosenOneWithItsControls) {
  CameraPath path;
  // The path speed is 1 here, so the new point's speed of 2 comes from InsertPointAfter, not from
  // its neighbours.
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, 1);
  // The new point becomes point 2 (handles[6]). Yaw 90 and pitch 0 give a view along +z.
  path.InsertPointAfter(1, {15, 3, 0}, 90, 0);  // looking along +z
  EXPECT_EQ(PointXs(path), (std::vector<float>{0, 10, 15, 20}));
  ASSERT_EQ(path.handles.size(), 10u);
  const PathHandle& added = path.handles[6];
  EXPECT_EQ(added.y, 3);
  EXPECT_EQ(added.speed, 2);
  // The controls on either side of the new point sit 7 units back and forward along the view
  // direction.
  EXPECT_NEAR(path.handles[5].z, -7, 1e-4) << "the control before it, 7 units back along the view";
  EXPECT_NEAR(path.handles[7].z, 7, 1e-4);
  EXPECT_EQ(path.handles[5].speed, 2);
  Float3 forward = RotateVector(added.rotation, {0, 0, 1});
  EXPECT_NEAR(forward.z, 1, 1e-4) << "oriented along the view";

  // Inserting after the last point adds two controls and a point, from 10 handles to 13. The
  // arriving control lies 7 units back along yaw 0, at 30 - 7 = 23.
  path.InsertPointAfter(3, {30, 0, 0}, 0, 0);  // after the last point: a new last segment
  EXPECT_EQ(PointXs(path), (std::vector<float>{0, 10, 15, 20, 30}));
  EXPECT_NEAR(path.handles[11].x, 23, 1e-4);
  EXPECT_EQ(path.SegmentCount(), 4);
  // An index with no point behind it is refused, and the handles are left as they were.
  path.InsertPointAfter(9, {0, 0, 0}, 0, 0);  // no such point: nothing changes
  EXPECT_EQ(path.handles.size(), 13u);
}

TEST(CameraPathEdit, DeletedPointTakesTwoNeighbouringHandles) {
  struct Case {
    int point;
    std::vector<float> left;
  };
  // Each case removes one point together with two of the controls next to it, 10 handles down to
  // 7. The cases cover the first, middle and last points.
  const Case cases[] = {{0, {10, 20, 30}}, {1, {0, 20, 30}}, {2, {0, 10, 30}}, {3, {0, 10, 20}}};
  for (const Case& c : cases) {
    CameraPath path;
    MakePath(path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    ASSERT_TRUE(path.DeletePoint(c.point));
    EXPECT_EQ(path.handles.size(), 7u) << c.point;
    EXPECT_EQ(PointXs(path), c.left) << c.point;
  }
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}});
  // Indices past the last point and negative indices both return false.
  EXPECT_FALSE(path.DeletePoint(2));
  EXPECT_FALSE(path.DeletePoint(-1));
}

TEST(CameraPathEdit, DeletingPointZeroOfALoopClosesOnTheNewPointZero) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, 2, true);
  // The new first point is (10, 0, 0), and the closing handle is moved onto it so that the loop
  // still closes.
  ASSERT_TRUE(path.DeletePoint(0));
  EXPECT_EQ(path.PointCount(), 3);
  EXPECT_EQ(path.handles.front().x, 10);
  EXPECT_EQ(path.handles.back().x, 10);
  EXPECT_EQ(path.handles.back().z, 0);
  TrackCursor c;
  path.Start(c, 0);
  // The loop is still walkable and ends at the new point 0.
  for (int i = 0; i < 200 && !c.endReached; ++i) path.Advance(c, kStep);
  EXPECT_TRUE(c.endReached);
  EXPECT_LT(Distance(c.position, {10, 0, 0}), 0.5f) << "the loop ends where it began";
}

TEST(CameraPathEdit, LoopingMovesTheLastHandleOntoPointZero) {
  CameraPath path;
  MakePath(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 1);
  // The speed set on point 0 has to be copied onto the handle that becomes its repeat.
  path.handles[0].speed = 3;
  path.handles[0].autoGenTangent = false;
  // Clearing autoGenTangent keeps point 0's leaving control at 4 units toward -z through
  // Recompute.
  path.handles[1].x = 0, path.handles[1].z = -4;  // point 0 leaves toward -z
  path.handles[6].autoGenTangent = false;
  path.handles[5].x = 10, path.handles[5].z = 7;  // 3 units before the last handle
  path.Recompute();
  // Looping turns the last handle into the repeated point 0 instead of adding handles, so 7
  // handles now hold 2 distinct points.
  ASSERT_TRUE(path.SetLooped(true));
  EXPECT_TRUE(path.looped);
  EXPECT_EQ(path.handles.size(), 7u);
  EXPECT_EQ(path.PointCount(), 2);
  EXPECT_EQ(path.handles[6].x, 0);
  EXPECT_EQ(path.handles[6].z, 0);
  EXPECT_EQ(path.handles[6].speed, 3);
  // The arriving control is placed opposite point 0's leaving direction (0, 0, -1), at its former
  // distance of 3 from the last handle, giving (0, 0, 3).
  EXPECT_NEAR(path.handles[5].x, 0, 1e-5) << "opposite point 0's outgoing control";
  EXPECT_NEAR(path.handles[5].z, 3, 1e-5) << "at its former distance from the last handle";
  // Setting the current state again returns false, and unlooping an already looped path returns
  // true.
  EXPECT_FALSE(path.SetLooped(true)) << "already looped";
  EXPECT_TRUE(path.SetLooped(false));
  EXPECT_FALSE(path.looped);

  CameraPath small;
  MakePath(small, {{0, 0, 0}, {10, 0, 0}});
  // With only 4 handles, looping is refused and the path is left unchanged.
  EXPECT_FALSE(small.SetLooped(true)) << "4 handles are too few";
  EXPECT_FALSE(small.looped);
  EXPECT_EQ(small.handles[3].x, 10);
}

}  // namespace
