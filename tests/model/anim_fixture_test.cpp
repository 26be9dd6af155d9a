// ESA and EFA files written by hand from the format's tables (tests/data/esa
// and tests/data/efa, made with struct.pack, not by our writers): every field
// the readers return, the sequences sampling them, the refused versions, and
// the writers reproducing the files byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/anim_info.h"
#include "model/anim_sequence.h"

namespace {

// Reads the whole fixture under KETRA_TEST_DATA as raw bytes. A missing or empty file is flagged
// here, but the empty vector is still returned, so the reader checks that follow fail on it as
// well.
std::vector<uint8_t> Fixture(const std::string& path) {
  std::ifstream in(std::string(KETRA_TEST_DATA) + "/" + path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << path;
  return bytes;
}

// The default tolerance of 0 makes this an exact comparison. That suits fixture values such as
// 0.5, 1.25 and 0.25, which floats hold exactly.
void ExpectFloat3(const Float3& got, const Float3& want, float tolerance = 0.f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

void ExpectQuaternion(const Quaternion& got, const Quaternion& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
  EXPECT_FLOAT_EQ(got.w, want.w);
}

// Uses a small tolerance because sampled matrices are computed from interpolated keys, not read
// back from the file.
void ExpectMatrix(const Float4x4& got, const Float4x4& want) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << "element " << r << c;
}

// [SECTION] ESA

TEST(EsaFixture, EveryFieldOfTheWalk) {
  const std::vector<uint8_t> bytes = Fixture("esa/walk.esa");
  EsaData data;
  std::string error;
  ASSERT_TRUE(ReadEsa(bytes.data(), bytes.size(), data, &error)) << error;
  // A length of 1000 ms with a 500 ms step gives keys at 0, 500 and 1000, hence three entries in
  // times.
  EXPECT_EQ(data.lengthMs, 1000);
  EXPECT_EQ(data.keyStepMs, 500);
  ASSERT_EQ(data.bones.size(), 2u);

  const EsaBone& hips = data.bones[0];
  EXPECT_STREQ(hips.name, "Hips");
  // The leg's parent below is 0, the index of Hips in bones.
  EXPECT_EQ(hips.parent, -1);
  ASSERT_EQ(hips.positions.size(), 3u);
  const int times[3] = {0, 500, 1000};
  const Float3 hipsAt[3] = {{0, 1, 0}, {0.5f, 1.25f, 0}, {1, 1, 0}};
  // Each quaternion is unit length (0.6² + 0.8² = 1). The last one, with w 0 and y 1, is a half
  // turn about y.
  const Quaternion hipsTurn[3] = {{0, 0, 0, 1}, {0, 0.6f, 0, 0.8f}, {0, 1, 0, 0}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(hips.positions[k].time, times[k]);
    ExpectFloat3(hips.positions[k].position, hipsAt[k]);
  }
  ASSERT_EQ(hips.rotations.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(hips.rotations[k].time, times[k]);
    ExpectQuaternion(hips.rotations[k].rotation, hipsTurn[k]);
  }

  const EsaBone& leg = data.bones[1];
  EXPECT_STREQ(leg.name, "Left Leg");
  EXPECT_EQ(leg.parent, 0);
  // The leg has two position keys but three rotation keys, so the two tracks of a bone are counted
  // separately.
  ASSERT_EQ(leg.positions.size(), 2u);
  EXPECT_EQ(leg.positions[1].time, 500);
  ExpectFloat3(leg.positions[0].position, {0.25f, -0.5f, 0});
  ExpectFloat3(leg.positions[1].position, {0.25f, -0.75f, 0});
  ASSERT_EQ(leg.rotations.size(), 3u);
  const Quaternion legTurn[3] = {{0.6f, 0, 0, 0.8f}, {0, 0, 0, 1}, {-0.6f, 0, 0, 0.8f}};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(leg.rotations[k].time, times[k]);
    ExpectQuaternion(leg.rotations[k].rotation, legTurn[k]);
  }

  std::vector<std::string> names;
  // Reads only the names from the same bytes, without filling an EsaData.
  ASSERT_TRUE(ReadEsaBoneNames(bytes.data(), bytes.size(), names));
  EXPECT_EQ(names, (std::vector<std::string>{"Hips", "Left Leg"}));
  // Comparing whole vectors also proves the writer adds no padding or trailing bytes.
  EXPECT_EQ(WriteEsa(data), bytes);
}

TEST(EsaFixture, SamplesHalfWayBetweenKeysAndHoldsTheLastPosition) {
  const std::vector<uint8_t> bytes = Fixture("esa/walk.esa");
  EsaSequence walk;
  ASSERT_TRUE(walk.Load("walk.esa", "", bytes.data(), bytes.size()));
  // The expected matrices keep the translation in their last row; at 250 ms the hips' position is
  // (0 + 0.5·0.5, 1 + 0.5·0.25, 0).
  EXPECT_EQ(walk.GetLength(), 1000);
  EXPECT_EQ(walk.GetKeyStep(), 500);
  EXPECT_EQ(walk.TrackCount(), 2);
  // Half of a 73.74 degree turn about y (cos 0.8, sin 0.6), half way from
  // (0, 1, 0) to (0.5, 1.25, 0).
  ExpectMatrix(walk.SampleBone(250.f, 0),
               {{{0.8f, 0, -0.6f, 0}, {0, 1, 0, 0}, {0.6f, 0, 0.8f, 0}, {0.25f, 1.125f, 0, 1}}});
  // The leg's positions end at 500 ms and hold there; its rotation turns
  // half way back about x.
  ExpectMatrix(walk.SampleBone(750.f, 1),
               {{{1, 0, 0, 0}, {0, 0.8f, -0.6f, 0}, {0, 0.6f, 0.8f, 0}, {0.25f, -0.75f, 0, 1}}});
}

TEST(EsaFixture, EmptySkeletonAndTheWrongVersion) {
  const std::vector<uint8_t> empty = Fixture("esa/no_bones.esa");
  EsaData data;
  std::string error;
  // A file with no bones and a zero length still reads successfully.
  ASSERT_TRUE(ReadEsa(empty.data(), empty.size(), data, &error)) << error;
  EXPECT_EQ(data.lengthMs, 0);
  EXPECT_EQ(data.keyStepMs, 40);
  EXPECT_TRUE(data.bones.empty());

  const std::vector<uint8_t> wrong = Fixture("esa/walk_0306.esa");
  // ReadEsa, ReadEsaBoneNames and EsaSequence::Load each refuse the same file, so the version
  // check guards all three.
  EXPECT_FALSE(ReadEsa(wrong.data(), wrong.size(), data, &error));
  EXPECT_EQ(error, "unsupported version");
  std::vector<std::string> names;
  EXPECT_FALSE(ReadEsaBoneNames(wrong.data(), wrong.size(), names));
  EsaSequence sequence;
  EXPECT_FALSE(sequence.Load("walk_0306.esa", "", wrong.data(), wrong.size()));
}

// [SECTION] EFA

TEST(EfaFixture, EveryFieldOfTheWave) {
  const std::vector<uint8_t> bytes = Fixture("efa/wave.efa");
  EfaData data;
  std::string error;
  ASSERT_TRUE(ReadEfa(bytes.data(), bytes.size(), data, &error)) << error;
  // 600 ms at a 300 ms step gives keys at 0, 300 and 600, matching the times 300·k checked below.
  EXPECT_EQ(data.lengthMs, 600);
  EXPECT_EQ(data.keyStepMs, 300);
  ASSERT_EQ(data.objects.size(), 2u);

  const EfaObject& flag = data.objects[0];
  EXPECT_STREQ(flag.name, "Flag");
  ASSERT_EQ(flag.vertices.size(), 2u);
  const EfaVertex& moving = flag.vertices[0];
  EXPECT_EQ(moving.normalCount, 2);
  ASSERT_EQ(moving.keys.size(), 3u);
  const Float3 at[3] = {{0, 0, 0}, {0, 0.5f, 0}, {0, 1.5f, 0.25f}};
  const Float3 normals[3][2] = {{{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, 1}}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The cast is needed because k is a size_t while key times are signed.
    EXPECT_EQ(moving.keys[k].time, int32_t(300 * k));
    ExpectFloat3(moving.keys[k].position, at[k]);
    ASSERT_EQ(moving.keys[k].normals.size(), 2u);
    ExpectFloat3(moving.keys[k].normals[0], normals[k][0]);
    ExpectFloat3(moving.keys[k].normals[1], normals[k][1]);
  }
  // The count is kept even though this vertex has no keys to carry normals.
  EXPECT_EQ(flag.vertices[1].normalCount, 1);
  EXPECT_TRUE(flag.vertices[1].keys.empty());

  const EfaObject& pole = data.objects[1];
  EXPECT_STREQ(pole.name, "Pole");
  ASSERT_EQ(pole.vertices.size(), 1u);
  // With a normal count of 0, every key of this vertex has an empty normals list.
  EXPECT_EQ(pole.vertices[0].normalCount, 0);
  ASSERT_EQ(pole.vertices[0].keys.size(), 2u);
  // The pole's keys stop at 300 ms, before the 600 ms length; the sampling test relies on this to
  // check the held value.
  EXPECT_EQ(pole.vertices[0].keys[1].time, 300);
  ExpectFloat3(pole.vertices[0].keys[1].position, {2, 0, -3});
  EXPECT_TRUE(pole.vertices[0].keys[1].normals.empty());

  EXPECT_EQ(WriteEfa(data), bytes);
}

TEST(EfaFixture, SamplesPositionsAndNormalsBetweenKeys) {
  const std::vector<uint8_t> bytes = Fixture("efa/wave.efa");
  EfaSequence wave;
  ASSERT_TRUE(wave.Load("wave.efa", "", bytes.data(), bytes.size()));
  EXPECT_EQ(wave.GetLength(), 600);
  EXPECT_EQ(wave.GetKeyStep(), 300);
  // The lookup ignores case, since "pole" finds "Pole"; an unknown name gives -1.
  EXPECT_EQ(wave.FindObject("pole"), 1);
  EXPECT_EQ(wave.FindObject("Sail"), -1);
  // 450 ms is half way between the keys at 300 (0, 0.5, 0) and 600 (0, 1.5, 0.25), which gives (0,
  // 1, 0.125).
  ExpectFloat3(wave.SampleVertex(450.f, 0, 0), {0, 1, 0.125f}, 1e-6f);
  const float h = std::sqrt(0.5f);
  // Half way from (1, 0, 0) to (0, -1, 0) is (0.5, -0.5, 0), and normalising it gives (h, -h, 0).
  ExpectFloat3(wave.SampleNormal(450.f, 0, 0, 0), {h, -h, 0}, 1e-6f);
  // A time exactly on a key returns that key's normal unchanged.
  ExpectFloat3(wave.SampleNormal(300.f, 0, 0, 1), {0, 0, -1}, 1e-6f);
  // Opposite normals half way cancel out: the up vector stands in.
  ExpectFloat3(wave.SampleNormal(450.f, 0, 0, 1), {0, 1, 0}, 1e-6f);
  ExpectFloat3(wave.SampleNormal(450.f, 0, 1, 0), {0, 1, 0});  // a vertex without keys
  ExpectFloat3(wave.SampleVertex(150.f, 1, 0), {2, 0, -1.5f}, 1e-6f);
  // 600 ms is past the pole's last key at 300 ms, so that key's position is held.
  ExpectFloat3(wave.SampleVertex(600.f, 1, 0), {2, 0, -3});
}

TEST(EfaFixture, TheWrongVersionIsRefused) {
  const std::vector<uint8_t> wrong = Fixture("efa/wave_0303.efa");
  EfaData data;
  std::string error;
  EXPECT_FALSE(ReadEfa(wrong.data(), wrong.size(), data, &error));
  EXPECT_EQ(error, "unsupported version");
  // A refused file leaves the objects empty.
  EXPECT_TRUE(data.objects.empty());
  EfaSequence sequence;
  EXPECT_FALSE(sequence.Load("wave_0303.efa", "", wrong.data(), wrong.size()));
}

// [SECTION] Describers

TEST(AnimFixture, DescribedWithTheirHeaders) {
  struct Case {
    const char* file;
    // A function pointer lets both formats share one loop with identical checks.
    bool (*describe)(const uint8_t*, size_t, std::string&, std::string&);
    const char* lines;
  };
  // The expected versions are 0x0303 for ESA and 0x0306 for EFA. Every line, the last included,
  // ends in a newline.
  const Case cases[] = {
      {"esa/walk.esa", DescribeEsa, "format: ESA\nversion: 0x0303\nlength_ms: 1000\nkey_step_ms: 500\nbones: 2\n"},
      {"efa/wave.efa", DescribeEfa, "format: EFA\nversion: 0x0306\nlength_ms: 600\nkey_step_ms: 300\nobjects: 2\n"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Fixture(c.file);
    std::string out, error;
    ASSERT_TRUE(c.describe(bytes.data(), bytes.size(), out, error)) << error;
    EXPECT_EQ(out, c.lines);
  }
}

}  // namespace
