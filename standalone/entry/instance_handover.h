// Only one copy of the program per user session shows the filter window. The first copy creates the single-instance
// mutex owned; a second copy that finds it waits for its ownership (the first gives it up once its pipe server listens,
// when it renders without a window, or when it ends), hands its image paths to the first over the pipe and ends;
// when that fails it opens the paths itself. The mutex also keeps second copies from talking to the pipe at once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vl::ipc {
class InstanceLock;
}  // namespace vl::ipc

// Which window a second start may hand its paths to: one of the same user (the private folder sees to that), shown
// on the same display and working with the same settings home. A user with two sessions (two X servers, a nested
// one, a second settings home) has a window in each; a photo handed across would appear where its user does not
// look, or be saved with the other session's settings.
struct CHandoverSession {
  std::string display;                 // the display the window is shown on; empty: none
  std::filesystem::path settingsHome;  // the settings tree's home folder; empty: none

  // This process's session, from its environment as the window system and the settings read it.
  static CHandoverSession OfThisProcess();
  // A short name that tells sessions apart, for the names of the mutex and the pipe (a socket's path is short).
  std::string Key() const;
};

class CInstanceHandover {
 public:
  struct Settings {
    // The private folder of the mutex and the pipe; empty: the user's run-time folder for the program.
    std::filesystem::path folder;
    // The session whose window takes the paths; nothing: this process's.
    std::optional<CHandoverSession> session;
    // How long a second copy waits for a busy pipe, for its message to be written and for the running copy to
    // confirm it.
    int pipeWaitMilliseconds = 10000;
    // The pause of a second copy after it got the mutex: a fixed part and a random part below the spread.
    int pauseMilliseconds = 200;
    int pauseSpreadMilliseconds = 200;
  };

  enum class Role {
    Alone,   // the mutex could not be made: this copy takes no part in the hand-over
    First,   // this copy created the mutex and owns it
    Second,  // another copy holds the mutex: hand the paths over
  };

  // Opens the mutex. Null with Alone.
  static std::unique_ptr<CInstanceHandover> Create(const Settings& settings, Role& role);
  ~CInstanceHandover();
  CInstanceHandover(const CInstanceHandover&) = delete;
  CInstanceHandover& operator=(const CInstanceHandover&) = delete;

  // First copy: gives up ownership, so that waiting copies go on. Once only; later calls do nothing.
  void ReleaseMutex();
  bool IsMutexReleased() const { return released_; }
  // Where the first copy's pipe server listens.
  const std::filesystem::path& PipePath() const { return pipePath_; }

  // Second copy: waits without limit for the mutex, pauses, sends the paths (made absolute) and gives the mutex
  // up again. True when the running copy confirmed that it took them and was told that they are its own now.
  bool HandOver(const std::vector<std::u16string>& paths);

  // The byte the pipe server answers with once it has read a message whole.
  static constexpr char kTaken = 1;
  // The byte the sender answers that confirmation with: from then on the paths are the running copy's alone. A
  // sender that gave up before it read the confirmation opens them itself, and the running copy must not.
  static constexpr char kHandedOver = 2;

 private:
  CInstanceHandover(std::unique_ptr<vl::ipc::InstanceLock> mutex, std::filesystem::path pipePath,
                    const Settings& settings);

  std::unique_ptr<vl::ipc::InstanceLock> mutex_;
  std::filesystem::path pipePath_;
  Settings settings_;
  bool released_ = false;
};

// The path made absolute against the current folder, so that the copy that receives it (started elsewhere) finds
// the same file; an empty path, or one the current folder cannot be found for, stays as it is.
std::u16string MakeAbsolutePath(const std::u16string& path);
