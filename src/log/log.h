// The trace log: one line per start-up, device and shutdown step, written to a
// plain-text file. Off unless the application enables it; the saver keeps it
// off, so no file appears. Depends on the platform message box.
#pragma once

#include <cstdio>

class Log {
 public:
  static constexpr int kBufferSize = 16380;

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

 private:
  bool enabled_ = false;
  bool open_ = false;
  std::FILE* file_ = nullptr;
  char buffer_[kBufferSize] = {};
};

// The one log of the process.
Log& TheLog();
