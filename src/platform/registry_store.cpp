// The settings store (see registry_store.h). File format:
//   ; comment line
//   [Software\Ketra\3D Saver]
//   ShowFPS=dword:00000002
// Any other line makes the file damaged.
#include "platform/registry_store.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/file_io.h"
#include "platform/ini_reader.h"

namespace {

// Strips spaces and tabs at both ends and a carriage return at the end, so a file with CRLF line
// endings parses like one with LF.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Accepts 1 to 8 hex digits in either case, with no prefix or sign. "00000002" gives 2 and
// "ffffffff" gives 4294967295, while "" or nine digits give false. The 8-digit limit keeps v from
// overflowing.
bool ParseHex32(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return false;
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  out = v;
  return true;
}

// Creates each parent folder of filePath and ignores failures such as an existing folder. For
// /a/b/c.ini it tries /a, then /a/b; starting at index 1 skips the root slash.
void MakeFolders(const std::string& filePath) {
  for (size_t slash = filePath.find('/', 1); slash != std::string::npos;
       slash = filePath.find('/', slash + 1))
    mkdir(filePath.substr(0, slash).c_str(), 0700);
}

}  // namespace

RegistryStore::RegistryStore(std::string path) : path_(path.empty() ? DefaultPath() : std::move(path)) {}

// XDG_CONFIG_HOME is used only when it is absolute. Otherwise the folder is HOME (or /tmp when
// HOME is unset) with /.config appended.
std::string RegistryStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "/tmp") + "/.config";
  }
  return folder + "/ketra3d/registry.ini";
}

// Parses into a local vector and moves it into keys_ only at the end. A damaged or missing file
// therefore leaves the store empty rather than half filled.
bool RegistryStore::Load() {
  keys_.clear();
  damaged_ = false;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path_, bytes)) return false;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<Key> keys;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    // "[]" is too short to be a section and falls through to the value parse. That parse finds no
    // '=' and marks the file damaged.
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      keys.push_back({std::string(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    size_t equals = line.find('=');
    uint32_t data = 0;
    constexpr std::string_view kDword = "dword:";
    // Any of these marks the file damaged: a value before any section, a line without '=', an
    // empty name, or data other than "dword:" followed by hex digits. For example,
    // "ShowFPS=dword:00000002" stores 2 under ShowFPS.
    if (keys.empty() || equals == std::string_view::npos || equals == 0 ||
        line.substr(equals + 1, kDword.size()) != kDword ||
        !ParseHex32(line.substr(equals + 1 + kDword.size()), data)) {
      damaged_ = true;
      return false;
    }
    keys.back().values.push_back({std::string(TrimBlanks(line.substr(0, equals))), data});
  }
  keys_ = std::move(keys);
  return true;
}

// Case-insensitive, and the first match wins, so a section repeated in the file is only found at
// its first occurrence.
RegistryStore::Key* RegistryStore::FindKey(std::string_view keyPath) {
  for (Key& key : keys_)
    if (EqualsNoCase(key.path, keyPath)) return &key;
  return nullptr;
}

const RegistryStore::Key* RegistryStore::FindKey(std::string_view keyPath) const {
  // Reuses the non-const search, which does not modify the store.
  return const_cast<RegistryStore*>(this)->FindKey(keyPath);
}

bool RegistryStore::CreateKey(std::string_view keyPath) {
  if (keyPath.empty()) return false;
  if (FindKey(keyPath) == nullptr) keys_.push_back({std::string(keyPath), {}});
  return true;
}

bool RegistryStore::KeyExists(std::string_view keyPath) const { return FindKey(keyPath) != nullptr; }

bool RegistryStore::QueryDword(std::string_view keyPath, std::string_view name, uint32_t& value) const {
  const Key* key = FindKey(keyPath);
  if (key == nullptr) return false;
  for (const Value& v : key->values)
    if (EqualsNoCase(v.name, name)) {
      value = v.data;
      return true;
    }
  return false;
}

void RegistryStore::SetDword(std::string_view keyPath, std::string_view name, uint32_t value) {
  // Once CreateKey has succeeded the key exists, so FindKey below does not return null.
  if (!CreateKey(keyPath)) return;
  Key* key = FindKey(keyPath);
  for (Value& v : key->values)
    if (EqualsNoCase(v.name, name)) {
      v.data = value;
      return;
    }
  key->values.push_back({std::string(name), value});
}

// Rewrites every key and value from memory in insertion order. A damaged file on disk is replaced
// entirely, which clears damaged_.
bool RegistryStore::Flush() {
  std::string text = "; Ketra 3D Saver user settings\n";
  char line[64];
  for (const Key& key : keys_) {
    text += "[" + key.path + "]\n";
    for (const Value& v : key.values) {
      // "=dword:" plus eight hex digits and a newline take 16 bytes. The name is prepended outside
      // the buffer, so long names are not cut.
      std::snprintf(line, sizeof(line), "=dword:%08x\n", v.data);
      text += v.name + line;
    }
  }
  MakeFolders(path_);
  if (!WriteFileAtomically(path_, text.data(), text.size(), 0600)) return false;
  damaged_ = false;
  return true;
}
