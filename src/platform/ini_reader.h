// Private-profile (INI) reading with the semantics Windows' profile functions
// have and our settings files rely on: section and key names matched without
// regard to case, the first matching section and key win, blanks around keys
// and values trimmed, one pair of surrounding quotes removed, the result cut
// to the caller's buffer size. Works from a memory block or a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
 public:
  // Parses text (CR LF or LF lines, an optional UTF-8 byte-order mark).
  void Parse(std::string_view text);
  // Reads and parses a file; a missing file is an empty profile.
  bool Load(const std::string& path);

  // The value of key in section, or defaultValue, cut to bufferSize - 1
  // characters (as a result buffer of bufferSize characters would hold).
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue, size_t bufferSize = 1024) const;
  bool HasKey(std::string_view section, std::string_view key) const;

 private:
  struct Entry {
    int block;  // index into sections_ of the header the entry stands under
    std::string key;
    std::string value;
  };
  const Entry* Find(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections_;
  std::vector<Entry> entries_;
};

// Case-insensitive comparison of ASCII texts (section, key and value names).
bool EqualsNoCase(std::string_view a, std::string_view b);
