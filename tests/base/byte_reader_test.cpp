// base/byte_reader: values read from blocks written by hand byte by byte,
// the bounds (a failed read sticks, counts checked against what remains),
// zero-terminated strings, and the writer producing the same bytes.
#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ByteReader, ReadsLittleEndianValuesAndStrings) {
  const std::vector<uint8_t> block = {
      0x34, 0x12,                    // U16 0x1234
      0x78, 0x56, 0x34, 0x12,        // I32 0x12345678
      0xFE, 0xFF, 0xFF, 0xFF,        // I32 -2
      0x00, 0x00, 0x80, 0x3F,        // F32 1.0
      0x00, 0x00, 0x00, 0x40,        // Vec3 (2, -0.5, 0)
      0x00, 0x00, 0x00, 0xBF,
      0x00, 0x00, 0x00, 0x00,
      'b', 'o', 'n', 'e', 0,         // "bone"
      0,                             // ""
      'l', 'o', 'n', 'g', 'e', 'r', 0,
      0xAA};
  ByteReader r(block.data(), block.size());
  uint16_t u16 = 0;
  int32_t a = 0, b = 0;
  float f = 0;
  Float3 v;
  std::string name, empty = "stale";
  char field[4];
  ASSERT_TRUE(r.U16(u16) && r.I32(a) && r.I32(b) && r.F32(f) && r.Vec3(v));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(a, 0x12345678);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(v.x, 2.0f);
  EXPECT_EQ(v.y, -0.5f);
  EXPECT_EQ(v.z, 0.0f);
  ASSERT_TRUE(r.String(name) && r.String(empty));
  EXPECT_EQ(name, "bone");
  EXPECT_EQ(empty, "");
  ASSERT_TRUE(r.String(field, sizeof field));  // cut to the field, the rest consumed
  EXPECT_STREQ(field, "lon");
  EXPECT_EQ(r.Remaining(), 1u);
  uint8_t last = 0;
  EXPECT_TRUE(r.Bytes(&last, 1));
  EXPECT_EQ(last, 0xAA);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_TRUE(r.Ok());
}

TEST(ByteReader, AFailedReadSticksAndNeverPassesTheEnd) {
  const uint8_t block[3] = {1, 2, 3};
  ByteReader r(block, sizeof block);
  int32_t value = 77;
  EXPECT_FALSE(r.I32(value));
  EXPECT_EQ(value, 77);          // untouched
  EXPECT_EQ(r.Remaining(), 3u);  // nothing consumed
  uint16_t small = 0;
  EXPECT_FALSE(r.U16(small));  // would fit, but the reader has failed
  EXPECT_FALSE(r.Skip(1));
  EXPECT_FALSE(r.Ok());

  ByteReader none(nullptr, 100);  // a null block is empty whatever its size
  EXPECT_EQ(none.Remaining(), 0u);
  EXPECT_FALSE(none.U16(small));

  const uint8_t unterminated[2] = {'a', 'b'};
  ByteReader text(unterminated, sizeof unterminated);
  std::string s;
  EXPECT_FALSE(text.String(s));
  EXPECT_EQ(text.Remaining(), 2u);
  ByteReader skip(block, sizeof block);
  EXPECT_TRUE(skip.Skip(3));
  EXPECT_FALSE(skip.Skip(1));
}

TEST(ByteReader, CountsMustFitWhatRemains) {
  struct Case {
    int32_t count;
    size_t recordBytes, bytesAfter;
    bool ok;
  };
  const Case cases[] = {
      {0, 8, 0, true},    {2, 4, 8, true},      {3, 4, 8, false},  // 12 bytes asked, 8 left
      {-1, 4, 8, false},  {1000000, 0, 0, true},                   // no room asked
      {0x7FFFFFFF, 1, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.recordBytes << " in " << c.bytesAfter);
    std::vector<uint8_t> block(4 + c.bytesAfter, 0);
    uint32_t u = uint32_t(c.count);
    for (int i = 0; i < 4; ++i) block[size_t(i)] = uint8_t(u >> (8 * i));
    ByteReader r(block.data(), block.size());
    int32_t count = 0;
    EXPECT_EQ(r.Count(count, c.recordBytes), c.ok);
    EXPECT_EQ(r.Ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(count, c.count);
    }
  }
}

TEST(ByteWriter, WritesTheBytesTheReaderReads) {
  ByteWriter w;
  w.U16(0x1234);
  w.I32(-2);
  w.F32(1.0f);
  w.Quat({0, 0, 0, 1});
  w.String(std::string("bone"));
  w.String("longer", 4);  // cut to the field's three characters
  const std::vector<uint8_t> expected = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F,
                                         'b', 'o', 'n', 'e', 0, 'l', 'o', 'n', 0};
  EXPECT_EQ(w.Out(), expected);

  std::vector<uint8_t> given = {0xEE};  // a caller's vector is appended to
  ByteWriter into(given);
  into.Vec3({2, -0.5f, 0});
  ASSERT_EQ(given.size(), 13u);
  ByteReader r(given.data() + 1, given.size() - 1);
  Float3 v;
  ASSERT_TRUE(r.Vec3(v));
  EXPECT_EQ(v.x, 2.0f);
  EXPECT_EQ(v.y, -0.5f);
}

}  // namespace
