// PropertySet: a node type's declared list of values (flags, ints, floats,
// texts, colours, files) read and written generically in scene files and
// shown as rollouts in the editor. One instance per type, bound to one node
// at a time; node types make theirs from their field table (field_table.h).
// Depends on scene_node.h and the XML value conventions.
#pragma once

#include <cstddef>
#include <vector>

#include "scene/scene_node.h"

class TiXmlElement;  // TinyXML
class XmlWriter;

enum PropertyKind : int {
  kPropertyFlag = 0,    // bool
  kPropertyInt = 1,     // int
  kPropertyFloat = 2,   // float
  kPropertyText = 3,    // char[256]
  kPropertyColour = 4,  // ColourValue
  kPropertyFile = 8,    // FileValue
};

constexpr int kPropertyTextSize = 256;
constexpr int kPropertyNameSize = 256;
constexpr int kPropertyWidgetNameSize = 128;
constexpr int kPropertyGroupSize = 128;

struct ColourValue {
  float r = 1, g = 1, b = 1, a = 1;  // 0 to 1
};

struct FileValue {
  char file[kPropertyTextSize] = {};    // stored as NAME_filname
  char folder[kPropertyTextSize] = {};  // ends with a separator; stored as NAME_path
  char filter[kPropertyTextSize] = {};  // the file dialog's filter; not stored
};

struct PropertyEntry {
  int kind = kPropertyFlag;
  void* value = nullptr;  // the bound node's field
  char name[kPropertyNameSize] = {};
  char widgetName[kPropertyWidgetNameSize] = {};  // set when the editor builds rollouts
  char group[kPropertyGroupSize] = {};
};

class PropertySet {
 public:
  virtual ~PropertySet() = default;

  // The type's AddProperty calls, in the order of the rollout rows, the XML
  // elements and the binding.
  virtual void Declare() = 0;
  virtual void BindAll();
  // Points entries counter, counter + 1, ... at the owner's fields in
  // declaration order; returns the counter after the last. A set that extends
  // another's declaration calls the other's BindFields first.
  virtual int BindFields(int counter) = 0;

  // Runs Declare the first time only (every scene initialisation asks).
  void DeclareOnce();
  bool IsDeclared() const { return declared_; }

  void AddProperty(PropertyKind kind, const char* name, const char* group);
  // Stores the owner and forgets the previous node's fields.
  void Bind(SceneNode* owner);
  SceneNode* Owner() const { return owner_; }

  // Reads each bound entry's elements from a "Properties" element; a missing
  // element leaves its field unchanged.
  void LoadValues(const TiXmlElement& properties) const;
  // Writes each bound entry's elements at level, in declaration order.
  void SaveValues(XmlWriter& writer, int level) const;

  int Count() const { return int(entries_.size()); }
  const PropertyEntry& Entry(int i) const { return entries_[size_t(i)]; }
  PropertyEntry& Entry(int i) { return entries_[size_t(i)]; }
  // True when every entry has a field (catches a binding that missed one).
  bool AllBound() const;

 protected:
  // Points entry counter at field when its declared kind is kind, and leaves
  // it unbound (neither read nor written) otherwise; returns counter + 1.
  int BindEntry(int counter, int kind, void* field);

 private:
  SceneNode* owner_ = nullptr;
  std::vector<PropertyEntry> entries_;
  bool declared_ = false;
};
