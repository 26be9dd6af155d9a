// Material templates and materials: the INI layout and its odd values,
// instancing, value access, Apply, SaveAsTemplate's three results, the ".mtl"
// text and the scene-XML form read back.
#include "render/material.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <strings.h>
#include <tinyxml.h>
#include <unistd.h>
#include <vector>

#include "../support/temp_folder.h"

namespace {

// CRLF lines, one blank line, and parameter 3 with its keys written in reverse order.
const char* const kPhong =
    "[material]\r\n"
    "technique = Phong\r\n"
    "supportDL = 1\r\n"
    "NumDrPerPass = 3\r\n"
    "NumPtPerPass = 2\r\n"
    "NumDrInBooth = 2\r\n"
    "numptinbooth = 2\r\n"  // keys match in any letter case, in any order
    "\r\n"
    "numparams = 4\r\n"
    "name0 = Color\r\ntype0 = color\r\nvalue0 = 1%1%1%1\r\n"
    "name1 = ambient_pow\r\ntype1 = float\r\nvalue1 = 0.2\r\n"
    "name2 = specular_pow\r\ntype2 = float\r\nvalue2 = 1.0\r\n"
    "value3 = 32\r\ntype3 = float\r\nname3 = specular_k\r\n";

// Builds a fresh list from one text. The folder is always "Data\\Shaders\\EMD\\", and saved marks
// the text as a saved material.
MaterialTemplateList Load(const std::string& text, const char* file = "Phong.emt", bool saved = false) {
  MaterialTemplateList list;
  list.Load(text.data(), text.size(), file, "Data\\Shaders\\EMD\\", saved);
  return list;
}

TEST(MaterialTemplate, ReadsTheShippedPhongTemplate) {
  // The name comes from the file name without its folder or extension
  // ("Data/Shaders/EMD/Phong.emt" gives "Phong"). The folder comes from the argument.
  MaterialTemplateList list = Load(kPhong, "Data/Shaders/EMD/Phong.emt");
  ASSERT_EQ(list.Count(), 1u);
  const MaterialTemplate& t = list.At(0);
  EXPECT_STREQ(t.name, "Phong");
  EXPECT_STREQ(t.folder, "Data\\Shaders\\EMD\\");
  EXPECT_STREQ(t.technique, "Phong");
  EXPECT_EQ(t.savedMaterial, 0);
  EXPECT_TRUE(t.supportDL);
  EXPECT_EQ((std::vector<int>{t.NumDrPerPass, t.NumPtPerPass, t.NumDrInBooth, t.NumPtInBooth}),
            (std::vector<int>{3, 2, 2, 2}));
  ASSERT_EQ(t.numparams, 4);
  EXPECT_STREQ(t.params[0].name, "Color");
  EXPECT_EQ(t.params[0].type, kMaterialParamColor);
  EXPECT_EQ((std::vector<float>(t.params[0].color, t.params[0].color + 4)), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(t.params[1].type, kMaterialParamFloat);
  EXPECT_FLOAT_EQ(t.params[1].floatValue, 0.2f);
  EXPECT_FLOAT_EQ(t.params[2].floatValue, 1.0f);
  EXPECT_STREQ(t.params[3].name, "specular_k");
  EXPECT_FLOAT_EQ(t.params[3].floatValue, 32.f);
}

// One template text with the expected count, light count and first parameter (type, int value,
// float value, name).
struct TemplateCase {
  const char* what;
  const char* text;  // after "[material]\ntechnique = T\n"
  int numparams;
  int type0;
  int int0;
  float float0;
  const char* name0;
  int lights;  // NumDrPerPass
};

class MaterialTemplateKeys : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(MaterialTemplateKeys, FollowTheLayout) {
  const TemplateCase& c = GetParam();
  // Each case gets the same header, so it must always yield exactly one template.
  MaterialTemplateList list = Load(std::string("[material]\ntechnique = T\n") + c.text);
  ASSERT_EQ(list.Count(), 1u) << c.what;
  const MaterialTemplate& t = list.At(0);
  EXPECT_EQ(t.numparams, c.numparams) << c.what;
  EXPECT_EQ(t.NumDrPerPass, c.lights) << c.what;
  // The first parameter is checked only when the count says it exists.
  if (c.numparams > 0) {
    EXPECT_EQ(t.params[0].type, c.type0) << c.what;
    EXPECT_EQ(t.params[0].intValue, c.int0) << c.what;
    EXPECT_FLOAT_EQ(t.params[0].floatValue, c.float0) << c.what;
    EXPECT_STREQ(t.params[0].name, c.name0) << c.what;
  }
}

// Light counts are read only when supportDL is nonzero. A declared parameter defaults to a float
// named "float" of 1. Type "int" without a value takes 1 from that float. Type words other than
// the exact "int", "float" and "color" give kMaterialParamInt with 0 and ignore value0. The count
// is held to 0..20, and a name keeps 31 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialTemplateKeys,
    ::testing::Values(
        TemplateCase{"light counts only with supportDL", "supportDL = 0\nNumDrPerPass = 3\n", 0, 0, 0, 0, "", 0},
        TemplateCase{"light counts with supportDL", "supportDL = 2\nNumDrPerPass = 3\n", 0, 0, 0, 0, "", 3},
        TemplateCase{"defaults: a float named float of 1", "numparams = 1\n", 1, kMaterialParamFloat, 0, 1.f, "float", 0},
        TemplateCase{"int from 1.0f", "numparams = 1\ntype0 = int\n", 1, kMaterialParamInt, 1, 0.f, "float", 0},
        TemplateCase{"int value", "numparams = 1\nname0 = n\ntype0 = int\nvalue0 = -17\n", 1, kMaterialParamInt,
                     -17, 0.f, "n", 0},
        TemplateCase{"type words are case-sensitive", "numparams = 1\ntype0 = Float\nvalue0 = 5\n", 1,
                     kMaterialParamInt, 0, 0.f, "float", 0},
        TemplateCase{"unknown type keeps the initial value", "numparams = 1\ntype0 = vec\nvalue0 = 5\n", 1,
                     kMaterialParamInt, 0, 0.f, "float", 0},
        TemplateCase{"more than 20 parameters", "numparams = 25\n", 20, kMaterialParamFloat, 0, 1.f, "float", 0},
        TemplateCase{"negative count", "numparams = -3\n", 0, 0, 0, 0, "", 0},
        TemplateCase{"long name cut to its field", "numparams = 1\nname0 = abcdefghijklmnopqrstuvwxyz0123456789\n",
                     1, kMaterialParamFloat, 0, 1.f, "abcdefghijklmnopqrstuvwxyz01234", 0}));

TEST(MaterialTemplate, IsRejectedWithoutTechnique) {
  // Rejected when technique is absent or empty, when the section is not [material], or when the
  // text is empty.
  for (const char* text : {"[material]\nsupportDL = 1\n", "[material]\ntechnique =\n", "[other]\ntechnique = T\n", ""}) {
    MaterialTemplateList list = Load(text);
    EXPECT_EQ(list.Count(), 0u) << text;
  }
}

TEST(MaterialTemplate, ReadsColourValues) {
  struct Case {
    const char* text;
    float expected[4];
  };
  // Components are split on '%' and read as numbers. "2e1" gives 20 and " .5" gives 0.5. An
  // unreadable component stops the read, leaving it and every later one unchanged.
  const Case cases[] = {
      {"0.262208%0.795492%0.211071%1.000000", {0.262208f, 0.795492f, 0.211071f, 1.0f}},
      {"0.5%0.25", {0.5f, 0.25f, 1, 1}},        // missing components keep their start value
      {"0%0%0%0", {0, 0, 0, 0}},
      {"abc%0.5%0.5%0.5", {1, 1, 1, 1}},        // reading stops at the first non-number
      {"-1%2e1% .5%1", {-1, 20, 0.5f, 1}},
      {"", {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Starting from all ones makes untouched components visible.
    float color[4] = {1, 1, 1, 1};
    ParseMaterialColor(c.text, color);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(color[i], c.expected[i]) << c.text << " component " << i;
  }
}

TEST(Material, InstancesCountAndReleaseWithTheirTemplate) {
  MaterialTemplateList list = Load(kPhong);
  // Lookup wants the exact letter case, unlike SaveAsTemplate's name check.
  EXPECT_EQ(list.FindTemplate("phong"), nullptr);  // exact name only
  // Each FindTemplate call makes a new instance and raises the template's instanceCount.
  Material* a = list.FindTemplate("Phong");
  Material* b = list.FindTemplate("Phong");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(list.At(0).instanceCount, 2);
  EXPECT_EQ(a->numparams, 4);
  EXPECT_TRUE(a->supportDL);
  EXPECT_EQ(a->NumDrPerPass, 3);
  EXPECT_STREQ(a->TechniqueName(), "Phong");
  // Releasing the instance that shown points at also clears shown.
  list.At(0).shown = a;
  a->Release();
  EXPECT_EQ(list.At(0).instanceCount, 1);
  EXPECT_EQ(list.At(0).shown, nullptr);
  b->Release();
  EXPECT_EQ(list.At(0).instanceCount, 0);
}

TEST(Material, SetsAndGetsValuesByNameAndType) {
  MaterialTemplateList list = Load(kPhong);
  Material* m = list.FindTemplate("Phong");
  EXPECT_TRUE(m->SetFloat("ambient_pow", 0.75f));
  // A setter needs the exact name and the parameter's own type, otherwise it returns false.
  EXPECT_FALSE(m->SetInt("ambient_pow", 3));       // wrong type
  EXPECT_FALSE(m->SetFloat("Ambient_pow", 1.f));   // names are exact
  EXPECT_TRUE(m->SetColor("Color", 0.1f, 0.2f, 0.3f, 0.4f));
  float f = 0, r = 0, g = 0, b = 0, a = 0;
  int i = 5;
  EXPECT_TRUE(m->GetFloat("ambient_pow", f));
  EXPECT_EQ(f, 0.75f);
  EXPECT_FALSE(m->GetInt("ambient_pow", i));
  // A failed getter leaves its output untouched.
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(m->GetColor("Color", r, g, b, a));
  EXPECT_EQ((std::vector<float>{r, g, b, a}), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_FALSE(m->GetFloat("missing", f));
  // The template keeps its own values.
  EXPECT_FLOAT_EQ(list.At(0).params[1].floatValue, 0.2f);
  m->Release();
}

TEST(Material, CopiesValuesOnlyBetweenTheSameTechnique) {
  std::string lower = kPhong;
  // Only the first "Phong", the technique value, becomes "PHONG". The copy below still works, so
  // techniques are compared without regard to case.
  lower.replace(lower.find("Phong"), 5, "PHONG");
  MaterialTemplateList list = Load(kPhong);
  // A second Load appends to the same list, naming the template "Phong2" after its file.
  list.Load(lower.data(), lower.size(), "Phong2.mtl", "", true);
  std::string other = "[material]\ntechnique = Other\nnumparams = 2\ntype0 = color\ntype1 = float\n";
  list.Load(other.data(), other.size(), "Other.emt", "", false);
  Material* a = list.FindTemplate("Phong");
  Material* b = list.FindTemplate("Phong2");
  Material* c = list.FindTemplate("Other");
  b->SetColor("Color", 0, 0.5f, 0, 1);
  b->SetFloat("specular_k", 8);
  a->CopyValuesFrom(*b);
  float r, g, bl, al, k;
  a->GetColor("Color", r, g, bl, al);
  a->GetFloat("specular_k", k);
  EXPECT_EQ(g, 0.5f);
  EXPECT_EQ(k, 8.f);
  c->SetFloat("float", 99);
  // The other technique's values are ignored, so ambient_pow keeps its template value 0.2.
  a->CopyValuesFrom(*c);  // another technique: nothing
  a->GetFloat("ambient_pow", k);
  EXPECT_FLOAT_EQ(k, 0.2f);
  a->Release();
  b->Release();
  c->Release();
}

// Records what Apply asks of the effect cache.
struct FakeEffects {
  struct Ref {
    int index;
  };
  std::vector<std::string> effects;
  std::vector<std::string> calls;
  Ref Find(const char* name) {
    for (size_t i = 0; i < effects.size(); ++i)
      if (strcasecmp((effects[i]).c_str(), (std::string(name) + ".fxo").c_str()) == 0) return {int(i)};
    return {-1};
  }
  void SetInt(Ref ref, const char* name, int v) { calls.push_back(Call(ref, "int", name, std::to_string(v))); }
  void SetFloat(Ref ref, const char* name, float v) { calls.push_back(Call(ref, "float", name, std::to_string(v))); }
  void SetFloatArray(Ref ref, const char* name, const float* v, int count) {
    std::string values;
    for (int i = 0; i < count; ++i) values += std::to_string(v[i]) + " ";
    calls.push_back(Call(ref, "array", name, values));
  }
  static std::string Call(Ref ref, const char* kind, const char* name, const std::string& value) {
    return std::to_string(ref.index) + " " + kind + " " + name + " " + value;
  }
};

TEST(Material, ApplySetsEveryParameterOnItsEffect) {
  std::string text = std::string(kPhong) + "numparams = 5\r\nname4 = passes\r\ntype4 = int\r\nvalue4 = 2\r\n";
  // The first count line becomes 5 as well, so both count lines agree.
  text.replace(text.find("numparams = 4"), 13, "numparams = 5");
  MaterialTemplateList list = Load(text);
  Material* m = list.FindTemplate("Phong");
  FakeEffects effects;
  // "phong.fxo" at index 1 matches technique "Phong", so every call carries 1. Parameters are set
  // in order, and the colour goes through SetFloatArray as four floats.
  effects.effects = {"single.fxo", "phong.fxo"};
  m->Apply(effects);
  EXPECT_EQ(effects.calls, (std::vector<std::string>{
                               "1 array Color 1.000000 1.000000 1.000000 1.000000 ",
                               "1 float ambient_pow 0.200000",
                               "1 float specular_pow 1.000000",
                               "1 float specular_k 32.000000",
                               "1 int passes 2",
                           }));
  FakeEffects none;
  none.effects = {"single.fxo"};
  // With no matching effect, Apply makes no calls at all.
  m->Apply(none);
  EXPECT_TRUE(none.calls.empty());
  m->Release();
}

TEST(Material, SaveAsTemplateGivesItsThreeResults) {
  MaterialTemplateList list = Load(kPhong);
  Material* m = list.FindTemplate("Phong");
  m->SetFloat("specular_k", 4);
  // A copy taken before any save, to compare the template against afterwards.
  MaterialTemplate before = list.At(0);

  // The name of a shipped template, in any letter case: refused, nothing changes.
  EXPECT_EQ(list.SaveAsTemplate(*m, "PHONG"), 2);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_FLOAT_EQ(list.At(0).params[3].floatValue, 32.f);
  EXPECT_STREQ(list.At(0).name, before.name);
  EXPECT_EQ(list.At(0).savedMaterial, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.At(0).params[i].floatValue, before.params[i].floatValue);

  // A new name: appended as a saved material.
  EXPECT_EQ(list.SaveAsTemplate(*m, "Shiny"), 0);
  ASSERT_EQ(list.Count(), 2u);
  const MaterialTemplate& shiny = list.At(1);
  EXPECT_STREQ(shiny.name, "Shiny");
  EXPECT_STREQ(shiny.technique, "Phong");
  EXPECT_STREQ(shiny.folder, "Data\\Shaders\\EMD\\");
  EXPECT_EQ(shiny.savedMaterial, 1);
  EXPECT_EQ(shiny.NumPtPerPass, 2);
  EXPECT_EQ(shiny.numparams, 4);
  EXPECT_FLOAT_EQ(shiny.params[3].floatValue, 4.f);

  // The same name again (any case): overwritten in place.
  m->SetFloat("specular_k", 16);
  EXPECT_EQ(list.SaveAsTemplate(*m, "shiny"), 1);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_FLOAT_EQ(list.At(1).params[3].floatValue, 16.f);
  // Overwriting takes on the letter case of the name it was saved under.
  EXPECT_STREQ(list.At(1).name, "shiny");

  // A material of the saved template saved over it.
  Material* s = list.FindTemplate("shiny");
  s->SetFloat("ambient_pow", 0.5f);
  // Saving an instance over its own template keeps the technique, and the instance count stays at
  // 1 for s.
  EXPECT_EQ(list.SaveAsTemplate(*s, "shiny"), 1);
  EXPECT_STREQ(list.At(1).technique, "Phong");
  EXPECT_FLOAT_EQ(list.At(1).params[1].floatValue, 0.5f);
  EXPECT_EQ(list.At(1).instanceCount, 1);
  s->Release();
  m->Release();
}

TEST(Material, TemplatesStayPutWhileMoreAreAdded) {
  MaterialTemplateList list = Load(kPhong);
  Material* m = list.FindTemplate("Phong");
  // 300 saves grow the list to 301 while m keeps pointing at template 0, so existing templates
  // must not move as the list grows.
  for (int i = 0; i < 300; ++i) list.SaveAsTemplate(*m, ("saved" + std::to_string(i)).c_str());
  EXPECT_EQ(list.Count(), 301u);
  EXPECT_STREQ(m->TechniqueName(), "Phong");  // its template pointer is still good
  m->Release();
  EXPECT_EQ(list.At(0).instanceCount, 0);
}

TEST(Material, WritesTheMaterialFileAndReadsItBack) {
  MaterialTemplateList list = Load(std::string(kPhong) + "");
  Material* m = list.FindTemplate("Phong");
  m->SetColor("Color", 0.262208f, 0.795492f, 0.211071f, 1.0f);
  // The text uses LF lines and canonical key case (NumPtInBooth). Floats are written with six
  // decimals, and colour components are joined by '%'.
  std::string text = MaterialFileText(*m);
  EXPECT_EQ(text,
            "[material]\n"
            "technique = Phong\n"
            "supportDL = 1\n"
            "NumDrPerPass = 3\n"
            "NumPtPerPass = 2\n"
            "NumDrInBooth = 2\n"
            "NumPtInBooth = 2\n"
            "numparams = 4\n"
            "name0 = Color\ntype0 = color\nvalue0 = 0.262208%0.795492%0.211071%1.000000\n"
            "name1 = ambient_pow\ntype1 = float\nvalue1 = 0.200000\n"
            "name2 = specular_pow\ntype2 = float\nvalue2 = 1.000000\n"
            "name3 = specular_k\ntype3 = float\nvalue3 = 32.000000\n");
  MaterialTemplateList again;
  // Read back as a saved material, the name comes from "Green.mtl".
  ASSERT_TRUE(again.Load(text.data(), text.size(), "Green.mtl", "", true));
  EXPECT_EQ(again.At(0).savedMaterial, 1);
  EXPECT_STREQ(again.At(0).name, "Green");
  EXPECT_FLOAT_EQ(again.At(0).params[0].color[1], 0.795492f);

  TempFolder temp("ketra_mtl_");
  ASSERT_FALSE(temp.path.empty());
  const char* dir = temp.path.c_str();
  std::string path = std::string(dir) + "/Green.mtl";
  // The file must hold exactly the bytes of MaterialFileText.
  ASSERT_TRUE(WriteMaterialFile(*m, path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // 4096 bytes is enough for this text. The string is cut to the bytes actually read.
  std::string onDisk(4096, '\0');
  onDisk.resize(std::fread(onDisk.data(), 1, onDisk.size(), f));
  std::fclose(f);
  EXPECT_EQ(onDisk, text);
  std::remove(path.c_str());
  // Writing into a folder that does not exist returns false.
  EXPECT_FALSE(WriteMaterialFile(*m, std::string(dir) + "/no/such/folder/x.mtl"));
  // The folder is removed after its one file, since rmdir needs it empty.
  rmdir(dir);
  m->Release();
}

// Writes as the scene's line writer does: two spaces per level, one element per value.
struct LineWriter {
  std::string text;
  void WriteLine(int level, const char* format, ...) {
    text.append(size_t(2 * level), ' ');
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
  }
  void WriteInt(int level, const char* name, int v) { WriteLine(level, "<%s val=\"%i\"></%s>\n", name, v, name); }
  void WriteFloat(int level, const char* name, float v) {
    WriteLine(level, "<%s val=\"%f\"></%s>\n", name, double(v), name);
  }
  void WriteText(int level, const char* name, const char* v) {
    WriteLine(level, "<%s val=\"%s\"></%s>\n", name, v, name);
  }
};

TEST(Material, SceneXmlFormRoundTrips) {
  std::string text = std::string(kPhong);
  text.replace(text.find("numparams = 4"), 13, "numparams = 5");
  text += "name4 = passes\r\ntype4 = int\r\nvalue4 = 2\r\n";
  MaterialTemplateList list = Load(text);
  Material* m = list.FindTemplate("Phong");
  m->SetColor("Color", 0.25f, 0.5f, 0.75f, 1);
  m->SetFloat("specular_k", 12.5f);
  m->SetInt("passes", 3);
  LineWriter writer;
  // Level 4 puts Material at 8 spaces, its children at 10 and each param's fields at 12.
  WriteXml(*m, writer, 4);
  // rfind from position 0 checks that the text starts with this.
  EXPECT_EQ(writer.text.rfind("        <Material>\n"
                              "          <num_params val=\"5\"></num_params>\n"
                              "          <param>\n",
                              0),
            0u);
  // 39 is the length of the two closing lines: 19 characters for "          </param>\n" plus 20
  // for "        </Material>\n".
  EXPECT_EQ(writer.text.substr(writer.text.size() - 39), "          </param>\n        </Material>\n");
  EXPECT_NE(writer.text.find("            <Name val=\"Color\"></Name>\n"
                             "            <Type val=\"color\"></Type>\n"
                             "            <R val=\"0.250000\"></R>\n"
                             "            <G val=\"0.500000\"></G>\n"),
            std::string::npos);
  EXPECT_NE(writer.text.find("<Type val=\"int\"></Type>\n            <int val=\"3\"></int>\n"), std::string::npos);
  EXPECT_NE(writer.text.find("<float val=\"12.500000\"></float>"), std::string::npos);

  // A fresh instance starts from the template's values, so every value checked below must come
  // from the XML.
  Material* back = list.FindTemplate("Phong");
  TiXmlDocument doc;
  doc.Parse(writer.text.c_str());
  ASSERT_NE(doc.RootElement(), nullptr);
  ReadXml(*back, *doc.RootElement());
  float r, g, b, a, k;
  int passes = 0;
  back->GetColor("Color", r, g, b, a);
  back->GetFloat("specular_k", k);
  back->GetInt("passes", passes);
  EXPECT_EQ((std::vector<float>{r, g, b, a, k}), (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 12.5f}));
  EXPECT_EQ(passes, 3);
  m->Release();
  back->Release();
}

// Params are matched by position, not by Name. The Color param says float, so the colour is
// skipped. The empty third param leaves specular_pow alone. The fourth sets specular_k to 7, and
// params past the material's four are ignored.
TEST(Material, SceneXmlReaderToleratesOtherShapes) {
  MaterialTemplateList list = Load(kPhong);
  Material* m = list.FindTemplate("Phong");
  // More params than the material has, a value of the wrong type, missing values.
  std::string xml = "<Material><num_params val=\"30\"/>"
                    "<param><Name val=\"Color\"/><Type val=\"float\"/><float val=\"5\"/></param>"
                    "<param><Name val=\"ambient_pow\"/><Type val=\"float\"/><float val=\"0.5\"/></param>"
                    "<param/>";
  for (int i = 0; i < 30; ++i) xml += "<param><float val=\"7\"/><R val=\"0\"/></param>";
  xml += "</Material>";
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  ASSERT_NE(doc.RootElement(), nullptr);
  ReadXml(*m, *doc.RootElement());
  float r, g, b, a, f;
  m->GetColor("Color", r, g, b, a);
  EXPECT_EQ((std::vector<float>{r, g, b, a}), (std::vector<float>{1, 1, 1, 1}));
  m->GetFloat("ambient_pow", f);
  EXPECT_EQ(f, 0.5f);
  m->GetFloat("specular_pow", f);
  EXPECT_EQ(f, 1.f);  // its <param> has no value
  m->GetFloat("specular_k", f);
  EXPECT_EQ(f, 7.f);
  m->Release();
}

}  // namespace
