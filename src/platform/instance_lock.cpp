// Single-instance locks over flock (see instance_lock.h).
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

InstanceLock::InstanceLock(std::string name) : name_(std::move(name)) {}

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::PathFor(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  if (runtime != nullptr && runtime[0] == '/') {
    folder = runtime;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    folder += "/ketra3d-" + std::to_string(getuid());  // per user where the folder is shared
    mkdir(folder.c_str(), 0700);
  }
  // Names are window class names and captions: keep letters and digits only.
  std::string file = "ketra3d-";
  for (char c : name)
    file += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  return folder + "/" + file + ".lock";
}

bool InstanceLock::IsHeldElsewhere(const std::string& name) {
  int fd = open(PathFor(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
  close(fd);
  return held;
}

bool InstanceLock::Acquire() {
  if (fd_ >= 0) return true;
  int fd = open(PathFor(name_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing drops the lock; the file stays for the next start
  fd_ = -1;
}
