// The Visit button's launcher: the address reaches xdg-open as one argument,
// untouched by any shell, whatever characters it holds. A stand-in xdg-open
// on PATH records what it was given.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "platform/gtk_dialogs.h"

namespace {

TEST(OpenAddressWithDesktop, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  TempFolder folder("ketra_open");
  const std::string record = folder.path + "/args.txt";
  const std::string tool = folder.path + "/xdg-open";
  std::ofstream(tool) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record << ".part'\nmv '" << record
                      << ".part' '" << record << "'\n";
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (folder.path + ":" + oldPath).c_str(), 1);

  // The address holds a semicolon, ${IFS}, command substitution, a pipe and both quote kinds. If a
  // shell parsed it, the touch would create the file the last check looks for.
  const std::string address = "https://example.org/a?b=1;touch${IFS}" + folder.path + "/pwned&c=$(id)|'\"";
  bool started = OpenAddressWithDesktop(address);
  // PATH is put back at once because setenv changes it for the whole test process.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(started);
  std::string args;
  // The tool may run after the call returns, so this polls for up to 5 seconds: 200 tries of 25
  // ms.
  for (int i = 0; i < 200 && args.empty(); ++i) {
    usleep(25000);
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    args = s.str();
  }
  // The record must read "1|" and then the address unchanged: exactly one argument.
  EXPECT_EQ(args, "1|" + address + "|");
  EXPECT_NE(access((folder.path + "/pwned").c_str(), F_OK), 0);
}

TEST(OpenAddressWithDesktop, ReportsAProgramThatCannotStart) {
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // With PATH naming a missing folder, xdg-open cannot be found, so the call must report false.
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(OpenAddressWithDesktop("https://example.org"));
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
