// INI reading (see ini_reader.h). Pure text handling; no OS calls beyond
// reading the file.
#include "platform/ini_reader.h"

#include <cctype>
#include <cstdint>

#include "platform/file_io.h"

namespace {

// Strips spaces and tabs at both ends plus a trailing CR, which is what turns CR LF lines into
// plain lines; other whitespace stays.
std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return text.substr(begin, end - begin);
}

// Removes one pair of matching quotes: "abc" and 'abc' both give abc, while "abc' or a lone quote
// stay as they are.
std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Casting to unsigned char keeps bytes above 127 within tolower's defined range.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void IniFile::Parse(std::string_view text) {
  entries_.clear();
  sections_.clear();
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // block is the index of the latest header, -1 before the first, so key lines above any header
  // are dropped.
  int block = -1;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Only a leading ';' marks a comment; a ';' after a value stays part of the value.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A header without ']' takes the rest of the line as its name, and a repeated name gets a
      // block of its own.
      sections_.emplace_back(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
      ++block;
      continue;
    }
    size_t equals = line.find('=');
    // Lines without '=' are skipped; a value may itself contain '=', since only the first one
    // splits key from value.
    if (block < 0 || equals == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) continue;
    entries_.push_back({block, std::string(key),
                        std::string(StripQuotes(Trim(line.substr(equals + 1))))});
  }
}

bool IniFile::Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    // Parsing nothing clears the profile, so a failed Load leaves no entries from an earlier file.
    Parse({});
    return false;
  }
  Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

const IniFile::Entry* IniFile::Find(std::string_view section, std::string_view key) const {
  // Only the first block of that section name counts; a repeated block later
  // in the file is not consulted.
  int block = 0;
  // An absent section leaves block at sections_.size(), which no entry carries, so the lookup
  // yields nullptr.
  while (block < static_cast<int>(sections_.size()) && !EqualsNoCase(sections_[block], section))
    ++block;
  for (const Entry& e : entries_)
    if (e.block == block && EqualsNoCase(e.key, key)) return &e;
  return nullptr;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, size_t bufferSize) const {
  const Entry* e = Find(section, key);
  std::string_view value = e != nullptr ? std::string_view(e->value) : Trim(defaultValue);
  // A bufferSize of 0 yields an empty string; with bufferSize 4, a value "abcdef" comes back as
  // "abc".
  if (bufferSize == 0) return {};
  return std::string(value.substr(0, bufferSize - 1));
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}
