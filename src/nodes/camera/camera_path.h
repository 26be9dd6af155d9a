// CameraPath: the smooth path shared by the "CameraTrack" and "Track" node
// types: handles (points and their two Bezier controls), automatic tangents,
// segment lengths, the walk along the path with speeds, freeze times, target
// points and turn rates, and the path's XML. TrackCursor is the walking state,
// so several followers can walk one path each with a cursor of their own.
// Depends on the render maths (quaternions) and the scene's XML values.
#pragma once

#include <vector>

#include "base/vector_math.h"
#include "base/quaternion.h"

class TiXmlElement;
class XmlWriter;

constexpr int kSegmentSteps = 150;           // chords per segment for lengths and positions
constexpr float kLookAhead = 0.035f;         // distance ahead that gives the direction of travel
constexpr float kDistanceUnitsPerSpeed = 10;  // a speed of 1 covers 10 units per second

// One handle. Point handles use every field; control handles only the position.
struct PathHandle {
  float x = 0, y = 0, z = 0;
  Quaternion rotation;  // XML qx, qy, qz, qw
  bool useTPoint = false;
  float tx = 0, ty = 0, tz = 0;  // target point, before the offset
  float speed = 2;
  float freezeTime = 0;
  float rotSpeed = 1;
  bool autoGenTangent = true;
  bool useRotation = false;
};

struct TrackCursor {
  Float3 position;
  float yaw = 0, pitch = 0;  // degrees; yaw kept in 0..360
  Quaternion orientation;
  float speed = 0;
  float distance = 0;  // along the current segment
  int segment = 0;
  bool endReached = false;  // the last step went past the path's last segment
  float freezeLeft = 0;
  int passedKey = -1;  // the point reached during the last step, -1 when none
};

// Angles in degrees of a direction: pitch above the horizontal, yaw in the
// horizontal plane from +x toward +z, 0..360. A zero direction gives 0, 0.
void AnglesFromDirection(const Float3& d, float& yaw, float& pitch);
// The orientation that turns +z (a row vector) into the view direction of yaw
// and pitch, with +y staying up.
Quaternion OrientationFromAngles(float yaw, float pitch);
// The matrix product's rotation: a's turn followed by b's.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);

class CameraPath {
 public:
  std::vector<PathHandle> handles;
  float offset[3] = {0, 0, 0};
  bool looped = false;  // XML "Loped"

  int SegmentCount() const { return handles.empty() ? 0 : (int(handles.size()) - 1) / 3; }
  // User points: a looped path's last handle repeats point 0.
  int PointCount() const;
  // A path walks only with two points or more (four handles).
  bool CanWalk() const { return SegmentCount() >= 1; }
  float SegmentLength(int segment) const;

  // Moves the controls of points with autoGenTangent and measures the
  // segments again; call after every change of the handles.
  void Recompute();

  // The curve of segment at parameter t (1 at its start point, 0 at its end), offset added.
  Float3 CurvePoint(int segment, float t) const;
  // The position at a distance along segment, offset added.
  Float3 PointAtDistance(int segment, float distance) const;
  Float3 HandlePosition(int index) const;  // offset added

  void Start(TrackCursor& cursor, int point) const;
  void Advance(TrackCursor& cursor, float seconds) const;

  // [SECTION] Editing (the track panels' add, delete and loop buttons); each
  // ends with Recompute. point is a user point's number (handle 3 x point).
  // A new point after point, at position and looking along yaw and pitch,
  // with controls 7 units before and after it along that direction.
  void InsertPointAfter(int point, const Float3& position, float yaw, float pitch);
  // Removes the point with its neighbouring controls; on a looped path the
  // repeated point 0 follows a new point 0. False for a number that is no point.
  bool DeletePoint(int point);
  // Switching on (paths of 5 handles or more) closes the path on point 0:
  // the last handle moves onto it. False when nothing changed.
  bool SetLooped(bool on);
  // The first point of an empty path; false when the path has points.
  bool AddFirstPoint(const Float3& position, float yaw, float pitch);
  // Moves handle index to a position before the offset. A point takes its
  // two controls along, and point 0 of a looped path its repeat at the end.
  // False when nothing moved.
  bool MoveHandle(int index, const Float3& position);

  // "offset_x".."Loped" and the "Point" elements, at level.
  void Save(XmlWriter& writer, int level) const;
  // Reads the same elements; the handles are replaced by the "Point" children.
  void Load(const TiXmlElement& properties);

 private:
  void Orient(TrackCursor& cursor, float seconds) const;
  std::vector<float> lengths_;
};
