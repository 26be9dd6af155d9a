// The value conventions: float, int and flag texts, escaping, the writer's
// lines, and reading values, texts and matrices from elements.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "base/xml_document.h"
#include "base/xml_values.h"

namespace {

// Floats are written in fixed notation with six decimals and no exponent, so 1e10 prints every
// digit. Values below half a millionth round to zero but keep their sign, as with "-0.000000".
// 2.0000005f rounds to "2.000000".
TEST(XmlValues, FloatsAreWrittenWithSixDecimals) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.5f, "0.500000"},   {1e-7f, "0.000000"},     {-1e-7f, "-0.000000"}, {12.75f, "12.750000"},
               {-3.0f, "-3.000000"}, {1e10f, "10000000000.000000"}, {0.1f, "0.100000"}, {2.0000005f, "2.000000"}};
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.value;
}

// Leading blanks are skipped and trailing junk is ignored: "2.5abc" reads as 2.5 and "3.9" as the
// integer 3. A text with no digits gives 0. Integer overflow saturates at INT_MAX and INT_MIN.
TEST(XmlValues, NumberTextsAreReadLikeTheCLibraryDoes) {
  struct FloatCase {
    const char* text;
    float value;
  } floats[] = {{"12.750000", 12.75f}, {"0.000000", 0}, {"  -3.5", -3.5f}, {"2.5abc", 2.5f},
                {"abc", 0},            {"", 0},         {"1e3", 1000},     {"+4", 4}};
  for (const FloatCase& c : floats) EXPECT_EQ(ParseFloatText(c.text), c.value) << c.text;

  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"42", 42},   {"-7", -7},   {" 12abc", 12},  {"abc", 0}, {"3.9", 3},
              {"", 0},      {"+5", 5},    {"99999999999999999999", 2147483647},
              {"-99999999999999999999", -2147483647 - 1}};
  for (const IntCase& c : ints) EXPECT_EQ(ParseIntText(c.text), c.value) << c.text;

  struct FlagCase {
    const char* text;
    bool value;
  } flags[] = {{"1", true}, {"0", false}, {"2", true}, {"-1", true}, {"yes", false}, {"", false}, {"0x1", false}};
  for (const FlagCase& c : flags) EXPECT_EQ(ParseFlagText(c.text), c.value) << c.text;
}

TEST(XmlValues, NumbersIgnoreTheProcessLocale) {
  // A toolkit may switch the locale to one with a decimal comma.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The locale name is copied because the string setlocale returns can be overwritten by the next
  // setlocale call.
  std::string saved = previous != nullptr ? previous : "C";
  // The test skips when neither comma-decimal locale is installed, since it would then prove
  // nothing.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
    GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(FormatFloat(0.5f), "0.500000");
  EXPECT_EQ(ParseFloatText("12.75"), 12.75f);
  // EXPECT failures do not return early, so the process locale is restored even when a check above
  // fails.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// The first argument is the depth, two spaces per level: 5 gives ten spaces and 2 gives four. Text
// values escape quote, ampersand and less-than but leave '>' as it is. The TwoLines variants put
// the end tag on a line of its own.
TEST(XmlValues, WriterLines) {
  XmlWriter writer;
  writer.WriteFloat(5, "power", 0.5f);
  writer.WriteInt(2, "folder_index", -3);
  writer.WriteFlag(0, "IsRND", true);
  writer.WriteText(1, "Name", "a\"b&c<d>e");
  writer.WriteTextTwoLines(5, "TrackName", "t");
  writer.WriteFloatTwoLines(2, "xc", 1);
  EXPECT_EQ(writer.Text(),
            "          <power val=\"0.500000\"></power>\n"
            "    <folder_index val=\"-3\"></folder_index>\n"
            "<IsRND val=\"1\"></IsRND>\n"
            "  <Name val=\"a&quot;b&amp;c&lt;d>e\"></Name>\n"
            "          <TrackName val=\"t\">\n</TrackName>\n"
            "    <xc val=\"1.000000\">\n</xc>\n");
}

TEST(XmlValues, MatrixWriterPutsElementsOneLevelDeeper) {
  // Setting m[3][0] to 5 shows that row 4 is written only by the 4x3 writer, as m41. The 3x3
  // writer stops at m33.
  Matrix4 m = kIdentityMatrix;
  m.m[3][0] = 5;
  XmlWriter writer;
  writer.WriteMatrix3(0, "M3", m);
  writer.WriteMatrix4x3(1, "M", m);
  std::string want = "<M3>\n";
  for (const char* e : {"m11", "m12", "m13", "m21", "m22", "m23", "m31", "m32", "m33"}) {
    bool one = std::strcmp(e, "m11") == 0 || std::strcmp(e, "m22") == 0 || std::strcmp(e, "m33") == 0;
    want += std::string("  <") + e + " val=\"" + (one ? "1.000000" : "0.000000") + "\"></" + e + ">\n";
  }
  want += "</M3>\n  <M>\n";
  for (const char* e : {"m11", "m12", "m13", "m21", "m22", "m23", "m31", "m32", "m33", "m41", "m42", "m43"}) {
    bool one = std::strcmp(e, "m11") == 0 || std::strcmp(e, "m22") == 0 || std::strcmp(e, "m33") == 0;
    const char* value = std::strcmp(e, "m41") == 0 ? "5.000000" : (one ? "1.000000" : "0.000000");
    want += std::string("    <") + e + " val=\"" + value + "\"></" + e + ">\n";
  }
  want += "  </M>\n";
  EXPECT_EQ(writer.Text(), want);
}

TEST(XmlValues, WriteLineCutsAtItsBuffer) {
  XmlWriter writer;
  std::string huge(20000, 'x');
  // A formatted line longer than the writer's buffer is cut. The depth-1 line here comes to
  // exactly kLineBufferSize plus two characters, however long the input string is.
  writer.WriteLine(1, "%s", huge.c_str());
  EXPECT_EQ(writer.Text().size(), 2 + XmlWriter::kLineBufferSize);
}

// Parses "<r>" + body + "</r>" and returns the root.
class ElementTest : public ::testing::Test {
 protected:
  // The document is cleared first so the fixture can parse several bodies in turn. The returned
  // reference points into document_ and only lasts until the next Parse.
  const TiXmlElement& Parse(const std::string& body) {
    std::string text = "<r>" + body + "</r>";
    document_.Clear();
    EXPECT_TRUE(ParseXmlText(document_, text.data(), text.size()));
    return *document_.RootElement();
  }
  TiXmlDocument document_;
};

// Every failed read leaves the target at its sentinel of 9 or true. That includes an element that
// exists but has no "val" attribute, and a name that differs only in case.
TEST_F(ElementTest, MissingValuesLeaveTheFieldUnchanged) {
  const TiXmlElement& r = Parse("<a val=\"2.5\"></a><b></b><c val=\"7\"/>");
  float f = 9;
  EXPECT_TRUE(ReadFloat(r, "a", f));
  EXPECT_EQ(f, 2.5f);
  f = 9;
  EXPECT_FALSE(ReadFloat(r, "b", f));  // no "val": treated as missing
  EXPECT_FALSE(ReadFloat(r, "zz", f));
  EXPECT_FALSE(ReadFloat(r, "A", f));  // element names compare exactly
  EXPECT_EQ(f, 9);
  int i = 1;
  EXPECT_TRUE(ReadInt(r, "c", i));
  EXPECT_EQ(i, 7);
  bool flag = true;
  EXPECT_FALSE(ReadFlag(r, "zz", flag));
  EXPECT_TRUE(flag);
}

// "yes" is read as 0, so ReadFlag overwrites b's true with false instead of leaving it alone.
TEST_F(ElementTest, FlagsReadAnyNonZeroIntegerAsTrue) {
  const TiXmlElement& r = Parse("<two val=\"2\"/><letters val=\"yes\"/><zero val=\"0\"/>");
  bool a = false, b = true, c = true;
  ReadFlag(r, "two", a);
  ReadFlag(r, "letters", b);
  ReadFlag(r, "zero", c);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(c);
}

TEST_F(ElementTest, TextsAreCutAtTheField) {
  std::string longText(1000, 'q');
  const TiXmlElement& r = Parse("<t val=\"" + longText + "\"/>");
  // The guard sits directly after the field and is filled with '#', so any write past the
  // eight-byte field would show up in it. The 1000 q's are cut to seven characters plus the
  // terminator.
  struct {
    char field[8];
    char guard[8];
  } record;
  std::memset(&record, '#', sizeof(record));
  EXPECT_TRUE(ReadText(r, "t", record.field));
  EXPECT_EQ(std::string(record.field), "qqqqqqq");
  EXPECT_EQ(std::string(record.guard, 8), "########");
}

TEST_F(ElementTest, EscapedTextsReadBackUnchanged) {
  // Each text goes through the writer's escaping, the parser, and ReadText, and must come back
  // byte for byte. The texts include tabs, line breaks, single-byte accented letters, and
  // entity-like text that has to stay literal. The 64-byte field is larger than any of them.
  const char* texts[] = {"plain", "a\"b", "fish & chips", "<tag>", "x=\"1\" y", "tab\there", "line\nbreak\r\n",
                         "\xE9t\xE9 caf\xE9", "\xC3\xA9\"", "&amp; literally", "&#65;", "'single'", ""};
  for (const char* text : texts) {
    XmlWriter writer;
    writer.WriteText(0, "t", text);
    const TiXmlElement& r = Parse(writer.Text());
    char field[64] = "unchanged";
    ASSERT_TRUE(ReadText(r, "t", field)) << writer.Text();
    EXPECT_STREQ(field, text) << writer.Text();
  }
}

TEST_F(ElementTest, MatrixReadingStopsAtTheFirstMissingElement) {
  const TiXmlElement& r = Parse(
      "<Part><m11 val=\"2\"/><m12 val=\"3\"/><m13 val=\"4\"/><m21 val=\"5\"/><m22 val=\"6\"/></Part>"
      "<Gap><m11 val=\"2\"/><m13 val=\"4\"/></Gap>"
      "<Full><m11 val=\"1\"/><m12 val=\"2\"/><m13 val=\"3\"/><m21 val=\"4\"/><m22 val=\"5\"/><m23 val=\"6\"/>"
      "<m31 val=\"7\"/><m32 val=\"8\"/><m33 val=\"9\"/><m41 val=\"10\"/><m42 val=\"11\"/><m43 val=\"12\"/></Full>");
  // m starts as all zeros, yet after the read m33 and m44 are 1. When the element is found, the
  // reader first resets the matrix to the identity and then fills entries in order until the first
  // missing one; here that is m23.
  Matrix4 m{};
  EXPECT_FALSE(ReadMatrix4x3(r, "Part", m));
  EXPECT_EQ(m.m[0][0], 2);
  EXPECT_EQ(m.m[1][1], 6);
  EXPECT_EQ(m.m[1][2], 0);  // m23 onwards keep the identity's values
  EXPECT_EQ(m.m[2][2], 1);
  EXPECT_EQ(m.m[3][3], 1);

  // Gap stops at the missing m12, so m13 keeps the identity's 0 even though Gap holds a value for
  // it.
  EXPECT_FALSE(ReadMatrix3(r, "Gap", m));
  EXPECT_EQ(m.m[0][0], 2);
  EXPECT_EQ(m.m[0][2], 0);  // m13 comes after the missing m12: not read

  EXPECT_TRUE(ReadMatrix4x3(r, "Full", m));
  EXPECT_EQ(m.m[2][1], 8);
  EXPECT_EQ(m.m[3][2], 12);
  EXPECT_EQ(m.m[3][3], 1);
  // Before this 3x3 read, m41 held 10 from Full. The identity reset returns it to 0, and only m11
  // to m33 are read in.
  EXPECT_TRUE(ReadMatrix3(r, "Full", m));
  EXPECT_EQ(m.m[3][0], 0);  // a 3x3 leaves the fourth row at the identity's

  Matrix4 untouched = m;
  // When the named element is absent, no reset happens: the call fails and m is left byte-for-byte
  // unchanged.
  EXPECT_FALSE(ReadMatrix4x3(r, "Missing", m));
  EXPECT_EQ(std::memcmp(&m, &untouched, sizeof(m)), 0);
}

}  // namespace
