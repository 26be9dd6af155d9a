// Camera key files written by hand from the format's table
// (tests/data/camera_keys, made with struct.pack, not by our writer): every
// field the reader returns, the refused version and cut file, the writer
// reproducing the file, and the describer's lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/camera_keys.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(KETRA_TEST_DATA) + "/camera_keys/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// The want table gives each key's fields in the order the loop compares them: time, fov, position
// x y z, then the rotation qx qy qz qw; every rotation has unit length (0.6² + 0.8² = 1).
TEST(CameraKeysFixture, EveryFieldOfTheFlight) {
  const std::vector<uint8_t> bytes = Fixture("flight.ecm");
  CameraKeys keys;
  std::string error;
  // A failed read streams its message after the assertion, so a bad file names the reason it was
  // refused.
  ASSERT_TRUE(ReadCameraKeys(bytes.data(), bytes.size(), keys, error)) << error;
  EXPECT_EQ(keys.version, 0x0300);
  EXPECT_EQ(keys.durationMs, 2000);
  EXPECT_EQ(keys.secondValue, 25);
  ASSERT_EQ(keys.keys.size(), 3u);
  const CameraKey want[3] = {
      {0, 1.25f, 0, 2, -10, 0, 0, 0, 1},
      {1000, 0.75f, 4, 2.5f, -6, 0, 0.6f, 0, 0.8f},
      {2000, 0.5f, 8, 3, 0, 0, 0, 0.6f, 0.8f},
  };
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const CameraKey& got = keys.keys[k];
    EXPECT_EQ(got.timeMs, want[k].timeMs);
    // Floats use EXPECT_FLOAT_EQ, which allows a few units in the last place of rounding, not
    // exact equality.
    EXPECT_FLOAT_EQ(got.fov, want[k].fov);
    EXPECT_FLOAT_EQ(got.x, want[k].x);
    EXPECT_FLOAT_EQ(got.y, want[k].y);
    EXPECT_FLOAT_EQ(got.z, want[k].z);
    EXPECT_FLOAT_EQ(got.qx, want[k].qx);
    EXPECT_FLOAT_EQ(got.qy, want[k].qy);
    EXPECT_FLOAT_EQ(got.qz, want[k].qz);
    EXPECT_FLOAT_EQ(got.qw, want[k].qw);
  }
  // Writing the parsed keys must give back the file byte for byte, so the writer keeps the same
  // version, field order and layout as the bytes it was given.
  EXPECT_EQ(WriteCameraKeys(keys), bytes);
}

TEST(CameraKeysFixture, WrongVersionAndCutFileAreRefused) {
  struct Case {
    const char* file;
    const char* error;
  };
  // Each file must fail with exactly this message text, not just any error.
  const Case cases[] = {
      {"flight_0303.ecm", "unsupported version"},
      {"cut.ecm", "key count larger than the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = Fixture(c.file);
    CameraKeys keys;
    std::string error;
    EXPECT_FALSE(ReadCameraKeys(bytes.data(), bytes.size(), keys, error));
    EXPECT_EQ(error, c.error);
    // A refused file leaves no keys behind, so no partly read flight reaches the caller.
    EXPECT_TRUE(keys.keys.empty());
  }
}

TEST(CameraKeysFixture, DescribedWithItsFormat) {
  const std::vector<uint8_t> bytes = Fixture("flight.ecm");
  std::string out, error;
  ASSERT_TRUE(DescribeCameraKeys(bytes.data(), bytes.size(), out, error)) << error;
  // The describer prints the version in hex, the length in milliseconds and the key count, one
  // line each.
  EXPECT_EQ(out, "format: camera keys\nversion: 0x0300\nlength_ms: 2000\nkeys: 3\n");
}

}  // namespace
