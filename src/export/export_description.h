// The export description: the INI file that says where a saver is exported
// to, under which name, and which settings, texts and pictures go with it.
// Every path in it is taken relative to the INI's own folder and must stay
// below that folder; reading it checks them all before anything is touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One picture or text of the description: where it is read from and the
// pack member it becomes.
struct ExportItem {
  std::string section, key;      // where the description names it
  std::string value;              // the key's value (or its default), as written
  std::filesystem::path source;   // resolved below the INI's folder
  std::string member;             // e.g. "Data\Digits\digit_0.jpg"
};

struct ExportDescription {
  std::filesystem::path iniFolder;     // the folder every path is relative to
  std::string outDirectory;            // as written ("OUT" by default)
  std::filesystem::path outFolder;     // iniFolder / outDirectory
  std::string saverFileName;           // a plain file name ("Saver.scr")
  std::filesystem::path settings;      // settings file, copied twice
  std::string iconValue;               // the "Icon" value as written
  std::filesystem::path icon;          // its source picture
  // In the order they are copied: digits, clock, loader, dialog pictures
  // (the About dialog's logo among them),
  // text table, then the settings file as "Data\cfg\settings.txt".
  std::vector<ExportItem> items;
};

// Reads the description at iniPath (a missing key takes its default) and
// resolves every path in it. False with a message when the file cannot be
// read, or naming the key when a path leaves the INI's folder, OutDirectory
// names that folder itself, the saver's name is not a plain file name, or a
// source picture lies inside the output folder (which the export replaces).
bool ReadExportDescription(const std::string& iniPath, ExportDescription& out, std::string& error);
