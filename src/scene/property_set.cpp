// PropertySet: declaration, binding, and the generic XML reading and writing
// of its values by their kinds (the per-kind conventions are the field
// tables', so entries and tables store a value alike).
#include "scene/property_set.h"

#include "base/fixed_text.h"
#include "scene/field_table.h"

// declared_ is set before Declare runs, so a second call, even from inside Declare, never adds the
// entries twice.
void PropertySet::DeclareOnce() {
  if (declared_) return;
  declared_ = true;
  Declare();
}

// Entries are appended, so an entry's index is its declaration position: the counter BindFields
// and BindEntry count by.
void PropertySet::AddProperty(PropertyKind kind, const char* name, const char* group) {
  PropertyEntry entry;
  entry.kind = kind;
  CopyText(entry.name, name);
  CopyText(entry.group, group);
  entries_.push_back(entry);
}

// Clearing every value keeps entries from pointing into the previous node until BindAll binds the
// new one.
void PropertySet::Bind(SceneNode* owner) {
  owner_ = owner;
  for (PropertyEntry& entry : entries_) entry.value = nullptr;
}

// Binding always starts at counter 0. With no owner, every entry stays unbound, so LoadValues and
// SaveValues skip them all.
void PropertySet::BindAll() {
  for (PropertyEntry& entry : entries_) entry.value = nullptr;
  if (owner_ != nullptr) BindFields(0);
}

// An out-of-range counter binds nothing but is still advanced, so later fields keep their
// positions. For example, with entries Flag, Float, BindEntry(1, kPropertyInt, &x) leaves entry 1
// null and returns 2.
int PropertySet::BindEntry(int counter, int kind, void* field) {
  if (counter >= 0 && counter < Count()) {
    PropertyEntry& entry = entries_[size_t(counter)];
    entry.value = entry.kind == kind ? field : nullptr;
  }
  return counter + 1;
}

// An empty set counts as all bound.
bool PropertySet::AllBound() const {
  for (const PropertyEntry& entry : entries_)
    if (entry.value == nullptr) return false;
  return true;
}

// Each value is cast back to the type its declared kind names. Texts are read with
// kPropertyTextSize as their bound, so a bound text field must be that long. A kind matching no
// case reads nothing.
void PropertySet::LoadValues(const TiXmlElement& properties) const {
  for (const PropertyEntry& entry : entries_) {
    if (entry.value == nullptr) continue;
    switch (entry.kind) {
      case kPropertyFlag: ReadFieldValue(properties, entry.name, *static_cast<bool*>(entry.value)); break;
      case kPropertyInt: ReadFieldValue(properties, entry.name, *static_cast<int*>(entry.value)); break;
      case kPropertyFloat: ReadFieldValue(properties, entry.name, *static_cast<float*>(entry.value)); break;
      case kPropertyText:
        ReadFieldValue(properties, entry.name, static_cast<char*>(entry.value), kPropertyTextSize);
        break;
      case kPropertyColour: ReadFieldValue(properties, entry.name, *static_cast<ColourValue*>(entry.value)); break;
      case kPropertyFile: ReadFieldValue(properties, entry.name, *static_cast<FileValue*>(entry.value)); break;
    }
  }
}

// Unbound entries write nothing, so their elements are absent from the file, and a later load
// leaves those fields unchanged.
void PropertySet::SaveValues(XmlWriter& writer, int level) const {
  for (const PropertyEntry& entry : entries_) {
    if (entry.value == nullptr) continue;
    switch (entry.kind) {
      case kPropertyFlag: WriteFieldValue(writer, level, entry.name, *static_cast<const bool*>(entry.value)); break;
      case kPropertyInt: WriteFieldValue(writer, level, entry.name, *static_cast<const int*>(entry.value)); break;
      case kPropertyFloat: WriteFieldValue(writer, level, entry.name, *static_cast<const float*>(entry.value)); break;
      case kPropertyText: WriteFieldValue(writer, level, entry.name, static_cast<const char*>(entry.value)); break;
      case kPropertyColour:
        WriteFieldValue(writer, level, entry.name, *static_cast<const ColourValue*>(entry.value));
        break;
      case kPropertyFile:
        WriteFieldValue(writer, level, entry.name, *static_cast<const FileValue*>(entry.value));
        break;
    }
  }
}
