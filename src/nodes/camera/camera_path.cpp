// CameraPath: Bezier segments, automatic tangents, lengths by chords, the
// walk (freeze, speed, segment changes, position, turning toward the
// direction of travel or a target point, quaternion blending) and the XML.
//
// [SECTION] Angles and orientations
// [SECTION] Shape: tangents, lengths, curve points
// [SECTION] Walk
// [SECTION] XML
#include "nodes/camera/camera_path.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "scene/viewpoint.h"
#include "base/xml_values.h"

namespace {

constexpr float kRadiansToDegrees = 57.29577951f;

Float3 RawPosition(const PathHandle& h) { return {h.x, h.y, h.z}; }

void SetPosition(PathHandle& h, const Float3& p) {
  h.x = p.x;
  h.y = p.y;
  h.z = p.z;
}

// The difference b - a of two yaws, taken the short way round (-180..180).
float YawDifference(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

float WrapYaw(float yaw) {
  yaw = std::fmod(yaw, 360.0f);
  return yaw < 0 ? yaw + 360 : yaw;
}

}  // namespace

// [SECTION] Angles and orientations

void AnglesFromDirection(const Float3& d, float& yaw, float& pitch) {
  float horizontal = std::sqrt(d.z * d.z + d.x * d.x);
  if (horizontal == 0) {
    // Straight up or down (or no direction): the yaw has no meaning; atan of
    // d.z / d.x would divide zero by zero.
    yaw = 0;
    pitch = d.y > 0 ? 90.0f : (d.y < 0 ? -90.0f : 0.0f);
    return;
  }
  pitch = std::atan(d.y / horizontal) * kRadiansToDegrees;
  if (d.x == 0) {
    yaw = d.z > 0 ? 90.0f : 270.0f;
    return;
  }
  yaw = std::atan(d.z / d.x) * kRadiansToDegrees;
  if (d.x < 0)
    yaw += 180;
  else if (d.z < 0)
    yaw += 360;
}

Quaternion OrientationFromAngles(float yaw, float pitch) {
  // Tilt +z up by the pitch about x, then turn it about y so that it points
  // along the yaw: (0, 0, 1) becomes (cos p cos y, sin p, cos p sin y).
  Float4x4 tilt = MatrixRotationX(-pitch * kDegreesToRadians);
  Float4x4 turn = MatrixRotationY((90.0f - yaw) * kDegreesToRadians);
  return QuaternionRotationMatrix(MatrixMultiply(tilt, turn));
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
  return QuaternionRotationMatrix(MatrixMultiply(MatrixRotationQuaternion(a), MatrixRotationQuaternion(b)));
}

// [SECTION] Shape: tangents, lengths, curve points

int CameraPath::PointCount() const {
  int segments = SegmentCount();
  if (segments == 0) return handles.empty() ? 0 : 1;
  return looped ? segments : segments + 1;
}

Float3 CameraPath::HandlePosition(int index) const {
  const PathHandle& h = handles[size_t(index)];
  return {h.x + offset[0], h.y + offset[1], h.z + offset[2]};
}

float CameraPath::SegmentLength(int segment) const {
  return segment >= 0 && size_t(segment) < lengths_.size() ? lengths_[size_t(segment)] : 0.0f;
}

void CameraPath::Recompute() {
  int segments = SegmentCount();
  lengths_.assign(size_t(segments), 0.0f);
  if (segments == 0) return;
  auto point = [&](int k) { return RawPosition(handles[size_t(3 * k)]); };

  if (segments == 1 && !looped) {
    Float3 p0 = point(0), p1 = point(1);
    if (handles[0].autoGenTangent) SetPosition(handles[1], p0 + (p1 - p0) * 0.33f);
    if (handles[3].autoGenTangent) SetPosition(handles[2], p1 + (p0 - p1) * 0.33f);
  } else {
    int points = looped ? segments : segments + 1;
    for (int k = 0; k < points; ++k) {
      if (!handles[size_t(3 * k)].autoGenTangent) continue;
      bool hasPrevious = looped || k > 0, hasNext = looped || k < segments;
      if (!hasPrevious || !hasNext) continue;  // open ends: below
      Float3 p = point(k);
      Float3 previous = point(k > 0 ? k - 1 : segments - 1);
      Float3 next = point(k + 1);  // on a looped path point "segments" repeats point 0
      Float3 direction = Normalized(next - previous);
      SetPosition(handles[size_t(3 * k + 1)], p + direction * (0.33f * Length(next - p)));
      int arriving = k > 0 ? 3 * k - 1 : 3 * segments - 1;
      SetPosition(handles[size_t(arriving)], p - direction * (0.33f * Length(p - previous)));
    }
    if (!looped) {
      // An open end has one neighbour: its control lies toward the neighbouring control.
      if (handles[0].autoGenTangent) {
        Float3 p = point(0);
        SetPosition(handles[1], p + (RawPosition(handles[2]) - p) * 0.85f);
      }
      size_t last = size_t(3 * segments);
      if (handles[last].autoGenTangent) {
        Float3 p = point(segments);
        SetPosition(handles[last - 1], p + (RawPosition(handles[last - 2]) - p) * 0.85f);
      }
    }
  }

  for (int s = 0; s < segments; ++s) {
    float sum = 0;
    Float3 previous = CurvePoint(s, 1.0f);
    for (int i = 1; i <= kSegmentSteps; ++i) {
      Float3 current = CurvePoint(s, 1.0f - float(i) / kSegmentSteps);
      sum += Length(current - previous);
      previous = current;
    }
    lengths_[size_t(s)] = sum;
  }
}

Float3 CameraPath::CurvePoint(int segment, float t) const {
  Float3 p0 = HandlePosition(3 * segment), c1 = HandlePosition(3 * segment + 1);
  Float3 c2 = HandlePosition(3 * segment + 2), p3 = HandlePosition(3 * segment + 3);
  float u = 1 - t;
  float a = t * t * t, b = 3 * t * t * u, c = 3 * t * u * u, d = u * u * u;
  return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y,
          a * p0.z + b * c1.z + c * c2.z + d * p3.z};
}

Float3 CameraPath::PointAtDistance(int segment, float distance) const {
  Float3 previous = CurvePoint(segment, 1.0f);
  if (distance <= 0) return previous;
  float walked = 0;
  for (int i = 1; i <= kSegmentSteps; ++i) {
    Float3 current = CurvePoint(segment, 1.0f - float(i) / kSegmentSteps);
    float chord = Length(current - previous);
    if (walked + chord >= distance) {
      float f = chord > 0 ? (distance - walked) / chord : 0.0f;
      return previous + (current - previous) * f;
    }
    walked += chord;
    previous = current;
  }
  return previous;
}

// [SECTION] Walk

void CameraPath::Start(TrackCursor& cursor, int point) const {
  if (!CanWalk()) return;
  int segments = SegmentCount();
  if (point < 0 || point >= segments) point = 0;
  const PathHandle& start = handles[size_t(3 * point)];
  cursor.segment = point;
  cursor.distance = 0;
  cursor.endReached = false;
  cursor.passedKey = -1;
  cursor.freezeLeft = start.freezeTime;
  cursor.speed = start.speed;
  cursor.position = HandlePosition(3 * point);
  Float3 direction;
  if (start.useTPoint) {
    Float3 target{start.tx + offset[0], start.ty + offset[1], start.tz + offset[2]};
    direction = target - cursor.position;
  } else {
    direction = CurvePoint(point, 0.965f) - CurvePoint(point, 1.0f);
  }
  AnglesFromDirection(direction, cursor.yaw, cursor.pitch);
  Orient(cursor, 0);
}

void CameraPath::Advance(TrackCursor& cursor, float seconds) const {
  if (!CanWalk()) return;
  int segments = SegmentCount();
  if (seconds <= 0) seconds = 0.0001f;
  cursor.passedKey = -1;
  cursor.endReached = false;
  if (cursor.segment < 0 || cursor.segment >= segments) {  // the path lost segments since the last step
    cursor.segment = 0;
    cursor.distance = 0;
  }

  float moving = seconds;
  if (cursor.freezeLeft > 0) {
    float used = std::min(cursor.freezeLeft, moving);
    cursor.freezeLeft -= used;
    moving -= used;
  }
  if (moving > 0) {
    const PathHandle& from = handles[size_t(3 * cursor.segment)];
    const PathHandle& to = handles[size_t(3 * cursor.segment + 3)];
    float length = SegmentLength(cursor.segment);
    float f = length > 0 ? cursor.distance / length : 0.0f;
    cursor.speed = std::max(0.01f, from.speed + (to.speed - from.speed) * f);
    cursor.distance += moving * cursor.speed * kDistanceUnitsPerSpeed;

    while (cursor.distance > SegmentLength(cursor.segment)) {
      cursor.distance -= SegmentLength(cursor.segment);
      ++cursor.segment;
      bool wrapped = cursor.segment >= segments;
      int reached = cursor.segment;  // point k starts segment k
      cursor.freezeLeft = handles[size_t(3 * reached)].freezeTime;
      if (wrapped) {
        cursor.segment = 0;
        cursor.endReached = true;
        reached = looped ? 0 : segments;
      }
      cursor.passedKey = reached;
      if (cursor.freezeLeft > 0) cursor.distance = 0;  // held exactly at the point it waits on
      // One wrap per step at most: a path of zero length would otherwise never end the loop.
      if (wrapped || cursor.freezeLeft > 0) {
        cursor.distance = std::min(cursor.distance, SegmentLength(cursor.segment));
        break;
      }
    }
  }
  cursor.position = PointAtDistance(cursor.segment, cursor.distance);
  Orient(cursor, seconds);
}

void CameraPath::Orient(TrackCursor& cursor, float seconds) const {
  int segments = SegmentCount();
  int s = cursor.segment;
  const PathHandle& from = handles[size_t(3 * s)];
  const PathHandle& to = handles[size_t(3 * s + 3)];
  float length = SegmentLength(s);

  Float3 direction;
  if (from.useTPoint) {
    Float3 target{from.tx + offset[0], from.ty + offset[1], from.tz + offset[2]};
    direction = target - cursor.position;
  } else {
    float ahead = cursor.distance + kLookAhead;
    Float3 aheadPoint;
    if (ahead > length && (s + 1 < segments || looped))
      aheadPoint = PointAtDistance((s + 1) % segments, ahead - length);
    else
      aheadPoint = PointAtDistance(s, ahead);
    direction = aheadPoint - cursor.position;
  }
  if (seconds > 0 && Length(direction) > 1e-6f) {
    float yaw, pitch;
    AnglesFromDirection(direction, yaw, pitch);
    // A long frame turns all the way, never past the direction.
    float turn = std::min(1.0f, std::max(0.0f, from.rotSpeed * seconds * 10));
    cursor.yaw = WrapYaw(cursor.yaw + YawDifference(cursor.yaw, yaw) * turn);
    cursor.pitch += (pitch - cursor.pitch) * turn;
  }

  Quaternion fromAngles = OrientationFromAngles(cursor.yaw, cursor.pitch);
  float f = length > 0 ? std::clamp(cursor.distance / length, 0.0f, 1.0f) : 0.0f;
  if (from.useRotation && to.useRotation)
    cursor.orientation = QuaternionSlerp(from.rotation, to.rotation, f);
  else if (to.useRotation)
    cursor.orientation = QuaternionSlerp(fromAngles, to.rotation, f);
  else if (from.useRotation)
    cursor.orientation = QuaternionSlerp(from.rotation, fromAngles, f);
  else
    cursor.orientation = fromAngles;
}

// [SECTION] Editing

namespace {

constexpr float kNewControlDistance = 7.0f;
constexpr float kNewHandleSpeed = 2.0f;

// New handles keep the controls they are given until the user asks for tangents.
PathHandle NewHandle(const Float3& p) {
  PathHandle h;
  SetPosition(h, p);
  h.speed = kNewHandleSpeed;
  h.autoGenTangent = false;
  return h;
}

}  // namespace

void CameraPath::InsertPointAfter(int point, const Float3& position, float yaw, float pitch) {
  int points = PointCount();
  if (point < 0 || point >= points) return;
  Viewpoint view;
  view.alpha = yaw;
  view.betta = pitch;
  float d[3];
  ViewDirection(view, d);
  Float3 direction{d[0], d[1], d[2]};
  PathHandle added = NewHandle(position);
  added.rotation = OrientationFromAngles(yaw, pitch);
  PathHandle before = NewHandle(position - direction * kNewControlDistance);
  PathHandle after = NewHandle(position + direction * kNewControlDistance);
  size_t at = size_t(3 * point);
  if (at + 1 >= handles.size()) {
    // After the last point of an open path: a new segment ends at the new point.
    PathHandle leaving = NewHandle(RawPosition(handles[at]) + direction * kNewControlDistance);
    handles.insert(handles.end(), {leaving, before, added});
  } else {
    handles.insert(handles.begin() + std::ptrdiff_t(at + 2), {before, added, after});
  }
  Recompute();
}

bool CameraPath::DeletePoint(int point) {
  int points = PointCount();
  if (point < 0 || point >= points || handles.size() < 4) return false;
  size_t at = size_t(3 * point), last = handles.size() - 1;
  size_t first;
  if (point == 0)
    first = 0;  // with its two following handles
  else if (at == last)
    first = at - 2;  // the last point of an open path, with its two preceding handles
  else
    first = at - 1;  // the control before it and the one after it
  handles.erase(handles.begin() + std::ptrdiff_t(first), handles.begin() + std::ptrdiff_t(first + 3));
  if (looped && point == 0) {
    // The closing handle repeats point 0: it moves to the new point 0.
    PathHandle& closing = handles.back();
    SetPosition(closing, RawPosition(handles[0]));
  }
  Recompute();
  return true;
}

bool CameraPath::SetLooped(bool on) {
  if (!on) {
    bool changed = looped;
    looped = false;
    Recompute();
    return changed;
  }
  if (looped || handles.size() < 5) return false;
  size_t last = handles.size() - 1;
  Float3 p0 = RawPosition(handles[0]);
  Float3 before = RawPosition(handles[last - 1]);
  float distance = Length(before - RawPosition(handles[last]));
  // The last handle becomes point 0 again, with point 0's speed.
  SetPosition(handles[last], p0);
  handles[last].speed = handles[0].speed;
  // Its arriving control continues point 0's outgoing tangent backwards, so the loop closes smoothly.
  Float3 away = Normalized(p0 - RawPosition(handles[1]));
  SetPosition(handles[last - 1], p0 + away * distance);
  looped = true;
  Recompute();
  return true;
}

bool CameraPath::AddFirstPoint(const Float3& position, float yaw, float pitch) {
  if (!handles.empty()) return false;
  PathHandle first = NewHandle(position);
  first.rotation = OrientationFromAngles(yaw, pitch);
  handles.push_back(first);
  Recompute();
  return true;
}

bool CameraPath::MoveHandle(int index, const Float3& position) {
  if (index < 0 || size_t(index) >= handles.size()) return false;
  Float3 step = position - RawPosition(handles[size_t(index)]);
  if (step.x == 0 && step.y == 0 && step.z == 0) return false;
  auto shift = [&](size_t i) {
    if (i < handles.size()) SetPosition(handles[i], RawPosition(handles[i]) + step);
  };
  shift(size_t(index));
  if (index % 3 == 0) {
    // A point carries its controls, so the curve keeps its shape around it.
    shift(size_t(index) + 1);
    if (index > 0) shift(size_t(index) - 1);
    size_t last = handles.size() - 1;
    if (looped && last > 0) {
      if (index == 0) {
        shift(last);
        shift(last - 1);
      } else if (size_t(index) == last) {
        // The repeat moved: point 0 and its leaving control go with it.
        shift(0);
        shift(1);
      }
    }
  }
  Recompute();
  return true;
}

// [SECTION] XML

void CameraPath::Save(XmlWriter& writer, int level) const {
  writer.WriteFloat(level, "offset_x", offset[0]);
  writer.WriteFloat(level, "offset_y", offset[1]);
  writer.WriteFloat(level, "offset_z", offset[2]);
  writer.WriteFlag(level, "Loped", looped);
  for (const PathHandle& h : handles) {
    writer.WriteLine(level, "<Point>\n");
    int in = level + 1;
    writer.WriteFloat(in, "x", h.x);
    writer.WriteFloat(in, "y", h.y);
    writer.WriteFloat(in, "z", h.z);
    writer.WriteFloat(in, "qx", h.rotation.x);
    writer.WriteFloat(in, "qy", h.rotation.y);
    writer.WriteFloat(in, "qz", h.rotation.z);
    writer.WriteFloat(in, "qw", h.rotation.w);
    writer.WriteFlag(in, "UseTPoint", h.useTPoint);
    if (h.useTPoint) {
      writer.WriteFloat(in, "tx", h.tx);
      writer.WriteFloat(in, "ty", h.ty);
      writer.WriteFloat(in, "tz", h.tz);
    }
    writer.WriteFloat(in, "Speed", h.speed);
    writer.WriteFloat(in, "FreezeTime", h.freezeTime);
    writer.WriteFloat(in, "RotSpeed", h.rotSpeed);
    writer.WriteFlag(in, "autoGenTangent", h.autoGenTangent);
    writer.WriteFlag(in, "useRotation", h.useRotation);
    writer.WriteLine(level, "</Point>\n");
  }
}

void CameraPath::Load(const TiXmlElement& properties) {
  ReadFloat(properties, "offset_x", offset[0]);
  ReadFloat(properties, "offset_y", offset[1]);
  ReadFloat(properties, "offset_z", offset[2]);
  ReadFlag(properties, "Loped", looped);
  handles.clear();
  for (const TiXmlElement* e = properties.FirstChildElement("Point"); e != nullptr;
       e = e->NextSiblingElement("Point")) {
    PathHandle h;
    ReadFloat(*e, "x", h.x);
    ReadFloat(*e, "y", h.y);
    ReadFloat(*e, "z", h.z);
    ReadFloat(*e, "qx", h.rotation.x);
    ReadFloat(*e, "qy", h.rotation.y);
    ReadFloat(*e, "qz", h.rotation.z);
    ReadFloat(*e, "qw", h.rotation.w);
    ReadFlag(*e, "UseTPoint", h.useTPoint);
    if (h.useTPoint) {
      ReadFloat(*e, "tx", h.tx);
      ReadFloat(*e, "ty", h.ty);
      ReadFloat(*e, "tz", h.tz);
    }
    ReadFloat(*e, "Speed", h.speed);
    ReadFloat(*e, "FreezeTime", h.freezeTime);
    ReadFloat(*e, "RotSpeed", h.rotSpeed);
    ReadFlag(*e, "autoGenTangent", h.autoGenTangent);
    ReadFlag(*e, "useRotation", h.useRotation);
    handles.push_back(h);
  }
  Recompute();
}
