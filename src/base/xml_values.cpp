// Numbers, texts and value readers of our XML files.
#include "base/xml_values.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>  // std::to_chars: "%f" formatting that ignores the locale
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>   // strtod_l: decimal parsing that ignores the locale
#include <locale.h>  // newlocale

#include "base/fixed_text.h"

// [SECTION] Numbers and texts

std::string FormatFloat(float value) {
  // Fixed notation with six decimals, as printf("%f") gives in the C locale
  // (a process that switched its locale must still write a decimal point).
  char buffer[64];
  // Six decimals in fixed notation: 1.5f gives "1.500000"; the snprintf fallback, which follows
  // the current locale, runs only when to_chars reports an error.
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), double(value), std::chars_format::fixed, 6);
  if (result.ec != std::errc()) {
    std::snprintf(buffer, sizeof(buffer), "%f", double(value));
    return buffer;
  }
  return std::string(buffer, result.ptr);
}

namespace {

locale_t CLocale() {
  // Created once on first use and shared by every ParseFloatText call.
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}

// Space and the bytes 9 to 13 (tab to carriage return), the C locale's blank set, whatever locale
// is active.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

float ParseFloatText(const char* text) {
  if (text == nullptr) return 0;
  // As atof in the C locale: leading blanks, then the longest number; else 0.
  return float(strtod_l(text, nullptr, CLocale()));
}

int ParseIntText(const char* text) {
  if (text == nullptr) return 0;
  while (IsSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Digits stop at the first other character: "12abc" gives 12, while "abc" or a lone "-" gives 0.
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Capping at INT_MAX + 1 rather than INT_MAX lets "-2147483648" reach INT_MIN exactly; larger
    // negatives also end at INT_MIN.
    if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;  // saturate, never overflow
  }
  if (negative) value = -value;
  // Only positive values can exceed INT_MAX here: "3000000000" becomes INT_MAX.
  if (value > INT_MAX) value = INT_MAX;
  return int(value);
}

// "0", empty or non-numeric text is false; any other integer, "-1" included, is true.
bool ParseFlagText(const char* text) { return ParseIntText(text) != 0; }

// Meant for double-quoted attributes: '>' and the apostrophe pass unchanged, bytes below 0x20
// become numeric references ('\n' becomes "&#10;"), and bytes from 0x80 up are copied as they are.
std::string EscapeAttribute(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c < 0x20) {
          // Line ends and tabs would not survive a reader that normalises them.
          char entity[8];
          std::snprintf(entity, sizeof(entity), "&#%u;", unsigned(c));
          out += entity;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

// Three columns per row: the fourth column of a matrix is never written or read.
const char* const kMatrixElementNames[4][3] = {
    {"m11", "m12", "m13"}, {"m21", "m22", "m23"}, {"m31", "m32", "m33"}, {"m41", "m42", "m43"}};

// [SECTION] XmlWriter

void XmlWriter::Indent(int level) {
  // Two spaces per level; zero or negative levels add nothing.
  if (level > 0) text_.append(size_t(level) * 2, ' ');
}

void XmlWriter::WriteLine(int level, const char* format, ...) {
  char buffer[kLineBufferSize + 1];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // A formatting error writes nothing, not even the indentation.
  if (length < 0) return;
  Indent(level);
  // vsnprintf returns the full length even when it cut the output, so the append is capped at
  // kLineBufferSize; the buffer's extra byte holds the terminator.
  text_.append(buffer, std::min<size_t>(size_t(length), kLineBufferSize));
}

// Writes name and value without escaping them: the text writers pass their text through
// EscapeAttribute first, and numbers need none.
void XmlWriter::WriteValue(int level, const char* name, const std::string& value, bool twoLines) {
  Indent(level);
  text_ += '<';
  text_ += name;
  text_ += " val=\"";
  text_ += value;
  text_ += twoLines ? "\">\n</" : "\"></";
  text_ += name;
  text_ += ">\n";
}

void XmlWriter::WriteFloat(int level, const char* name, float value) {
  WriteValue(level, name, FormatFloat(value), false);
}

void XmlWriter::WriteInt(int level, const char* name, int value) {
  WriteValue(level, name, std::to_string(value), false);
}

void XmlWriter::WriteFlag(int level, const char* name, bool value) {
  WriteValue(level, name, value ? "1" : "0", false);
}

void XmlWriter::WriteText(int level, const char* name, const char* text) {
  WriteValue(level, name, EscapeAttribute(text), false);
}

void XmlWriter::WriteTextTwoLines(int level, const char* name, const char* text) {
  WriteValue(level, name, EscapeAttribute(text), true);
}

void XmlWriter::WriteFloatTwoLines(int level, const char* name, float value) {
  WriteValue(level, name, FormatFloat(value), true);
}

void XmlWriter::WriteIntTwoLines(int level, const char* name, int value) {
  WriteValue(level, name, std::to_string(value), true);
}

void XmlWriter::WriteMatrix(int level, const char* name, const Matrix4& matrix, int rows) {
  WriteLine(level, "<%s>\n", name);
  // Three rows hold the rotation and scale, and a fourth adds the translation row.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 3; ++c) WriteFloat(level + 1, kMatrixElementNames[r][c], matrix.m[r][c]);
  WriteLine(level, "</%s>\n", name);
}

void XmlWriter::WriteMatrix3(int level, const char* name, const Matrix4& matrix) {
  WriteMatrix(level, name, matrix, 3);
}

void XmlWriter::WriteMatrix4x3(int level, const char* name, const Matrix4& matrix) {
  WriteMatrix(level, name, matrix, 4);
}


// [SECTION] Value readers

const char* ValueText(const TiXmlElement& parent, const char* name) {
  // Only the first child of that name is read; a missing child or a missing val attribute both
  // give null.
  const TiXmlElement* child = parent.FirstChildElement(name);
  return child != nullptr ? child->Attribute("val") : nullptr;
}

bool ReadFloat(const TiXmlElement& parent, const char* name, float& value) {
  const char* text = ValueText(parent, name);
  if (text == nullptr) return false;
  // A value that is present but not numeric still returns true, with 0 stored.
  value = ParseFloatText(text);
  return true;
}

bool ReadInt(const TiXmlElement& parent, const char* name, int& value) {
  const char* text = ValueText(parent, name);
  if (text == nullptr) return false;
  value = ParseIntText(text);
  return true;
}

bool ReadFlag(const TiXmlElement& parent, const char* name, bool& value) {
  const char* text = ValueText(parent, name);
  if (text == nullptr) return false;
  value = ParseFlagText(text);
  return true;
}

bool ReadText(const TiXmlElement& parent, const char* name, char* value, size_t size) {
  const char* text = ValueText(parent, name);
  if (text == nullptr) return false;
  CopyTextTo(value, size, text);
  return true;
}

namespace {

bool ReadMatrix(const TiXmlElement& parent, const char* name, Matrix4& matrix, int rows) {
  const TiXmlElement* element = parent.FirstChildElement(name);
  if (element == nullptr) return false;
  // Reset to identity first, so the fourth column, and the fourth row in the 3-row case, stay as
  // in the identity; a child missing partway returns false with the rows before it already
  // written.
  matrix = kIdentityMatrix;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 3; ++c)
      if (!ReadFloat(*element, kMatrixElementNames[r][c], matrix.m[r][c])) return false;
  return true;
}

}  // namespace

bool ReadMatrix3(const TiXmlElement& parent, const char* name, Matrix4& matrix) {
  return ReadMatrix(parent, name, matrix, 3);
}

bool ReadMatrix4x3(const TiXmlElement& parent, const char* name, Matrix4& matrix) {
  return ReadMatrix(parent, name, matrix, 4);
}
