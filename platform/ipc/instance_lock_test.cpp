/*
 * Tests InstanceLock in a fresh temporary folder for each test. It covers who creates and owns the
 * mutex, that the mutex lasts while any holder keeps it open, ownership passing to a waiter,
 * repeated Acquire and Release, and refusal of links and folders in place of lock files. Ownership
 * is also checked from outside by locking the owner file directly.
 */
#include "platform/ipc/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace vl::ipc {
namespace {

// Each InstanceLock opens its own files, so two of them in one process contend as two processes would.
class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vl_instance_lock_XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700, which gives the
    // private folder that Open expects.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The helper checks both that the result is non-null and that the Opened value is the expected
  // one. It still returns null on failure, so callers ASSERT before using the lock.
  std::unique_ptr<InstanceLock> Open(InstanceLock::Opened expected) {
    InstanceLock::Opened opened{};
    auto lock = InstanceLock::Open(folder_, "mutex", opened);
    EXPECT_TRUE(lock);
    EXPECT_EQ(opened, expected);
    return lock;
  }

  // Whether some holder has the owner file locked, seen from outside.
  bool OwnerFileLocked() {
    // The file is opened without O_CREAT, so it must already exist from an earlier Open.
    const int fd = ::open((folder_ / "mutex.owner").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    // flock locks on separate open files conflict even inside one process, so this non-blocking
    // try fails exactly while a holder has the owner lock. A successful try is dropped at once by
    // the close.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
  }

  std::filesystem::path folder_;
};

TEST_F(InstanceLockTest, TheFirstCreatesAndOwnsItAndLaterOnesFindItHeld) {
  auto first = Open(InstanceLock::Opened::New);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsOwned());
  EXPECT_TRUE(OwnerFileLocked());
  auto second = Open(InstanceLock::Opened::Existing);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->IsOwned());
  // Released, the mutex still exists while the first holds it open.
  first->Release();
  EXPECT_FALSE(OwnerFileLocked());
  auto third = Open(InstanceLock::Opened::Existing);
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->IsOwned());
  // It exists while anyone holds it open, not only its creator.
  first.reset();
  third.reset();
  // `second` still holds the mutex open, so `fourth` finds it Existing. Only once every holder is
  // gone does the next Open create it anew.
  auto fourth = Open(InstanceLock::Opened::Existing);
  second.reset();
  fourth.reset();
  auto fresh = Open(InstanceLock::Opened::New);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->IsOwned());
}

TEST_F(InstanceLockTest, AWaiterGetsOwnershipWhenTheOwnerReleasesItOrEnds) {
  for (const bool ownerEnds : {false, true}) {
    auto owner = Open(InstanceLock::Opened::New);
    auto waiter = Open(InstanceLock::Opened::Existing);
    ASSERT_TRUE(owner && waiter);
    std::atomic<bool> acquired{false};
    // Acquire blocks in this thread on the owner's exclusive lock until that lock is freed.
    std::thread waiting([&] { acquired = waiter->Acquire(); });
    EXPECT_FALSE(acquired.load());
    if (ownerEnds) {
      // Destroying the owner releases its ownership and closes its descriptors, which frees the
      // flock as an explicit Release does.
      owner.reset();
    } else {
      owner->Release();
    }
    waiting.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_TRUE(waiter->IsOwned());
    EXPECT_TRUE(OwnerFileLocked());
    waiter.reset();
    // In the ownerEnds case `owner` is already null, so this reset does nothing.
    owner.reset();
    EXPECT_FALSE(OwnerFileLocked());
  }
}

TEST_F(InstanceLockTest, ReleaseAndAcquireAreIdempotent) {
  auto lock = Open(InstanceLock::Opened::New);
  ASSERT_TRUE(lock);
  // Acquire on a mutex it already owns returns true without locking again; the second Release does
  // nothing.
  EXPECT_TRUE(lock->Acquire());
  lock->Release();
  lock->Release();
  EXPECT_FALSE(lock->IsOwned());
  EXPECT_TRUE(lock->Acquire());
  EXPECT_TRUE(lock->IsOwned());
}

TEST_F(InstanceLockTest, ALinkInPlaceOfALockFileIsNeverFollowed) {
  const std::filesystem::path target = folder_ / "victim";
  std::ofstream(target) << "keep";
  for (const char* name : {"mutex", "mutex.owner", "mutex.guard"}) {
    // An earlier Open creates the guard and owner files before the check fails, so a real file may
    // already stand where the link goes.
    std::filesystem::remove_all(folder_ / name);
    std::filesystem::create_symlink(target, folder_ / name);
    InstanceLock::Opened opened{};
    EXPECT_FALSE(InstanceLock::Open(folder_, "mutex", opened)) << name;
    std::filesystem::remove(folder_ / name);
  }
  std::ifstream in(target);
  std::string text;
  in >> text;
  // The target's contents are unchanged: the link was never opened through.
  EXPECT_EQ(text, "keep");
  // A folder in place of a lock file is refused as well.
  std::filesystem::remove(folder_ / "mutex.owner");
  // A directory cannot be opened read-write, and it is not a regular file either, so Open fails.
  std::filesystem::create_directory(folder_ / "mutex.owner");
  InstanceLock::Opened opened{};
  EXPECT_FALSE(InstanceLock::Open(folder_, "mutex", opened));
}

}  // namespace
}  // namespace vl::ipc
