// The user's settings store in place of the registry's current-user hive:
// DWORD values under key paths, kept in one text file
// ($XDG_CONFIG_HOME/ketra3d/registry.ini, default ~/.config/...), one section
// per key path. Key paths and value names compare without regard to case.
// Writes are atomic (temporary file, flush, rename); a damaged file reads as
// empty and is left untouched until a successful write replaces it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RegistryStore {
 public:
  // path empty: DefaultPath().
  explicit RegistryStore(std::string path = {});
  static std::string DefaultPath();

  // Reads the file; false when it is missing or damaged (the store is then empty).
  bool Load();
  bool IsDamaged() const { return damaged_; }

  // Creates the key (in memory) when missing; false for an empty path.
  bool CreateKey(std::string_view keyPath);
  bool KeyExists(std::string_view keyPath) const;
  bool QueryDword(std::string_view keyPath, std::string_view name, uint32_t& value) const;
  // Sets a value, creating the key; takes effect on disk at Flush.
  void SetDword(std::string_view keyPath, std::string_view name, uint32_t value);
  // Writes the whole store atomically; false when that failed.
  bool Flush();

  const std::string& Path() const { return path_; }

 private:
  struct Value {
    std::string name;
    uint32_t data;
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
  };
  Key* FindKey(std::string_view keyPath);
  const Key* FindKey(std::string_view keyPath) const;

  std::string path_;
  std::vector<Key> keys_;
  bool damaged_ = false;
};
