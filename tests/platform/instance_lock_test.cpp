// Single-instance locks: held, refused while held, free after release and
// after the holder dies.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../support/temp_folder.h"
#include "platform/instance_lock.h"

namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  // Each test points XDG_RUNTIME_DIR at its own fresh folder before any lock is made, so locks
  // from other tests or earlier runs cannot be seen.
  void SetUp() override {
    folder_ = MakeTempFolder("ketra_lock");
    ASSERT_FALSE(folder_.empty());
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  void TearDown() override { RemoveFolder(folder_); }
  std::string folder_;
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilRelease) {
  const std::string name = "Ketra 3D Saver";
  EXPECT_FALSE(InstanceLock::IsHeldElsewhere(name));
  InstanceLock first(name);
  ASSERT_TRUE(first.Acquire());
  EXPECT_TRUE(InstanceLock::IsHeldElsewhere(name));
  InstanceLock second(name);
  // A second lock object in the same process is refused too, so holding is per lock object, not
  // per process.
  EXPECT_FALSE(second.Acquire());
  EXPECT_FALSE(InstanceLock::IsHeldElsewhere("Other caption"));
  first.Release();
  EXPECT_FALSE(InstanceLock::IsHeldElsewhere(name));
  EXPECT_TRUE(second.Acquire());
}

TEST_F(InstanceLockTest, LockOfADeadProcessDoesNotBlock) {
  const std::string name = "Ketra 3D Saver";
  pid_t child = fork();
  if (child == 0) {
    InstanceLock held(name);
    // _exit never returns, so the lock's destructor and Release do not run in the child.
    held.Acquire();
    _exit(0);  // dies holding the lock; the file stays behind
  }
  int status = 0;
  // Waiting makes sure the child has died before the parent checks the lock.
  waitpid(child, &status, 0);
  EXPECT_FALSE(InstanceLock::IsHeldElsewhere(name));
  InstanceLock mine(name);
  EXPECT_TRUE(mine.Acquire());
}

}  // namespace
