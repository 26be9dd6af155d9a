// Safe TinyXML parsing from memory: a nesting pre-scan that mirrors TinyXML's
// tokenising, byte-transparent (legacy) encoding, and padding against
// TinyXML's reads just past the end of an unterminated construct.
//
// [SECTION] Scanner helpers: TinyXML's own character classes
// [SECTION] Nesting scan
// [SECTION] ParseXmlText
#include "base/xml_document.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// [SECTION] Scanner helpers: TinyXML's own character classes

bool TxSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
// Bytes from 127 up count as letters, as TinyXML treats them.
bool TxAlpha(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return b < 127 ? std::isalpha(b) != 0 : true;
}
bool TxAlnum(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return b < 127 ? std::isalnum(b) != 0 : true;
}
bool TxNameChar(char c) { return TxAlnum(c) || c == '_' || c == '-' || c == '.' || c == ':'; }
bool TxHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

const char* SkipSpace(const char* p) {
  while (*p != '\0' && TxSpace(*p)) ++p;
  return p;
}

bool StartsWith(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

bool StartsWithNoCase(const char* p, const char* prefix) {
  for (; *prefix != '\0'; ++p, ++prefix)
    if (*p == '\0' || std::tolower(static_cast<unsigned char>(*p)) != *prefix) return false;
  return true;
}

// TinyXML's entity reading, as far as where it resumes: a numeric reference
// runs to the first ';', so long as the characters just before that ';' (back
// to the nearest '#', or 'x' for hexadecimal) are digits; it may therefore
// step over quotes and angle brackets. Null where TinyXML fails.
const char* SkipEntity(const char* p) {
  if (p[1] == '#' && p[2] != '\0') {
    bool hex = p[2] == 'x';
    if (hex && p[3] == '\0') return nullptr;
    const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
    if (semicolon == nullptr) return nullptr;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q)
      if (hex ? !TxHexDigit(*q) : !(*q >= '0' && *q <= '9')) return nullptr;
    return semicolon + 1;
  }
  static const char* const kNamed[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  for (const char* named : kNamed)
    if (StartsWith(p, named)) return p + std::strlen(named);
  return p + 1;
}

// Reads text up to (not including) the character stop the way TinyXML does,
// entities included. Returns the stop's position, the terminating NUL, or
// null where TinyXML fails.
const char* SkipText(const char* p, char stop) {
  while (*p != '\0' && *p != stop) {
    p = *p == '&' ? SkipEntity(p) : p + 1;
    if (p == nullptr) return nullptr;
  }
  return p;
}

// One attribute "name = value" (quoted or not); the position after it, or
// null where TinyXML fails.
const char* SkipAttribute(const char* p) {
  p = SkipSpace(p);
  if (!(TxAlpha(*p) || *p == '_')) return nullptr;
  while (*p != '\0' && TxNameChar(*p)) ++p;
  p = SkipSpace(p);
  if (*p != '=') return nullptr;
  p = SkipSpace(p + 1);
  if (*p == '\0') return nullptr;
  if (*p == '\'' || *p == '"') {
    const char* end = SkipText(p + 1, *p);
    if (end == nullptr || *end == '\0') return nullptr;
    return end + 1;
  }
  for (; *p != '\0' && !TxSpace(*p) && *p != '/' && *p != '>'; ++p)
    if (*p == '\'' || *p == '"') return nullptr;
  return p;
}

// "<?xml ...>": TinyXML reads the version, encoding and standalone
// attributes and steps over anything else up to the '>'.
const char* SkipDeclaration(const char* p) {
  p += 5;
  while (*p != '\0') {
    if (*p == '>') return p + 1;
    p = SkipSpace(p);
    if (StartsWithNoCase(p, "version") || StartsWithNoCase(p, "encoding") ||
        StartsWithNoCase(p, "standalone")) {
      p = SkipAttribute(p);
      if (p == nullptr) return nullptr;
    } else {
      while (*p != '\0' && *p != '>' && !TxSpace(*p)) ++p;
    }
  }
  return nullptr;
}

const char* SkipPast(const char* p, const char* terminator) {
  const char* end = std::strstr(p, terminator);
  return end != nullptr ? end + std::strlen(terminator) : nullptr;
}

}  // namespace

// [SECTION] Nesting scan

int XmlNestingDepth(const char* text, int limit) {
  std::vector<std::pair<const char*, size_t>> open;  // names of the elements entered
  int deepest = 0;
  const char* p = text;
  while (p != nullptr) {
    p = SkipSpace(p);
    if (*p == '\0') break;
    if (*p != '<') {
      if (open.empty()) break;  // text outside the root ends TinyXML's reading
      p = SkipText(p, '<');
      continue;
    }
    if (!open.empty() && p[1] == '/') {
      // Inside an element "</" must be its end tag ("</name", blanks, ">"),
      // or TinyXML stops.
      auto [name, length] = open.back();
      if (std::strncmp(p + 2, name, length) != 0) break;
      const char* end = SkipSpace(p + 2 + length);
      if (*end != '>') break;
      open.pop_back();
      p = end + 1;
      continue;
    }
    if (StartsWithNoCase(p, "<?xml")) {
      p = SkipDeclaration(p);
    } else if (StartsWith(p, "<!--")) {
      p = SkipPast(p + 4, "-->");
    } else if (StartsWith(p, "<![CDATA[")) {
      p = SkipPast(p + 9, "]]>");
    } else if (StartsWith(p, "<!") || !(TxAlpha(p[1]) || p[1] == '_')) {
      p = SkipPast(p + 1, ">");  // unknown markup (and "</" outside any element)
    } else {
      const char* name = p + 1;
      const char* q = name;
      while (*q != '\0' && TxNameChar(*q)) ++q;
      size_t length = size_t(q - name);
      for (;;) {
        q = SkipSpace(q);
        if (*q == '\0') return deepest;
        if (*q == '/') {
          q = q[1] == '>' ? q + 2 : nullptr;
          break;
        }
        if (*q == '>') {
          open.emplace_back(name, length);
          if (int(open.size()) > deepest) deepest = int(open.size());
          if (deepest > limit) return deepest;
          ++q;
          break;
        }
        q = SkipAttribute(q);
        if (q == nullptr || *q == '\0') return deepest;
      }
      p = q;
    }
  }
  return deepest;
}

// [SECTION] ParseXmlText

bool ParseXmlText(TiXmlDocument& document, const char* text, size_t size, std::string* error) {
  if (text == nullptr) size = 0;
  size_t length = size > 0 ? strnlen(text, size) : 0;
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    length -= 3;
  }
  // TinyXML may look a few bytes past the NUL after an unterminated comment,
  // CDATA section or quoted value: the zeros after the text keep those reads
  // inside the buffer and make them end the parse.
  constexpr size_t kPadding = 16;
  std::vector<char> buffer(length + kPadding, '\0');
  if (length > 0) std::memcpy(buffer.data(), text, length);

  if (XmlNestingDepth(buffer.data(), kMaxXmlDepth) > kMaxXmlDepth) {
    if (error != nullptr) *error = "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels";
    return false;
  }
  // Legacy encoding keeps every byte as it is: texts are 8-bit, and a byte
  // that looks like a UTF-8 lead must not swallow the closing quote after it.
  document.Parse(buffer.data(), nullptr, TIXML_ENCODING_LEGACY);
  if (document.Error()) {
    if (error != nullptr) {
      *error = document.ErrorDesc();
      if (document.ErrorRow() > 0)
        *error = "line " + std::to_string(document.ErrorRow()) + ", column " +
                 std::to_string(document.ErrorCol()) + ": " + *error;
    }
    return false;
  }
  return true;
}
