// Runs the project's tools and other programs from tests as a user runs them
// in a shell: the exit status and what they print. POSIX popen and system.
#pragma once

#include <string>

// What a command did: its exit status (-1 when it could not start or did not
// exit by itself, e.g. killed by a signal) and what it printed.
struct CommandResult {
  int status = -1;
  std::string output;
};

// Which of a command's output streams RunCommand keeps.
enum class Capture { kOutputAndErrors, kOutputOnly };

// The path of a program built with the tests (bin/ of the build).
std::string ToolPath(const std::string& name);

// The text in single quotes for the shell, quotes inside kept.
std::string Quote(const std::string& text);

// Runs a shell command line and waits for it. Standard error is kept with
// standard output unless only the output is asked for (binary output).
CommandResult RunCommand(const std::string& command, Capture capture = Capture::kOutputAndErrors);

// Runs a built tool with arguments, a shell fragment (quote paths with
// Quote); its standard output and standard error are kept.
CommandResult RunTool(const std::string& name, const std::string& arguments);

// Runs a shell command line whose output goes to the test's own; returns the
// exit status, or -1 as in CommandResult.
int RunShell(const std::string& command);
