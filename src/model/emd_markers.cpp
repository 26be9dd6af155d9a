#include "model/emd_markers.h"

#include <cmath>
#include <cstring>

#include "base/vector_math.h"

const char* const kEmdMarkerNames[kEmdMarkerCount] = {"arrow.EMD",  "fonar.EMD",   "arrow_z.EMD", "Lamp.EMD",
                                                      "camera.EMD", "speaker.EMD", "Sphere.EMD"};

namespace {

constexpr float kPi = 3.14159265358979f;

bool Same(const Float3& a, const Float3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A frame for the parts: along is the part's axis, side and up span its section.
struct Axis {
  Float3 along, side, up;
};
const Axis kAxisY{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
const Axis kAxisZ{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

// Builds one object from convex parts. Corners at one position share a
// vertex; every face brings its own normal, so the edges stay hard.
class ShapeBuilder {
 public:
  explicit ShapeBuilder(const char* name) { object_.name = name; object_.faceGroups.resize(1); }

  // A triangle of the part around centre, turned to face away from it.
  void Triangle(const Float3& centre, Float3 a, Float3 b, Float3 c) {
    Float3 normal = Cross(b - a, c - a);
    if (Dot(normal, (a + b + c) * (1.f / 3.f) - centre) < 0) {
      std::swap(b, c);
      normal = normal * -1.f;
    }
    normal = Normalized(normal);
    if (Dot(normal, normal) == 0) return;  // degenerate (a cone's tip)
    for (const Float3& p : {a, b, c}) Corner(p, normal);
  }
  void Quad(const Float3& centre, const Float3& a, const Float3& b, const Float3& c, const Float3& d) {
    Triangle(centre, a, b, c);
    Triangle(centre, a, c, d);
  }

  void Box(const Float3& c, const Float3& h) {
    Float3 p[8];
    for (int i = 0; i < 8; ++i)
      p[i] = {c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)};
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) Quad(c, p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
  }

  // A frustum from radius r0 at base to r1 at base + height x along (r1 = 0: a cone).
  void Frustum(const Float3& base, const Axis& axis, float r0, float r1, float height, int segments) {
    const Float3 top = base + axis.along * height;
    const Float3 centre = base + axis.along * (height * 0.5f);
    for (int i = 0; i < segments; ++i) {
      const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
      const Float3 d0 = axis.side * std::cos(a0) + axis.up * std::sin(a0);
      const Float3 d1 = axis.side * std::cos(a1) + axis.up * std::sin(a1);
      const Float3 b0 = base + d0 * r0, b1 = base + d1 * r0;
      const Float3 t0 = top + d0 * r1, t1 = top + d1 * r1;
      Triangle(centre, base, b0, b1);
      if (r1 > 0) {
        Quad(centre, b0, b1, t1, t0);
        Triangle(centre, top, t0, t1);
      } else {
        Triangle(centre, b0, b1, top);
      }
    }
  }

  void Sphere(const Float3& c, float r, int slices, int stacks) {
    auto at = [&](int slice, int stack) {
      const float theta = kPi * stack / stacks, phi = 2 * kPi * slice / slices;
      // Exact poles so the corners there share one vertex.
      if (stack == 0) return c + Float3{0, r, 0};
      if (stack == stacks) return c + Float3{0, -r, 0};
      return c + Float3{r * std::sin(theta) * std::cos(phi), r * std::cos(theta), r * std::sin(theta) * std::sin(phi)};
    };
    for (int st = 0; st < stacks; ++st)
      for (int sl = 0; sl < slices; ++sl) {
        const Float3 a = at(sl, st), b = at(sl + 1, st), d = at(sl, st + 1), e = at(sl + 1, st + 1);
        if (st > 0) Triangle(c, a, b, e);
        if (st < stacks - 1) Triangle(c, a, e, d);
      }
  }

  EmdObject Finish() { return std::move(object_); }

 private:
  void Corner(const Float3& p, const Float3& normal) {
    int32_t v = 0;
    while (size_t(v) < object_.vertices.size() && !Same(object_.vertices[size_t(v)].position, p)) ++v;
    if (size_t(v) == object_.vertices.size()) {
      EmdVertex vertex;
      vertex.position = p;
      // Planar texture coordinates, so a textured draw has something to show.
      vertex.channels.push_back({EmdTexCoord{p.x * 0.5f + 0.5f, 0.5f - p.y * 0.5f}});
      object_.vertices.push_back(vertex);
    }
    EmdVertex& vertex = object_.vertices[size_t(v)];
    int32_t n = 0;
    while (size_t(n) < vertex.normals.size() && !Same(vertex.normals[size_t(n)].normal, normal)) ++n;
    if (size_t(n) == vertex.normals.size()) vertex.normals.push_back(EmdNormal{normal, {}});
    EmdFaceGroup& group = object_.faceGroups[0];
    group.vertexIndices.push_back(v);
    group.normalIndices.push_back(n);
    if (group.texCoordIndices.empty()) group.texCoordIndices.resize(1);
    group.texCoordIndices[0].push_back(0);
  }

  EmdObject object_;
};

void Arrow(ShapeBuilder& s, const Axis& axis) {
  // Shaft from -1 to 0.3 along the axis, head to +1.
  s.Frustum(axis.along * -1.f, axis, 0.15f, 0.15f, 1.3f, 8);
  s.Frustum(axis.along * 0.3f, axis, 0.4f, 0.f, 0.7f, 8);
}

}  // namespace

bool MakeEmdMarker(const char* fileName, EmdFile& out) {
  out = EmdFile{};
  int which = -1;
  for (int i = 0; i < kEmdMarkerCount; ++i)
    if (std::strcmp(fileName, kEmdMarkerNames[i]) == 0) which = i;
  if (which < 0) return false;
  std::string name(fileName);
  name.resize(name.size() - 4);
  ShapeBuilder s(name.c_str());
  switch (which) {
    case 0:  // arrow: along y
      Arrow(s, kAxisY);
      break;
    case 1:  // fonar: a lantern, glass body between a base and a roof, a ring on top
      s.Box({0, -0.8f, 0}, {0.5f, 0.1f, 0.5f});
      s.Frustum({0, -0.7f, 0}, kAxisY, 0.35f, 0.35f, 1.0f, 6);
      s.Frustum({0, 0.3f, 0}, kAxisY, 0.6f, 0.f, 0.5f, 4);
      s.Box({0, 0.9f, 0}, {0.1f, 0.1f, 0.03f});
      break;
    case 2:  // arrow_z: along z
      Arrow(s, kAxisZ);
      break;
    case 3:  // Lamp: a bulb over a socket
      s.Sphere({0, 0.3f, 0}, 0.6f, 12, 8);
      s.Frustum({0, -1.f, 0}, kAxisY, 0.25f, 0.25f, 0.75f, 8);
      break;
    case 4:  // camera: body, lens along z, two reels on top
      s.Box({0, 0, -0.2f}, {0.4f, 0.4f, 0.7f});
      s.Frustum({0, 0, 0.5f}, kAxisZ, 0.15f, 0.35f, 0.5f, 8);
      s.Frustum({-0.05f, 0.4f, -0.45f}, Axis{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.3f, 0.3f, 0.1f, 10);
      s.Frustum({-0.05f, 0.4f, 0.2f}, Axis{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.25f, 0.25f, 0.1f, 10);
      break;
    case 5:  // speaker: cabinet with a cone opening along z
      s.Box({0, 0, -0.3f}, {0.6f, 0.8f, 0.3f});
      s.Frustum({0, 0.1f, 0.f}, kAxisZ, 0.2f, 0.5f, 0.4f, 12);
      break;
    default:  // Sphere
      s.Sphere({0, 0, 0}, 1.f, 16, 10);
      break;
  }
  out.objects.push_back(s.Finish());
  return true;
}

bool WriteEmdMarkers(const std::string& folder, std::string& error) {
  for (const char* name : kEmdMarkerNames) {
    EmdFile file;
    MakeEmdMarker(name, file);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    if (!WriteEmdFile(file, path.c_str(), error)) return false;
  }
  return true;
}
