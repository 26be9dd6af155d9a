// The export of a stand-alone saver, the entry the editor's export buttons
// and its command line call. ExportSaver copies our saver executable with a
// new media pack (the scene, every file it uses, the settings, texts and
// pictures the export description names) into the description's output
// folder, beside its icon, xscreensaver option file and the script that
// installs its desktop entry;
// ExportData only collects the scene and its files into "Out".
//
// Both build the new output in a fresh folder beside the old one and swap it
// in only when everything is written: a failed export leaves the previous
// output as it was, a successful one replaces it whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Receives one line per step of an export (the command line prints them,
// the editor shows them).
class ExportProgress {
 public:
  virtual ~ExportProgress() = default;
  virtual void Line(const std::string& text) = 0;
};

// An ExportProgress that keeps the lines (tests, callers without a screen).
class ExportLines : public ExportProgress {
 public:
  void Line(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

struct ExportResult {
  bool ok = false;
  std::string message;                 // what happened, or why nothing did
  std::filesystem::path outFolder;     // the folder written
  std::filesystem::path saverPath;     // ExportSaver: the new saver
  int filesPacked = 0;                 // files in the new pack (or folder)
  size_t packBytes = 0;                // the pack's size
  std::vector<std::string> skipped;    // sources that were missing or refused
};

struct ExportRequest {
  // The export description; relative paths are taken from the working folder.
  std::string iniPath;
  // The scene file of the last load or save; empty: nothing is exported.
  std::string sceneFile;
  // Our saver executable, whose copy becomes the new saver.
  std::string saverTemplate;
  // The scene's files as the loaders name them, relative to the working
  // folder, in the order they are copied (scene_files.h collects them).
  std::vector<std::string> files;
  // Compression of the pack: 0 stores, 1..5 compress (3: the shipped pack's).
  int packLevel = 3;
};

ExportResult ExportSaver(const ExportRequest& request, ExportProgress& progress);

struct ExportDataRequest {
  std::string sceneFile;           // empty: nothing is exported
  std::vector<std::string> files;  // as for ExportRequest
  std::string outFolder = "Out";   // below the working folder
};

// The scene to Out/Data/Scenes/ under its own name, each file to Out/ with
// its own folder.
ExportResult ExportData(const ExportDataRequest& request, ExportProgress& progress);

// The saver executable beside the running program ("ketra3d-saver"), the
// template the editor exports from.
std::string SaverBesideProgram();
