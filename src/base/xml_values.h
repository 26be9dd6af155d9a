// The value conventions of our XML files: the XmlWriter (our own line writer:
// one element per value with a "val" attribute, two spaces per level),
// numbers and texts in "val" attributes, and the value readers over TinyXML
// elements, shared by every reader and writer of the program (scene files,
// animation graphs, material templates). Numbers are written and read the
// same way whatever the process's locale.
#pragma once

#include <cstddef>
#include <string>

#include "base/matrix.h"

class TiXmlElement;  // TinyXML

class XmlWriter {
 public:
  static constexpr size_t kLineBufferSize = 16380;  // WriteLine cuts longer text

  // The text written so far; the caller saves it (atomically, for files).
  const std::string& Text() const { return text_; }

  // 2 x level spaces, then the formatted text; the format carries its own line ends.
  void WriteLine(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // One-line value elements <NAME val="..."></NAME>.
  void WriteFloat(int level, const char* name, float value);
  void WriteInt(int level, const char* name, int value);
  void WriteFlag(int level, const char* name, bool value);
  void WriteText(int level, const char* name, const char* text);
  // The two-line form: <NAME val="..."> on one line, </NAME> at the start of the next.
  void WriteTextTwoLines(int level, const char* name, const char* text);
  void WriteFloatTwoLines(int level, const char* name, float value);
  void WriteIntTwoLines(int level, const char* name, int value);
  // NAME's tags at level, the m elements (m11 m12 m13 m21 ... m33, and m41 m42
  // m43 for 4x3) at level + 1.
  void WriteMatrix3(int level, const char* name, const Matrix4& matrix);
  void WriteMatrix4x3(int level, const char* name, const Matrix4& matrix);

 private:
  void Indent(int level);
  void WriteValue(int level, const char* name, const std::string& value, bool twoLines);
  void WriteMatrix(int level, const char* name, const Matrix4& matrix, int rows);

  std::string text_;
};

// [SECTION] Numbers and texts in attribute values.
std::string FormatFloat(float value);        // printf "%f": six decimals, no exponent
float ParseFloatText(const char* text);      // decimal text; not a number gives 0
int ParseIntText(const char* text);          // leading digits with an optional sign; else 0
bool ParseFlagText(const char* text);        // any non-zero integer is true
// Escapes what would end or break a double-quoted attribute value (ampersand,
// less-than, double quote and control characters) as entities; every other
// byte is written as it is.
std::string EscapeAttribute(const char* text);

// The matrix element names m11 .. m43, by row and column.
extern const char* const kMatrixElementNames[4][3];

// [SECTION] Value readers: each looks for the child element NAME of parent and,
// when it exists and carries a "val" attribute, stores its value and returns
// true; otherwise the value is left as it was. An element without "val"
// counts as missing.
bool ReadFloat(const TiXmlElement& parent, const char* name, float& value);
bool ReadInt(const TiXmlElement& parent, const char* name, int& value);
bool ReadFlag(const TiXmlElement& parent, const char* name, bool& value);
// Copies the text, cut to size - 1 characters.
bool ReadText(const TiXmlElement& parent, const char* name, char* value, size_t size);
template <size_t N>
bool ReadText(const TiXmlElement& parent, const char* name, char (&value)[N]) {
  return ReadText(parent, name, value, N);
}
// The matrix readers set the matrix to the identity, read the m elements in
// the order written and stop at the first one missing; true only when all
// were present.
bool ReadMatrix3(const TiXmlElement& parent, const char* name, Matrix4& matrix);
bool ReadMatrix4x3(const TiXmlElement& parent, const char* name, Matrix4& matrix);
// The "val" text of child NAME, or null.
const char* ValueText(const TiXmlElement& parent, const char* name);
