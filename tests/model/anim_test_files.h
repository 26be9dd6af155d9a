// Small animation files built in code for the animation tests: ESA clips
// that turn bones about the y axis, EFA clips that move vertices, and graphs.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/anim_graph.h"
#include "model/anim_sequence.h"
#include "base/quaternion.h"
#include "base/fixed_text.h"

namespace anim_test {

constexpr float kPi = 3.14159265358979f;

inline Quaternion YRotation(float degrees) {
  float half = degrees * kPi / 360.f;
  return Quaternion{0, std::sin(half), 0, std::cos(half)};
}

// One bone per entry of fromDegrees/toDegrees: keys every keyStep ms from 0 to
// length, the angle about y and the x position moving linearly from the
// first to the second value.
inline EsaData TurningEsa(int lengthMs, int keyStepMs, const std::vector<float>& fromDegrees,
                          const std::vector<float>& toDegrees, float fromX = 0.f, float toX = 0.f) {
  EsaData data;
  data.lengthMs = lengthMs;
  data.keyStepMs = keyStepMs;
  for (size_t b = 0; b < fromDegrees.size(); ++b) {
    EsaBone bone;
    CopyText(bone.name, ("Bone" + std::to_string(b)).c_str());
    bone.parent = int32_t(b) - 1;
    for (int t = 0; t <= lengthMs; t += keyStepMs) {
      float f = lengthMs > 0 ? float(t) / float(lengthMs) : 0.f;
      bone.positions.push_back({t, Float3{fromX + (toX - fromX) * f, float(b), 0}});
      bone.rotations.push_back({t, YRotation(fromDegrees[b] + (toDegrees[b] - fromDegrees[b]) * f)});
    }
    data.bones.push_back(bone);
  }
  return data;
}

// Objects of vertices whose x moves from `from` to `to` over the clip, with
// two normals per key turning from +y to +x.
inline EfaData MovingEfa(int lengthMs, int keyStepMs, const std::vector<std::string>& objects, int vertices,
                         float from, float to) {
  EfaData data;
  data.lengthMs = lengthMs;
  data.keyStepMs = keyStepMs;
  for (const std::string& name : objects) {
    EfaObject object;
    CopyText(object.name, name.c_str());
    for (int v = 0; v < vertices; ++v) {
      EfaVertex vertex;
      vertex.normalCount = 2;
      for (int t = 0; t <= lengthMs; t += keyStepMs) {
        float f = lengthMs > 0 ? float(t) / float(lengthMs) : 0.f;
        EfaKey key;
        key.position = Float3{from + (to - from) * f, float(v), 0};
        key.time = t;
        key.normals = {Float3{f, 1.f - f, 0}, Float3{0, 0, 1}};
        vertex.keys.push_back(key);
      }
      object.vertices.push_back(vertex);
    }
    data.objects.push_back(object);
  }
  return data;
}

inline AnimLink Link(const char* command, const char* target, float blendTime = kDefaultBlendTime) {
  AnimLink link;
  CopyText(link.command, command);
  CopyText(link.target, target);
  link.blendTime = blendTime;
  return link;
}

inline AnimNode Node(const char* name, int sequence, bool looped, std::vector<AnimLink> links = {}) {
  AnimNode node;
  CopyText(node.name, name);
  node.sequence = sequence;
  node.looped = looped;
  node.links = std::move(links);
  node.defLink = node.links.empty() ? -1 : 0;
  return node;
}

inline AnimEvent Event(float time, const char* sink, const char* p1, const char* p2) {
  AnimEvent event;
  event.time = time;
  CopyText(event.sink, sink);
  CopyText(event.params.p[0], p1);
  CopyText(event.params.p[1], p2);
  return event;
}

inline AnimSequenceFile SequenceFile(const char* path, const char* name) {
  AnimSequenceFile file;
  CopyText(file.path, path);
  CopyText(file.name, name);
  return file;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace anim_test
