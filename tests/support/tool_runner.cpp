// Tool runner of the tests (see tool_runner.h): the shell runs the command,
// popen collects its output and the wait status becomes an exit status.
#include "tool_runner.h"

#include <sys/wait.h>  // Required for: WIFEXITED(), WEXITSTATUS()

#include <cstdio>
#include <cstdlib>

namespace {

int ExitStatus(int waitStatus) { return waitStatus != -1 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

}  // namespace

std::string ToolPath(const std::string& name) { return std::string(KETRA_BIN_DIR) + "/" + name; }

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunCommand(const std::string& command, Capture capture) {
  CommandResult result;
  // Braces, so that the redirection covers a whole list of commands.
  const std::string line = capture == Capture::kOutputAndErrors ? "{ " + command + "\n} 2>&1" : command;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  result.status = ExitStatus(pclose(pipe));
  return result;
}

CommandResult RunTool(const std::string& name, const std::string& arguments) {
  return RunCommand(Quote(ToolPath(name)) + " " + arguments);
}

int RunShell(const std::string& command) { return ExitStatus(std::system(command.c_str())); }
