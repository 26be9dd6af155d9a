// Field tables: reading and writing one value by the conventions of its
// kind, for PropertySet entries and for the tables' own Load and Save.
#include "scene/field_table.h"

#include <string>

#include "base/xml_values.h"

namespace {

// Builds an element name such as "Tint" + "_R" = "Tint_R"; the temporary lives to the end of the
// full expression, long enough for each Read or Write call.
std::string Suffixed(const char* name, const char* suffix) { return std::string(name) + suffix; }

}  // namespace

// The overload is chosen by the value's static type; a char array member decays to the const char*
// overload.
void WriteFieldValue(XmlWriter& writer, int level, const char* name, bool value) {
  writer.WriteFlag(level, name, value);
}

void WriteFieldValue(XmlWriter& writer, int level, const char* name, int value) { writer.WriteInt(level, name, value); }

void WriteFieldValue(XmlWriter& writer, int level, const char* name, float value) {
  writer.WriteFloat(level, name, value);
}

void WriteFieldValue(XmlWriter& writer, int level, const char* name, const char* text) {
  writer.WriteText(level, name, text);
}

// Writes four float elements in R, G, B, A order; the colour reader uses the same four names, so a
// saved colour loads back channel by channel.
void WriteFieldValue(XmlWriter& writer, int level, const char* name, const ColourValue& colour) {
  writer.WriteFloat(level, Suffixed(name, "_R").c_str(), colour.r);
  writer.WriteFloat(level, Suffixed(name, "_G").c_str(), colour.g);
  writer.WriteFloat(level, Suffixed(name, "_B").c_str(), colour.b);
  writer.WriteFloat(level, Suffixed(name, "_A").c_str(), colour.a);
}

// Only file and folder are written; filter is never stored, so after a load it keeps whatever the
// node already held.
void WriteFieldValue(XmlWriter& writer, int level, const char* name, const FileValue& file) {
  writer.WriteText(level, Suffixed(name, "_filname").c_str(), file.file);
  writer.WriteText(level, Suffixed(name, "_path").c_str(), file.folder);
}

void ReadFieldValue(const TiXmlElement& parent, const char* name, bool& value) { ReadFlag(parent, name, value); }

void ReadFieldValue(const TiXmlElement& parent, const char* name, int& value) { ReadInt(parent, name, value); }

void ReadFieldValue(const TiXmlElement& parent, const char* name, float& value) { ReadFloat(parent, name, value); }

// size bounds the copy into text; the char (&)[N] template in the header passes N, and PropertySet
// passes kPropertyTextSize.
void ReadFieldValue(const TiXmlElement& parent, const char* name, char* text, std::size_t size) {
  ReadText(parent, name, text, size);
}

// Each channel is read on its own: a file holding only Tint_R changes r and leaves g, b and a as
// they were (1 by default).
void ReadFieldValue(const TiXmlElement& parent, const char* name, ColourValue& colour) {
  ReadFloat(parent, Suffixed(name, "_R").c_str(), colour.r);
  ReadFloat(parent, Suffixed(name, "_G").c_str(), colour.g);
  ReadFloat(parent, Suffixed(name, "_B").c_str(), colour.b);
  ReadFloat(parent, Suffixed(name, "_A").c_str(), colour.a);
}

// The names must match those WriteFieldValue writes for a file, or a saved file value would not
// load back.
void ReadFieldValue(const TiXmlElement& parent, const char* name, FileValue& file) {
  ReadText(parent, Suffixed(name, "_filname").c_str(), file.file);
  ReadText(parent, Suffixed(name, "_path").c_str(), file.folder);
}
