// EMD files in memory: every version parses into the same records, the
// writer round-trips, unknown versions and broken files fail cleanly (every
// truncation, hostile counts), and the corner de-duplication gives the GPU
// vertices and indices the faces ask for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emd_test_files.h"
#include "model/emd_data.h"
#include "model/emd_geometry.h"
#include "model/emd_markers.h"

namespace {

using emd_test::Encode;

// Compares what every EMD version carries; bone transforms are checked only with withTransforms
// and locators only with withLocators, so a file from an older version can be held against the
// full sample.
void ExpectSameRecords(const EmdFile& a, const EmdFile& b, bool withTransforms, bool withLocators) {
  ASSERT_EQ(a.materials.size(), b.materials.size());
  for (size_t i = 0; i < a.materials.size(); ++i) {
    EXPECT_EQ(a.materials[i].wrapU, b.materials[i].wrapU);
    EXPECT_EQ(a.materials[i].wrapV, b.materials[i].wrapV);
    EXPECT_EQ(a.materials[i].textures, b.materials[i].textures);
  }
  ASSERT_EQ(a.bones.size(), b.bones.size());
  for (size_t i = 0; i < a.bones.size(); ++i) {
    EXPECT_EQ(a.bones[i].name, b.bones[i].name);
    EXPECT_EQ(a.bones[i].parent, b.bones[i].parent);
    if (withTransforms) {
      // Only one component each of rotation and position is compared, as a spot check that the
      // transform was read at all.
      EXPECT_EQ(a.bones[i].rotation.y, b.bones[i].rotation.y);
      EXPECT_EQ(a.bones[i].position.z, b.bones[i].position.z);
    }
  }
  if (withLocators) {
    ASSERT_EQ(a.locators.size(), b.locators.size());
    for (size_t i = 0; i < a.locators.size(); ++i) {
      EXPECT_EQ(a.locators[i].name, b.locators[i].name);
      EXPECT_EQ(a.locators[i].bone, b.locators[i].bone);
      EXPECT_EQ(a.locators[i].position.y, b.locators[i].position.y);
    }
  }
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (size_t i = 0; i < a.objects.size(); ++i) {
    const EmdObject &x = a.objects[i], &y = b.objects[i];
    EXPECT_EQ(x.name, y.name);
    ASSERT_EQ(x.vertices.size(), y.vertices.size());
    for (size_t v = 0; v < x.vertices.size(); ++v) {
      EXPECT_EQ(x.vertices[v].position.x, y.vertices[v].position.x);
      ASSERT_EQ(x.vertices[v].influences.size(), y.vertices[v].influences.size());
      for (size_t k = 0; k < x.vertices[v].influences.size(); ++k) {
        EXPECT_EQ(x.vertices[v].influences[k].bone, y.vertices[v].influences[k].bone);
        EXPECT_EQ(x.vertices[v].influences[k].weight, y.vertices[v].influences[k].weight);
      }
      ASSERT_EQ(x.vertices[v].normals.size(), y.vertices[v].normals.size());
      for (size_t n = 0; n < x.vertices[v].normals.size(); ++n) {
        EXPECT_EQ(x.vertices[v].normals[n].normal.z, y.vertices[v].normals[n].normal.z);
        // A normal's copies of the influences are compared by count only.
        EXPECT_EQ(x.vertices[v].normals[n].influences.size(), y.vertices[v].normals[n].influences.size());
      }
      ASSERT_EQ(x.vertices[v].channels.size(), y.vertices[v].channels.size());
      for (size_t c = 0; c < x.vertices[v].channels.size(); ++c) {
        ASSERT_EQ(x.vertices[v].channels[c].size(), y.vertices[v].channels[c].size());
        for (size_t t = 0; t < x.vertices[v].channels[c].size(); ++t) {
          EXPECT_EQ(x.vertices[v].channels[c][t].u, y.vertices[v].channels[c][t].u);
          EXPECT_EQ(x.vertices[v].channels[c][t].v, y.vertices[v].channels[c][t].v);
        }
      }
    }
    ASSERT_EQ(x.faceGroups.size(), y.faceGroups.size());
    for (size_t g = 0; g < x.faceGroups.size(); ++g) {
      EXPECT_EQ(x.faceGroups[g].material, y.faceGroups[g].material);
      EXPECT_EQ(x.faceGroups[g].vertexIndices, y.faceGroups[g].vertexIndices);
      EXPECT_EQ(x.faceGroups[g].normalIndices, y.faceGroups[g].normalIndices);
      EXPECT_EQ(x.faceGroups[g].texCoordIndices, y.faceGroups[g].texCoordIndices);
    }
  }
}

TEST(EmdParse, EveryVersionReadsTheSameRecords) {
  const EmdFile sample = emd_test::Sample();
  struct Case {
    uint16_t version;
    bool transforms, locators;
  };
  // Which versions carry what: 0x0300 has neither bone transforms nor locators, 0x0303 and 0x0305
  // have transforms, and 0x0306 has both.
  const Case cases[] = {{0x0300, false, false}, {0x0303, true, false}, {0x0305, true, false}, {0x0306, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << c.version);
    const std::vector<uint8_t> bytes = Encode(sample, c.version);
    EmdFile file;
    std::string error;
    ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << error;
    EXPECT_EQ(file.version, c.version);
    ExpectSameRecords(sample, file, c.transforms, c.locators);
    if (!c.transforms) {
      // Old bones carry no transform: identity at the origin.
      EXPECT_EQ(file.bones[1].rotation.w, 1.f);
      EXPECT_EQ(file.bones[1].position.x, 0.f);
    }
    if (!c.locators) {
      EXPECT_TRUE(file.locators.empty());
    }
  }
}

TEST(EmdParse, OldMaterialsKeepTheirSecondTextureAndDropTrailingEmptyNames) {
  EmdFile f;
  // Material 0 has an empty first texture name ahead of a real one; read back from 0x0300 that
  // empty name must stay, so second.dds keeps index 1.
  f.materials.push_back({1, 1, {"", "second.dds"}});
  f.materials.push_back({0, 0, {"only.jpg"}});
  f.materials.push_back({1, 0, {}});
  const std::vector<uint8_t> bytes = Encode(f, 0x0300);
  EmdFile file;
  std::string error;
  ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << error;
  ASSERT_EQ(file.materials.size(), 3u);
  EXPECT_EQ(file.materials[0].textures, (std::vector<std::string>{"", "second.dds"}));
  EXPECT_EQ(file.materials[1].textures, (std::vector<std::string>{"only.jpg"}));
  // A material given no textures reads back with none, and its wrapV of 0 survives.
  EXPECT_TRUE(file.materials[2].textures.empty());
  EXPECT_EQ(file.materials[2].wrapV, 0);
}

TEST(EmdParse, UnknownVersionsAndBadMagicAreRejected) {
  const EmdFile sample = emd_test::Sample();
  // 0x0304 lies between supported versions, 0x0200 and 0x0000 below them, 0x0307 and 0xFFFF above,
  // so each is refused.
  for (uint16_t version : {0x0304, 0x0200, 0x0307, 0x0000, 0xFFFF}) {
    SCOPED_TRACE(version);
    std::vector<uint8_t> bytes = Encode(sample, 0x0306);
    // Bytes 4 and 5 hold the version low byte first; the rest stays a valid 0x0306 file, so only
    // the version can cause the failure.
    bytes[4] = uint8_t(version), bytes[5] = uint8_t(version >> 8);
    EmdFile file;
    std::string error;
    EXPECT_FALSE(ParseEmd(bytes.data(), bytes.size(), file, error));
    EXPECT_NE(error.find("version"), std::string::npos) << error;
    EXPECT_TRUE(file.objects.empty());
  }
  std::vector<uint8_t> bytes = Encode(sample, 0x0306);
  // Byte 3 lies before the version field; overwriting it spoils the file's signature.
  bytes[3] = 'x';
  EmdFile file;
  std::string error;
  EXPECT_FALSE(ParseEmd(bytes.data(), bytes.size(), file, error));
  // A null pointer with size 0 must fail too.
  EXPECT_FALSE(ParseEmd(nullptr, 0, file, error));
}

TEST(EmdParse, EveryTruncationFailsCleanly) {
  // Each prefix is copied into a buffer of exactly its size, so a read past
  // the end shows up under the sanitizers.
  for (uint16_t version : {0x0300, 0x0303, 0x0305, 0x0306}) {
    const std::vector<uint8_t> bytes = Encode(emd_test::Sample(), version);
    // Every strict prefix, from the empty one up to one byte short, must be refused for each
    // version.
    for (size_t size = 0; size < bytes.size(); ++size) {
      std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
      EmdFile file;
      std::string error;
      EXPECT_FALSE(ParseEmd(prefix.data(), prefix.size(), file, error)) << "version " << version << " size " << size;
      // Every refusal must also say why.
      EXPECT_FALSE(error.empty());
    }
  }
}

// Overwrites the int at offset with value.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t offset, int32_t value) {
  // bytes is taken by value, so each call patches its own copy of the encoded file.
  std::memcpy(bytes.data() + offset, &value, 4);
  return bytes;
}

TEST(EmdParse, HostileCountsFailWithoutHugeAllocations) {
  // A file with one empty-named object holding one vertex and one group;
  // every count in it is patched to huge and negative values in turn.
  EmdFile f;
  EmdObject o;
  o.name = "o";
  EmdVertex v;
  v.influences = {{0, 1}};
  v.normals.push_back({{0, 1, 0}, {}});
  v.channels.push_back({{0.5f, 0.5f}});
  o.vertices.push_back(v);
  EmdFaceGroup g;
  g.vertexIndices = {0, 0, 0};
  g.normalIndices = {0, 0, 0};
  g.texCoordIndices = {{0, 0, 0}};
  o.faceGroups.push_back(g);
  f.objects.push_back(o);
  const std::vector<uint8_t> bytes = Encode(f, 0x0306);
  // Offsets: header 10, bone count 10, locator count 14, object count 18,
  // name "o" 22, vertex count 24, position 28, influence count 40, bone 44,
  // weight 48, normal count 52, normal 56, its copy of the influence 68
  // (no count of its own), channel count 76, pair count 80, pair 84, group
  // count 92, material 96, face count 100, indices 104..127, channel count
  // 128.
  struct Case {
    const char* what;
    size_t offset;
  };
  // Each case names a count by its offset in the layout above.
  const Case cases[] = {{"bones", 10},    {"locators", 14}, {"objects", 18}, {"vertices", 24},
                        {"influences", 40}, {"normals", 52},  {"channels", 76}, {"pairs", 80},
                        {"groups", 92},     {"faces", 100},   {"face channels", 128}};
  {
    // The unpatched file parses, so each failure below comes from the patched count alone.
    EmdFile file;
    std::string error;
    ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << error;
  }
  for (const Case& c : cases) {
    // Each count is tried at the largest int, two large positive values, a modest 1000 that still
    // outruns the bytes left, -1 and the smallest int; all must fail without the parser trying to
    // allocate that much.
    for (int32_t value : {0x7FFFFFFF, 0x10000000, 1000, -1, int32_t(0x80000000)}) {
      SCOPED_TRACE(testing::Message() << c.what << " = " << value);
      const std::vector<uint8_t> bad = Patched(bytes, c.offset, value);
      EmdFile file;
      std::string error;
      EXPECT_FALSE(ParseEmd(bad.data(), bad.size(), file, error));
    }
  }
  // A vertex index outside the object is refused, not kept for later.
  for (int32_t index : {1, -1, 0x7FFFFFFF}) {
    // Offset 108 is the group's second vertex index (indices start at 104); with one vertex in the
    // object, 1, -1 and the largest int all fall outside it.
    const std::vector<uint8_t> bad = Patched(bytes, 108, index);
    EmdFile file;
    std::string error;
    EXPECT_FALSE(ParseEmd(bad.data(), bad.size(), file, error)) << index;
  }
}

TEST(EmdParse, EmptyFaceGroupsCannotClaimEndlessChannelLists) {
  // With no faces the channel lists cost no bytes: their count is capped.
  EmdFile f;
  EmdObject o;
  o.faceGroups.push_back(EmdFaceGroup{});
  f.objects.push_back(o);
  // One object with one face group and no faces, so the group's channel count is the file's last
  // int.
  std::vector<uint8_t> bytes = Encode(f, 0x0306);
  // channelCount is an offset, not a count: the last four bytes of the file.
  const size_t channelCount = bytes.size() - 4;
  EmdFile file;
  std::string error;
  ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << error;
  // The largest int is refused even though lists for zero faces would take no bytes.
  bytes = Patched(bytes, channelCount, 0x7FFFFFFF);
  EXPECT_FALSE(ParseEmd(bytes.data(), bytes.size(), file, error));
  bytes = Patched(bytes, channelCount, 2);
  // A count of 2 is allowed: two empty lists for a group with no faces.
  EXPECT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << error;
}

TEST(EmdParse, ObjectsPastTheLimitAreNotRead) {
  EmdFile f;
  // Five objects past the limit, named o0 upward.
  f.objects.resize(kEmdMaxObjects + 5);
  for (size_t i = 0; i < f.objects.size(); ++i) f.objects[i].name = "o" + std::to_string(i);
  // WriteEmd refuses that many; lay the file out by hand.
  const std::vector<uint8_t> bytes = Encode(f, 0x0306);
  EmdFile file;
  std::string error;
  ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << error;
  // The parser keeps the first kEmdMaxObjects and drops the rest without failing.
  ASSERT_EQ(file.objects.size(), size_t(kEmdMaxObjects));
  // The last object kept is o9949, which ties this test to a limit of 9950.
  EXPECT_EQ(file.objects.back().name, "o9949");
  std::vector<uint8_t> written;
  // The writer, unlike the parser, refuses a file over the limit.
  EXPECT_FALSE(WriteEmd(f, written, error));
}

TEST(EmdWrite, RoundTripGivesTheSameRecordsAndBytes) {
  const EmdFile sample = emd_test::Sample();
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(WriteEmd(sample, bytes, error)) << error;
  // WriteEmd writes version 0x0306 and matches the test encoder byte for byte.
  EXPECT_EQ(bytes, Encode(sample, 0x0306));
  EmdFile file;
  ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), file, error)) << error;
  EXPECT_EQ(file.version, 0x0306);
  ExpectSameRecords(sample, file, true, true);
  // An old file written again comes out as the newest version.
  const std::vector<uint8_t> old = Encode(sample, 0x0303);
  ASSERT_TRUE(ParseEmd(old.data(), old.size(), file, error));
  std::vector<uint8_t> again;
  ASSERT_TRUE(WriteEmd(file, again, error));
  // Bytes 4 and 5 hold the version low byte first: 0x06 then 0x03 reads as 0x0306.
  EXPECT_EQ(again[4], 0x06);
  EXPECT_EQ(again[5], 0x03);
}

TEST(EmdWrite, RecordsThatCannotBeWrittenAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(EmdFile&);
  };
  // Each case spoils one thing in a fresh sample; any one of them must make WriteEmd fail.
  const Case cases[] = {
      {"nine textures", [](EmdFile& f) { f.materials[0].textures.resize(9, "t.jpg"); }},
      {"zero byte in a texture name", [](EmdFile& f) { f.materials[0].textures[0] = std::string("a\0b", 3); }},
      {"bone name of 128", [](EmdFile& f) { f.bones[0].name.assign(128, 'b'); }},
      {"faces not triangles", [](EmdFile& f) { f.objects[0].faceGroups[0].vertexIndices.pop_back(); }},
      {"normal indices short", [](EmdFile& f) { f.objects[0].faceGroups[0].normalIndices.pop_back(); }},
      {"channel list short", [](EmdFile& f) { f.objects[0].faceGroups[0].texCoordIndices[0].pop_back(); }},
      {"vertex index outside", [](EmdFile& f) { f.objects[0].faceGroups[0].vertexIndices[0] = 8; }},
      // The file has no count for a normal's copies: they must match the vertex.
      {"normal copies fewer than the influences",
       [](EmdFile& f) { f.objects[0].vertices[0].normals[1].influences.pop_back(); }},
      {"normal copies on a rigid vertex", [](EmdFile& f) { f.objects[0].vertices[0].influences.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmdFile f = emd_test::Sample();
    c.spoil(f);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteEmd(f, bytes, error));
    // Every refusal must also say why.
    EXPECT_FALSE(error.empty());
  }
  EmdFile f = emd_test::Sample();
  // A name of 127 characters is still written, so 128 is the first length refused.
  f.bones[0].name.assign(127, 'b');
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteEmd(f, bytes, error)) << error;
}

// [SECTION] Corner keys and GPU vertices

TEST(EmdGeometry, CubeWithThreeNormalsPerCornerGivesTwentyFourVertices) {
  // A cube whose eight corners each carry three normals, one per face meeting there.
  const EmdObject cube = emd_test::Cube(1.f, false);
  EmdObjectGeometry g;
  std::string error;
  ASSERT_TRUE(BuildEmdGeometry(cube, 0, g, error)) << error;
  // 8 corners × 3 normals give 24 GPU vertices; 12 triangles give 36 indices, in one list for the
  // one face group.
  ASSERT_EQ(g.vertices.size(), 24u);
  ASSERT_EQ(g.indices.size(), 1u);
  ASSERT_EQ(g.indices[0].size(), 36u);
  for (size_t v = 0; v < 8; ++v) {
    EXPECT_EQ(g.keys[v].size(), 3u);
    // base[v] is the first GPU vertex of source vertex v, and keys are laid out vertex after
    // vertex: vertex 2 starts at 6.
    EXPECT_EQ(g.base[v], 3 * v);
  }
  // Every corner's GPU vertex has the corner's position and the normal its
  // face picked.
  const EmdFaceGroup& group = cube.faceGroups[0];
  for (size_t c = 0; c < 36; ++c) {
    const EmdGpuVertex& gpu = g.vertices[g.indices[0][c]];
    const EmdVertex& source = cube.vertices[size_t(group.vertexIndices[c])];
    const Float3& n = source.normals[size_t(group.normalIndices[c])].normal;
    EXPECT_EQ(gpu.x, source.position.x);
    EXPECT_EQ(gpu.y, source.position.y);
    EXPECT_EQ(gpu.z, source.position.z);
    EXPECT_EQ(gpu.nx, n.x);
    EXPECT_EQ(gpu.ny, n.y);
    EXPECT_EQ(gpu.nz, n.z);
    // sourceOf maps each GPU vertex back to the source vertex it came from.
    EXPECT_EQ(g.sourceOf[g.indices[0][c]], uint32_t(group.vertexIndices[c]));
  }
  // Smooth: one normal per vertex gives 8.
  EmdObject smooth = cube;
  // With every corner picking normal 0, each vertex has one key and the cube needs only 8 GPU
  // vertices.
  for (int32_t& n : smooth.faceGroups[0].normalIndices) n = 0;
  ASSERT_TRUE(BuildEmdGeometry(smooth, 0, g, error));
  EXPECT_EQ(g.vertices.size(), 8u);
}

TEST(EmdGeometry, VertexWithoutChannelsGetsZeroCoordinatesAndNoneKeys) {
  EmdObject o = emd_test::Cube(1.f, true);
  o.vertices[3].channels.clear();  // vertex 3 has no channel at all
  EmdObjectGeometry g;
  std::string error;
  ASSERT_TRUE(BuildEmdGeometry(o, 0, g, error)) << error;
  // A texture index of -1 marks no pair in that channel.
  for (const EmdCornerKey& key : g.keys[3]) {
    EXPECT_EQ(key.tex0, -1);
    EXPECT_EQ(key.tex1, -1);
  }
  for (uint32_t k = 0; k < g.keys[3].size(); ++k) {
    EXPECT_EQ(g.vertices[g.base[3] + k].u0, 0.f);
    EXPECT_EQ(g.vertices[g.base[3] + k].v0, 0.f);
  }
  // Vertex 1 has its pair (1, 1) in channel 0 and nothing in channel 1.
  EXPECT_EQ(g.keys[1][0].tex0, 0);
  EXPECT_EQ(g.keys[1][0].tex1, -1);
  // Vertex 1's first key takes pair (1, 1) from channel 0.
  EXPECT_EQ(g.vertices[g.base[1]].u0, 1.f);
  EXPECT_EQ(g.vertices[g.base[1]].v0, 1.f);
  // Colour defaults to 0xFFFFFFFF, opaque white.
  EXPECT_EQ(g.vertices[g.base[1]].colour, 0xFFFFFFFFu);
}

TEST(EmdGeometry, TextureSeamsSplitVerticesAndSecondChannelIsUsed) {
  // One vertex used by two triangles with different pairs in both channels.
  EmdObject o;
  for (int i = 0; i < 4; ++i) {
    EmdVertex v;
    v.position = {float(i), 0, 0};
    v.normals.push_back({{0, 1, 0}, {}});
    // Every vertex has two pairs in each of its two channels.
    v.channels.push_back({{0.1f, 0.2f}, {0.3f, 0.4f}});
    v.channels.push_back({{0.5f, 0.6f}, {0.7f, 0.8f}});
    o.vertices.push_back(v);
  }
  EmdFaceGroup g;
  g.vertexIndices = {0, 1, 2, 0, 2, 3};
  g.normalIndices = {0, 0, 0, 0, 0, 0};
  // The first triangle picks pair 0 and the second picks pair 1 in both channels; shared vertices
  // 0 and 2 need two keys each and 1 and 3 one each: 2 + 1 + 2 + 1 = 6.
  g.texCoordIndices = {{0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}};
  o.faceGroups.push_back(g);
  EmdObjectGeometry out;
  std::string error;
  ASSERT_TRUE(BuildEmdGeometry(o, 0, out, error)) << error;
  EXPECT_EQ(out.vertices.size(), 6u);  // vertices 0 and 2 twice
  const EmdGpuVertex& second = out.vertices[out.indices[0][3]];
  // Vertex 0's keys start at 0; its pair 1 key comes second, so the fourth corner uses GPU vertex
  // 1.
  EXPECT_EQ(out.indices[0][3], 1u);  // vertex 0's second key
  // That key takes pair 1's coordinates: 0.3 from channel 0 and 0.8 as v from channel 1.
  EXPECT_FLOAT_EQ(second.u0, 0.3f);
  EXPECT_FLOAT_EQ(second.v1, 0.8f);
  // The first corner takes channel 1's pair 0, whose u is 0.5.
  EXPECT_FLOAT_EQ(out.vertices[out.indices[0][0]].u1, 0.5f);
}

TEST(EmdGeometry, InfluencesFillWeightsAndBonesWithSafeDefaults) {
  struct Case {
    std::vector<EmdInfluence> influences;
    float weights[4];
    uint8_t bones[4];
  };
  // No influences give weight 1 on bone 0; two are copied in order; of five only the first four
  // are kept; bones 7 and -1 fall outside the 4 bones passed and become bone 0 with their weights
  // kept.
  const Case cases[] = {
      {{}, {1, 0, 0, 0}, {0, 0, 0, 0}},
      {{{2, 0.5f}, {1, 0.5f}}, {0.5f, 0.5f, 0, 0}, {2, 1, 0, 0}},
      {{{1, .1f}, {2, .2f}, {3, .3f}, {0, .3f}, {2, .1f}}, {.1f, .2f, .3f, .3f}, {1, 2, 3, 0}},
      {{{7, 0.5f}, {-1, 0.5f}}, {0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}},  // outside the 4 bones
  };
  for (const Case& c : cases) {
    EmdObject o;
    EmdVertex v;
    v.influences = c.influences;
    v.normals.push_back({{0, 1, 0}, {}});
    o.vertices.push_back(v);
    EmdFaceGroup g;
    g.vertexIndices = {0, 0, 0};
    g.normalIndices = {0, 0, 0};
    o.faceGroups.push_back(g);
    EmdObjectGeometry out;
    std::string error;
    // 4 is passed as the bone count the influences are checked against.
    ASSERT_TRUE(BuildEmdGeometry(o, 4, out, error));
    ASSERT_EQ(out.vertices.size(), 1u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(out.vertices[0].weights[i], c.weights[i]) << i;
      EXPECT_EQ(out.vertices[0].bones[i], c.bones[i]) << i;
    }
  }
}

TEST(EmdGeometry, NormalOrTextureIndexOutsideItsListCountsAsNone) {
  EmdObject o = emd_test::Cube(1.f, true);
  // Normal index 7 is past the corner's normals and -4 is negative; both count as none and give
  // zeros.
  o.faceGroups[0].normalIndices[0] = 7;
  o.faceGroups[0].texCoordIndices[0][0] = -4;
  EmdObjectGeometry g;
  std::string error;
  ASSERT_TRUE(BuildEmdGeometry(o, 0, g, error)) << error;
  const EmdGpuVertex& v = g.vertices[g.indices[0][0]];
  EXPECT_EQ(v.nx, 0.f);
  EXPECT_EQ(v.ny, 0.f);
  EXPECT_EQ(v.nz, 0.f);
  EXPECT_EQ(v.u0, 0.f);
  EXPECT_EQ(v.v0, 0.f);
}

TEST(EmdGeometry, ObjectsBeyondSixteenBitIndicesAreRefused) {
  // 65536 distinct corners: one vertex with that many normals.
  for (int normals : {65535, 65536}) {
    EmdObject o;
    o.name = "big";
    EmdVertex v;
    v.normals.resize(size_t(normals));
    o.vertices.push_back(v);
    EmdFaceGroup g;
    for (int i = 0; i < normals; ++i) g.normalIndices.push_back(i);
    while (g.normalIndices.size() % 3) g.normalIndices.push_back(0);
    g.vertexIndices.assign(g.normalIndices.size(), 0);
    o.faceGroups.push_back(g);
    EmdObjectGeometry out;
    std::string error;
    const bool fits = BuildEmdGeometry(o, 0, out, error);
    // The vertices are built even when the object is refused, one per normal.
    EXPECT_EQ(out.vertices.size(), size_t(normals));
    if (normals == 65535) {
      EXPECT_TRUE(fits) << error;
      EXPECT_EQ(out.indices[0][65534], 65534);
    } else {
      EXPECT_FALSE(fits);
      EXPECT_NE(error.find("65535"), std::string::npos) << error;
    }
  }
}

// [SECTION] Marker meshes

TEST(EmdMarkers, EveryMarkerIsWrittenAndReadBackAndTheSphereFacesOutward) {
  // Each marker is made, written, made and written again, parsed back and turned into geometry.
  for (const char* name : kEmdMarkerNames) {
    SCOPED_TRACE(name);
    EmdFile f;
    ASSERT_TRUE(MakeEmdMarker(name, f));
    std::vector<uint8_t> bytes, again;
    std::string error;
    ASSERT_TRUE(WriteEmd(f, bytes, error)) << error;
    // Deterministic: the same bytes every time.
    EmdFile second;
    ASSERT_TRUE(MakeEmdMarker(name, second));
    ASSERT_TRUE(WriteEmd(second, again, error));
    // Two builds of the same marker must give identical bytes.
    EXPECT_EQ(bytes, again);
    EmdFile read;
    ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), read, error)) << error;
    ASSERT_EQ(read.objects.size(), 1u);
    // Each marker has more than 10 faces in its first group.
    EXPECT_GT(read.objects[0].faceGroups[0].FaceCount(), 10u);
    EmdObjectGeometry g;
    ASSERT_TRUE(BuildEmdGeometry(read.objects[0], 0, g, error)) << error;
  }
  // Triangles are wound clockwise seen from outside: their cross product
  // points away from the sphere's centre, and matches the normal they pick.
  EmdFile sphere;
  ASSERT_TRUE(MakeEmdMarker("Sphere.EMD", sphere));
  const EmdObject& o = sphere.objects[0];
  const EmdFaceGroup& g = o.faceGroups[0];
  for (size_t c = 0; c < g.vertexIndices.size(); c += 3) {
    const Float3 a = o.vertices[size_t(g.vertexIndices[c])].position;
    const Float3 b = o.vertices[size_t(g.vertexIndices[c + 1])].position;
    const Float3 d = o.vertices[size_t(g.vertexIndices[c + 2])].position;
    const Float3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{d.x - a.x, d.y - a.y, d.z - a.z};
    const Float3 cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    // mid is the sum of the three corners, three times the centroid; scaling it does not change
    // the sign of the dot product.
    const Float3 mid{a.x + b.x + d.x, a.y + b.y + d.y, a.z + b.z + d.z};
    // A positive dot product with the centroid means the face's cross product points away from the
    // centre at the origin.
    EXPECT_GT(cross.x * mid.x + cross.y * mid.y + cross.z * mid.z, 0.f) << "triangle " << c / 3;
    // The normal checked is the one the triangle's first corner picks.
    const Float3 n = o.vertices[size_t(g.vertexIndices[c])].normals[size_t(g.normalIndices[c])].normal;
    EXPECT_GT(cross.x * n.x + cross.y * n.y + cross.z * n.z, 0.f) << "triangle " << c / 3;
  }
  EmdFile none;
  // A name that is not a marker is refused.
  EXPECT_FALSE(MakeEmdMarker("Arrow.EMD", none));
}

}  // namespace
