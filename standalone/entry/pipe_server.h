// The pipe server of the copy that shows the filter window: a thread that takes the hand-over messages of later
// copies one after another, checks that each comes from the same user and arrived whole and within its time-outs,
// confirms it to the sender and passes its paths to the user-interface thread inside a posted message. It runs
// from just before the filter window's modal loop to just after it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vl::ipc {
class StopSignal;
}  // namespace vl::ipc
namespace vl::os {
class Event;
}  // namespace vl::os

class CPipeServer {
 public:
  // Runs on the thread that started the server, with the paths of one message in the order sent.
  using ReceivedFilesHandler = std::function<void(const std::vector<std::u16string>& paths)>;

  // Each field of a message (the count, a length, a text) must arrive within the time-out.
  explicit CPipeServer(int readTimeoutMilliseconds = 10000);
  // Stops the server when it runs.
  ~CPipeServer();
  CPipeServer(const CPipeServer&) = delete;
  CPipeServer& operator=(const CPipeServer&) = delete;

  // User-interface thread: starts the pipe thread at `pipePath` and returns once it listens, or has found that it
  // cannot (false; later copies then run on their own). The handler runs when this thread's loop dispatches the
  // message that carries the paths.
  bool Start(const std::filesystem::path& pipePath, ReceivedFilesHandler handler);
  // User-interface thread: ends the pipe thread and waits for it. Messages it confirmed whose posted message has
  // not been dispatched yet are handled here, so that no path the server took is lost.
  void Stop();

 private:
  struct Shared;

  // Pipe thread: the paths of one message go to the user-interface thread.
  void AddReceivedFiles(std::vector<std::u16string> paths);

  const int readTimeout_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<vl::ipc::StopSignal> stop_;
  std::thread thread_;
};

// The pipe thread's loop: listens at `pipePath`, sets `listening` and signals `ready` (also when it cannot listen,
// then returning at once), and serves one client after another until `stop` is set. A message from another user, a
// message beyond the bounds and one that does not arrive whole are dropped unanswered; every other is confirmed, and
// once the sender has answered the confirmation the callback receives its paths.
void RunFileListPipeServer(const std::filesystem::path& pipePath, const vl::ipc::StopSignal& stop,
                           vl::os::Event& ready, bool& listening, int readTimeoutMilliseconds,
                           const std::function<void(std::vector<std::u16string>)>& callback);
