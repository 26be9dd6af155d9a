// Command-line parsing (see command_line.h).
#include "app/command_line.h"

#include <cctype>
#include <cstdlib>

#include "app/saver_settings.h"

namespace {

// The character after the switch's '/' or '-', or nullptr without a switch.
const char* FindSwitchLetter(const char* text) {
  // The program name is skipped first, so that a '/' or '-' inside it, such as a path, is not
  // taken for the switch.
  const char* p = text;
  // Skip the program name: a quoted name up to and one past its closing quote,
  // else up to and one past the first blank.
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    // An unclosed quote leaves p at the terminator, so the search below finds no switch.
    if (*p != '\0') ++p;
  } else {
    while (*p != '\0' && *p != ' ') ++p;
    if (*p != '\0') ++p;
  }
  while (*p != '\0' && *p != '/' && *p != '-') ++p;
  if (*p == '\0') return nullptr;
  // May point at the terminator when the switch character ends the text, as in "saver /"; callers
  // must check it.
  return p + 1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Gives kConfig when there is no switch. For /a, /c and /p, parentWindow comes from the first run
// of digits after the letter: "saver /p:4711" gives kPreview and 4711. Without digits it stays 0.
SaverMode ParseCommandLine(const char* text, uint64_t& parentWindow) {
  parentWindow = 0;
  const char* p = FindSwitchLetter(text);
  if (p == nullptr) return SaverMode::kConfig;

  SaverMode mode;
  // Only the first character after the switch counts, so "/cfg" reads as 'c'.
  switch (std::tolower(static_cast<unsigned char>(*p))) {
    case 'a': mode = SaverMode::kPasswordChange; break;
    case 'c': mode = SaverMode::kConfig; break;
    case 'p': mode = SaverMode::kPreview; break;
    // Test mode returns before the digit scan, so parentWindow stays 0.
    case 't': return SaverMode::kTest;
    default: return SaverMode::kFullScreen;  // 's', any other letter, or nothing
  }
  // Steps past the letter, then skips whatever non-digits come before the id, such as blanks or
  // ':'.
  ++p;
  while (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  // strtoull stops at the first non-digit, so "/p 12ab" yields 12; InspectWindowIdText is what
  // catches such text.
  if (*p != '\0') parentWindow = static_cast<uint64_t>(std::strtoull(p, nullptr, 10));
  return mode;
}

// The token runs up to the next blank and must be all digits: "/p 12ab" gives token "12ab" and
// kNotANumber, and "/p" gives kMissing.
WindowIdText InspectWindowIdText(const char* text, std::string& token) {
  token.clear();
  const char* p = FindSwitchLetter(text);
  // A null p, or a lone '/' or '-' at the very end, has no letter and so no id.
  if (p == nullptr || *p == '\0') return WindowIdText::kMissing;
  ++p;  // past the letter
  while (IsBlank(*p) || *p == ':') ++p;
  while (*p != '\0' && !IsBlank(*p)) token += *p++;
  if (token.empty()) return WindowIdText::kMissing;
  for (char c : token)
    if (!std::isdigit(static_cast<unsigned char>(c))) return WindowIdText::kNotANumber;
  return WindowIdText::kNumber;
}

// Only argv[0] is quoted, and only when it holds a space, so FindSwitchLetter and ArgumentWords
// skip it as one unit. A null argv entry becomes an empty word.
std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (i > 0) text += ' ';
    text += (i == 0 && arg.find(' ') != std::string::npos) ? "\"" + arg + "\"" : arg;
  }
  return text;
}

// id is reset first, so it is 0 on every false return.
bool ParseX11WindowId(const std::string& text, uint64_t& id) {
  id = 0;
  // "0x" alone has size 2 and is not taken as hex; it then fails the decimal digit check.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Ten digits at most keep strtoull well inside 64 bits. The range check below then turns away
  // larger values, such as decimal 9999999999.
  if (digits.empty() || digits.size() > 10) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  id = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  // 0 is refused as no window, and so is anything over 32 bits, such as 4294967296.
  if (id == 0 || id > 0xFFFFFFFFu) {
    id = 0;
    return false;
  }
  return true;
}

namespace {

// The words after the program name, split at blanks.
std::vector<std::string> ArgumentWords(const char* text) {
  const char* p = text;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p != '\0') ++p;
  } else {
    while (*p != '\0' && *p != ' ') ++p;
  }
  std::vector<std::string> words;
  while (*p != '\0') {
    while (IsBlank(*p)) ++p;
    std::string word;
    while (*p != '\0' && !IsBlank(*p)) word += *p++;
    // Runs of blanks and tabs give no empty words, and trailing blanks add nothing.
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// "-name" and "--name" are the same option, as for X programs.
std::string OptionName(const std::string& word) {
  // Only the first dash is dropped, so "---x" becomes "--x" and matches no option.
  if (word.rfind("--", 0) == 0) return word.substr(1);
  return word;
}

// "/s", "/p:12", "-t", "-c1234": a switch of the screensaver contract, as
// opposed to the host's long options.
bool IsSaverSwitch(const std::string& word) {
  // A one-character word is a switch only when it is "/"; a lone "-" is not.
  if (word.size() < 2) return word == "/";
  if (word[0] == '/') return true;
  // "-s", "-p:12" and "-c1234" pass. "-root" and "-fps" fail because their third character is a
  // letter.
  return word[0] == '-' && (word.size() == 2 || word[2] == ':' || std::isdigit(static_cast<unsigned char>(word[2])));
}

bool ParseBoundedInt(const std::string& text, int low, int high, int& value) {
  // Six digits at most keep atoi inside int range; a sign or a blank fails the digit test.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

}  // namespace

// out starts fresh and is cleared again on a false return, so a non-hosted line leaves no error or
// options behind.
bool ParseHostedCommandLine(const char* text, const char* saverWindowEnv, HostedRequest& out) {
  out = HostedRequest{};
  std::vector<std::string> words = ArgumentWords(text);
  bool hosted = false, otherSwitch = false;
  uint64_t envWindow = 0;
  // An empty XSCREENSAVER_WINDOW counts as unset.
  const bool envSet = saverWindowEnv != nullptr && saverWindowEnv[0] != '\0';
  if (envSet) ParseX11WindowId(saverWindowEnv, envWindow);  // unusable: the root window

  // Keeps only the first error; parsing goes on, so later options are still read.
  auto fail = [&](const std::string& why) {
    if (out.error.empty()) out.error = why;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string name = OptionName(words[i]);
    const bool hasValue = i + 1 < words.size();
    // Takes the following word as the value even when it is invalid. So "-volume loud -fps"
    // reports an error and still reads -fps.
    auto number = [&](int low, int high, int& field) {
      if (!hasValue || !ParseBoundedInt(words[i + 1], low, high, field))
        fail(name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high));
      if (hasValue) ++i;
    };
    // A bad or missing id still marks the line as hosted, so the caller sees the error.
    if (name == "-window-id") {
      hosted = true;
      out.target = HostedRequest::Target::kWindow;
      if (!hasValue)
        fail("-window-id needs the id of an X11 window (decimal or 0x hexadecimal)");
      else if (!ParseX11WindowId(words[++i], out.window))
        fail("-window-id needs the id of an X11 window (decimal or 0x hexadecimal); \"" + words[i] +
             "\" is not one");
    } else if (name == "-root") {
      hosted = true;
      // Uses the environment's window unless an earlier -window-id set the target. envWindow is 0,
      // the root window, when the variable is unset or cannot be parsed.
      if (out.target == HostedRequest::Target::kRoot) out.window = envWindow;
    } else if (name == "-fps" || name == "-no-fps") {
      out.showFps = name == "-fps";
    } else if (name == "-clock" || name == "-no-clock") {
      out.showTime = name == "-clock";
    } else if (name == "-clock-type") {
      // A missing value reads as empty and falls into the error branch.
      const std::string value = hasValue ? words[++i] : "";
      if (value == "12h") out.clockType = 0;
      else if (value == "24h") out.clockType = 1;
      else if (value == "analog") out.clockType = 2;
      else fail("-clock-type needs 12h, 24h or analog");
    } else if (name == "-frame-cap") {
      number(0, static_cast<int>(kMaxFrameCap), out.frameCap);
    } else if (name == "-volume") {
      number(0, 100, out.volume);
    } else if (name == "-gamma") {
      number(1, 255, out.gamma);
    } else if (IsSaverSwitch(words[i])) {
      otherSwitch = true;
    } else {
      // A host option we do not know, or a stray word: harmless.
      out.ignored.push_back(words[i]);
    }
  }
  // The environment alone makes the line hosted only without a screensaver switch: "saver /s" with
  // XSCREENSAVER_WINDOW set stays an ordinary run.
  if (!hosted && envSet && !otherSwitch) {
    hosted = true;
    out.window = envWindow;
  }
  if (!hosted) out = HostedRequest{};
  return hosted;
}
