// Command-line parsing (see command_line.h).
#include "app/command_line.h"

#include <cctype>
#include <cstdlib>

namespace {

// The character after the switch's '/' or '-', or nullptr without a switch.
const char* FindSwitchLetter(const char* text) {
  const char* p = text;
  // Skip the program name: a quoted name up to and one past its closing quote,
  // else up to and one past the first blank.
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p != '\0') ++p;
  } else {
    while (*p != '\0' && *p != ' ') ++p;
    if (*p != '\0') ++p;
  }
  while (*p != '\0' && *p != '/' && *p != '-') ++p;
  if (*p == '\0') return nullptr;
  return p + 1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

SaverMode ParseCommandLine(const char* text, uint64_t& parentWindow) {
  parentWindow = 0;
  const char* p = FindSwitchLetter(text);
  if (p == nullptr) return SaverMode::kConfig;

  SaverMode mode;
  switch (std::tolower(static_cast<unsigned char>(*p))) {
    case 'a': mode = SaverMode::kPasswordChange; break;
    case 'c': mode = SaverMode::kConfig; break;
    case 'p': mode = SaverMode::kPreview; break;
    case 't': return SaverMode::kTest;
    default: return SaverMode::kFullScreen;  // 's', any other letter, or nothing
  }
  ++p;
  while (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p != '\0') parentWindow = static_cast<uint64_t>(std::strtoull(p, nullptr, 10));
  return mode;
}

WindowIdText InspectWindowIdText(const char* text, std::string& token) {
  token.clear();
  const char* p = FindSwitchLetter(text);
  if (p == nullptr || *p == '\0') return WindowIdText::kMissing;
  ++p;  // past the letter
  while (IsBlank(*p) || *p == ':') ++p;
  while (*p != '\0' && !IsBlank(*p)) token += *p++;
  if (token.empty()) return WindowIdText::kMissing;
  for (char c : token)
    if (!std::isdigit(static_cast<unsigned char>(c))) return WindowIdText::kNotANumber;
  return WindowIdText::kNumber;
}

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (i > 0) text += ' ';
    text += (i == 0 && arg.find(' ') != std::string::npos) ? "\"" + arg + "\"" : arg;
  }
  return text;
}
