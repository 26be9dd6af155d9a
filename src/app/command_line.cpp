// Command-line parsing (see command_line.h).
#include "app/command_line.h"

#include <cctype>
#include <cstdlib>

SaverMode ParseCommandLine(const char* text, uint64_t& parentWindow) {
  parentWindow = 0;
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
  if (*p == '\0') return SaverMode::kConfig;
  ++p;  // past the switch character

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

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (i > 0) text += ' ';
    text += (i == 0 && arg.find(' ') != std::string::npos) ? "\"" + arg + "\"" : arg;
  }
  return text;
}
