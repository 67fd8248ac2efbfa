// How a program that shows windows through SDL ends when it is told to or loses its display. SIGTERM or SIGINT while a
// message box waits for an answer: the box goes at once and answers as its close button would, and the windows
// close as usual (SDL waited for the box deaf to the signal). The X server going away: the program ends at once (it
// spun for ever in SDL's shutdown, waiting for replies that could not come) and what a save had begun to write is
// removed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/os/child_processes.h"
#include "platform/os/temporary_files.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/window.h"

extern char** environ;

namespace vl::ui {
namespace {

intptr_t PlainProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// ThreadSanitizer holds back a signal that reaches a thread waiting in waitpid, as SDL's thread does for its box,
// until the wait returns: in its build the handler that asks the box to go runs only once the box has gone.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSignalsWaitForWaitpid = true;
#elif defined(__has_feature)
constexpr bool kSignalsWaitForWaitpid = __has_feature(thread_sanitizer);
#else
constexpr bool kSignalsWaitForWaitpid = false;
#endif

TEST(SdlProgramEndTest, ATerminationSignalClosesAMessageBoxAsItsCloseButtonWould) {
  std::unique_ptr<SdlBackend> backend = SdlBackend::Create();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  SetBackend(backend.get());
  MessageQueue::Current().SetEventSource(backend.get());
  RegisterWindowClass(WindowClass{u"SdlPlain", &PlainProc, 0});
  const pid_t showing = vl::os::CurrentThreadId();
  for (const int signal : {SIGTERM, SIGINT}) {
    // Sent while the box is up, or just before it is asked for, when the quit event is not read yet.
    for (const bool beforeTheBox : {false, true}) {
      if (!beforeTheBox && kSignalsWaitForWaitpid) continue;
      SCOPED_TRACE(testing::Message() << signal << (beforeTheBox ? " before the box" : " during the box"));
      const WindowHandle window = CreateWindowEx(0, u"SdlPlain", u"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10,
                                                 10, 300, 200, WindowHandle::None, 0, nullptr);
      std::atomic<bool> answered{false}, rescued{false};
      if (beforeTheBox) kill(getpid(), signal);
      std::thread sender([&] {
        if (!beforeTheBox) {
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          kill(getpid(), signal);
        }
        // A box that stays is ended here after a while, so that the test fails instead of hanging.
        for (int wait = 0; wait < 1000 && !answered; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (answered) return;
        rescued = true;
        for (const pid_t child : vl::os::ChildrenOfThread(showing)) vl::os::KillChild(child);
      });
      const int answer = MessageBox(window, u"Keep the changes?", u"Question", MB_YESNOCANCEL);
      answered = true;
      sender.join();
      EXPECT_EQ(answer, IDCANCEL);
      EXPECT_FALSE(rescued);
      // The quit request then closes the window.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) {
        Message message;
        while (PeekMessage(message, true)) DispatchMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_FALSE(IsWindow(window));
    }
  }
  SetBackend(nullptr);
  MessageQueue::Current().SetEventSource(nullptr);
}

// An X server of the test's own, which the test may end: ":N", or empty when Xvfb cannot be started.
class OwnXServer {
 public:
  OwnXServer() {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string readyFd = std::to_string(ready[1]);
    char name[] = "Xvfb";
    char displayFd[] = "-displayfd";
    char screen[] = "-screen";
    char screenNumber[] = "0";
    char size[] = "320x240x24";
    char noTcp[] = "-nolisten";
    char tcp[] = "tcp";
    char* arguments[] = {name, displayFd, const_cast<char*>(readyFd.c_str()), screen, screenNumber, size, noTcp,
                         tcp, nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, ready[0]);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&server_, name, &files, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    close(ready[1]);
    if (failed != 0) {
      server_ = 0;
      close(ready[0]);
      return;
    }
    // The server writes its display number and a line end once it listens (in two writes: the pipe must stay open
    // until the second, or the server ends).
    std::string display;
    char letter = 0;
    while (read(ready[0], &letter, 1) == 1 && letter != '\n') display += letter;
    close(ready[0]);
    if (!display.empty()) display_ = ":" + display;
  }
  ~OwnXServer() { End(); }
  const std::string& Display() const { return display_; }
  // Returns once the server has ended and closed its connections, also in a process forked from the one that
  // started it (a death test's), which cannot wait for it: there it waits until the server is a zombie.
  void End() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    if (waitpid(server_, nullptr, 0) != server_) {
      const std::string status = "/proc/" + std::to_string(server_) + "/stat";
      for (;;) {
        std::string line;
        std::getline(std::ifstream(status), line);
        const size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos || line.compare(nameEnd, 4, ") Z ") == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    server_ = 0;
  }

 private:
  pid_t server_ = 0;
  std::string display_;
};

// Puts a socket whose peer takes no more requests in place of the connection to the X server `display` (":N"): a
// request is then written without anything to read first, and the write fails with EPIPE (SIGPIPE), as when the
// server goes between the client's poll and its write. False when no such connection is found.
bool StopTheServerTakingRequests(const std::string& display) {
  const std::string socketName = "/tmp/.X11-unix/X" + display.substr(1);
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_un peer{};
    socklen_t size = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX) continue;
    // The path of the server's socket, or the same in the abstract namespace (a leading NUL).
    std::string path(peer.sun_path, size - offsetof(sockaddr_un, sun_path));
    path.erase(path.find_last_not_of('\0') + 1);
    if (path != socketName && path != '\0' + socketName) continue;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
    shutdown(ends[1], SHUT_RD);
    dup2(ends[0], fd);
    return true;
  }
  return false;
}

TEST(SdlProgramEndTest, ALostDisplayEndsTheProcessAtOnceAndRemovesWhatASaveBeganToWrite) {
  // The first look at the connection after the server has gone either reads its end, or writes a request into a
  // socket that takes none (SIGPIPE, which must not end the process before the save's temporary is removed).
  for (const bool writesFirst : {false, true}) {
    SCOPED_TRACE(writesFirst ? "a request written first" : "the connection read first");
    const std::filesystem::path folder = ::testing::TempDir() + "display-loss-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::filesystem::path temporary = folder / "photo.jpg.tmp-a1b2c3";
    std::ofstream(temporary) << "half a photo";

    OwnXServer server;
    if (server.Display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EXIT(
        {
          setenv("DISPLAY", server.Display().c_str(), 1);
          setenv("SDL_VIDEODRIVER", "x11", 1);
          std::unique_ptr<SdlBackend> backend = SdlBackend::Create();
          if (!backend) _exit(3);
          SetBackend(backend.get());
          MessageQueue::Current().SetEventSource(backend.get());
          RegisterWindowClass(WindowClass{u"SdlPlain", &PlainProc, 0});
          const WindowHandle window = CreateWindowEx(0, u"SdlPlain", u"Shown", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                                     10, 10, 200, 100, WindowHandle::None, 0, nullptr);
          const int ticket = vl::os::RegisterTemporaryFile(AT_FDCWD, temporary.c_str());
          vl::os::SetTemporaryFileRemovable(ticket, true);
          server.End();
          if (writesFirst) {
            if (!StopTheServerTakingRequests(server.Display())) _exit(5);
            SetWindowText(window, u"Renamed");
          }
          // The window's loop goes on: the next look at the connection ends the process.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (std::chrono::steady_clock::now() < deadline) {
            Message message;
            while (PeekMessage(message, true)) DispatchMessage(message);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          _exit(4);
        },
        ::testing::ExitedWithCode(1), "connection to the display was lost");
    EXPECT_FALSE(std::filesystem::exists(temporary));
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace vl::ui
