// A mutex shared by the processes of one user, in the form of the named mutex the single-instance logic is written
// against: it exists while any process holds it open, the process that creates it owns it from the start, and the
// others wait for its ownership. It is made of `flock` locks on files in a private folder: a shared lock on the
// presence file for each process that holds the mutex open, an exclusive lock on the owner file for its owner, and a
// short exclusive lock on a guard file while a process finds out whether it is the first.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace vl::ipc {

class InstanceLock {
 public:
  enum class Opened { New, Existing };

  // Opens the mutex `name` in `folder` (a private folder). When no process holds it open, it is created owned by
  // the caller (New); otherwise the caller holds it open without owning it (Existing). Null when its files cannot
  // be opened or locked; a link or anything but a regular file of the user in place of a file is refused.
  static std::unique_ptr<InstanceLock> Open(const std::filesystem::path& folder, std::string_view name,
                                            Opened& opened);

  // Gives up ownership first, then the presence.
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Waits without limit until this process owns the mutex; true then (also when it owned it already).
  bool Acquire();
  // Gives up ownership; nothing when not owned.
  void Release();
  bool IsOwned() const { return owned_; }

 private:
  InstanceLock(int presence, int owner, bool owned) : presence_(presence), owner_(owner), owned_(owned) {}

  int presence_;
  int owner_;
  bool owned_;
};

}  // namespace vl::ipc
