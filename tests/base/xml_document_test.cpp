// The safe XML parser: nesting limits that match TinyXML's own reading,
// malformed and hostile input, byte order marks and NUL bytes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "base/xml_document.h"

namespace {

int TreeDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlElement* e = node->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
    deepest = std::max(deepest, 1 + TreeDepth(e));
  return deepest;
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

TEST(XmlDocument, DepthScanMatchesTinyXmlOnTrickyInput) {
  // Each text parses. The scan counts the elements TinyXML enters with content;
  // an empty element adds one more level of its recursion, never more.
  const char* texts[] = {
      "<a><b><c/></b></a>",
      "<a x=\"</a><b><b><b>\"><b/></a>",           // tags inside a quoted value
      "<a x='\"<b>'><b></b></a>",                  // the other quote
      "<a><!-- <b><b><b> --><b/></a>",             // tags inside a comment
      "<a><![CDATA[<b><b></a>]]><c/></a>",          // and inside CDATA
      "<a>text &#x\"x1; more<b><c></c></b></a>",   // an entity that steps over a quote
      "<a>&#<b><b><b>#1;<c/></a>",                  // ... or over tags in text
      "<a x=\"&#<b>#1;\"><b><c/></b></a>",
      "<?xml version=\"1.0\"?><a><b/></a>",
      "<?xml version=\"><a><a>\"?><r><s/></r>",     // tags in the declaration's value
      "<!DOCTYPE a><a><b/></a>",
      "<a x=unquoted><b/></a>",
      "</stray><a><b/></a>",
      "<a><b></b><b><c><d/></c></b></a>",
      "<a><b><c></c\n   ></b ></a>",                // end tags may hold blanks before '>'
      "<Scene><TreePath val=\"T\"></TreePath\n   ><Properties><x/></Properties></Scene>",
  };
  for (const char* text : texts) {
    TiXmlDocument document;
    document.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
    ASSERT_FALSE(document.Error()) << text << ": " << document.ErrorDesc();
    int scanned = XmlNestingDepth(text, 100);
    EXPECT_GE(scanned + 1, TreeDepth(&document)) << text;
    EXPECT_LE(scanned, TreeDepth(&document) + 3) << text;
  }
}

TEST(XmlDocument, DeepNestingIsRefusedBeforeParsing) {
  std::string ok = Nested(kMaxXmlDepth);
  TiXmlDocument a;
  EXPECT_TRUE(ParseXmlText(a, ok.data(), ok.size()));

  // Far deeper than TinyXML's recursion could survive.
  std::string deep = Nested(1000000);
  TiXmlDocument b;
  std::string error;
  EXPECT_FALSE(ParseXmlText(b, deep.data(), deep.size(), &error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos);

  // Unclosed elements count as well.
  std::string open(3 * 500000, ' ');
  for (size_t i = 0; i < open.size(); i += 3) open.replace(i, 3, "<a>");
  TiXmlDocument c;
  EXPECT_FALSE(ParseXmlText(c, open.data(), open.size()));
}

TEST(XmlDocument, MalformedInputFailsCleanly) {
  const char* texts[] = {
      "",
      "   ",
      "no xml here",
      "<a>",
      "<a></b>",
      "<a x=\"unterminated></a>",
      "<a><!-- unterminated",
      "<a><![CDATA[ unterminated",
      "<?xml ",
      "<?xml version=\"1.0",
      "<a x=\"1\" x=\"2\"></a>",
      "<a>&#x12345678901234567890;</a>",
      "<a x=\"&#xZZ;\"></a>",
      "<",
      "<a",
      "<a/",
  };
  for (const char* text : texts) {
    TiXmlDocument document;
    std::string error;
    bool ok = ParseXmlText(document, text, std::string(text).size(), &error);
    EXPECT_EQ(ok, error.empty()) << text;
  }
}

TEST(XmlDocument, ByteOrderMarkAndNulBytes) {
  std::string withBom = "\xEF\xBB\xBF<a val=\"\xE9\"/>";
  TiXmlDocument a;
  ASSERT_TRUE(ParseXmlText(a, withBom.data(), withBom.size()));
  EXPECT_STREQ(a.RootElement()->Attribute("val"), "\xE9");

  // Parsing stops at a NUL byte, as TinyXML does with a C string.
  std::string withNul("<a/>\0<b>", 8);
  TiXmlDocument b;
  ASSERT_TRUE(ParseXmlText(b, withNul.data(), withNul.size()));
  EXPECT_STREQ(b.RootElement()->Value(), "a");

  // A size that ends inside the text is respected.
  TiXmlDocument c;
  EXPECT_FALSE(ParseXmlText(c, "<a></a>", 5));
}

TEST(XmlDocument, HugeTextsParse) {
  std::string big = "<a val=\"" + std::string(8 << 20, 'x') + "\"/>";
  TiXmlDocument document;
  ASSERT_TRUE(ParseXmlText(document, big.data(), big.size()));
  EXPECT_EQ(std::string(document.RootElement()->Attribute("val")).size(), size_t(8 << 20));
}

TEST(XmlDocument, ErrorsNameTheLine) {
  std::string text = "<a>\n<b>\n</a>";
  TiXmlDocument document;
  std::string error;
  EXPECT_FALSE(ParseXmlText(document, text.data(), text.size(), &error));
  EXPECT_NE(error.find("line "), std::string::npos) << error;
}

}  // namespace
