// Material templates and materials: INI reading, instancing, value access,
// saving as a template, the ".mtl" writer and the scene-XML reader.
//
// [SECTION] Text helpers   [SECTION] Material   [SECTION] Template list
// [SECTION] Material file  [SECTION] Scene XML
#include "render/material.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tinyxml.h>  // Required for: TiXmlElement (scene files)

#include "platform/file_io.h"
#include "platform/ini_reader.h"
#include "base/fixed_text.h"

namespace {

// [SECTION] Text helpers

// Leading decimal number of the text, as atof reads it, in every locale; 0 when none.
float LeadingFloat(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  float value = 0.f;
  // from_chars ignores the locale and stops at the first character it cannot use, so the default
  // "1.0f" reads as 1. Infinities, NaN and out-of-range text give 0.
  auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.f;
  return value;
}

// Leading integer, as atoi reads it (optional sign, digits); 0 when none, clamped on overflow.
int LeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap of 2147483648 lets "-99999999999" end at INT_MIN. Positive overflow is clamped to
    // 2147483647 below.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  return int(value);
}

std::string FormatFloat(float value) {
  char buffer[64];
  // "%f" writes six decimals, so 0.5 becomes "0.500000". Even the largest float fits in 64 chars.
  std::snprintf(buffer, sizeof buffer, "%f", double(value));
  return buffer;
}

void CopyParams(MaterialParam (&dst)[kMaterialMaxParams], const MaterialParam (&src)[kMaterialMaxParams]) {
  // dst is a reference to an array, so sizeof covers all 20 entries whatever numparams is. The
  // guard keeps memcpy off fully overlapping memory.
  if (&dst != &src) std::memcpy(dst, src, sizeof dst);
}

// The base name of a file: without folders and without the last extension.
std::string BaseName(const std::string& fileName) {
  // Both separators count. "models/rock.old.emt" gives "rock.old".
  size_t slash = fileName.find_last_of("/\\");
  std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

void ParseMaterialColor(const char* text, float color[4]) {
  std::string_view rest = text != nullptr ? text : "";
  for (int i = 0; i < 4; ++i) {
    size_t percent = rest.find('%');
    std::string_view field = rest.substr(0, percent);
    // A component without a number keeps its value, as a partial scan leaves it.
    std::string_view trimmed = field.substr(std::min(field.find_first_not_of(" \t+"), field.size()));
    // For "1%0.5%%x", components 0 and 1 become 1 and 0.5. The empty third field then stops the
    // scan, so components 2 and 3 keep their values. Null text changes nothing.
    bool number = !trimmed.empty() && ((trimmed[0] >= '0' && trimmed[0] <= '9') || trimmed[0] == '.' ||
                                       (trimmed[0] == '-' && trimmed.size() > 1));
    if (!number) return;
    color[i] = LeadingFloat(field);
    // The last field needs no trailing '%'.
    if (percent == std::string_view::npos) return;
    rest = rest.substr(percent + 1);
  }
}

const char* MaterialTypeWord(int32_t type) {
  switch (type) {
    case kMaterialParamFloat: return "float";
    case kMaterialParamColor: return "color";
    // Unknown types are named "int", which matches how MaterialFileText writes their value.
    default: return "int";
  }
}

// [SECTION] Material

void Material::Release() {
  // The pointer stays valid because the list's deque never moves entries. The count is kept from
  // going below zero.
  if (tmpl != nullptr) {
    if (tmpl->instanceCount > 0) --tmpl->instanceCount;
    if (tmpl->shown == this) tmpl->shown = nullptr;  // the editor must not show a freed material
  }
  // Material is created only by FindTemplate with new; nothing may touch it after this.
  delete this;
}

const char* Material::TechniqueName() const { return tmpl != nullptr ? tmpl->technique : ""; }

void Material::CopyValuesFrom(const Material& other) {
  if (!EqualsNoCase(TechniqueName(), other.TechniqueName())) return;
  int count = std::min(numparams, other.numparams);
  // Parameters are paired by position, not by name. The field copied is the one of this material's
  // type, whatever type the other's entry has.
  for (int i = 0; i < count && i < kMaterialMaxParams; ++i) {
    MaterialParam& p = params[i];
    const MaterialParam& o = other.params[i];
    if (p.type == kMaterialParamInt) p.intValue = o.intValue;
    if (p.type == kMaterialParamFloat) p.floatValue = o.floatValue;
    if (p.type == kMaterialParamColor) std::memcpy(p.color, o.color, sizeof p.color);
  }
}

const MaterialParam* Material::Find(const char* name, int32_t type) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < numparams && i < kMaterialMaxParams; ++i)
    if (std::strcmp(params[i].name, name) == 0) return params[i].type == type ? &params[i] : nullptr;
  return nullptr;
}

bool Material::SetInt(const char* name, int value) {
  // The const_cast is sound because Find returns a pointer into this non-const object's params.
  auto* p = const_cast<MaterialParam*>(Find(name, kMaterialParamInt));
  if (p != nullptr) p->intValue = value;
  return p != nullptr;
}

bool Material::SetFloat(const char* name, float value) {
  auto* p = const_cast<MaterialParam*>(Find(name, kMaterialParamFloat));
  if (p != nullptr) p->floatValue = value;
  return p != nullptr;
}

bool Material::SetColor(const char* name, float r, float g, float b, float a) {
  auto* p = const_cast<MaterialParam*>(Find(name, kMaterialParamColor));
  if (p == nullptr) return false;
  p->color[0] = r;
  p->color[1] = g;
  p->color[2] = b;
  p->color[3] = a;
  return true;
}

bool Material::GetInt(const char* name, int& value) const {
  const MaterialParam* p = Find(name, kMaterialParamInt);
  if (p != nullptr) value = p->intValue;
  return p != nullptr;
}

bool Material::GetFloat(const char* name, float& value) const {
  const MaterialParam* p = Find(name, kMaterialParamFloat);
  if (p != nullptr) value = p->floatValue;
  return p != nullptr;
}

bool Material::GetColor(const char* name, float& r, float& g, float& b, float& a) const {
  const MaterialParam* p = Find(name, kMaterialParamColor);
  if (p == nullptr) return false;
  r = p->color[0];
  g = p->color[1];
  b = p->color[2];
  a = p->color[3];
  return true;
}

// [SECTION] Template list

bool MaterialTemplateList::Load(const char* text, size_t size, const std::string& fileName,
                                const std::string& folder, bool savedMaterial) {
  IniFile ini;
  ini.Parse(std::string_view(text != nullptr ? text : "", text != nullptr ? size : 0));
  const char* kSection = "material";
  std::string technique = ini.GetString(kSection, "technique", "", sizeof MaterialTemplate::technique);
  if (technique.empty()) return false;

  MaterialTemplate t;
  CopyText(t.name, BaseName(fileName).c_str());
  CopyText(t.folder, folder.c_str());
  CopyText(t.technique, technique.c_str());
  t.savedMaterial = savedMaterial ? 1 : 0;
  // A missing key reads as "0".
  auto readInt = [&](const char* key) { return LeadingInt(ini.GetString(kSection, key, "0")); };
  t.supportDL = readInt("supportDL") > 0;
  // The pass counts stay at 0 unless supportDL is positive.
  if (t.supportDL) {
    t.NumDrPerPass = readInt("NumDrPerPass");
    t.NumPtPerPass = readInt("NumPtPerPass");
    t.NumDrInBooth = readInt("NumDrInBooth");
    t.NumPtInBooth = readInt("NumPtInBooth");
  }
  // The parameter array holds 20; a larger count must not run past it.
  t.numparams = std::clamp(readInt("numparams"), 0, kMaterialMaxParams);
  for (int i = 0; i < t.numparams; ++i) {
    MaterialParam& p = t.params[i];
    std::string index = std::to_string(i);
    // When keys are missing, the defaults make a float named "float" with value 1. A type word
    // other than the three, compared case-sensitively, leaves the default int 0.
    CopyText(p.name, ini.GetString(kSection, "name" + index, "float", sizeof p.name).c_str());
    std::string type = ini.GetString(kSection, "type" + index, "float");
    std::string value = ini.GetString(kSection, "value" + index, "1.0f");
    if (type == "int") {
      p.type = kMaterialParamInt;
      p.intValue = LeadingInt(value);
    } else if (type == "float") {
      p.type = kMaterialParamFloat;
      p.floatValue = LeadingFloat(value);
    } else if (type == "color") {
      p.type = kMaterialParamColor;
      ParseMaterialColor(value.c_str(), p.color);
    }
  }
  // The template is copied into the deque, and push_back keeps pointers to earlier templates
  // valid.
  templates_.push_back(t);
  return true;
}

const MaterialTemplate* MaterialTemplateList::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const MaterialTemplate& t : templates_)
    if (std::strcmp(t.name, name) == 0) return &t;
  return nullptr;
}

Material* MaterialTemplateList::FindTemplate(const char* name) {
  auto* t = const_cast<MaterialTemplate*>(Find(name));
  if (t == nullptr) return nullptr;
  Material* m = new Material;
  m->tmpl = t;
  m->supportDL = t->supportDL;
  m->NumDrPerPass = t->NumDrPerPass;
  m->NumPtPerPass = t->NumPtPerPass;
  m->NumDrInBooth = t->NumDrInBooth;
  m->NumPtInBooth = t->NumPtInBooth;
  m->numparams = t->numparams;
  // The material gets its own copy of all parameters, so later edits never reach the template.
  // Free it with Release, which undoes the count below.
  CopyParams(m->params, t->params);
  ++t->instanceCount;
  return m;
}

int MaterialTemplateList::SaveAsTemplate(const Material& material, const char* name) {
  if (name == nullptr) name = "";
  MaterialTemplate* target = nullptr;
  for (MaterialTemplate& t : templates_) {
    if (EqualsNoCase(t.name, name)) {
      target = &t;
      break;
    }
  }
  int result = 1;
  // A shipped template is left untouched and 2 comes back before anything is copied or appended.
  if (target != nullptr && target->savedMaterial == 0) return 2;
  // Copies first: the material's own template may be the one overwritten.
  std::string technique = material.TechniqueName();
  std::string folder = material.tmpl != nullptr ? material.tmpl->folder : "";
  if (target == nullptr) {
    templates_.emplace_back();
    target = &templates_.back();
    result = 0;
  }
  // An overwrite takes the name's new letter case. Its shown pointer and instance count stay, and
  // materials already made keep their own values.
  CopyText(target->name, name);
  CopyText(target->folder, folder.c_str());
  CopyText(target->technique, technique.c_str());
  target->savedMaterial = 1;
  target->supportDL = material.supportDL;
  target->NumDrPerPass = material.NumDrPerPass;
  target->NumPtPerPass = material.NumPtPerPass;
  target->NumDrInBooth = material.NumDrInBooth;
  target->NumPtInBooth = material.NumPtInBooth;
  target->numparams = std::clamp(material.numparams, 0, kMaterialMaxParams);
  CopyParams(target->params, material.params);
  return result;
}

// [SECTION] Material file

std::string MaterialFileText(const Material& material) {
  // The keys match what Load reads, so a written file loads back to the same values.
  std::string text = "[material]\n";
  auto line = [&text](const std::string& key, const std::string& value) { text += key + " = " + value + "\n"; };
  line("technique", material.TechniqueName());
  // The pass counts are always written. Load ignores them when supportDL is 0.
  line("supportDL", std::to_string(material.supportDL ? 1 : 0));
  line("NumDrPerPass", std::to_string(material.NumDrPerPass));
  line("NumPtPerPass", std::to_string(material.NumPtPerPass));
  line("NumDrInBooth", std::to_string(material.NumDrInBooth));
  line("NumPtInBooth", std::to_string(material.NumPtInBooth));
  int count = std::clamp(material.numparams, 0, kMaterialMaxParams);
  line("numparams", std::to_string(count));
  for (int i = 0; i < count; ++i) {
    const MaterialParam& p = material.params[i];
    std::string index = std::to_string(i);
    line("name" + index, p.name);
    line("type" + index, MaterialTypeWord(p.type));
    if (p.type == kMaterialParamFloat) {
      line("value" + index, FormatFloat(p.floatValue));
    } else if (p.type == kMaterialParamColor) {
      // The colour uses the '%' separators that ParseMaterialColor splits on.
      line("value" + index, FormatFloat(p.color[0]) + "%" + FormatFloat(p.color[1]) + "%" +
                                FormatFloat(p.color[2]) + "%" + FormatFloat(p.color[3]));
    } else {
      // Int and any unknown type are written as an integer, consistent with MaterialTypeWord.
      line("value" + index, std::to_string(p.intValue));
    }
  }
  return text;
}

bool WriteMaterialFile(const Material& material, const std::string& file, std::string* error) {
  std::string text = MaterialFileText(material);
  return WriteFileAtomically(file, text.data(), text.size(), 0644, error);
}

// [SECTION] Scene XML

namespace {

bool ReadValue(const TiXmlElement& parent, const char* name, std::string& value) {
  const TiXmlElement* e = parent.FirstChildElement(name);
  // The value sits in the "val" attribute of a child element named by name. When the child or
  // attribute is missing, this returns false and value is left unchanged.
  const char* text = e != nullptr ? e->Attribute("val") : nullptr;
  if (text == nullptr) return false;
  value = text;
  return true;
}

}  // namespace

void ReadXml(Material& material, const TiXmlElement& element) {
  int i = 0;
  for (const TiXmlElement* param = element.FirstChildElement("param");
       param != nullptr && i < material.numparams && i < kMaterialMaxParams;
       param = param->NextSiblingElement("param"), ++i) {
    MaterialParam& p = material.params[i];
    std::string value;
    // The material's own type picks the child to read. A missing child keeps the current value,
    // and each colour channel is read independently.
    if (p.type == kMaterialParamInt && ReadValue(*param, "int", value)) p.intValue = LeadingInt(value);
    if (p.type == kMaterialParamFloat && ReadValue(*param, "float", value)) p.floatValue = LeadingFloat(value);
    if (p.type == kMaterialParamColor) {
      const char* const channels[4] = {"R", "G", "B", "A"};
      for (int c = 0; c < 4; ++c)
        if (ReadValue(*param, channels[c], value)) p.color[c] = LeadingFloat(value);
    }
  }
}
