// The GUI description reader: splits a text into words (with their lines),
// reads it completely into a tree of entries, refusing it with a reason at
// the first fault, and only then creates the widgets with the GuiManager's
// builders, so a damaged file never leaves half a dialog behind.
//
// [SECTION] Words   [SECTION] Entries   [SECTION] Building   [SECTION] Entry points
#include "gui/gui_description.h"

#include <strings.h>  // strcasecmp: kind words ignore letter case

#include <charconv>
#include <cmath>
#include <cstring>

#include "gui/gui_manager.h"
#include "platform/file_io.h"

namespace {

// [SECTION] Words

struct Word {
  // A view into the text being read, so the text must outlive every Word taken from it.
  std::string_view text;
  // The line the word is on, counting from 1, used only in messages.
  int line = 0;
};

// Only '\n' advances the line count, so a "\r\n" ending counts as one line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Case-insensitive and whole-word: the length must match first, so "Buttons" never matches
// "Button". Only word.size() characters are compared because a view has no closing null.
bool SameWord(std::string_view word, const char* keyword) {
  return word.size() == std::strlen(keyword) && strncasecmp(word.data(), keyword, word.size()) == 0;
}

// Shows at most 40 characters of a word in messages: a 50-character word gives its first 40
// followed by "...", inside single quotes.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  out.append(text.substr(0, 40));
  if (text.size() > 40) out += "...";
  return out + "'";
}

// [SECTION] Entries

enum class Kind {
  kStatic,
  kButton,
  kCheckBox,
  kSlider,
  kScrollBar,
  kListBox,
  kTreeList,
  kComboBox,
  kEditBox,
  kTabControl,
  kTabSheet,
  kPanel,
  kRollout,
  kRolloutCollector,
};

struct KindInfo {
  const char* word;
  Kind kind;
  // Static reads align, framed and image; Button reads centred and style; ScrollBar reads one
  // orientation.
  int intFields;   // integer fields after the rectangle
  bool container;  // followed by a block
};

// Search order is table order. Container kinds must be followed by a begin/end block.
constexpr KindInfo kKinds[] = {
    {"Static", Kind::kStatic, 3, false},       {"Button", Kind::kButton, 2, false},
    {"CheckBox", Kind::kCheckBox, 0, false},   {"Slider", Kind::kSlider, 0, false},
    {"ScrollBar", Kind::kScrollBar, 1, false}, {"ListBox", Kind::kListBox, 0, false},
    {"TreeList", Kind::kTreeList, 0, false},   {"ComboBox", Kind::kComboBox, 0, false},
    {"EditBox", Kind::kEditBox, 0, false},     {"TabControl", Kind::kTabControl, 0, true},
    {"TabSheet", Kind::kTabSheet, 0, true},    {"Panel", Kind::kPanel, 0, true},
    {"Rollout", Kind::kRollout, 0, true},      {"RolloutCollector", Kind::kRolloutCollector, 0, true},
};

// A linear, case-insensitive search; null for an unknown word, which Block warns about and skips.
const KindInfo* FindKind(std::string_view word) {
  for (const KindInfo& info : kKinds) {
    if (SameWord(word, info.word)) return &info;
  }
  return nullptr;
}

// One parsed control that has not been built yet. The rectangle stays zero for tab sheets, ints
// past the kind's count stay zero, and only containers fill children.
struct Entry {
  const KindInfo* info = nullptr;
  std::string name;
  float rect[4] = {};
  int ints[3] = {};
  bool hasImage = false;
  std::string image;
  std::string caption;
  std::vector<Entry> children;
};

// Reads a whole text into entries; the first fault stops it with a reason.
class Reader {
 public:
  // Keeps references to the text, the source name and the result, so all three must outlive the
  // reader; faults and warnings go straight into result.
  Reader(std::string_view text, const char* source, GuiDescriptionResult& result)
      : text_(text), source_(source), result_(result) {}

  // [SECTION] Word access

  // The next word, or false at the end of the text (or after a fault).
  bool Next(Word& word) {
    // After a fault every read answers false, so all callers unwind without reading further.
    if (failed_) return false;
    while (pos_ < text_.size() && IsBlank(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (pos_ >= text_.size()) return false;
    size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
    // A word runs to the next blank, so quotes and punctuation belong to the words they touch.
    word = {text_.substr(start, pos_ - start), line_};
    // An overlong word is a fault; lastLine_ is not moved onto it.
    if (word.text.size() > size_t(kGuiMaxWordLength)) {
      return Fail(line_, "a word of more than 255 characters: " + Quoted(word.text));
    }
    // Remembers the line of the last good word, so "the text ends" messages point at the last
    // content rather than past it.
    lastLine_ = line_;
    return true;
  }

  // A word that must be there: the end of the text here is a fault.
  bool Need(Word& word, const std::string& what) {
    if (Next(word)) return true;
    // An earlier fault already explains the stop; only a true end of text gets this reason.
    if (!failed_) Fail(lastLine_, "the text ends where " + what + " was expected");
    return false;
  }

  // Keeps only the first reason and always answers false, so callers can write return Fail(...).
  bool Fail(int line, const std::string& reason) {
    if (!failed_) {
      failed_ = true;
      result_.error = Where(line) + reason;
    }
    return false;
  }
  // Warnings are collected and never stop the reading.
  void Warn(int line, const std::string& what) { result_.warnings.push_back(Where(line) + what); }
  bool Failed() const { return failed_; }

  // [SECTION] Fields

  bool Name(std::string& out, const char* kind) {
    Word word;
    if (!Need(word, std::string("the control name of a ") + kind)) return false;
    if (word.text.size() > size_t(kGuiMaxNameLength)) {
      return Fail(word.line, "the control name " + Quoted(word.text) + " is longer than 127 characters");
    }
    out.assign(word.text);
    return true;
  }

  bool Number(float& out, const char* field, const std::string& owner) {
    Word word;
    if (!Need(word, std::string(field) + " of " + owner)) return false;
    std::string_view t = word.text;
    // from_chars takes no leading '+', so one is stripped; "+-5" keeps its '+' so it fails rather
    // than passing as -5, and a lone "+" also fails.
    if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole word must be used, so "12px" fails; from_chars accepts "inf" and "nan", which
    // isfinite then refuses.
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(out)) {
      return Fail(word.line, Quoted(word.text) + " is not a number (" + field + " of " + owner + ")");
    }
    return true;
  }

  bool Integer(int& out, const char* field, const std::string& owner) {
    Word word;
    if (!Need(word, std::string(field) + " of " + owner)) return false;
    std::string_view t = word.text;
    if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
    // Also fails on out-of-range values and on "1.5", where parsing stops at the dot.
    if (error != std::errc() || end != t.data() + t.size()) {
      return Fail(word.line, Quoted(word.text) + " is not a whole number (" + field + " of " + owner + ")");
    }
    return true;
  }

  // Words joined by single blanks up to one that ends in a double quote;
  // the first character and that closing quote are dropped.
  bool QuotedText(std::string& out, const char* what, const std::string& owner) {
    Word word;
    if (!Need(word, std::string(what) + " of " + owner)) return false;
    int firstLine = word.line;
    std::string joined(word.text);
    // Reads until a word ends in '"'. E.g. the words "Hello and world" join to "Hello world" with
    // the quotes dropped. Runs of blanks inside the text become one space, and the first character
    // is dropped whether or not it is a quote.
    while (joined.back() != '"') {
      if (!Next(word)) {
        if (Failed()) return false;
        return Fail(firstLine, std::string("the text ends inside the quoted ") + what + " of " + owner +
                                   " (begun here): its closing double quote is missing");
      }
      joined += ' ';
      joined.append(word.text);
      // Stops reading once the text is too long, so the fault below can name the line where it
      // began.
      if (joined.size() > size_t(kGuiMaxQuotedLength)) break;
    }
    if (joined.size() > size_t(kGuiMaxQuotedLength)) {
      return Fail(firstLine, std::string("the quoted ") + what + " of " + owner + " is longer than 255 characters");
    }
    // Only a lone '"' is shorter than 2; it gives an empty text, and so does "" as one word.
    out = joined.size() >= 2 ? joined.substr(1, joined.size() - 2) : std::string();
    return true;
  }

  // [SECTION] Blocks and entries

  // A block after a container: "begin", entries, "end". A first word that is
  // not "begin" is used up and the container stays empty.
  bool Block(std::vector<Entry>& out, const std::string& owner, int depth) {
    // Checked before reading "begin"; top entries start at depth 1, and each container adds one.
    if (depth > kGuiMaxDepth) return Fail(lastLine_, "blocks nested more than 32 deep (inside " + owner + ")");
    Word word;
    if (!Need(word, "\"begin\" of " + owner)) return false;
    if (!SameWord(word.text, "begin")) {
      // The stray word has already been read, so reading carries on after it with the container
      // empty.
      Warn(word.line, owner + " has no block: " + Quoted(word.text) + " stands where \"begin\" belongs and is skipped");
      return true;
    }
    int beginLine = word.line;
    for (;;) {
      if (!Next(word)) {
        if (Failed()) return false;
        return Fail(beginLine, "the text ends inside the block of " + owner + " begun here: \"end\" is missing");
      }
      if (SameWord(word.text, "end")) return true;
      const KindInfo* kind = FindKind(word.text);
      // Unknown words are skipped one at a time, so every stray field gets its own warning.
      if (kind == nullptr) {
        Warn(word.line, "skipped " + Quoted(word.text) + ": not a kind word");
        continue;
      }
      // The entry is appended before it is filled; a fault leaves it half filled, but nothing is
      // built because ok stays false.
      out.emplace_back();
      if (!EntryFields(*kind, out.back(), depth)) return false;
    }
  }

  // Reads in this order: name, rectangle (tab sheets have none), the kind's whole numbers, the
  // image file when one is called for, the caption, and the block for a container.
  bool EntryFields(const KindInfo& kind, Entry& entry, int depth) {
    entry.info = &kind;
    if (!Name(entry.name, kind.word)) return false;
    std::string owner = std::string(kind.word) + " '" + entry.name + "'";
    if (kind.kind != Kind::kTabSheet) {
      static const char* const kRectFields[4] = {"x", "y", "width", "height"};
      for (int i = 0; i < 4; ++i) {
        if (!Number(entry.rect[i], kRectFields[i], owner)) return false;
      }
    }
    static const char* const kStaticFields[3] = {"align", "framed", "image"};
    static const char* const kButtonFields[2] = {"centred", "style"};
    for (int i = 0; i < kind.intFields; ++i) {
      const char* field = kind.kind == Kind::kStatic   ? kStaticFields[i]
                          : kind.kind == Kind::kButton ? kButtonFields[i]
                                                       : "orientation";
      if (!Integer(entry.ints[i], field, owner)) return false;
    }
    // An image file is read when a Static's image field is 1, or a Button's style is 1 or 3. E.g.
    // Button b 0 0 80 20 1 3 "pic.tga" "OK" reads the image pic.tga and then the caption OK.
    entry.hasImage = (kind.kind == Kind::kStatic && entry.ints[2] == 1) ||
                     (kind.kind == Kind::kButton && (entry.ints[1] == 1 || entry.ints[1] == 3));
    if (entry.hasImage && !QuotedText(entry.image, "image file", owner)) return false;
    if (!QuotedText(entry.caption, "caption", owner)) return false;
    if (kind.container) return Block(entry.children, owner, depth + 1);
    return true;
  }

  // A top-level entry: the file kind's word (already read), name, rectangle,
  // caption and block.
  bool TopEntry(const char* kindWord, Entry& entry) {
    // Top entries have no whole-number fields and always take a block.
    if (!Name(entry.name, kindWord)) return false;
    std::string owner = std::string(kindWord) + " '" + entry.name + "'";
    static const char* const kRectFields[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
      if (!Number(entry.rect[i], kRectFields[i], owner)) return false;
    }
    if (!QuotedText(entry.caption, "caption", owner)) return false;
    return Block(entry.children, owner, 1);
  }

 private:
  // The message prefix, e.g. "main.gui:12: ".
  std::string Where(int line) const { return std::string(source_) + ":" + std::to_string(line) + ": "; }

  std::string_view text_;
  const char* source_;
  GuiDescriptionResult& result_;
  size_t pos_ = 0;
  int line_ = 1;
  int lastLine_ = 1;
  bool failed_ = false;
};

// [SECTION] Building

Widget* Create(GuiManager& gui, const Entry& entry, const char* parent) {
  const char* name = entry.name.c_str();
  const float* r = entry.rect;
  // Tab sheets get a zero rectangle, as none is read for them.
  switch (entry.info->kind) {
    case Kind::kStatic: return gui.CreateStatic(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kButton: return gui.CreateButton(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kCheckBox: return gui.CreateCheckBox(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kSlider: return gui.CreateSlider(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kScrollBar: return gui.CreateScrollBar(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kListBox: return gui.CreateListBox(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kTreeList: return gui.CreateTreeList(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kComboBox: return gui.CreateComboBox(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kEditBox: return gui.CreateEditBox(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kTabControl: return gui.CreateTabControl(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kTabSheet: return gui.CreateTabSheet(parent, name, 0, 0, 0, 0);
    case Kind::kPanel: return gui.CreatePanel(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kRollout: return gui.CreateRollout(parent, name, r[0], r[1], r[2], r[3]);
    case Kind::kRolloutCollector: return gui.CreateRolloutCollector(parent, name, r[0], r[1], r[2], r[3]);
  }
  return nullptr;
}

// Declared ahead because BuildEntry and BuildEntries call each other for nested containers.
void BuildEntries(GuiManager& gui, const std::vector<Entry>& entries, const char* parent, int& created);

void BuildEntry(GuiManager& gui, const Entry& entry, const char* parent, int& created) {
  Widget* widget = Create(gui, entry, parent);
  if (widget != nullptr) {
    // Counts only widgets a builder actually returned.
    ++created;
    switch (entry.info->kind) {
      case Kind::kStatic:
        // Align 1 centres and 2 justifies; any other value sets neither.
        widget->SetCentered(entry.ints[0] == 1);
        widget->SetJustified(entry.ints[0] == 2);
        widget->SetFramed(entry.ints[1] == 1);
        widget->SetImageMode(entry.ints[2] == 1);
        break;
      case Kind::kButton:
        widget->SetCentered(entry.ints[0] == 1);
        widget->SetStyle(entry.ints[1]);
        break;
      case Kind::kScrollBar: widget->SetStyle(entry.ints[0]); break;
      default: break;
    }
    if (entry.hasImage) widget->SetImage(gui.Renderer().LoadImage(entry.image.c_str()));
    widget->SetText(entry.caption.c_str());
  }
  // Children go under the container's name even when it was not made: the
  // builders then find no parent (or the widget that owns the name), as the
  // operations by name always do.
  if (entry.info->container) BuildEntries(gui, entry.children, entry.name.c_str(), created);
}

void BuildEntries(GuiManager& gui, const std::vector<Entry>& entries, const char* parent, int& created) {
  for (const Entry& entry : entries) BuildEntry(gui, entry, parent, created);
}

// The word every top entry of a file kind must begin with.
const char* FileKindWord(GuiFileKind kind) {
  switch (kind) {
    case GuiFileKind::kWindow: return "Window";
    case GuiFileKind::kPanel: return "Panel";
    case GuiFileKind::kRolloutCollector: return "RolloutCollector";
  }
  return "";
}

}  // namespace

// [SECTION] Entry points

GuiDescriptionResult LoadGuiText(GuiManager& gui, GuiFileKind kind, std::string_view text, const char* parentName,
                                 const char* source) {
  GuiDescriptionResult result;
  Reader reader(text, source, result);
  const char* kindWord = FileKindWord(kind);
  std::vector<Entry> tops;
  Word word;
  if (!reader.Next(word)) {
    if (!reader.Failed()) reader.Fail(1, std::string("the text is empty: a \"") + kindWord + "\" entry was expected");
    return result;
  }
  if (!SameWord(word.text, kindWord)) {
    reader.Fail(word.line, std::string("the text begins with ") + Quoted(word.text) + ", not \"" + kindWord + "\"");
    return result;
  }
  // Any number of top entries may follow one another; the first word that is not the kind word
  // ends the reading with a warning.
  for (;;) {
    tops.emplace_back();
    if (!reader.TopEntry(kindWord, tops.back())) return result;
    if (!reader.Next(word)) {
      if (reader.Failed()) return result;
      break;
    }
    if (!SameWord(word.text, kindWord)) {
      reader.Warn(word.line, "the text goes on after its last entry with " + Quoted(word.text) + "; ignored");
      break;
    }
  }

  for (const Entry& entry : tops) {
    const char* name = entry.name.c_str();
    const float* r = entry.rect;
    // Windows take no parent; panels and collectors go under parentName. Each top widget is hidden
    // after its caption is set, and its children are built even when it was not made.
    Widget* widget = kind == GuiFileKind::kWindow ? gui.CreateWindow(name, r[0], r[1], r[2], r[3])
                     : kind == GuiFileKind::kPanel
                         ? gui.CreatePanel(parentName, name, r[0], r[1], r[2], r[3])
                         : gui.CreateRolloutCollector(parentName, name, r[0], r[1], r[2], r[3]);
    if (widget != nullptr) {
      ++result.created;
      widget->SetText(entry.caption.c_str());
      widget->Hide();
    }
    BuildEntries(gui, entry.children, name, result.created);
  }
  // ok is set only here, once every entry is read and built.
  result.ok = true;
  return result;
}

// The text must open with "begin"; parentName names the block's owner in messages and is the
// parent of every entry.
GuiDescriptionResult ParseGuiBlock(GuiManager& gui, std::string_view text, const char* parentName,
                                   const char* source) {
  GuiDescriptionResult result;
  Reader reader(text, source, result);
  std::vector<Entry> entries;
  if (!reader.Block(entries, std::string("'") + parentName + "'", 1)) return result;
  Word word;
  // Only one word after "end" is read, and then only to warn.
  if (reader.Next(word)) reader.Warn(word.line, "the text goes on after the block with " + Quoted(word.text) + "; ignored");
  // That word may itself be an overlong fault; then nothing is built.
  if (reader.Failed()) return result;
  BuildEntries(gui, entries, parentName, result.created);
  result.ok = true;
  return result;
}

GuiDescriptionResult LoadGuiFile(GuiManager& gui, GuiFileKind kind, const std::string& path, const char* parentName) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes, &error)) {
    GuiDescriptionResult result;
    // The message names the path and adds the reader's reason in brackets when it gave one.
    result.error = path + ": cannot be read" + (error.empty() ? std::string() : " (" + error + ")");
    return result;
  }
  // The bytes are read as text without any check of their encoding; they live until LoadGuiText
  // returns.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return LoadGuiText(gui, kind, text, parentName, path.c_str());
}

// E.g. root "data" and "GUI\\main.gui" give "data/GUI/main.gui"; an empty root adds no slash,
// giving "GUI/main.gui".
std::string GuiDataPath(const std::string& root, const char* dataName) {
  std::string path = root;
  if (!path.empty() && path.back() != '/') path += '/';
  for (const char* c = dataName; *c != '\0'; ++c) path += *c == '\\' ? '/' : *c;
  return path;
}
