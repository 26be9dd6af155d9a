// Fixed-size text fields: filling them with a cut at the field size, and the
// ASCII case-insensitive comparison used for node names, folders and commands.
// Header-only; no dependencies beyond the C library.
#pragma once

#include <cstddef>
#include <cstring>

// Copies src into a char[N] field, cutting it to N - 1 characters; a null src
// empties the field. The only way our code fills fixed-size text fields.
// memmove: the source may be the field itself (a record saved over itself).
template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
  static_assert(N > 0);
  size_t length = src != nullptr ? strnlen(src, N - 1) : 0;
  std::memmove(dst, src != nullptr ? src : "", length);
  dst[length] = '\0';
}

// Same, into a field given by pointer and size (for fields reached through a
// PropertySet entry).
inline void CopyTextTo(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  size_t length = src != nullptr ? strnlen(src, size - 1) : 0;
  std::memmove(dst, src != nullptr ? src : "", length);
  dst[length] = '\0';
}

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Equal without regard to ASCII letter case. Bytes outside ASCII compare
// exactly, so the result never depends on the process's locale.
inline bool EqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
    if (*a == '\0') return true;
  }
}
