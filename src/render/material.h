// Material templates (".emt" shipped with the model effects, ".mtl" saved by
// the user: one INI layout) and the materials made from them: the values a
// model part gives its effect's parameters. Depends on platform/ini_reader
// for the INI text, platform/file_io for saving, TinyXML for the scene form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class TiXmlElement;  // TinyXML

constexpr int kMaterialMaxParams = 20;

enum MaterialParamType : int32_t { kMaterialParamInt = 0, kMaterialParamFloat = 1, kMaterialParamColor = 2 };

struct MaterialParam {
  int32_t type = kMaterialParamInt;
  int32_t intValue = 0;
  float floatValue = 0.f;
  float color[4] = {1.f, 1.f, 1.f, 1.f};  // R, G, B, A
  char widgetName[64] = {};               // the editor widget that shows it
  char name[32] = {};                     // the effect parameter it sets
};

class Material;

struct MaterialTemplate {
  char name[256] = {};       // the file's base name, without extension
  char folder[256] = {};
  char technique[64] = {};   // the effect file's base name, without ".fxo"
  uint8_t savedMaterial = 0;  // 0 ".emt", 1 ".mtl"
  bool supportDL = false;
  int32_t NumDrPerPass = 0;
  int32_t NumPtPerPass = 0;
  int32_t NumDrInBooth = 0;
  int32_t NumPtInBooth = 0;
  int32_t numparams = 0;
  MaterialParam params[kMaterialMaxParams];
  Material* shown = nullptr;  // the material whose values the editor shows
  int32_t instanceCount = 0;  // live materials made from this template
};

class Material {
 public:
  // The template's instance count shrinks and the material is freed.
  void Release();
  // When both name the same technique (any letter case), each parameter takes
  // the other's value of its own type.
  void CopyValuesFrom(const Material& other);

  // The first parameter with that exact name gets (or gives) the value when
  // its type matches; false otherwise.
  bool SetInt(const char* name, int value);
  bool SetFloat(const char* name, float value);
  bool SetColor(const char* name, float r, float g, float b, float a);
  bool GetInt(const char* name, int& value) const;
  bool GetFloat(const char* name, float& value) const;
  bool GetColor(const char* name, float& r, float& g, float& b, float& a) const;

  // Sets every parameter on the effect named by the technique: ints with
  // SetInt, floats with SetFloat, colours with SetFloatArray of 4. Nothing
  // happens when the effect is absent. Effects is the effect cache (anything
  // with Find(name) -> ref with .index, and the three setters).
  template <class Effects>
  void Apply(Effects& effects) const;

  const char* TechniqueName() const;  // "" without a template

  MaterialTemplate* tmpl = nullptr;
  bool supportDL = false;
  int32_t NumDrPerPass = 0;
  int32_t NumPtPerPass = 0;
  int32_t NumDrInBooth = 0;
  int32_t NumPtInBooth = 0;
  int32_t numparams = 0;
  MaterialParam params[kMaterialMaxParams];

 private:
  friend class MaterialTemplateList;
  Material() = default;
  ~Material() = default;
  const MaterialParam* Find(const char* name, int32_t type) const;
};

// The templates the effect cache loaded, in load order. Entries never move,
// so the template pointers materials hold stay valid however many are added.
class MaterialTemplateList {
 public:
  // Reads one template file (INI text) registered under the file's base name
  // and folder. A file without technique is ignored (false).
  bool Load(const char* text, size_t size, const std::string& fileName, const std::string& folder,
            bool savedMaterial);

  // A new material from the template of exactly that name; null when there is none.
  Material* FindTemplate(const char* name);
  // Saves a material as a ".mtl" template: 2 when an ".emt" template has that
  // name (any letter case; nothing changes), 1 when a saved one was
  // overwritten, 0 when a new template was appended.
  int SaveAsTemplate(const Material& material, const char* name);

  size_t Count() const { return templates_.size(); }
  MaterialTemplate& At(size_t index) { return templates_[index]; }
  const MaterialTemplate* Find(const char* name) const;  // exact name

 private:
  std::deque<MaterialTemplate> templates_;
};

// Reads "value%i" colour text "R%G%B%A"; components that are missing keep their value.
void ParseMaterialColor(const char* text, float color[4]);

// The ".mtl" text of a material, and the file written with it (atomically).
std::string MaterialFileText(const Material& material);
bool WriteMaterialFile(const Material& material, const std::string& file, std::string* error = nullptr);

// The scene form: <Material> with num_params and one <param> per parameter
// (Name, Type, and int, float or R G B A), at `level` and below. Writer is
// the scene's XmlWriter (WriteLine, WriteInt, WriteFloat, WriteText).
template <class Writer>
void WriteXml(const Material& material, Writer& writer, int level);
// Reads the <param> children of a <Material> element in order into the
// material's parameters; values of another type and extra params are ignored.
void ReadXml(Material& material, const TiXmlElement& element);

const char* MaterialTypeWord(int32_t type);  // "int", "float", "color"

// [SECTION] Template member definitions

template <class Effects>
void Material::Apply(Effects& effects) const {
  auto ref = effects.Find(TechniqueName());
  if (ref.index < 0) return;
  for (int i = 0; i < numparams && i < kMaterialMaxParams; ++i) {
    const MaterialParam& p = params[i];
    if (p.type == kMaterialParamInt) {
      effects.SetInt(ref, p.name, p.intValue);
    } else if (p.type == kMaterialParamFloat) {
      effects.SetFloat(ref, p.name, p.floatValue);
    } else if (p.type == kMaterialParamColor) {
      effects.SetFloatArray(ref, p.name, p.color, 4);
    }
  }
}

template <class Writer>
void WriteXml(const Material& material, Writer& writer, int level) {
  writer.WriteLine(level, "<Material>\n");
  writer.WriteInt(level + 1, "num_params", material.numparams);
  for (int i = 0; i < material.numparams && i < kMaterialMaxParams; ++i) {
    const MaterialParam& p = material.params[i];
    writer.WriteLine(level + 1, "<param>\n");
    writer.WriteText(level + 2, "Name", p.name);
    writer.WriteText(level + 2, "Type", MaterialTypeWord(p.type));
    if (p.type == kMaterialParamInt) {
      writer.WriteInt(level + 2, "int", p.intValue);
    } else if (p.type == kMaterialParamFloat) {
      writer.WriteFloat(level + 2, "float", p.floatValue);
    } else if (p.type == kMaterialParamColor) {
      writer.WriteFloat(level + 2, "R", p.color[0]);
      writer.WriteFloat(level + 2, "G", p.color[1]);
      writer.WriteFloat(level + 2, "B", p.color[2]);
      writer.WriteFloat(level + 2, "A", p.color[3]);
    }
    writer.WriteLine(level + 1, "</param>\n");
  }
  writer.WriteLine(level, "</Material>\n");
}
