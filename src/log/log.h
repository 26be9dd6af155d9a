// The trace log: one line per start-up, device and shutdown step, written to a
// plain-text file. Off unless the application enables it; the saver keeps it
// off, so no file appears. Depends on the platform message box.
#pragma once

#include <cstdio>

class Log {
 public:
  static constexpr int kBufferSize = 16380;
  // A file never grows past this: a step that repeats every frame (a lost
  // device) would otherwise fill the disk over a night.
  static constexpr long kDefaultMaxBytes = 1L << 20;
  static constexpr const char* kFullLine = "Log full: later lines are left out.";

  void Enable() { enabled_ = true; }
  // Hands over the application's logging switch (Enable only when it is on).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  bool IsOpen() const { return open_; }

  // Truncates and opens fileName; shows a warning box when that fails.
  void Open(const char* fileName);
  // printf-style; longer messages are cut to the buffer.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Close();
  // The file's size limit, including the closing lines (takes effect at Open).
  void SetMaxBytes(long bytes) { maxBytes_ = bytes; }

 private:
  void Put(const char* line);

  bool enabled_ = false;
  bool open_ = false;
  std::FILE* file_ = nullptr;
  char buffer_[kBufferSize] = {};
  long maxBytes_ = kDefaultMaxBytes;
  long written_ = 0;
  bool full_ = false;
};

// The one log of the process.
Log& TheLog();
