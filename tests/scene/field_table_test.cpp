// Field tables: a new node type whose only property code is its table gets
// its PropertySet declared, bound, loaded and saved through a scene; a table
// extending another keeps the inherited entries first; tables read and write
// the plain values of a type's own XML (texts cut at their field, missing
// elements left alone). That a wrong kind does not compile is checked by
// the field_table_kinds tests (field_table_kinds.cpp).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "base/xml_document.h"
#include "base/xml_values.h"
#include "scene/field_table.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// [SECTION] A new node type: its fields, its table and its descriptor, nothing else.

class Lantern : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }

  bool lit = false;
  int wicks = 1;
  float power = 1;
  ColourValue glow{1, 0.5f, 0, 1};
  FileValue picture;
  char note[kPropertyTextSize] = {};
  char words[3][kPropertyTextSize] = {};
};

constexpr FieldTable kLanternFields{
    Field{kPropertyFlag, "Lit", "Flame", &Lantern::lit},
    Field{kPropertyInt, "Wicks", "Flame", &Lantern::wicks},
    Field{kPropertyFloat, "power", "Flame", &Lantern::power},
    Field{kPropertyColour, "Glow", "Look", &Lantern::glow},
    Field{kPropertyFile, "Picture", "Look", &Lantern::picture},
    Field{kPropertyText, "Note", "Words", &Lantern::note},
    ElementField{kPropertyText, "Word2", "Words", &Lantern::words, 1},
};

const NodeTypeInfo& Lantern::Type() {
  static FieldPropertySet<Lantern, kLanternFields> properties;
  static const NodeType<Lantern> type({.typeName = "Lantern",
                                       .className = "GeomObj",
                                       .panelGroup = "Test",
                                       .buttonCaption = "Lantern",
                                       .guiFile = "Lantern_GUI.txt",
                                       .dialogName = "IDD_Lantern",
                                       .canCopy = true,
                                       .rendersWhenPlaying = false,
                                       .hasPosition = false,
                                       .hasScale = false,
                                       .hasRotation = false},
                                      &properties);
  return type;
}

// A derived type whose declaration extends the Lantern's.
class StreetLantern : public Lantern {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }

  float height = 3;
};

constexpr auto kStreetLanternFields =
    ExtendFields(kLanternFields, Field{kPropertyFloat, "Height", "Post", &StreetLantern::height});

const NodeTypeInfo& StreetLantern::Type() {
  static FieldPropertySet<StreetLantern, kStreetLanternFields> properties;
  static const NodeType<StreetLantern> type({.typeName = "StreetLantern",
                                             .className = "GeomObj",
                                             .panelGroup = "Test",
                                             .buttonCaption = "StreetLantern",
                                             .guiFile = "StreetLantern_GUI.txt",
                                             .dialogName = "IDD_StreetLantern",
                                             .canCopy = true,
                                             .rendersWhenPlaying = false,
                                             .hasPosition = false,
                                             .hasScale = false,
                                             .hasRotation = false},
                                            &properties);
  return type;
}

const TypeRegistry& LanternRegistry() {
  static TypeRegistry registry = [] {
    TypeRegistry r;
    r.AddNodeType(Lantern::Type());
    r.AddNodeType(StreetLantern::Type());
    return r;
  }();
  return registry;
}

// The lines of the first node's Properties element, without the two common flags.
std::string NodeValueLines(const std::string& sceneText) {
  const std::string begin = "<ShowOnStartUp val=\"1\"></ShowOnStartUp>\n";
  size_t from = sceneText.find(begin);
  size_t to = sceneText.find("        </Properties>");
  if (from == std::string::npos || to == std::string::npos) return "(no properties in)\n" + sceneText;
  from += begin.size();
  return sceneText.substr(from, to - from);
}

TEST(FieldTable, DeclaresTheTableInOrder) {
  DevicelessServices offline;
  Scene scene(LanternRegistry(), offline);
  scene.Initialise();  // declares every type's set
  const PropertySet& set = *Lantern::Type().PropertySetOf();
  struct Want {
    const char* name;
    int kind;
    const char* group;
  } want[] = {{"Lit", kPropertyFlag, "Flame"},    {"Wicks", kPropertyInt, "Flame"}, {"power", kPropertyFloat, "Flame"},
              {"Glow", kPropertyColour, "Look"},  {"Picture", kPropertyFile, "Look"},
              {"Note", kPropertyText, "Words"},   {"Word2", kPropertyText, "Words"}};
  ASSERT_EQ(set.Count(), int(std::size(want)));
  for (int i = 0; i < set.Count(); ++i) {
    EXPECT_STREQ(set.Entry(i).name, want[i].name) << i;
    EXPECT_EQ(set.Entry(i).kind, want[i].kind) << i;
    EXPECT_STREQ(set.Entry(i).group, want[i].group) << i;
    EXPECT_EQ(set.Entry(i).value, nullptr) << i;  // bound only on use
  }
}

TEST(FieldTable, BindsEachEntryToTheNodesMember) {
  DevicelessServices offline;
  Scene scene(LanternRegistry(), offline);
  scene.Initialise();
  auto* node = static_cast<StreetLantern*>(scene.CreateNode("StreetLantern"));
  PropertySet& set = *StreetLantern::Type().PropertySetOf();
  set.Bind(node);
  set.BindAll();
  ASSERT_EQ(set.Count(), 8);
  EXPECT_TRUE(set.AllBound());
  const void* want[] = {&node->lit,    &node->wicks, &node->power,    &node->glow,
                        &node->picture, node->note,  node->words[1], &node->height};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(set.Entry(i).value, want[i]) << set.Entry(i).name;
  // The inherited entries come first; the type's own follow.
  EXPECT_STREQ(set.Entry(0).name, "Lit");
  EXPECT_STREQ(set.Entry(7).name, "Height");
  EXPECT_STREQ(set.Entry(7).group, "Post");

  // A node of another type binds nothing: its fields are not the table's.
  auto* plain = static_cast<Lantern*>(scene.CreateNode("Lantern"));
  set.Bind(plain);
  set.BindAll();
  for (int i = 0; i < set.Count(); ++i) EXPECT_EQ(set.Entry(i).value, nullptr) << i;
  ReleaseAndDeleteNode(plain);
  ReleaseAndDeleteNode(node);
}

TEST(FieldTable, LoadsAndSavesThroughTheScene) {
  const char* text = R"(<Scene><SceneObjects>
    <Node><Name val="a"/><Type val="StreetLantern"/><Properties>
      <Lit val="1"/><Wicks val="3"/><power val="0.25"/><Glow_G val="0.75"/>
      <Picture_filname val="flame.png"/><Note val="x &amp; y"/><Word2 val="two"/><Height val="4.5"/>
    </Properties></Node>
    <Node><Name val="b"/><Type val="StreetLantern"/><Properties><Wicks val="7"/></Properties></Node>
  </SceneObjects></Scene>)";
  DevicelessServices offline;
  Scene scene(LanternRegistry(), offline);
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text, std::strlen(text)), kSceneLoaded);
  ASSERT_EQ(scene.ObjectCount(), 2);
  auto* a = static_cast<StreetLantern*>(scene.ObjectAt(0));
  auto* b = static_cast<StreetLantern*>(scene.ObjectAt(1));
  EXPECT_TRUE(a->lit);
  EXPECT_EQ(a->wicks, 3);
  EXPECT_EQ(a->power, 0.25f);
  EXPECT_EQ(a->glow.r, 1.0f);  // only the green element was there
  EXPECT_EQ(a->glow.g, 0.75f);
  EXPECT_STREQ(a->picture.file, "flame.png");
  EXPECT_STREQ(a->picture.folder, "");
  EXPECT_STREQ(a->note, "x & y");
  EXPECT_STREQ(a->words[0], "");
  EXPECT_STREQ(a->words[1], "two");
  EXPECT_EQ(a->height, 4.5f);
  // The second node gets its own values; what its file lacks keeps the defaults.
  EXPECT_EQ(b->wicks, 7);
  EXPECT_FALSE(b->lit);
  EXPECT_EQ(b->height, 3.0f);

  const char* want =
      "          <Lit val=\"1\"></Lit>\n"
      "          <Wicks val=\"3\"></Wicks>\n"
      "          <power val=\"0.250000\"></power>\n"
      "          <Glow_R val=\"1.000000\"></Glow_R>\n"
      "          <Glow_G val=\"0.750000\"></Glow_G>\n"
      "          <Glow_B val=\"0.000000\"></Glow_B>\n"
      "          <Glow_A val=\"1.000000\"></Glow_A>\n"
      "          <Picture_filname val=\"flame.png\"></Picture_filname>\n"
      "          <Picture_path val=\"\"></Picture_path>\n"
      "          <Note val=\"x &amp; y\"></Note>\n"
      "          <Word2 val=\"two\"></Word2>\n"
      "          <Height val=\"4.500000\"></Height>\n";
  EXPECT_EQ(NodeValueLines(scene.SaveSceneToText()), want);
}

// [SECTION] Plain values a type writes in its own XML.

struct Sign {
  float angle = 0;
  bool lit = false;
  char caption[8] = "none";  // shorter than a PropertySet text
  int counts[2] = {0, 0};
};

constexpr FieldTable kSignFields{
    Field{kPropertyFloat, "Angle", &Sign::angle},
    Field{kPropertyText, "Caption", &Sign::caption},
    ElementField{kPropertyInt, "Second", "", &Sign::counts, 1},
    Field{kPropertyFlag, "Lit", &Sign::lit},
};

TEST(FieldTable, SavesPlainValuesInOrderAtTheLevel) {
  Sign sign;
  sign.angle = -12.5f;
  sign.lit = true;
  std::strcpy(sign.caption, "a\"b");
  sign.counts[1] = -4;
  XmlWriter writer;
  kSignFields.Save(writer, 2, sign);
  EXPECT_EQ(writer.Text(),
            "    <Angle val=\"-12.500000\"></Angle>\n"
            "    <Caption val=\"a&quot;b\"></Caption>\n"
            "    <Second val=\"-4\"></Second>\n"
            "    <Lit val=\"1\"></Lit>\n");
}

TEST(FieldTable, LoadsPlainValuesCutToTheirFields) {
  const char* text = R"(<P><Caption val="a caption far too long"/><Second val="9"/><Lit val="2"/></P>)";
  TiXmlDocument document;
  ASSERT_TRUE(ParseXmlText(document, text, std::strlen(text), nullptr));
  Sign sign;
  sign.angle = 3;
  kSignFields.Load(*document.RootElement(), sign);
  EXPECT_EQ(sign.angle, 3.0f);  // missing: left as it was
  EXPECT_STREQ(sign.caption, "a capti");  // seven characters and the terminator
  EXPECT_EQ(sign.counts[0], 0);
  EXPECT_EQ(sign.counts[1], 9);
  EXPECT_TRUE(sign.lit);
}

TEST(FieldTable, EntriesWithoutAGroupHaveAnEmptyOne) {
  EXPECT_STREQ(std::get<0>(kSignFields.Entries()).group, "");
  EXPECT_EQ(std::get<2>(kSignFields.Entries()).index, 1);
  static_assert(decltype(kSignFields)::kCount == 4);
  // A short text can be written by its type but is no PropertySet value.
  static_assert(!decltype(kSignFields)::kPropertySetValues);
  static_assert(decltype(kLanternFields)::kPropertySetValues);
}

}  // namespace
