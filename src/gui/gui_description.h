// GUI description files: plain-text layouts of widget trees (windows, panels
// and the rollout collectors of the type panels) read word by word and built
// through the GuiManager's builders. A text is read completely before a
// single widget is made, so a damaged file is refused with its line and
// reason and leaves the tree as it was.
//
// [SECTION] Results   [SECTION] Reading text   [SECTION] Reading files
#pragma once

#include <string>
#include <string_view>
#include <vector>

class GuiManager;

// [SECTION] Results

// The three kinds of top-level file, by the word that opens each entry.
enum class GuiFileKind {
  kWindow,            // "Window": windows on the manager's root
  kPanel,             // "Panel": panels under the given parent
  kRolloutCollector,  // "RolloutCollector": a type's dialog under the given parent
};

struct GuiDescriptionResult {
  // False when the text was refused: nothing was built, error says why.
  bool ok = false;
  // Widgets the builders made (an entry whose parent is missing makes none).
  int created = 0;
  // "<source>:<line>: <reason>" when ok is false.
  std::string error;
  // What was read but had no effect: words that are not kind words (skipped
  // one by one), a container without "begin", words after the last entry.
  // Each as "<source>:<line>: <what>".
  std::vector<std::string> warnings;
};

// Limits of the format: a control name fits the widget's name field, a word
// and a quoted text (with its quotes) 255 characters; blocks nest at most
// kGuiMaxDepth deep. Longer names, words or texts and deeper nesting are
// refused, never cut.
constexpr int kGuiMaxNameLength = 127;
constexpr int kGuiMaxWordLength = 255;
constexpr int kGuiMaxQuotedLength = 255;
constexpr int kGuiMaxDepth = 32;

// [SECTION] Reading text

// A top-level description of the given kind from memory. parentName is where
// panels and rollout collectors go (ignored for windows). Top-level widgets
// start hidden. source names the text in messages (a file's path).
GuiDescriptionResult LoadGuiText(GuiManager& gui, GuiFileKind kind, std::string_view text, const char* parentName,
                                 const char* source = "<text>");

// One block ("begin", entries, "end") from memory, its entries created under
// parentName. A text whose first word is not "begin" builds nothing (with a
// warning); words after the block's "end" are reported as warnings.
GuiDescriptionResult ParseGuiBlock(GuiManager& gui, std::string_view text, const char* parentName,
                                   const char* source = "<text>");

// [SECTION] Reading files

// The same from a file on disk. A file that cannot be read is an error
// (ok false, nothing built); the editor decides whether that matters.
GuiDescriptionResult LoadGuiFile(GuiManager& gui, GuiFileKind kind, const std::string& path, const char* parentName);
inline GuiDescriptionResult LoadWindowFile(GuiManager& gui, const std::string& path) {
  return LoadGuiFile(gui, GuiFileKind::kWindow, path, "");
}
inline GuiDescriptionResult LoadPanelFile(GuiManager& gui, const std::string& path, const char* parentName) {
  return LoadGuiFile(gui, GuiFileKind::kPanel, path, parentName);
}
inline GuiDescriptionResult LoadRolloutCollectorFile(GuiManager& gui, const std::string& path,
                                                     const char* parentName) {
  return LoadGuiFile(gui, GuiFileKind::kRolloutCollector, path, parentName);
}

// The disk path of a data name such as "Data\Editor\Node GUI\Flare_GUI.txt"
// under root (the editor's data folder; "" for the working folder):
// backslashes become slashes and root gets a separator when it lacks one.
std::string GuiDataPath(const std::string& root, const char* dataName);
