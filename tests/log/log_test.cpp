// The log: nothing is written unless it is enabled and open; the file holds
// the start and finish lines around the messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "log/log.h"

namespace {

// Returns the whole file as one string, so each test can compare the log's exact bytes, newlines
// included.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Log, DisabledLogCreatesNoFile) {
  // The process id in the name keeps test runs that happen at the same time from sharing one file.
  std::string path = "/tmp/ketra_log_disabled_" + std::to_string(getpid()) + ".txt";
  Log log;
  log.Write("before open");
  log.Open(path.c_str());
  log.Write("message");
  log.Close();
  // Open and Write on a log that was never enabled must not even create the file.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(Log, EnabledLogWritesLinesAndCutsLongMessages) {
  std::string path = "/tmp/ketra_log_enabled_" + std::to_string(getpid()) + ".txt";
  Log log;
  log.Enable();
  // Written while the log is enabled but not yet open, so this message must not appear in the
  // file.
  log.Write("not open yet");
  log.Open(path.c_str());
  log.Write("Create D3D_Device Complete");
  log.Write("%s %d", "value", 5);
  // A 20000-character message: the expected text keeps only its first Log::kBufferSize - 1
  // characters, so Write cuts each message to that length.
  log.Write("%s", std::string(20000, 'y').c_str());
  log.Close();
  // Written after Close, so the file must end with the finish line.
  log.Write("after close");
  std::string text = Slurp(path);
  unlink(path.c_str());
  // The start line is followed by an empty line, and each message, the cut one included, ends in a
  // single newline.
  std::string expected = "Log started\n\nCreate D3D_Device Complete\nvalue 5\n" +
                         std::string(Log::kBufferSize - 1, 'y') + "\nLog finished\n";
  EXPECT_EQ(text, expected);
}

TEST(Log, TheFileStopsGrowingAtItsLimit) {
  std::string path = "/tmp/ketra_log_full_" + std::to_string(getpid()) + ".txt";
  Log log;
  log.Enable();
  log.SetMaxBytes(200);
  for (int round = 0; round < 2; ++round) {  // a second Open starts counting again
    log.Open(path.c_str());
    for (int i = 0; i < 100; ++i) log.Write("Device was lost. %d", i);
    log.Close();
    std::string text = Slurp(path);
    EXPECT_LE(text.size(), 200u);
    // rfind with a start position of 0 can only match at the front, so this checks that the text
    // begins with the start line and the first two messages.
    EXPECT_EQ(text.rfind("Log started\n\nDevice was lost. 0\nDevice was lost. 1\n", 0), 0u) << text;
    // Once the limit is reached, the file ends with kFullLine and then the finish line, and the
    // whole file stays within 200 bytes.
    std::string end = std::string(Log::kFullLine) + "\nLog finished\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
  }
  unlink(path.c_str());
}

TEST(Log, UncreatableFileLeavesTheLogClosed) {
  setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
  Log log;
  log.Enable();
  log.Open("/nonexistent-folder/log.txt");
  EXPECT_FALSE(log.IsOpen());
  // A Write after a failed Open must return without writing anything.
  log.Write("ignored");
}

}  // namespace
