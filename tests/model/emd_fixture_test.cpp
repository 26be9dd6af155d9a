// EMD files written by hand from the format's table (tests/data/emd, made by
// make_fixtures.py with struct.pack, not by our writer): every field the
// parser returns for each version, the refused version 0x0304, the GPU
// vertices the corner keys give, and the writer reproducing a 0x0306 file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/emd_data.h"
#include "model/emd_geometry.h"

namespace {

// Reads the whole fixture into memory. A missing or unreadable file gives an empty vector rather
// than an error, so callers check for emptiness before parsing.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(KETRA_TEST_DATA) + "/emd/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Failures here are non-fatal EXPECTs, so a refused file still returns the partly filled EmdFile.
// The caller's following ASSERT_EQ on sizes is what stops the test.
EmdFile Parsed(const std::string& name) {
  const std::vector<uint8_t> bytes = Fixture(name);
  EmdFile file;
  std::string error;
  EXPECT_FALSE(bytes.empty()) << name;
  EXPECT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << name << ": " << error;
  return file;
}

// [SECTION] The cube every fixture holds

// Vertex i: x = +1 when bit 0 is set, y by bit 1, z by bit 2.
Float3 CornerPosition(int i) { return {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f}; }

// Faces -x, +x, -y, +y, -z, +z, two triangles each, and the normal each
// picks (0: x, 1: y, 2: z).
const std::vector<int32_t> kCubeTriangles = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                             2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
// Indexed by triangle, not by cube face: triangles 0–3 (the ±x faces) pick normal 0, 4–7 (±y) pick
// 1, and 8–11 (±z) pick 2. The index chooses among a corner's three normals, and the sign comes
// from the vertex itself.
const int kFaceNormal[12] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};

// Here "face" means triangle, three indices each. For example, CubeTriangles(6, 6) copies indices
// 18 to 35, the +y, −z and +z triangles. The range must stay within the 12 triangles.
std::vector<int32_t> CubeTriangles(size_t firstFace, size_t faces) {
  return std::vector<int32_t>(kCubeTriangles.begin() + std::ptrdiff_t(3 * firstFace),
                              kCubeTriangles.begin() + std::ptrdiff_t(3 * (firstFace + faces)));
}

// Each triangle contributes its normal index three times, once per corner. So CubeNormalIndices(0,
// 12) has 36 entries, 12 of each value.
std::vector<int32_t> CubeNormalIndices(size_t firstFace, size_t faces) {
  std::vector<int32_t> list;
  for (size_t f = firstFace; f < firstFace + faces; ++f) list.insert(list.end(), 3, kFaceNormal[f]);
  return list;
}

// Texture coordinates the generator gives vertex i.
EmdTexCoord CornerUv(int i) { return {0.5f * float(i & 1), 0.25f * float((i >> 1) & 3)}; }

// Top corners: bone 1 at 0.75, bone 0 at 0.25; bottom ones the reverse.
std::vector<EmdInfluence> Skinned(int i) {
  // Bit 1 is the y bit, so the top corners are 2, 3, 6 and 7. The order of the pairs matters
  // because ExpectInfluences compares position by position.
  if (i & 2) return {{1, 0.75f}, {0, 0.25f}};
  return {{0, 0.75f}, {1, 0.25f}};
}

// An ASSERT failure here returns only from this helper, so the calling loop keeps checking the
// other vertices.
void ExpectInfluences(const std::vector<EmdInfluence>& got, const std::vector<EmdInfluence>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].bone, want[k].bone) << "influence " << k;
    EXPECT_FLOAT_EQ(got[k].weight, want[k].weight) << "influence " << k;
  }
}

// Uses the 4-ULP float comparison. Expected values built from ±1 and 0 compare exactly.
void ExpectFloat3(const Float3& got, const Float3& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

// Positions, the three normals of every corner with their copies of the
// vertex's influences, and the influences themselves.
void ExpectCubeVertices(const EmdObject& o, std::vector<EmdInfluence> (*influences)(int)) {
  EXPECT_EQ(o.name, "Cube");
  ASSERT_EQ(o.vertices.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(testing::Message() << "vertex " << i);
    const EmdVertex& v = o.vertices[size_t(i)];
    const Float3 p = CornerPosition(i);
    ExpectFloat3(v.position, p);
    ExpectInfluences(v.influences, influences(i));
    // Each cube corner lies on three faces, so it holds three normals. Normal k points along axis
    // k with the vertex's sign, which is what kFaceNormal's indices rely on.
    ASSERT_EQ(v.normals.size(), 3u);
    ExpectFloat3(v.normals[0].normal, {p.x, 0, 0});
    ExpectFloat3(v.normals[1].normal, {0, p.y, 0});
    ExpectFloat3(v.normals[2].normal, {0, 0, p.z});
    // Each normal record carries its own copy of the vertex's influences, in the same order.
    for (const EmdNormal& n : v.normals) ExpectInfluences(n.influences, influences(i));
  }
}

void ExpectChannel(const std::vector<EmdTexCoord>& got, const std::vector<EmdTexCoord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_FLOAT_EQ(got[k].u, want[k].u) << "pair " << k;
    EXPECT_FLOAT_EQ(got[k].v, want[k].v) << "pair " << k;
  }
}

// An absolute tolerance is used because quaternion-derived entries such as 0.28 and 0.96 are not
// exact in float. The message prints row and column run together, for example "element 32".
void ExpectMatrix(const Float4x4& got, const Float4x4& want) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-6f) << "element " << r << c;
}

// Checks the matrix EmdBindMatrix derives from the bone's rotation and position, not the raw
// fields. The translation is expected in row 3.
void ExpectBone(const EmdBone& bone, const char* name, int parent, const Float4x4& bind) {
  SCOPED_TRACE(name);
  EXPECT_EQ(bone.name, name);
  EXPECT_EQ(bone.parent, parent);
  ExpectMatrix(EmdBindMatrix(bone.rotation, bone.position), bind);
}

// [SECTION] Every field, version by version

TEST(EmdFixture, Version0300HasOldMaterialsBonesWithoutTransformAndSkippedBytes) {
  const EmdFile f = Parsed("cube_0300.emd");
  EXPECT_EQ(f.version, 0x0300);
  ASSERT_EQ(f.materials.size(), 1u);
  EXPECT_EQ(f.materials[0].wrapU, 1);
  EXPECT_EQ(f.materials[0].wrapV, 0);
  EXPECT_EQ(f.materials[0].textures, std::vector<std::string>{"cube.tga"});  // the empty second name dropped
  ASSERT_EQ(f.bones.size(), 2u);
  // Bones in this version carry no transform, so both bind matrices are the identity.
  ExpectBone(f.bones[0], "root", -1, kIdentity4x4);
  ExpectBone(f.bones[1], "lid", 0, kIdentity4x4);
  EXPECT_TRUE(f.locators.empty());
  ASSERT_EQ(f.objects.size(), 1u);
  const EmdObject& o = f.objects[0];
  ExpectCubeVertices(o, Skinned);
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(o.vertices[size_t(i)].channels.size(), 1u);
    // One channel with a single pair per vertex.
    ExpectChannel(o.vertices[size_t(i)].channels[0], {CornerUv(i)});
  }
  ASSERT_EQ(o.faceGroups.size(), 1u);
  EXPECT_EQ(o.faceGroups[0].material, 0);
  EXPECT_EQ(o.faceGroups[0].vertexIndices, kCubeTriangles);
  EXPECT_EQ(o.faceGroups[0].normalIndices, CubeNormalIndices(0, 12));
  // One index list per channel. All 36 zeros mean every corner uses pair 0.
  EXPECT_EQ(o.faceGroups[0].texCoordIndices, std::vector<std::vector<int32_t>>{std::vector<int32_t>(36, 0)});
}

TEST(EmdFixture, Version0303HasBoneTransformsAndTwoChannelsWithASeam) {
  const EmdFile f = Parsed("cube_0303.emd");
  EXPECT_EQ(f.version, 0x0303);
  ASSERT_EQ(f.materials.size(), 1u);
  EXPECT_EQ(f.materials[0].wrapU, 0);
  EXPECT_EQ(f.materials[0].wrapV, 1);
  EXPECT_EQ(f.materials[0].textures, (std::vector<std::string>{"", "detail.dds"}));
  ASSERT_EQ(f.bones.size(), 2u);
  // No rotation, only a translation of (0, −1, 0), placed in the fourth row.
  ExpectBone(f.bones[0], "root", -1, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 1}}});
  // Quaternion (0, 0.6, 0, 0.8): a turn about y with cos 0.28 and sin 0.96.
  ExpectBone(f.bones[1], "lid", 0, {{{0.28f, 0, -0.96f, 0}, {0, 1, 0, 0}, {0.96f, 0, 0.28f, 0}, {0.5f, 1, -2, 1}}});
  EXPECT_TRUE(f.locators.empty());
  ASSERT_EQ(f.objects.size(), 1u);
  const EmdObject& o = f.objects[0];
  ExpectCubeVertices(o, Skinned);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const EmdTexCoord uv = CornerUv(i);
    ASSERT_EQ(o.vertices[size_t(i)].channels.size(), 2u);
    // Channel 0 holds two pairs per vertex, the second offset by 2 in both u and v. Channel 1
    // swaps u and v.
    ExpectChannel(o.vertices[size_t(i)].channels[0], {uv, {uv.u + 2, uv.v + 2}});
    ExpectChannel(o.vertices[size_t(i)].channels[1], {{uv.v, uv.u}});
  }
  ASSERT_EQ(o.faceGroups.size(), 1u);
  const EmdFaceGroup& g = o.faceGroups[0];
  // A material of −1 means the group uses no material.
  EXPECT_EQ(g.material, -1);
  EXPECT_EQ(g.vertexIndices, kCubeTriangles);
  EXPECT_EQ(g.normalIndices, CubeNormalIndices(0, 12));
  std::vector<int32_t> channel0(36, 0);
  // Triangle 7 is the second +y triangle (2, 7, 3). Its three corners take pair 1 of channel 0;
  // everywhere else uses pair 0.
  for (size_t c = 21; c < 24; ++c) channel0[c] = 1;  // face 7
  EXPECT_EQ(g.texCoordIndices, (std::vector<std::vector<int32_t>>{channel0, std::vector<int32_t>(36, 0)}));
}

TEST(EmdFixture, Version0305HasTextureListsRigidVerticesAndTwoGroups) {
  const EmdFile f = Parsed("cube_0305.emd");
  EXPECT_EQ(f.version, 0x0305);
  ASSERT_EQ(f.materials.size(), 2u);
  EXPECT_EQ(f.materials[0].wrapU, 1);
  EXPECT_EQ(f.materials[0].wrapV, 1);
  EXPECT_EQ(f.materials[0].textures, (std::vector<std::string>{"stone.jpg", "stone_n.dds", "stone_s.png"}));
  EXPECT_EQ(f.materials[1].wrapU, 0);
  EXPECT_EQ(f.materials[1].wrapV, 0);
  // A material may have an empty texture list.
  EXPECT_TRUE(f.materials[1].textures.empty());
  ASSERT_EQ(f.bones.size(), 1u);
  // Quaternion (0, 0, 0.6, 0.8): a turn about z.
  ExpectBone(f.bones[0], "spine", -1, {{{0.28f, 0.96f, 0, 0}, {-0.96f, 0.28f, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}});
  EXPECT_TRUE(f.locators.empty());
  ASSERT_EQ(f.objects.size(), 1u);
  const EmdObject& o = f.objects[0];
  // Even vertices carry two influences (and two copies per normal), odd ones
  // none at all.
  ExpectCubeVertices(o, [](int i) {
    // The lambda captures nothing, so it converts to the function pointer ExpectCubeVertices
    // takes.
    return i % 2 == 0 ? std::vector<EmdInfluence>{{0, 0.5f}, {0, 0.5f}} : std::vector<EmdInfluence>{};
  });
  // Only vertices 0 to 6 have a channel. Vertex 7 has none and is checked separately below.
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(o.vertices[size_t(i)].channels.size(), 1u);
    ExpectChannel(o.vertices[size_t(i)].channels[0], {CornerUv(i)});
  }
  EXPECT_TRUE(o.vertices[7].channels.empty());
  ASSERT_EQ(o.faceGroups.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const EmdFaceGroup& g = o.faceGroups[k];
    // The first group uses material 0, the second none.
    EXPECT_EQ(g.material, k == 0 ? 0 : -1);
    EXPECT_EQ(g.FaceCount(), 6u);
    // Group k holds triangles 6k to 6k+5, for example group 1 holds indices 18 to 35.
    EXPECT_EQ(g.vertexIndices, CubeTriangles(6 * k, 6));
    EXPECT_EQ(g.normalIndices, CubeNormalIndices(6 * k, 6));
    // 18 entries is 6 triangles times 3 corners, in the single channel.
    EXPECT_EQ(g.texCoordIndices, std::vector<std::vector<int32_t>>{std::vector<int32_t>(18, 0)});
  }
}

TEST(EmdFixture, Version0306HasALocatorAndASecondObject) {
  const EmdFile f = Parsed("cube_0306.emd");
  EXPECT_EQ(f.version, 0x0306);
  ASSERT_EQ(f.materials.size(), 1u);
  EXPECT_EQ(f.materials[0].wrapU, 0);
  EXPECT_EQ(f.materials[0].wrapV, 1);
  EXPECT_EQ(f.materials[0].textures, std::vector<std::string>{"cube.png"});
  ASSERT_EQ(f.bones.size(), 2u);
  ExpectBone(f.bones[0], "Root", -1, kIdentity4x4);
  // Quaternion (0.6, 0, 0, 0.8): a turn about x.
  ExpectBone(f.bones[1], "Lid", 0, {{{1, 0, 0, 0}, {0, 0.28f, 0.96f, 0}, {0, -0.96f, 0.28f, 0}, {0, 1, 0, 1}}});
  ASSERT_EQ(f.locators.size(), 1u);
  EXPECT_EQ(f.locators[0].name, "Top");
  // The locator is attached to bone 1 ("Lid").
  EXPECT_EQ(f.locators[0].bone, 1);
  // The locator's transform is checked through the same bind-matrix builder: no turn, lifted 1.5
  // in y.
  ExpectMatrix(EmdBindMatrix(f.locators[0].rotation, f.locators[0].position),
               {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1.5f, 0, 1}}});
  ASSERT_EQ(f.objects.size(), 2u);
  const EmdObject& cube = f.objects[0];
  ExpectCubeVertices(cube, Skinned);
  for (int i = 0; i < 8; ++i) {
    const EmdTexCoord uv = CornerUv(i);
    ASSERT_EQ(cube.vertices[size_t(i)].channels.size(), 2u);
    ExpectChannel(cube.vertices[size_t(i)].channels[0], {uv});
    // Channel 1 mirrors channel 0, for example vertex 3's (0.5, 0.25) becomes (0.5, 0.75).
    ExpectChannel(cube.vertices[size_t(i)].channels[1], {{1 - uv.u, 1 - uv.v}});
  }
  ASSERT_EQ(cube.faceGroups.size(), 1u);
  EXPECT_EQ(cube.faceGroups[0].material, 0);
  EXPECT_EQ(cube.faceGroups[0].vertexIndices, kCubeTriangles);
  EXPECT_EQ(cube.faceGroups[0].normalIndices, CubeNormalIndices(0, 12));
  // Two channels, each with all 36 corners on pair 0.
  EXPECT_EQ(cube.faceGroups[0].texCoordIndices, std::vector<std::vector<int32_t>>(2, std::vector<int32_t>(36, 0)));

  const EmdObject& tri = f.objects[1];
  EXPECT_EQ(tri.name, "Tri");
  ASSERT_EQ(tri.vertices.size(), 3u);
  const Float3 positions[3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 4}};
  for (size_t i = 0; i < 3; ++i) {
    ExpectFloat3(tri.vertices[i].position, positions[i]);
    EXPECT_TRUE(tri.vertices[i].influences.empty());
    ASSERT_EQ(tri.vertices[i].normals.size(), 1u);
    // The single triangle lies in the y = 0 plane, with one shared +y normal and no influences.
    ExpectFloat3(tri.vertices[i].normals[0].normal, {0, 1, 0});
    EXPECT_TRUE(tri.vertices[i].normals[0].influences.empty());
    EXPECT_TRUE(tri.vertices[i].channels.empty());
  }
  ASSERT_EQ(tri.faceGroups.size(), 1u);
  EXPECT_EQ(tri.faceGroups[0].material, -1);
  EXPECT_EQ(tri.faceGroups[0].vertexIndices, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(tri.faceGroups[0].normalIndices, (std::vector<int32_t>{0, 0, 0}));
  // With no channel on any vertex, the group has no texture index lists at all.
  EXPECT_TRUE(tri.faceGroups[0].texCoordIndices.empty());
}

TEST(EmdFixture, Version0304IsRefused) {
  const std::vector<uint8_t> bytes = Fixture("cube_0304.emd");
  ASSERT_FALSE(bytes.empty());
  EmdFile f;
  std::string error;
  EXPECT_FALSE(ParseEmd(bytes.data(), bytes.size(), f, error));
  // The error text must match exactly, version digits included.
  EXPECT_EQ(error, "unknown version 0x0304");
  // The refused file leaves the caller's empty EmdFile without objects.
  EXPECT_TRUE(f.objects.empty());
}

// [SECTION] Corner keys and the writer

TEST(EmdFixture, CornerKeysGiveOneGpuVertexPerDistinctCorner) {
  struct Case {
    const char* file;
    std::vector<size_t> gpuVertices;  // per object
  };
  // Without seams, each cube corner yields one GPU vertex per distinct normal: 8 × 3 = 24. In the
  // 0x0303 cube, vertices 2 and 7 appear in both +y triangles, 6 (pair 0) and 7 (pair 1), giving
  // 24 + 2 = 26. Vertex 3 appears only in triangle 7 there, so it is not split.
  const Case cases[] = {
      {"cube_0300.emd", {24}},
      // The seam on the +y face splits vertices 2 and 7 once more.
      {"cube_0303.emd", {26}},
      {"cube_0305.emd", {24}},
      {"cube_0306.emd", {24, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const EmdFile f = Parsed(c.file);
    ASSERT_EQ(f.objects.size(), c.gpuVertices.size());
    for (size_t k = 0; k < f.objects.size(); ++k) {
      EmdObjectGeometry g;
      std::string error;
      // The bone count passed is the file's own, here 2, 2, 1 and 2.
      ASSERT_TRUE(BuildEmdGeometry(f.objects[k], int(f.bones.size()), g, error)) << error;
      EXPECT_EQ(g.vertices.size(), c.gpuVertices[k]) << "object " << k;
    }
  }
  // The corner of vertex 2 in face 7 of the seamed cube takes the second
  // pair of channel 0 and the only pair of channel 1, and its skinning.
  const EmdFile seamed = Parsed("cube_0303.emd");
  EmdObjectGeometry g;
  std::string error;
  ASSERT_TRUE(BuildEmdGeometry(seamed.objects[0], 2, g, error)) << error;
  // Vertex 2 gets four keys: its three normals plus the seam corner.
  EXPECT_EQ(g.keys[2].size(), 4u);
  // Index 21 is the first corner of triangle 7, which is vertex 2 (kCubeTriangles[21] == 2).
  const EmdGpuVertex& corner = g.vertices[g.indices[0][21]];
  // sourceOf maps a GPU vertex back to the EMD vertex it came from.
  EXPECT_EQ(g.sourceOf[g.indices[0][21]], 2u);
  // CornerUv(2) is (0, 0.25). Pair 1 of channel 0 adds 2, giving (2, 2.25). Channel 1 swaps it to
  // (0.25, 0).
  EXPECT_FLOAT_EQ(corner.u0, 2.f);
  EXPECT_FLOAT_EQ(corner.v0, 2.25f);
  EXPECT_FLOAT_EQ(corner.u1, 0.25f);
  EXPECT_FLOAT_EQ(corner.v1, 0.f);
  // Normal index 1 on a top vertex gives +y.
  EXPECT_FLOAT_EQ(corner.ny, 1.f);
  // Skinned(2) is a top corner, so bone 1 at 0.75 comes first, then bone 0.
  EXPECT_FLOAT_EQ(corner.weights[0], 0.75f);
  EXPECT_EQ(corner.bones[0], 1);
  EXPECT_EQ(corner.bones[1], 0);
  // Vertex 7 of the 0x0305 cube has no channel: (0, 0) and keys of none.
  const EmdFile noChannel = Parsed("cube_0305.emd");
  // The same g and error are reused, and this model has one bone.
  ASSERT_TRUE(BuildEmdGeometry(noChannel.objects[0], 1, g, error)) << error;
  // A tex0 of −1 marks a key that uses no channel-0 pair.
  for (const EmdCornerKey& key : g.keys[7]) EXPECT_EQ(key.tex0, -1);
  // Vertex 7 has no texture pair, so it is expected to read (0, 0).
  EXPECT_EQ(g.vertices[g.base[7]].u0, 0.f);
  EXPECT_EQ(g.vertices[g.base[7]].weights[0], 1.f);  // rigid
}

TEST(EmdFixture, WriterReproducesTheNewestVersionByteForByte) {
  const std::vector<uint8_t> bytes = Fixture("cube_0306.emd");
  EmdFile f;
  std::string error;
  ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), f, error)) << error;
  std::vector<uint8_t> written;
  ASSERT_TRUE(WriteEmd(f, written, error)) << error;
  EXPECT_EQ(written, bytes);
  // Records built without copies get the vertex's influences after every
  // normal, as the file repeats them.
  for (EmdObject& o : f.objects)
    for (EmdVertex& v : o.vertices)
      for (EmdNormal& n : v.normals) n.influences.clear();
  // The same written vector is passed again, so the equality below holds only if WriteEmd replaces
  // its contents rather than appending.
  ASSERT_TRUE(WriteEmd(f, written, error)) << error;
  EXPECT_EQ(written, bytes);
}

}  // namespace
