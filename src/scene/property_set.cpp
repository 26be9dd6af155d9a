// PropertySet: declaration, binding, and the generic XML reading and writing
// of its values (colours as four floats, files as name and folder texts).
#include "scene/property_set.h"

#include <tinyxml.h>

#include <string>

#include "base/fixed_text.h"
#include "base/xml_values.h"

void PropertySet::DeclareOnce() {
  if (declared_) return;
  declared_ = true;
  Declare();
}

void PropertySet::AddProperty(PropertyKind kind, const char* name, const char* group) {
  PropertyEntry entry;
  entry.kind = kind;
  CopyText(entry.name, name);
  CopyText(entry.group, group);
  entries_.push_back(entry);
}

void PropertySet::Bind(SceneNode* owner) {
  owner_ = owner;
  for (PropertyEntry& entry : entries_) entry.value = nullptr;
}

void PropertySet::BindAll() {
  for (PropertyEntry& entry : entries_) entry.value = nullptr;
  if (owner_ != nullptr) BindFields(0);
}

int PropertySet::BindEntry(int counter, int kind, void* field) {
  if (counter >= 0 && counter < Count()) {
    PropertyEntry& entry = entries_[size_t(counter)];
    entry.value = entry.kind == kind ? field : nullptr;
  }
  return counter + 1;
}

bool PropertySet::AllBound() const {
  for (const PropertyEntry& entry : entries_)
    if (entry.value == nullptr) return false;
  return true;
}

namespace {

std::string Suffixed(const char* name, const char* suffix) { return std::string(name) + suffix; }

}  // namespace

void PropertySet::LoadValues(const TiXmlElement& properties) const {
  for (const PropertyEntry& entry : entries_) {
    if (entry.value == nullptr) continue;
    switch (entry.kind) {
      case kPropertyFlag: ReadFlag(properties, entry.name, *static_cast<bool*>(entry.value)); break;
      case kPropertyInt: ReadInt(properties, entry.name, *static_cast<int*>(entry.value)); break;
      case kPropertyFloat: ReadFloat(properties, entry.name, *static_cast<float*>(entry.value)); break;
      case kPropertyText:
        ReadText(properties, entry.name, static_cast<char*>(entry.value), kPropertyTextSize);
        break;
      case kPropertyColour: {
        auto& colour = *static_cast<ColourValue*>(entry.value);
        ReadFloat(properties, Suffixed(entry.name, "_R").c_str(), colour.r);
        ReadFloat(properties, Suffixed(entry.name, "_G").c_str(), colour.g);
        ReadFloat(properties, Suffixed(entry.name, "_B").c_str(), colour.b);
        ReadFloat(properties, Suffixed(entry.name, "_A").c_str(), colour.a);
        break;
      }
      case kPropertyFile: {
        auto& file = *static_cast<FileValue*>(entry.value);
        ReadText(properties, Suffixed(entry.name, "_filname").c_str(), file.file);
        ReadText(properties, Suffixed(entry.name, "_path").c_str(), file.folder);
        break;
      }
    }
  }
}

void PropertySet::SaveValues(XmlWriter& writer, int level) const {
  for (const PropertyEntry& entry : entries_) {
    if (entry.value == nullptr) continue;
    switch (entry.kind) {
      case kPropertyFlag: writer.WriteFlag(level, entry.name, *static_cast<const bool*>(entry.value)); break;
      case kPropertyInt: writer.WriteInt(level, entry.name, *static_cast<const int*>(entry.value)); break;
      case kPropertyFloat: writer.WriteFloat(level, entry.name, *static_cast<const float*>(entry.value)); break;
      case kPropertyText: writer.WriteText(level, entry.name, static_cast<const char*>(entry.value)); break;
      case kPropertyColour: {
        const auto& colour = *static_cast<const ColourValue*>(entry.value);
        writer.WriteFloat(level, Suffixed(entry.name, "_R").c_str(), colour.r);
        writer.WriteFloat(level, Suffixed(entry.name, "_G").c_str(), colour.g);
        writer.WriteFloat(level, Suffixed(entry.name, "_B").c_str(), colour.b);
        writer.WriteFloat(level, Suffixed(entry.name, "_A").c_str(), colour.a);
        break;
      }
      case kPropertyFile: {
        const auto& file = *static_cast<const FileValue*>(entry.value);
        writer.WriteText(level, Suffixed(entry.name, "_filname").c_str(), file.file);
        writer.WriteText(level, Suffixed(entry.name, "_path").c_str(), file.folder);
        break;
      }
    }
  }
}
