// Parsing an XML text held in memory with TinyXML, safely: nesting deeper
// than any file of ours is refused before TinyXML (which recurses once per
// level) sees it, and bytes pass through unchanged (8-bit texts, no UTF-8
// decoding). For every TinyXML reader of the program.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;  // TinyXML

// Our files nest about ten levels; this leaves ample room and keeps TinyXML's
// recursion far from the stack's end.
constexpr int kMaxXmlDepth = 256;

// Parses size bytes of text (a leading UTF-8 byte order mark is skipped;
// parsing stops at a NUL byte, as TinyXML does). On failure returns false and
// describes the fault, with its line when known, in error.
bool ParseXmlText(TiXmlDocument& document, const char* text, size_t size, std::string* error = nullptr);

// The deepest element nesting TinyXML would reach in text (NUL-terminated),
// up to limit + 1: scanning stops as soon as the limit is passed. The scan
// follows TinyXML's own reading of tags, quoted values, comments, CDATA and
// declarations, so it never counts less than TinyXML would go.
int XmlNestingDepth(const char* text, int limit);
