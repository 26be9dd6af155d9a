// ESA and EFA files: writer/reader round trips, damaged and hostile files,
// and the sampling of keys (between keys, at and beyond the last one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "anim_test_files.h"
#include "model/anim_info.h"
#include "model/anim_sequence.h"

using namespace anim_test;

namespace {

void ExpectNear(const Float3& a, const Float3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectMatrixNear(const Float4x4& a, const Float4x4& b, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r << c;
}

void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

}  // namespace

// [SECTION] Round trips

TEST(EsaFile, WriterAndReaderRoundTrip) {
  EsaData data = TurningEsa(1000, 250, {0.f, 30.f, -45.f}, {90.f, 60.f, 45.f}, 1.f, 3.f);
  CopyText(data.bones[2].name, "a bone with a long name, spaces and \xE9");
  data.bones[1].positions.pop_back();  // tracks may differ in key count
  std::vector<uint8_t> bytes = WriteEsa(data);
  ASSERT_EQ(std::memcmp(bytes.data(), "esa\0\x03\x03", 6), 0);

  EsaData read;
  std::string error;
  ASSERT_TRUE(ReadEsa(bytes.data(), bytes.size(), read, &error)) << error;
  EXPECT_EQ(read.lengthMs, 1000);
  EXPECT_EQ(read.keyStepMs, 250);
  ASSERT_EQ(read.bones.size(), 3u);
  for (size_t b = 0; b < 3; ++b) {
    EXPECT_STREQ(read.bones[b].name, data.bones[b].name);
    EXPECT_EQ(read.bones[b].parent, data.bones[b].parent);
    ASSERT_EQ(read.bones[b].positions.size(), data.bones[b].positions.size());
    ASSERT_EQ(read.bones[b].rotations.size(), data.bones[b].rotations.size());
    for (size_t k = 0; k < data.bones[b].rotations.size(); ++k) {
      EXPECT_EQ(read.bones[b].rotations[k].time, data.bones[b].rotations[k].time);
      EXPECT_EQ(read.bones[b].rotations[k].rotation.y, data.bones[b].rotations[k].rotation.y);
      EXPECT_EQ(read.bones[b].rotations[k].rotation.w, data.bones[b].rotations[k].rotation.w);
    }
    for (size_t k = 0; k < data.bones[b].positions.size(); ++k)
      ExpectNear(read.bones[b].positions[k].position, data.bones[b].positions[k].position, 0.f);
  }
  // The writer is deterministic: the same records give the same bytes.
  EXPECT_EQ(WriteEsa(read), bytes);

  std::vector<std::string> names;
  ASSERT_TRUE(ReadEsaBoneNames(bytes.data(), bytes.size(), names));
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "Bone0");
  EXPECT_EQ(names[2], data.bones[2].name);
}

TEST(EfaFile, WriterAndReaderRoundTrip) {
  EfaData data = MovingEfa(600, 200, {"Flag", "Cloth"}, 3, -1.f, 2.f);
  data.objects[1].vertices[2].keys[1].normals.pop_back();  // a missing normal is written as +y
  std::vector<uint8_t> bytes = WriteEfa(data);
  ASSERT_EQ(std::memcmp(bytes.data(), "efa\0\x06\x03", 6), 0);

  EfaData read;
  std::string error;
  ASSERT_TRUE(ReadEfa(bytes.data(), bytes.size(), read, &error)) << error;
  EXPECT_EQ(read.lengthMs, 600);
  EXPECT_EQ(read.keyStepMs, 200);
  ASSERT_EQ(read.objects.size(), 2u);
  EXPECT_STREQ(read.objects[1].name, "Cloth");
  ASSERT_EQ(read.objects[1].vertices.size(), 3u);
  const EfaVertex& v = read.objects[1].vertices[2];
  EXPECT_EQ(v.normalCount, 2);
  ASSERT_EQ(v.keys.size(), 4u);
  EXPECT_EQ(v.keys[3].time, 600);
  ExpectNear(v.keys[3].position, Float3{2.f, 2.f, 0.f});
  ASSERT_EQ(v.keys[1].normals.size(), 2u);
  ExpectNear(v.keys[1].normals[1], Float3{0, 1, 0}, 0.f);
  ExpectNear(v.keys[2].normals[1], Float3{0, 0, 1}, 0.f);
}

// [SECTION] Damaged and hostile files

TEST(EsaFile, EveryTruncationFailsCleanly) {
  std::vector<uint8_t> bytes = WriteEsa(TurningEsa(200, 100, {0.f, 10.f}, {20.f, 30.f}));
  for (size_t size = 0; size < bytes.size(); ++size) {
    // A copy of exactly size bytes, so the sanitizer sees any read past it.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
    EsaData read;
    std::vector<std::string> names;
    EXPECT_FALSE(ReadEsa(cut.data(), cut.size(), read)) << size;
    EXPECT_TRUE(read.bones.empty());
    EXPECT_FALSE(ReadEsaBoneNames(cut.data(), cut.size(), names)) << size;
    EXPECT_TRUE(names.empty());
  }
}

TEST(EfaFile, EveryTruncationFailsCleanly) {
  std::vector<uint8_t> bytes = WriteEfa(MovingEfa(200, 100, {"A"}, 2, 0.f, 1.f));
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
    EfaData read;
    EXPECT_FALSE(ReadEfa(cut.data(), cut.size(), read)) << size;
    EXPECT_TRUE(read.objects.empty());
  }
}

TEST(EsaFile, HostileHeadersAndCountsAreRefused) {
  const std::vector<uint8_t> good = WriteEsa(TurningEsa(100, 100, {0.f}, {10.f}));
  // Offsets: magic 0, version 4, length 6, step 10, bone count 14, name "Bone0\0" 18,
  // parent 24, position-key count 28.
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;  // written as 4 bytes at offset, or as the version's 2 bytes
  };
  const Case cases[] = {
      {"bone count far beyond the bytes", 14, 0x7FFFFFFF},
      {"negative bone count", 14, -1},
      {"one bone too many", 14, 2},
      {"negative position-key count", 28, -5},
      {"position keys beyond the bytes", 28, 0x10000000},
      {"position keys beyond the bytes by one key", 28, 5},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    PutI32(bytes, c.offset, c.value);
    EsaData read;
    std::string error;
    EXPECT_FALSE(ReadEsa(bytes.data(), bytes.size(), read, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::vector<uint8_t> wrongMagic = good;
  wrongMagic[0] = 'x';
  std::vector<uint8_t> wrongVersion = good;
  wrongVersion[4] = 0x04;  // 0x0304
  std::vector<uint8_t> efaVersion = good;
  efaVersion[4] = 0x06;  // 0x0306 is the EFA version, not ESA's
  for (const std::vector<uint8_t>* bytes : {&wrongMagic, &wrongVersion, &efaVersion}) {
    EsaData read;
    EXPECT_FALSE(ReadEsa(bytes->data(), bytes->size(), read));
    EsaSequence sequence;
    EXPECT_FALSE(sequence.Load("x.esa", "", bytes->data(), bytes->size()));
    EXPECT_FALSE(sequence.IsLoaded());
  }
  EsaData read;
  EXPECT_FALSE(ReadEsa(nullptr, 100, read));
}

TEST(EfaFile, KeyAndNormalCountsWhoseProductPassesTheBytesAreRefused) {
  // One vertex: key count and normal count each fit the bytes on their own,
  // but k keys of m normals would need far more.
  EfaData data = MovingEfa(100, 100, {"A"}, 1, 0.f, 1.f);
  data.objects[0].vertices[0].normalCount = 8;
  for (EfaKey& key : data.objects[0].vertices[0].keys) key.normals.resize(8);
  std::vector<uint8_t> bytes = WriteEfa(data);
  // magic 0, version 4, length 6, step 10, object count 14, "A\0" 18, vertex count 20,
  // key count 24, normal count 28.
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
  };
  const Case cases[] = {
      {"keys x normals beyond the bytes", 24, 6},
      {"huge normal count", 28, 0x40000000},
      {"negative key count", 24, -1},
      {"negative normal count", 28, -2},
      {"vertex count beyond the bytes", 20, 1000},
      {"object count beyond the bytes", 14, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> hostile = bytes;
    PutI32(hostile, c.offset, c.value);
    EfaData read;
    EXPECT_FALSE(ReadEfa(hostile.data(), hostile.size(), read)) << c.what;
  }
  EfaData read;
  ASSERT_TRUE(ReadEfa(bytes.data(), bytes.size(), read));
  EXPECT_EQ(read.objects[0].vertices[0].keys[1].normals.size(), 8u);
}

TEST(EfaFile, VertexWithoutKeysNeedsNoBytesForItsNormals) {
  // The last vertex of the file has no keys but a normal count: nothing
  // follows it, and the file is still whole.
  EfaData data = MovingEfa(100, 100, {"A"}, 2, 0.f, 1.f);
  data.objects[0].vertices[1].keys.clear();
  data.objects[0].vertices[1].normalCount = 3;
  std::vector<uint8_t> bytes = WriteEfa(data);
  EfaData read;
  std::string error;
  ASSERT_TRUE(ReadEfa(bytes.data(), bytes.size(), read, &error)) << error;
  EXPECT_EQ(read.objects[0].vertices[1].normalCount, 3);
  EXPECT_TRUE(read.objects[0].vertices[1].keys.empty());
  EXPECT_EQ(WriteEfa(read), bytes);
  EfaSequence sequence;
  ASSERT_TRUE(sequence.Load("a.efa", "", bytes.data(), bytes.size()));
  Float3 n = sequence.SampleNormal(50.f, 0, 1, 2);
  EXPECT_EQ(n.y, 1.f);
  EXPECT_EQ(sequence.SampleVertex(50.f, 0, 1).x, 0.f);
}

TEST(AnimSequenceFile, KindFollowsTheExtension) {
  struct Case {
    const char* name;
    const char* kind;  // "esa", "efa" or null
  };
  const Case cases[] = {{"walk.ESA", "esa"}, {"walk.esa", "esa"}, {"flag.EfA", "efa"}, {"walk.esa.bak", nullptr},
                        {"walk", nullptr},   {"walk.txt", nullptr}, {"walk.es", nullptr}};
  for (const Case& c : cases) {
    std::unique_ptr<AnimSequence> sequence = MakeAnimSequence(c.name);
    if (c.kind == nullptr) {
      EXPECT_EQ(sequence, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(sequence, nullptr) << c.name;
    std::string decorated = "Model";
    sequence->DecorateName(decorated);
    EXPECT_EQ(decorated, std::strcmp(c.kind, "esa") == 0 ? "Model_Anim" : "Model") << c.name;
  }
}

// [SECTION] Sampling

TEST(EsaSampling, InterpolatesBetweenKeysAndHoldsTheLastKey) {
  // One bone: 0 degrees at 0 ms to 90 degrees at 1000 ms, keys every 500 ms,
  // x from 0 to 10.
  EsaData data = TurningEsa(1000, 500, {0.f}, {90.f}, 0.f, 10.f);
  std::vector<uint8_t> bytes = WriteEsa(data);
  EsaSequence sequence;
  ASSERT_TRUE(sequence.Load("turn.esa", "", bytes.data(), bytes.size()));
  EXPECT_EQ(sequence.GetLength(), 1000);
  EXPECT_EQ(sequence.GetKeyStep(), 500);

  struct Case {
    float timeMs;
    float degrees;
    float x;
  };
  const Case cases[] = {
      {0.f, 0.f, 0.f},      {250.f, 22.5f, 2.5f}, {500.f, 45.f, 5.f},   {600.f, 54.f, 6.f},
      {999.f, 89.91f, 9.99f}, {1000.f, 90.f, 10.f}, {1500.f, 90.f, 10.f}, {1e9f, 90.f, 10.f},
      {-100.f, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    Float4x4 expected = MatrixRotationTranslation(YRotation(c.degrees), Float3{c.x, 0.f, 0.f});
    SCOPED_TRACE(c.timeMs);
    ExpectMatrixNear(sequence.SampleBone(c.timeMs, 0), expected, 1e-4f);
  }
  // Rotation between keys is the slerp of the two key quaternions, not a
  // linear blend of matrices (which would shrink the axes).
  Float4x4 mid = sequence.SampleBone(250.f, 0);
  EXPECT_NEAR(mid.m[0][0] * mid.m[0][0] + mid.m[0][2] * mid.m[0][2], 1.f, 1e-5f);
  // Out-of-range bones and the other kinds' slots.
  ExpectMatrixNear(sequence.SampleBone(100.f, 1), kIdentity4x4, 0.f);
  ExpectMatrixNear(sequence.SampleBone(100.f, -1), kIdentity4x4, 0.f);
  ExpectNear(sequence.SampleVertex(100.f, 0, 0), Float3{}, 0.f);
  ExpectNear(sequence.SampleNormal(100.f, 0, 0, 0), Float3{0, 1, 0}, 0.f);
  EXPECT_EQ(sequence.FindObject("Bone0"), -1);
}

TEST(EsaSampling, LastKeyUsedAloneWhenKeysEndBeforeTheLength) {
  // The header says 1000 ms but the keys stop at 500 ms: index 2 is past the
  // keys, so the last key is used unchanged.
  EsaData data = TurningEsa(500, 250, {0.f}, {60.f});
  data.lengthMs = 1000;
  std::vector<uint8_t> bytes = WriteEsa(data);
  EsaSequence sequence;
  ASSERT_TRUE(sequence.Load("short.esa", "", bytes.data(), bytes.size()));
  ExpectMatrixNear(sequence.SampleBone(800.f, 0), MatrixRotationTranslation(YRotation(60.f), Float3{}), 1e-5f);
}

TEST(EsaSampling, EmptyOrDegenerateClipsNeverFault) {
  EsaSequence empty;
  EXPECT_FALSE(empty.IsLoaded());
  ExpectMatrixNear(empty.SampleBone(100.f, 0), kIdentity4x4, 0.f);

  // Key step 0, a bone without keys, a single key.
  EsaData data = TurningEsa(0, 100, {30.f}, {30.f});
  data.keyStepMs = 0;
  data.bones.push_back(EsaBone{});
  std::vector<uint8_t> bytes = WriteEsa(data);
  EsaSequence sequence;
  ASSERT_TRUE(sequence.Load("flat.esa", "", bytes.data(), bytes.size()));
  for (float t : {0.f, 50.f, 5000.f}) {
    ExpectMatrixNear(sequence.SampleBone(t, 0), MatrixRotationTranslation(YRotation(30.f), Float3{}), 1e-5f);
    ExpectMatrixNear(sequence.SampleBone(t, 1), kIdentity4x4, 0.f);
  }
}

TEST(EfaSampling, PositionsAndNormalsInterpolate) {
  std::vector<uint8_t> bytes = WriteEfa(MovingEfa(1000, 500, {"Flag", "Pole"}, 2, 0.f, 4.f));
  EfaSequence sequence;
  ASSERT_TRUE(sequence.Load("flag.efa", "", bytes.data(), bytes.size()));
  EXPECT_EQ(sequence.FindObject("pole"), 1);
  EXPECT_EQ(sequence.FindObject("FLAG"), 0);
  EXPECT_EQ(sequence.FindObject("Mast"), -1);
  struct Case {
    float timeMs;
    float x;
  };
  for (const Case& c : {Case{0.f, 0.f}, Case{250.f, 1.f}, Case{750.f, 3.f}, Case{1000.f, 4.f}, Case{3000.f, 4.f}}) {
    SCOPED_TRACE(c.timeMs);
    ExpectNear(sequence.SampleVertex(c.timeMs, 1, 1), Float3{c.x, 1.f, 0.f});
  }
  // Normal 0 turns from +y to +x; halfway it is the normalised diagonal.
  ExpectNear(sequence.SampleNormal(500.f, 0, 0, 0), Float3{0.70710678f, 0.70710678f, 0.f});
  ExpectNear(sequence.SampleNormal(1000.f, 0, 0, 0), Float3{1.f, 0.f, 0.f});
  ExpectNear(sequence.SampleNormal(500.f, 0, 0, 1), Float3{0.f, 0.f, 1.f});
  // Out of range: zero positions, +y normals, identity bones.
  ExpectNear(sequence.SampleVertex(100.f, 2, 0), Float3{}, 0.f);
  ExpectNear(sequence.SampleVertex(100.f, 0, 2), Float3{}, 0.f);
  ExpectNear(sequence.SampleVertex(100.f, -1, 0), Float3{}, 0.f);
  ExpectNear(sequence.SampleNormal(100.f, 0, 0, 2), Float3{0, 1, 0}, 0.f);
  ExpectNear(sequence.SampleNormal(100.f, 0, 0, -1), Float3{0, 1, 0}, 0.f);
  ExpectMatrixNear(sequence.SampleBone(100.f, 0), kIdentity4x4, 0.f);

  EfaSequence empty;
  ExpectNear(empty.SampleVertex(0.f, 0, 0), Float3{}, 0.f);
  EXPECT_EQ(empty.FindObject("Flag"), -1);
}

// [SECTION] Describers

TEST(AnimInfo, DescribesEsaAndEfa) {
  std::vector<uint8_t> esa = WriteEsa(TurningEsa(1200, 40, {0.f, 0.f, 0.f}, {1.f, 2.f, 3.f}));
  std::string out, error;
  ASSERT_TRUE(DescribeEsa(esa.data(), esa.size(), out, error)) << error;
  EXPECT_EQ(out, "format: ESA\nversion: 0x0303\nlength_ms: 1200\nkey_step_ms: 40\nbones: 3\n");

  std::vector<uint8_t> efa = WriteEfa(MovingEfa(300, 100, {"A", "B"}, 1, 0.f, 1.f));
  ASSERT_TRUE(DescribeEfa(efa.data(), efa.size(), out, error)) << error;
  EXPECT_EQ(out, "format: EFA\nversion: 0x0306\nlength_ms: 300\nkey_step_ms: 100\nobjects: 2\n");

  esa.resize(esa.size() - 3);
  EXPECT_FALSE(DescribeEsa(esa.data(), esa.size(), out, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(DescribeEfa(esa.data(), esa.size(), out, error));
  EXPECT_EQ(error, "wrong magic");
}
