// The trace log (see log.h). The only failure it reports is a file that cannot
// be created, through the platform message box.
#include "log/log.h"

#include <cstdarg>
#include <cstring>

#include "platform/message_box.h"

Log& TheLog() {
  static Log log;
  return log;
}

void Log::Open(const char* fileName) {
  if (!enabled_) return;
  open_ = false;
  file_ = std::fopen(fileName, "w");
  if (file_ == nullptr) {
    ShowMessageBox("Warning", "Cant create log  file", MessageBoxKind::kWarning);
    return;
  }
  open_ = true;
  written_ = 0;
  full_ = false;
  Write("Log started");
  Write("%s", "");
}

void Log::Write(const char* format, ...) {
  if (!enabled_ || !open_) return;
  va_list args;
  va_start(args, format);
  // At most kBufferSize - 1 characters and the terminator.
  std::vsnprintf(buffer_, sizeof(buffer_), format, args);
  va_end(args);
  if (full_) return;
  // Room is kept for the full notice and the closing line.
  long reserve = static_cast<long>(std::strlen(kFullLine) + std::strlen("Log finished") + 2);
  if (written_ + static_cast<long>(std::strlen(buffer_)) + 1 > maxBytes_ - reserve) {
    Put(kFullLine);
    full_ = true;
    return;
  }
  Put(buffer_);
}

void Log::Put(const char* line) {
  std::fputs(line, file_);
  std::fputc('\n', file_);
  written_ += static_cast<long>(std::strlen(line)) + 1;
}

void Log::Close() {
  if (!enabled_ || !open_) return;
  Put("Log finished");
  std::fclose(file_);
  file_ = nullptr;
  open_ = false;
}
