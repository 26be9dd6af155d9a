// The trace log (see log.h). The only failure it reports is a file that cannot
// be created, through the platform message box.
#include "log/log.h"

#include <cstdarg>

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
  std::fputs(buffer_, file_);
  std::fputc('\n', file_);
}

void Log::Close() {
  if (!enabled_ || !open_) return;
  Write("Log finished");
  std::fclose(file_);
  file_ = nullptr;
  open_ = false;
}
