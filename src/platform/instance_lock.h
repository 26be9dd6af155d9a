// Single-instance locks: a per-user lock file in $XDG_RUNTIME_DIR (else the
// temporary folder) held with flock while a saver window or the configuration
// dialog exists. The kernel drops the lock when its process dies, so a stale
// file never blocks a new start.
#pragma once

#include <string>

class InstanceLock {
 public:
  explicit InstanceLock(std::string name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True while another process (or another lock object) holds this name.
  static bool IsHeldElsewhere(const std::string& name);
  // Takes the lock; false when someone else holds it.
  bool Acquire();
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

  static std::string PathFor(const std::string& name);

 private:
  std::string name_;
  int fd_ = -1;
};
