// Field tables: a node type lists each value it stores once, as {kind, name,
// group, member}, and that one list gives its PropertySet (declaration and
// binding, so also its scene-file values and its editor rollouts) and reads
// and writes the plain values a type stores in its own XML. A kind that does
// not match its member's type does not compile.
// Depends on property_set.h (the kinds and value types); the values' XML is
// base/xml_values (in field_table.cpp).
//
// [SECTION] Values by kind   [SECTION] Entries   [SECTION] Tables
// [SECTION] The PropertySet of a table
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "scene/property_set.h"

class TiXmlElement;  // TinyXML
class XmlWriter;     // base/xml_values.h

// [SECTION] Values by kind

// The kind of a member's type; -1 for a type no kind holds.
template <class T>
inline constexpr int kFieldKindOf = -1;
template <>
inline constexpr int kFieldKindOf<bool> = kPropertyFlag;
template <>
inline constexpr int kFieldKindOf<int> = kPropertyInt;
template <>
inline constexpr int kFieldKindOf<float> = kPropertyFloat;
template <std::size_t N>
inline constexpr int kFieldKindOf<char[N]> = kPropertyText;
template <>
inline constexpr int kFieldKindOf<ColourValue> = kPropertyColour;
template <>
inline constexpr int kFieldKindOf<FileValue> = kPropertyFile;

// PropertySet entries carry no size, so their texts are all kPropertyTextSize
// long; tables read only by their type's own XML may hold shorter texts.
template <class T>
inline constexpr bool kIsPropertySetValue = kFieldKindOf<T> >= 0 && !std::is_array_v<T>;
template <>
inline constexpr bool kIsPropertySetValue<char[kPropertyTextSize]> = true;

// One value's elements by the conventions of its kind (a colour as NAME_R,
// NAME_G, NAME_B, NAME_A; a file as NAME_filname and NAME_path). Reading
// leaves the value as it was for each element that is missing.
void WriteFieldValue(XmlWriter& writer, int level, const char* name, bool value);
void WriteFieldValue(XmlWriter& writer, int level, const char* name, int value);
void WriteFieldValue(XmlWriter& writer, int level, const char* name, float value);
void WriteFieldValue(XmlWriter& writer, int level, const char* name, const char* text);
void WriteFieldValue(XmlWriter& writer, int level, const char* name, const ColourValue& colour);
void WriteFieldValue(XmlWriter& writer, int level, const char* name, const FileValue& file);
void ReadFieldValue(const TiXmlElement& parent, const char* name, bool& value);
void ReadFieldValue(const TiXmlElement& parent, const char* name, int& value);
void ReadFieldValue(const TiXmlElement& parent, const char* name, float& value);
void ReadFieldValue(const TiXmlElement& parent, const char* name, char* text, std::size_t size);
template <std::size_t N>
void ReadFieldValue(const TiXmlElement& parent, const char* name, char (&text)[N]) {
  ReadFieldValue(parent, name, text, N);
}
void ReadFieldValue(const TiXmlElement& parent, const char* name, ColourValue& colour);
void ReadFieldValue(const TiXmlElement& parent, const char* name, FileValue& file);

// [SECTION] Entries

// Never defined: calling them while a table is built stops the compilation
// with their names as the message.
void FieldKindDoesNotMatchMember();
void FieldIndexPastTheArray();

// One value: a member of Class (a node type or one of its bases, so a table
// may list inherited members). Values a type only writes in its own XML have
// no rollout and may leave out the group.
template <class Class, class T>
struct Field {
  using Value = T;
  static_assert(kFieldKindOf<T> >= 0, "a field is a bool, int, float, char[N], ColourValue or FileValue");

  consteval Field(PropertyKind kind, const char* name, const char* group, T Class::*member)
      : kind(kind), name(name), group(group), member(member) {
    if (kind != kFieldKindOf<T>) FieldKindDoesNotMatchMember();
  }
  consteval Field(PropertyKind kind, const char* name, T Class::*member) : Field(kind, name, "", member) {}

  T& Of(Class& node) const { return node.*member; }
  const T& Of(const Class& node) const { return node.*member; }

  PropertyKind kind;
  const char* name;
  const char* group;
  T Class::*member;
};

// One element of an array member (the five parameter texts of a command).
template <class Class, class T, std::size_t N>
struct ElementField {
  using Value = T;
  static_assert(kFieldKindOf<T> >= 0, "a field is a bool, int, float, char[N], ColourValue or FileValue");

  consteval ElementField(PropertyKind kind, const char* name, const char* group, T (Class::*member)[N], int index)
      : kind(kind), name(name), group(group), member(member), index(index) {
    if (kind != kFieldKindOf<T>) FieldKindDoesNotMatchMember();
    if (index < 0 || std::size_t(index) >= N) FieldIndexPastTheArray();
  }

  T& Of(Class& node) const { return (node.*member)[index]; }
  const T& Of(const Class& node) const { return (node.*member)[index]; }

  PropertyKind kind;
  const char* name;
  const char* group;
  T (Class::*member)[N];
  int index;
};

// [SECTION] Tables

// A type's fields in their order: the order of the rollout rows, of the XML
// elements and of binding.
template <class... Fields>
class FieldTable {
 public:
  static constexpr int kCount = int(sizeof...(Fields));
  // Whether a PropertySet can hold every field (see kIsPropertySetValue).
  static constexpr bool kPropertySetValues = (kIsPropertySetValue<typename Fields::Value> && ...);

  constexpr explicit FieldTable(Fields... fields) : fields_(fields...) {}

  // Calls fn with each field in order.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    std::apply([&](const Fields&... field) { (fn(field), ...); }, fields_);
  }

  // Writes each field's elements at level, in order.
  template <class Node>
  void Save(XmlWriter& writer, int level, const Node& node) const {
    ForEach([&](const auto& field) { WriteFieldValue(writer, level, field.name, field.Of(node)); });
  }
  // Reads each field's elements from parent; missing ones leave the field as it was.
  template <class Node>
  void Load(const TiXmlElement& parent, Node& node) const {
    ForEach([&](const auto& field) { ReadFieldValue(parent, field.name, field.Of(node)); });
  }

  constexpr const std::tuple<Fields...>& Entries() const { return fields_; }

 private:
  std::tuple<Fields...> fields_;
};

// A table that extends another's: the inherited fields first, then more.
template <class... Inherited, class... More>
constexpr FieldTable<Inherited..., More...> ExtendFields(const FieldTable<Inherited...>& base, More... more) {
  auto extend = [&](const Inherited&... inherited) { return FieldTable<Inherited..., More...>(inherited..., more...); };
  return std::apply(extend, base.Entries());
}

// [SECTION] The PropertySet of a table

// The PropertySet of node type Node whose declaration is Table: Declare adds
// the table's entries in order and BindFields points them at the bound
// node's members. An owner that is not a Node leaves them unbound.
template <class Node, const auto& Table>
class FieldPropertySet final : public PropertySet {
  static_assert(std::remove_cvref_t<decltype(Table)>::kPropertySetValues,
                "PropertySet texts are char[kPropertyTextSize]");

 public:
  void Declare() override {
    Table.ForEach([this](const auto& field) { AddProperty(field.kind, field.name, field.group); });
  }

  int BindFields(int counter) override {
    auto* node = dynamic_cast<Node*>(Owner());
    if (node == nullptr) return counter + Table.kCount;
    Table.ForEach([&](const auto& field) { counter = BindEntry(counter, field.kind, &field.Of(*node)); });
    return counter;
  }
};
