// The demo's models, built from a few shape helpers over the importer's
// triangle-corner builder. Sections:
//   [SECTION] Maths and noise
//   [SECTION] Shapes          indexed meshes, spheres, cylinders, cones
//   [SECTION] Scenery         island, rocks, trees, lighthouse, sky dome
//   [SECTION] Bird            skeleton, skinned body, clips, graph
//   [SECTION] Output
// Axes: left-handed, y up, the bird looks along +z. Front faces are clockwise
// seen from outside: cross(b - a, c - a) points out of the surface.
#include "make_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "model/anim_graph.h"
#include "model/anim_sequence.h"
#include "model/emd_data.h"
#include "platform/file_io.h"
#include "tools/import/model_builder.h"

namespace fs = std::filesystem;

namespace {

// [SECTION] Maths and noise

constexpr float kPi = 3.14159265358979f;
float Radians(float degrees) { return degrees * kPi / 180.f; }

// A vector with no length turns up: the shapes' normals must point somewhere.
Float3 Normalize(const Float3& a) { return Normalized(a, {0, 1, 0}); }
// Component by component (a scale per axis).
Float3 Mul(const Float3& a, const Float3& s) { return {a.x * s.x, a.y * s.y, a.z * s.z}; }

// Mixes the three lattice coordinates and the seed into 32 bits with multiplies and xor-shifts, so
// neighbouring cells and different seeds give unrelated values, while the same inputs always give
// the same value.
uint32_t Hash(int x, int y, int z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du ^ uint32_t(z) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Keeps the low 24 bits (0 to 16777215) and divides them by 8388607, giving 0 to just over 2, then
// shifts the result down by 1 to about [-1, 1]. For example, 8388607 maps to 0.
float Lattice(int x, int y, int z, uint32_t seed) { return float(Hash(x, y, z, seed) & 0xFFFFFF) / float(0x7FFFFF) - 1.f; }

// Smooth value noise in [-1, 1].
float Noise(const Float3& p, uint32_t seed) {
  // Uses floor rather than truncation, so a negative coordinate such as -0.3 falls in cell -1 with
  // fraction 0.7, keeping every fraction in [0, 1).
  int x0 = int(std::floor(p.x)), y0 = int(std::floor(p.y)), z0 = int(std::floor(p.z));
  float fx = p.x - float(x0), fy = p.y - float(y0), fz = p.z - float(z0);
  // Smoothstep 3t² - 2t³ has zero slope at 0 and 1, so the noise shows no creases at cell borders.
  // For example, t = 0.25 fades to 0.15625 and t = 0.5 stays 0.5.
  auto fade = [](float t) { return t * t * (3 - 2 * t); };
  float u = fade(fx), v = fade(fy), w = fade(fz);
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  float c[2][2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) c[i][j][k] = Lattice(x0 + i, y0 + j, z0 + k, seed);
  // Blends the cube's eight corner values trilinearly, along x first, then y, then z. At an exact
  // lattice point it returns that corner's value.
  return lerp(lerp(lerp(c[0][0][0], c[1][0][0], u), lerp(c[0][1][0], c[1][1][0], u), v),
              lerp(lerp(c[0][0][1], c[1][0][1], u), lerp(c[0][1][1], c[1][1][1], u), v), w);
}

// Adds octaves whose amplitude halves from 0.5 while the frequency grows by 2.03 each time. Each
// octave gets its own seed (seed + i). With 3 octaves the amplitudes 0.5 + 0.25 + 0.125 keep the
// sum within about ±0.875.
float Fbm(const Float3& p, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, frequency = 1;
  // Frequencies run 1, 2.03, about 4.12.
  for (int i = 0; i < octaves; ++i, amplitude *= 0.5f, frequency *= 2.03f) sum += amplitude * Noise(p * frequency, seed + uint32_t(i));
  return sum;
}

// [SECTION] Shapes

struct Influence {
  // Number of leading entries of list that are in use; the builder copies the whole array but
  // passes this count along with it.
  int count = 0;
  EmdInfluence list[kMaxInfluences];
};
Influence Rigid(int bone) { return {1, {{bone, 1.f}}}; }
// The two weights always sum to 1. For example, Blend(kBody, kTail, 0.4) gives body 0.6 and tail
// 0.4, as used for the bird's rear.
Influence Blend(int a, int b, float weightOfB) { return {2, {{a, 1.f - weightOfB}, {b, weightOfB}}}; }

using UvFunction = std::function<EmdTexCoord(const Float3& position, const Float3& normal)>;
using MaterialFunction = std::function<int(const Float3& a, const Float3& b, const Float3& c)>;

// A triangle list with shared vertices; faces are turned so that they face
// along their vertices' normals.
struct IndexedMesh {
  std::vector<Float3> positions;
  std::vector<Float3> normals;  // empty: flat shading from the faces
  std::vector<EmdTexCoord> uvs; // empty: from the object's UV function
  // When not empty, holds one entry per position, indexed like positions.
  std::vector<Influence> influences;
  // Three indices into positions; the written winding is chosen later by ObjectBuilder::Add, so
  // any order works here.
  std::vector<std::array<int, 3>> faces;
};

// Accumulates the faces of several meshes into one named BuildObject, expanding each indexed face
// into three BuildCorners kept in one group per material. Read the result with Object() after the
// last Add.
class ObjectBuilder {
 public:
  explicit ObjectBuilder(const std::string& name) { object_.name = name; }

  // Shared vertices are unrolled here: every face writes its own three corners, so the indexing
  // lives only in IndexedMesh.
  void Add(const IndexedMesh& mesh, const MaterialFunction& material, const UvFunction& uv) {
    for (const auto& face : mesh.faces) {
      Float3 p[3] = {mesh.positions[size_t(face[0])], mesh.positions[size_t(face[1])], mesh.positions[size_t(face[2])]};
      // The raw edge cross product is the face's normal before orientation; its length is twice
      // the triangle's area.
      Float3 cross = Cross(p[1] - p[0], p[2] - p[0]);
      // Skips faces whose corners coincide, such as the sky dome's top row, where two corners sit
      // on the exact pole.
      if (Length(cross) < 1e-9f) continue;  // degenerate (a pole of a sphere)
      Float3 flat = Normalize(cross);
      Float3 n[3];
      for (int k = 0; k < 3; ++k) n[k] = mesh.normals.empty() ? flat : mesh.normals[size_t(face[size_t(k)])];
      int order[3] = {0, 1, 2};
      // Emits the corners as 0 1 2 or 0 2 1, whichever makes the cross product point along the sum
      // of the corner normals. Under the clockwise rule this puts the front face on the side the
      // normals point to. For example, Plate's bottom quad reuses the top's order with -y normals
      // and is swapped here.
      if (Dot(cross, n[0] + n[1] + n[2]) < 0) std::swap(order[1], order[2]);
      if (mesh.normals.empty() && Dot(cross, n[0]) < 0)
        for (auto& normal : n) normal = normal * -1.f;
      // The material function sees the three positions before any reordering.
      BuildGroup& group = Group(material(p[0], p[1], p[2]));
      for (int k : order) {
        BuildCorner corner;
        corner.position = p[k];
        corner.normal = n[k];
        size_t vertex = size_t(face[size_t(k)]);
        // Mesh UVs take precedence over the UV function, so the function may be null only for
        // meshes that carry their own uvs, like Tube and SkyDome.
        corner.uv[0] = mesh.uvs.empty() ? uv(p[k], n[k]) : mesh.uvs[vertex];
        if (!mesh.influences.empty()) {
          corner.influenceCount = mesh.influences[vertex].count;
          // Copies all kMaxInfluences slots whatever count is; count tells the reader how many of
          // them are used.
          std::copy_n(mesh.influences[vertex].list, kMaxInfluences, corner.influences);
        }
        group.corners.push_back(corner);
      }
    }
  }

  // Convenience overload for a single material for the whole mesh.
  void Add(const IndexedMesh& mesh, int material, const UvFunction& uv) {
    Add(mesh, [material](const Float3&, const Float3&, const Float3&) { return material; }, uv);
  }

  const BuildObject& Object() const { return object_; }

 private:
  // Searches linearly, so groups keep the order of first use. The island's first face lies at the
  // corner (-70, -70), low enough to be sand, so its object lists the sand group first.
  BuildGroup& Group(int material) {
    for (auto& group : object_.groups)
      if (group.material == material) return group;
    object_.groups.push_back({material, {}});
    return object_.groups.back();
  }
  BuildObject object_;
};

// A sphere from a subdivided icosahedron (20 x 4^levels faces).
IndexedMesh Icosphere(int levels) {
  // t is the golden ratio, about 1.618; (±1, ±t, 0) and its cyclic permutations are the twelve
  // corners of an icosahedron, pushed onto the unit sphere below.
  const float t = (1.f + std::sqrt(5.f)) / 2.f;
  IndexedMesh mesh;
  for (Float3 p : {Float3{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                   {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}})
    mesh.positions.push_back(Normalize(p));
  mesh.faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  // Each level splits every face into four. Vertex counts run 12, 42, 162 and face counts 20, 80,
  // 320 for levels 0, 1 and 2.
  for (int level = 0; level < levels; ++level) {
    // Caches midpoints by unordered edge, so two faces sharing an edge share its new vertex and
    // the surface stays closed.
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
      auto key = std::minmax(a, b);
      auto it = middle.find(key);
      if (it != middle.end()) return it->second;
      // The edge midpoint lies inside the sphere, so it is pushed back out to radius 1.
      mesh.positions.push_back(Normalize((mesh.positions[size_t(a)] + mesh.positions[size_t(b)]) * 0.5f));
      int index = int(mesh.positions.size()) - 1;
      middle.emplace(key, index);
      return index;
    };
    std::vector<std::array<int, 3>> faces;
    for (const auto& f : mesh.faces) {
      int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      // The three corner triangles and the centre one keep the parent face's winding.
      faces.push_back({f[0], ab, ca});
      faces.push_back({f[1], bc, ab});
      faces.push_back({f[2], ca, bc});
      faces.push_back({ab, bc, ca});
    }
    mesh.faces = std::move(faces);
  }
  return mesh;
}

// Vertex normals as the average of the faces around each vertex, pointing away
// from `inside`.
void SmoothNormals(IndexedMesh& mesh, const Float3& inside) {
  // Normals start at zero and accumulate unnormalised cross products, so larger faces weigh more
  // in the average.
  mesh.normals.assign(mesh.positions.size(), Float3{});
  for (const auto& f : mesh.faces) {
    Float3 a = mesh.positions[size_t(f[0])], b = mesh.positions[size_t(f[1])], c = mesh.positions[size_t(f[2])];
    Float3 n = Cross(b - a, c - a);
    // Flips a face normal that points toward inside, as seen from the face's centre. This works
    // for shapes that are roughly star-shaped around inside, such as the lumps used here.
    if (Dot(n, (a + b + c) * (1.f / 3) - inside) < 0) n = n * -1.f;
    for (int k = 0; k < 3; ++k) mesh.normals[size_t(f[size_t(k)])] = mesh.normals[size_t(f[size_t(k)])] + n;
  }
  for (auto& n : mesh.normals) n = Normalize(n);
}

// A lumpy sphere: radius times (1 + amount x noise), then scaled and moved.
IndexedMesh Lump(int levels, float amount, float frequency, uint32_t seed, const Float3& scale, const Float3& centre) {
  IndexedMesh mesh = Icosphere(levels);
  // Moves each unit-sphere point in or out by noise sampled at its own position, then scales it
  // per axis and moves it. For example, amount 0.45 with Fbm within ±0.875 gives radii of about
  // 0.61 to 1.39 before scaling.
  for (auto& p : mesh.positions) p = Mul(p * (1.f + amount * Fbm(p * frequency + Float3{7, 3, 5}, 3, seed)), scale) + centre;
  return mesh;
}

// A (tapered) tube round the y axis from `base` up `height`, sides x rings,
// with smooth side normals; the texture wraps round once and repeats
// vRepeat times along the height. capTop closes the top with a disc.
IndexedMesh Tube(const Float3& base, float radiusBottom, float radiusTop, float height, int sides, int rings,
                 float uRepeat, float vRepeat) {
  IndexedMesh mesh;
  // This is the y part of each side normal, tilting normals upward when the tube narrows. For
  // example, the broad trunk going from 0.5 to 0.26 over 4.6 units gives about 0.052.
  float slope = (radiusBottom - radiusTop) / height;
  for (int r = 0; r <= rings; ++r) {
    float f = float(r) / float(rings);
    float radius = radiusBottom + (radiusTop - radiusBottom) * f;
    // Uses sides + 1 columns: the seam column is duplicated at angle 2π so u can end at uRepeat
    // instead of wrapping back to 0 inside a face.
    for (int s = 0; s <= sides; ++s) {
      float angle = 2 * kPi * float(s) / float(sides);
      Float3 direction = {std::cos(angle), 0, std::sin(angle)};
      mesh.positions.push_back(base + Float3{direction.x * radius, height * f, direction.z * radius});
      mesh.normals.push_back(Normalize(Float3{direction.x, slope, direction.z}));
      // v runs from vRepeat at the bottom ring down to 0 at the top.
      mesh.uvs.push_back({uRepeat * float(s) / float(sides), vRepeat * (1.f - f)});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      // Indexes a row-major grid of (rings + 1) × (sides + 1) vertices. For example, sides 7 and
      // rings 3 give 32 vertices and 42 faces.
      int a = r * (sides + 1) + s, b = a + 1, c = a + sides + 1, d = c + 1;
      mesh.faces.push_back({a, c, d});
      mesh.faces.push_back({a, d, b});
    }
  return mesh;
}

// A cone (or a flat disc when height is 0) over a circle round the y axis.
IndexedMesh Cone(const Float3& base, float radius, float height, int sides, bool facingDown) {
  IndexedMesh mesh;
  // Gives each side its own three vertices, so every facet keeps a flat normal of its own.
  for (int s = 0; s < sides; ++s) {
    float a0 = 2 * kPi * float(s) / float(sides), a1 = 2 * kPi * float(s + 1) / float(sides);
    Float3 p0 = base + Float3{std::cos(a0) * radius, 0, std::sin(a0) * radius};
    Float3 p1 = base + Float3{std::cos(a1) * radius, 0, std::sin(a1) * radius};
    Float3 apex = base + Float3{0, height, 0};
    int first = int(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {apex, p0, p1});
    Float3 n = Normalize(Cross(p0 - apex, p1 - apex));
    // Flips the facet normal so that its y sign matches facingDown.
    if ((n.y < 0) != facingDown) n = n * -1.f;
    // For a disc the apex is the centre, so the rim edges are horizontal and the cross product is
    // already vertical; this makes it exactly ±y.
    if (height == 0) n = {0, facingDown ? -1.f : 1.f, 0};
    mesh.normals.insert(mesh.normals.end(), {n, n, n});
    mesh.faces.push_back({first, first + 1, first + 2});
  }
  return mesh;
}

// Top-down projection from x and z. For example, scale 1/12 repeats the texture every 12 units.
EmdTexCoord Planar(const Float3& p, float scale) { return {p.x * scale, p.z * scale}; }
// Projection along the normal's strongest axis, so steep sides do not smear.
EmdTexCoord Triplanar(const Float3& p, const Float3& n, float scale) {
  float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // On ties the y axis wins, then x.
  if (ay >= ax && ay >= az) return {p.x * scale, p.z * scale};
  if (ax >= az) return {p.z * scale, -p.y * scale};
  return {p.x * scale, -p.y * scale};
}

// A material naming one texture file, with every other field left at its default.
EmdMaterial Textured(const char* name) {
  EmdMaterial material;
  material.textures.push_back(name);
  return material;
}

// [SECTION] Scenery

// The island: a height field 140 units across, a grassy hill in the middle
// falling to sandy shores below the water line (y = 0) at the rim.
BuildModel Island() {
  BuildModel model;
  model.materials = {Textured("ground.png"), Textured("sand.png")};
  // Gives 45 × 45 = 2025 vertices and 3872 triangles, about 3.18 units apart.
  const int cells = 44;
  const float size = 140.f;
  IndexedMesh mesh;
  auto height = [](float x, float z) {
    // r is 1 at 62 units from the centre. At the centre the height is 9 + 1.5 = 10.5. At the rim
    // point (70, 0), r ≈ 1.13, giving 0.55 - 3.19 + 1.5 ≈ -1.1. The Fbm term adds up to about ±1.9
    // everywhere.
    float r = std::sqrt(x * x + z * z) / 62.f;
    float hill = 9.f * std::exp(-r * r * 2.2f) - 2.5f * r * r;
    return hill + 1.5f + 2.2f * Fbm({x * 0.045f, 0, z * 0.045f}, 4, 11);
  };
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      float x = (float(i) / cells - 0.5f) * size, z = (float(j) / cells - 0.5f) * size;
      mesh.positions.push_back({x, height(x, z), z});
      float e = 0.5f;
      // Uses central differences 0.5 either side. Cross(dz, dx) works out to a multiple of (-slope
      // x, 1, -slope z), which always has a positive y, and is (0, 1, 0) on flat ground.
      Float3 dx = {2 * e, height(x + e, z) - height(x - e, z), 0}, dz = {0, height(x, z + e) - height(x, z - e), 2 * e};
      mesh.normals.push_back(Normalize(Cross(dz, dx)));
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      mesh.faces.push_back({a, c, d});
      mesh.faces.push_back({a, d, b});
    }
  ObjectBuilder island("island");
  // A triangle is sand (material 1) only when all three of its corners lie below 1.6; any higher
  // corner makes it ground.
  island.Add(
      mesh, [](const Float3& a, const Float3& b, const Float3& c) { return std::max({a.y, b.y, c.y}) < 1.6f ? 1 : 0; },
      [](const Float3& p, const Float3&) { return Planar(p, 1.f / 12); });
  model.objects.push_back(island.Object());
  return model;
}

// A weathered boulder about 2 units across, flat-shaded facets.
BuildModel Rock(uint32_t seed, const Float3& scale) {
  BuildModel model;
  model.materials = {Textured("rock.png")};
  // The unit lump is scaled per axis and its centre raised to 0.55 of the vertical scale, so its
  // underside sinks into the ground.
  IndexedMesh mesh = Lump(2, 0.45f, 1.3f, seed, scale, {0, scale.y * 0.55f, 0});
  ObjectBuilder rock("rock");
  rock.Add(mesh, 0, [](const Float3& p, const Float3& n) { return Triplanar(p, n, 0.4f); });
  model.objects.push_back(rock.Object());
  return model;
}

// A broad-leaved tree: a leaning trunk and three clumps of leaves.
BuildModel BroadTree() {
  BuildModel model;
  model.materials = {Textured("bark.png"), Textured("leaves.png")};
  ObjectBuilder trunk("trunk"), crown("crown");
  // The trunk runs from 0.3 below y = 0 up to 4.3.
  IndexedMesh stem = Tube({0, -0.3f, 0}, 0.5f, 0.26f, 4.6f, 7, 3, 1, 3);
  // The lean grows with the square of the height: 0.05 × 4.3² ≈ 0.92 sideways at the top.
  for (auto& p : stem.positions) p.x += 0.05f * p.y * p.y;  // a slight lean
  // No UV function is needed because Tube supplies its own uvs.
  trunk.Add(stem, 0, nullptr);
  const Float3 clumps[] = {{0.9f, 4.6f, 0.1f}, {-0.3f, 5.4f, 0.5f}, {0.2f, 4.9f, -0.7f}};
  const Float3 sizes[] = {{1.7f, 1.3f, 1.6f}, {1.5f, 1.4f, 1.5f}, {1.4f, 1.1f, 1.5f}};
  for (int i = 0; i < 3; ++i) {
    // Each clump is an 80-face lump with its own seed (40, 41, 42), scaled and placed on the
    // crown.
    IndexedMesh leaves = Lump(1, 0.35f, 1.6f, 40 + uint32_t(i), sizes[i], clumps[i]);
    // Normals point away from each clump's own centre, so the leaves shade as soft rounded masses.
    SmoothNormals(leaves, clumps[i]);
    crown.Add(leaves, 1, [](const Float3& p, const Float3& n) { return Triplanar(p, n, 0.5f); });
  }
  model.objects.push_back(trunk.Object());
  model.objects.push_back(crown.Object());
  return model;
}

// A pine: a straight trunk and four stacked cones of needles.
BuildModel PineTree() {
  BuildModel model;
  model.materials = {Textured("bark.png"), Textured("leaves.png")};
  ObjectBuilder trunk("trunk"), crown("crown");
  trunk.Add(Tube({0, -0.3f, 0}, 0.4f, 0.15f, 6.5f, 6, 2, 1, 3), 0, nullptr);
  for (int i = 0; i < 4; ++i) {
    // Tiers start at y 1.6, 2.85, 4.1 and 5.35 with radii 2.0, 1.58, 1.16 and 0.74. The top apex
    // reaches 7.55, above the trunk's top at 6.2.
    float y = 1.6f + 1.25f * float(i), radius = 2.0f - 0.42f * float(i);
    IndexedMesh tier = Cone({0, y, 0}, radius, 2.2f, 9, false);
    // A downward-facing disc at the same base closes each cone from below.
    IndexedMesh under = Cone({0, y, 0}, radius, 0.f, 9, true);
    // Noise moves only the cone's vertices, and only in y; the normals keep the values Cone gave
    // them.
    for (auto& p : tier.positions) p.y += 0.25f * Noise(p * 1.3f, 70 + uint32_t(i));
    // u = atan2 / π runs from -1 to 1 once round the tree; v follows the height.
    auto uv = [](const Float3& p, const Float3&) { return EmdTexCoord{std::atan2(p.z, p.x) / kPi, p.y * 0.4f}; };
    crown.Add(tier, 1, uv);
    crown.Add(under, 1, uv);
  }
  model.objects.push_back(trunk.Object());
  model.objects.push_back(crown.Object());
  return model;
}

// A stone lighthouse on a round plinth: tapering tower, gallery, lantern, roof.
BuildModel Lighthouse() {
  BuildModel model;
  model.materials = {Textured("stone.png")};
  ObjectBuilder tower("tower");
  // Tubes carry their own uvs, so null is passed; discs and the roof have none and use flatUv
  // instead.
  auto add = [&](const IndexedMesh& mesh) { tower.Add(mesh, 0, nullptr); };
  auto flatUv = [](const Float3& p, const Float3&) { return Planar(p, 0.25f); };
  // The plinth runs from -0.5 to 0.8, and its top disc sits at 0.8.
  add(Tube({0, -0.5f, 0}, 3.2f, 3.0f, 1.3f, 16, 1, 4, 0.4f));
  tower.Add(Cone({0, 0.8f, 0}, 3.0f, 0.f, 16, false), 0, flatUv);
  // The tower rises from 0.8 to 12.8, narrowing from 2.1 to 1.45.
  add(Tube({0, 0.8f, 0}, 2.1f, 1.45f, 12.f, 14, 4, 3, 6));
  // The gallery ring runs from 12.8 to 13.15, closed by a disc above and one below.
  add(Tube({0, 12.8f, 0}, 2.2f, 2.2f, 0.35f, 14, 1, 3, 0.2f));
  tower.Add(Cone({0, 13.15f, 0}, 2.2f, 0.f, 14, false), 0, flatUv);
  tower.Add(Cone({0, 12.8f, 0}, 2.2f, 0.f, 14, true), 0, flatUv);
  // The lantern runs from 13.15 to 15.05; the roof cone on it peaks at 16.55 and has an underside
  // disc.
  add(Tube({0, 13.15f, 0}, 1.1f, 1.1f, 1.9f, 10, 1, 2, 1));
  tower.Add(Cone({0, 15.05f, 0}, 1.5f, 1.5f, 12, false), 0, flatUv);
  tower.Add(Cone({0, 15.05f, 0}, 1.5f, 0.f, 12, true), 0, flatUv);
  model.objects.push_back(tower.Object());
  return model;
}

// The sky: an inverted sphere seen from inside, covering the sky texture's
// range from the zenith (v = 0) to 20 degrees below the horizon (v = 1), u
// once round from +x toward +z.
BuildModel SkyDome() {
  BuildModel model;
  model.materials = {Textured("sky.png")};
  const int segments = 32, rings = 12;
  const float radius = 900.f;
  IndexedMesh mesh;
  for (int r = 0; r <= rings; ++r) {
    float v = float(r) / float(rings);
    // v = 0 gives +90° and v = 1 gives 90° - 110° = -20°, so each of the 12 rings steps about
    // 9.17°.
    float elevation = (0.5f - v * (0.5f + 20.f / 180.f)) * kPi;
    for (int s = 0; s <= segments; ++s) {
      float u = float(s) / float(segments), azimuth = u * 2 * kPi;
      Float3 direction = {std::cos(elevation) * std::cos(azimuth), std::sin(elevation), std::cos(elevation) * std::sin(azimuth)};
      // In float the pole's cosine is not exactly zero. Snapping makes adjacent top-row vertices
      // identical, so each top cell's {a, d, b} triangle is dropped: 768 - 32 = 736 faces remain.
      if (r == 0) direction = {0, 1, 0};  // an exact pole, so its sliver triangles drop out
      mesh.positions.push_back(direction * radius);
      // Inward normals make ObjectBuilder wind every face to be seen from inside the dome.
      mesh.normals.push_back(direction * -1.f);  // seen from inside
      mesh.uvs.push_back({u, v});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      int a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
      mesh.faces.push_back({a, c, d});
      mesh.faces.push_back({a, d, b});
    }
  model.materials[0].wrapU = 1;
  ObjectBuilder dome("sky");
  dome.Add(mesh, 0, nullptr);
  model.objects.push_back(dome.Object());
  return model;
}

}  // namespace

// [SECTION] Bird

namespace demo_bird {

// Holds name, parent index and offset from the parent at rest. The key loop in Model needs every
// parent's index to be lower than its child's.
const BoneRest kSkeleton[kBoneCount] = {
    {"body", -1, {0, 0, 0}},          {"head", kBody, {0, 0.15f, 0.75f}}, {"wing_l", kBody, {-0.25f, 0.1f, 0}},
    {"wing_l_tip", kWingL, {-1.05f, 0, 0}}, {"wing_r", kBody, {0.25f, 0.1f, 0}},  {"wing_r_tip", kWingR, {1.05f, 0, 0}},
    {"tail", kBody, {0, 0.05f, -0.7f}},
};

Float3 RestPosition(int bone) {
  Float3 p{};
  // Sums the offsets up the chain until the parent is -1. For example, offsets (-1.05, 0, 0),
  // (-0.25, 0.1, 0) and (0, 0, 0) put a wing tip at (-1.3, 0.1, 0).
  for (int b = bone; b >= 0; b = kSkeleton[b].parent) p = p + kSkeleton[b].offset;
  return p;
}

namespace {

// The rotation is kept with the rest offset plus move in row 3, matching MatrixMultiply(local,
// parent) in Model. A bone index out of range gives identity.
Float4x4 Local(int bone, const Float4x4& rotation, const Float3& move = {}) {
  if (bone < 0 || bone >= kBoneCount) return kIdentity4x4;
  Float4x4 m = rotation;
  Float3 t = kSkeleton[bone].offset + move;
  m.m[3][0] = t.x, m.m[3][1] = t.y, m.m[3][2] = t.z;
  return m;
}

// Wing beat: rotation about z; a left wing rises for a negative angle.
Float4x4 WingLocal(int bone, float degrees) {
  // Mirrors the angle for the left side, so a positive degrees value moves both wings the same
  // way.
  bool left = bone == kWingL || bone == kWingTipL;
  return Local(bone, MatrixRotationZ(Radians(left ? -degrees : degrees)));
}

}  // namespace

// Each clip is a name, a length in milliseconds and a function giving a bone's local matrix for a
// phase p that runs from 0 to 2π over the clip. Every motion is built from sines of whole
// multiples of p, so it ends where it starts.
const Clip kClips[kClipCount] = {
    {"flap", 990,
     [](int bone, float p) {
       switch (bone) {
         case kBody: return Local(bone, kIdentity4x4, {0, -0.08f * std::sin(p), 0});
         // The wings swing ±38°, and the tips follow 0.7 radians behind.
         case kWingL: case kWingR: return WingLocal(bone, 38.f * std::sin(p));
         case kWingTipL: case kWingTipR: return WingLocal(bone, 24.f * std::sin(p - 0.7f));
         case kTail: return Local(bone, MatrixRotationX(Radians(6.f * std::sin(p))));
         default: return Local(bone, kIdentity4x4);
       }
     }},
    {"glide", 1980,
     [](int bone, float p) {
       switch (bone) {
         case kBody: return Local(bone, MatrixRotationZ(Radians(4.f * std::sin(p))), {0, 0.06f * std::sin(p), 0});
         case kHead: return Local(bone, MatrixRotationY(Radians(22.f * std::sin(p))));
         // 2p makes the glide's small wing sway happen twice per loop.
         case kWingL: case kWingR: return WingLocal(bone, 6.f * std::sin(2 * p));
         case kWingTipL: case kWingTipR: return WingLocal(bone, 4.f * std::sin(2 * p - 0.5f));
         case kTail: return Local(bone, MatrixRotationX(Radians(8.f * std::sin(p))));
         default: return Local(bone, kIdentity4x4);
       }
     }},
    // One full circle of radius 1.5 to the left, banked into the turn.
    {"turn", 2970,
     [](int bone, float p) {
       const float radius = 1.5f;
       switch (bone) {
         case kBody: {
           // Banks 20° about z, then yaws by -p, so the body turns one full circle over the clip.
           Float4x4 rotation = MatrixMultiply(MatrixRotationZ(Radians(20.f)), MatrixRotationY(-p));
           // Traces a circle about (-1.5, 0, 0): at p = 0 the offset is (0, 0, 0), at π/2 it is
           // (-1.5, 0, 1.5), at π it is (-3, 0, 0), and at 2π it is back at the start.
           return Local(bone, rotation, {radius * std::cos(p) - radius, 0, radius * std::sin(p)});
         }
         case kHead: return Local(bone, MatrixRotationY(Radians(-12.f)));
         case kWingL: case kWingR: return WingLocal(bone, 10.f * std::sin(3 * p));
         case kWingTipL: case kWingTipR: return WingLocal(bone, 6.f * std::sin(3 * p - 0.6f));
         default: return Local(bone, kIdentity4x4);
       }
     }},
};

namespace {

// A two-sided flat plate between two spans of a wing or the tail; each corner
// with its own influence.
void Plate(IndexedMesh& top, IndexedMesh& bottom, const Float3 (&corners)[4], const Influence (&weights)[4], float thickness) {
  // Both sides use the same four corners, raised or lowered by thickness. The top gets +y normals
  // and the bottom -y, so ObjectBuilder winds the bottom the opposite way.
  for (IndexedMesh* side : {&top, &bottom}) {
    float dy = side == &top ? thickness : -thickness;
    int first = int(side->positions.size());
    for (int k = 0; k < 4; ++k) {
      side->positions.push_back(corners[k] + Float3{0, dy, 0});
      side->normals.push_back({0, side == &top ? 1.f : -1.f, 0});
      side->influences.push_back(weights[k]);
    }
    // Splits the quad along the diagonal from corner 0 to corner 2; the corners must go round the
    // plate in order.
    side->faces.push_back({first, first + 1, first + 2});
    side->faces.push_back({first, first + 2, first + 3});
  }
}

}  // namespace

BuildModel Model() {
  BuildModel model;
  model.materials = {Textured("creature.png")};
  for (int b = 0; b < kBoneCount; ++b) {
    EmdBone bone;
    bone.name = kSkeleton[b].name;
    bone.parent = kSkeleton[b].parent;
    // Stores rest positions in model space, summed by RestPosition, not as offsets.
    bone.position = RestPosition(b);
    model.bones.push_back(bone);
  }
  EmdLocator beak;
  beak.name = "beak_tip";
  beak.bone = kHead;
  beak.position = {0, 0.13f, 1.22f};
  model.locators.push_back(beak);

  // Maps x and z around the texture's centre. For example, the body's nose at z = 0.72 gets v ≈
  // 0.21.
  auto uv = [](const Float3& p, const Float3&) { return EmdTexCoord{0.5f + p.x * 0.2f, 0.5f - p.z * 0.4f}; };
  ObjectBuilder bird("bird");
  // Takes the mesh by value and gives every vertex the full weight of one bone.
  auto rigid = [](IndexedMesh mesh, int bone) {
    mesh.influences.assign(mesh.positions.size(), Rigid(bone));
    return mesh;
  };
  // The body is a slightly lumpy ellipsoid with half-lengths of about 0.26, 0.22 and 0.72 at the
  // origin.
  IndexedMesh body = Lump(1, 0.05f, 1.5f, 90, {0.26f, 0.22f, 0.72f}, {0, 0, 0});
  SmoothNormals(body, {0, 0, 0});
  // The rear of the body follows the tail a little.
  body.influences.resize(body.positions.size());
  for (size_t i = 0; i < body.positions.size(); ++i)
    body.influences[i] = body.positions[i].z < -0.4f ? Blend(kBody, kTail, 0.4f) : Rigid(kBody);
  bird.Add(body, 0, uv);
  // The head is centred at its rest position (0, 0.15, 0.75) plus (0, 0.03, 0.08), which is (0,
  // 0.18, 0.83).
  IndexedMesh head = Lump(1, 0.04f, 2.f, 91, {0.17f, 0.16f, 0.2f}, RestPosition(kHead) + Float3{0, 0.03f, 0.08f});
  SmoothNormals(head, RestPosition(kHead) + Float3{0, 0.03f, 0.08f});
  bird.Add(rigid(head, kHead), 0, uv);
  IndexedMesh bill = Cone({0, 0, 0}, 0.05f, 0.3f, 5, false);
  for (auto* list : {&bill.positions, &bill.normals}) {
    bool normals = list == &bill.normals;
    for (auto& p : *list) {
      // (x, y, z) → (x, -z, y) is a rotation, so the normals stay consistent. The apex (0, 0.3, 0)
      // becomes (0, 0, 0.3) and, after the move, (0, 0.14, 1.25).
      p = {p.x, -p.z, p.y};  // along +z instead of +y
      if (!normals) p = p + RestPosition(kHead) + Float3{0, -0.01f, 0.2f};
    }
  }
  bird.Add(rigid(bill, kHead), 0, uv);

  IndexedMesh top, bottom;
  const float t = 0.015f;
  for (int side : {-1, 1}) {
    float s = float(side);
    int inner = side < 0 ? kWingL : kWingR, tip = side < 0 ? kWingTipL : kWingTipR;
    // For the left side: joint -1.3, root -0.15, end -2.4 and y 0.1; the right side mirrors these
    // in x.
    float joint = RestPosition(tip).x, root = RestPosition(inner).x * 0.6f, end = joint + s * 1.1f;
    float y = RestPosition(inner).y;
    // Corners in order round the plate; the joint row is shared by both
    // halves with the same blended weights, so the wing does not tear.
    const Float3 innerPlate[4] = {{root, y, -0.32f}, {root, y, 0.3f}, {joint, y, 0.22f}, {joint, y, -0.26f}};
    // Both plates give the joint row the same 0.5 / 0.5 blend.
    const Influence innerWeights[4] = {Rigid(inner), Rigid(inner), Blend(inner, tip, 0.5f), Blend(inner, tip, 0.5f)};
    const Float3 outerPlate[4] = {{joint, y, -0.26f}, {joint, y, 0.22f}, {end, y, 0.05f}, {end, y, -0.12f}};
    const Influence outerWeights[4] = {Blend(inner, tip, 0.5f), Blend(inner, tip, 0.5f), Rigid(tip), Rigid(tip)};
    Plate(top, bottom, innerPlate, innerWeights, t);
    Plate(top, bottom, outerPlate, outerWeights, t);
  }
  Float3 tailRoot = RestPosition(kTail);
  // The tail plate runs from z -0.6 to -1.2, widening from 0.16 to 0.56 and dropping 0.02.
  const Float3 tailPlate[4] = {tailRoot + Float3{-0.08f, 0, 0.1f}, tailRoot + Float3{0.08f, 0, 0.1f},
                               tailRoot + Float3{0.28f, -0.02f, -0.5f}, tailRoot + Float3{-0.28f, -0.02f, -0.5f}};
  const Influence tailWeights[4] = {Rigid(kTail), Rigid(kTail), Rigid(kTail), Rigid(kTail)};
  Plate(top, bottom, tailPlate, tailWeights, t);
  // Top and bottom share material 0, so both land in the same group.
  bird.Add(top, 0, uv);
  bird.Add(bottom, 0, uv);
  model.objects.push_back(bird.Object());

  // Clips: every bone's model-space pose at every key.
  for (const Clip& clip : kClips) {
    BuildAnimation animation;
    animation.name = clip.name;
    animation.keys.lengthMs = clip.lengthMs;
    animation.keys.keyStepMs = kDefaultKeyStepMs;
    animation.keys.bones.resize(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b) {
      // snprintf cuts any name longer than kAnimBoneNameSize - 1 characters.
      std::snprintf(animation.keys.bones[size_t(b)].name, kAnimBoneNameSize, "%s", kSkeleton[b].name);
      animation.keys.bones[size_t(b)].parent = kSkeleton[b].parent;
    }
    // The end is inclusive: the last key at lengthMs has phase 2π and repeats the first key's
    // pose.
    for (int time = 0; time <= clip.lengthMs; time += kDefaultKeyStepMs) {
      float phase = 2 * kPi * float(time) / float(clip.lengthMs);
      Float4x4 global[kBoneCount];
      for (int b = 0; b < kBoneCount; ++b) {
        Float4x4 local = clip.local(b, phase);
        // Combines local then parent global, so the parent's matrix must already be filled earlier
        // in this loop.
        global[b] = kSkeleton[b].parent < 0 ? local : MatrixMultiply(local, global[kSkeleton[b].parent]);
        EsaBone& keys = animation.keys.bones[size_t(b)];
        // Keys hold each bone's model-space translation and rotation, not its local one.
        keys.positions.push_back({time, {global[b].m[3][0], global[b].m[3][1], global[b].m[3][2]}});
        keys.rotations.push_back({time, QuaternionNormalize(QuaternionRotationMatrix(global[b]))});
      }
    }
    model.animations.push_back(std::move(animation));
  }
  return model;
}

}  // namespace demo_bird

namespace {

using namespace demo_bird;

// The bird's graph: glide, flap and turn, each looped; every node links to
// the others under their names, so scene triggers switch them with the Model
// node's "Link" command; each wing beat of "flap" activates the trigger
// "bird_flap" (a scene may hang a sound on it).
AnimGraph BirdGraph(const std::vector<std::string>& fileNames) {
  AnimGraph graph;
  std::snprintf(graph.startNode, sizeof(graph.startNode), "%s", "glide");
  // Gives three clips, three sequences and three nodes.
  const size_t count = std::size(kClips);
  for (size_t i = 0; i < count; ++i) {
    AnimSequenceFile sequence;
    std::snprintf(sequence.path, sizeof(sequence.path), "%s", "Data\\Anim\\");
    // fileNames[i] must name clip i's file. WriteDemoModels builds the list from bird.animations,
    // which Model fills in kClips order.
    std::snprintf(sequence.name, sizeof(sequence.name), "%s", fileNames[i].c_str());
    graph.sequences.push_back(sequence);
    AnimNode node;
    std::snprintf(node.name, sizeof(node.name), "%s", kClips[i].name);
    node.sequence = int(i);
    node.looped = true;
    // Lays the nodes out 160 apart along x.
    node.x = 160.f * float(i);
    // Links each node to the other two, giving 6 links in all, with 0.3 blending.
    for (size_t j = 0; j < count; ++j) {
      if (j == i) continue;
      AnimLink link;
      // Makes the command the same as the target node's name.
      std::snprintf(link.command, sizeof(link.command), "%s", kClips[j].name);
      std::snprintf(link.target, sizeof(link.target), "%s", kClips[j].name);
      link.blendTime = 0.3f;
      node.links.push_back(link);
    }
    // Only the "flap" node gets the event.
    if (std::strcmp(kClips[i].name, "flap") == 0) {
      AnimEvent event;
      event.time = 0.25f;  // the top of the down-stroke
      std::snprintf(event.sink, sizeof(event.sink), "%s", "command");
      std::snprintf(event.params.p[0], kAnimParamSize, "%s", "bird_flap");
      std::snprintf(event.params.p[1], kAnimParamSize, "%s", "Activate");
      node.events.push_back(event);
    }
    graph.nodes.push_back(node);
  }
  return graph;
}

// [SECTION] Output

bool WriteFile(const fs::path& path, const void* data, size_t size, std::string& error) {
  std::string detail;
  // Writes with permissions 0644; on failure the helper's detail goes into the message.
  if (WriteFileAtomically(path.string(), data, size, 0644, &detail)) return true;
  error = path.string() + ": cannot write (" + detail + ")";
  return false;
}

// Adds FaceCount over every face group of every object; used only for the report line.
size_t Triangles(const EmdFile& file) {
  size_t count = 0;
  for (const auto& object : file.objects)
    for (const auto& group : object.faceGroups) count += group.FaceCount();
  return count;
}

}  // namespace

bool WriteDemoModels(const std::string& contentFolder, std::vector<std::string>& report, std::string& error) {
  const fs::path root(contentFolder);
  const fs::path meshes = root / "Data/Meshes", anims = root / "Data/Anim";
  std::error_code code;
  for (const fs::path& folder : {meshes, anims}) {
    fs::create_directories(folder, code);
    // Checks is_directory rather than the error code, so an existing folder passes.
    if (!fs::is_directory(folder)) {
      error = folder.string() + ": cannot create the folder";
      return false;
    }
  }
  struct Entry {
    const char* file;
    BuildModel model;
  };
  // The bird is built once: its mesh goes into creature.EMD and its clips into the ESA files, so
  // both use one skeleton.
  BuildModel bird = demo_bird::Model();
  std::vector<Entry> entries;
  entries.push_back({"island.EMD", Island()});
  entries.push_back({"rock1.EMD", Rock(21, {1.3f, 0.8f, 1.0f})});
  entries.push_back({"rock2.EMD", Rock(22, {0.9f, 1.1f, 0.8f})});
  entries.push_back({"rock3.EMD", Rock(23, {2.2f, 0.9f, 1.6f})});
  entries.push_back({"tree_broad.EMD", BroadTree()});
  entries.push_back({"tree_pine.EMD", PineTree()});
  entries.push_back({"lighthouse.EMD", Lighthouse()});
  entries.push_back({"skydome.EMD", SkyDome()});
  entries.push_back({"creature.EMD", bird});
  // Stops at the first failing model, prefixing the file name to the error. Files written before
  // the failure stay on disk.
  for (const Entry& entry : entries) {
    EmdFile emd;
    if (!BuildEmd(entry.model, emd, error) || !WriteEmdFile(emd, (meshes / entry.file).c_str(), error)) {
      error = std::string(entry.file) + ": " + error;
      return false;
    }
    report.push_back("Data/Meshes/" + std::string(entry.file) + " " + std::to_string(Triangles(emd)) + " triangles");
  }
  std::vector<std::string> clipFiles;
  for (const BuildAnimation& clip : bird.animations) {
    // For example, the flap clip becomes creature_flap.ESA.
    std::string name = "creature_" + clip.name + ".ESA";
    std::vector<uint8_t> bytes = WriteEsa(clip.keys);
    if (!WriteFile(anims / name, bytes.data(), bytes.size(), error)) return false;
    clipFiles.push_back(name);
    report.push_back("Data/Anim/" + name + " " + std::to_string(clip.keys.lengthMs) + " ms");
  }
  // The graph is written last because it names the clip files collected above.
  std::string graph = WriteAnimGraph(BirdGraph(clipFiles));
  if (!WriteFile(anims / "creature.eap", graph.data(), graph.size(), error)) return false;
  report.push_back("Data/Anim/creature.eap");
  return true;
}
