// Temporary folders for tests: a fresh folder under /tmp named after the test,
// removed with everything in it when the test is done. Standard library only.
#pragma once

#include <string>

// Makes a fresh folder /tmp/<prefix>XXXXXX; empty text when it cannot.
std::string MakeTempFolder(const std::string& prefix);

// Removes a folder and everything in it; a folder that is already gone, or
// an empty path, is no error.
void RemoveFolder(const std::string& path);

// A fresh temporary folder for one scope (a test, a fixture), removed with
// its contents at the end. path is empty when the folder could not be made.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "ketra_test_") : path(MakeTempFolder(prefix)) {}
  ~TempFolder() { RemoveFolder(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string path;
};
