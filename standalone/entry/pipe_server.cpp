#include "standalone/entry/pipe_server.h"

#include <mutex>

#include "platform/ipc/local_socket.h"
#include "platform/ipc/private_folder.h"
#include "platform/os/event.h"
#include "platform/ui/loop/message_queue.h"
#include "standalone/entry/handover_message.h"
#include "standalone/entry/instance_handover.h"

namespace {

class ConnectionSource : public CHandoverMessage::CSource {
 public:
  ConnectionSource(vl::ipc::LocalConnection& connection, int timeout, const vl::ipc::StopSignal& stop)
      : connection_(connection), timeout_(timeout), stop_(stop) {}
  bool Read(void* data, size_t size) override {
    return connection_.Read(data, size, timeout_, &stop_) == vl::ipc::IoStatus::Done;
  }

 private:
  vl::ipc::LocalConnection& connection_;
  const int timeout_;
  const vl::ipc::StopSignal& stop_;
};

struct Delivery {
  std::vector<std::u16string> paths;
  bool delivered = false;
};

}  // namespace

// Shared by the server, the pipe thread and the posted messages, which may outlive the server in the queue.
struct CPipeServer::Shared {
  std::shared_ptr<vl::ui::MessageQueue> queue;
  ReceivedFilesHandler handler;
  std::mutex mutex;
  std::vector<std::shared_ptr<Delivery>> pending;

  // User-interface thread.
  void Deliver(const std::shared_ptr<Delivery>& delivery) {
    {
      std::lock_guard lock(mutex);
      if (delivery->delivered) return;
      delivery->delivered = true;
      std::erase(pending, delivery);
    }
    handler(delivery->paths);
  }
};

void RunFileListPipeServer(const std::filesystem::path& pipePath, const vl::ipc::StopSignal& stop,
                           vl::os::Event& ready, bool& listening,
                           int readTimeoutMilliseconds,
                           const std::function<void(std::vector<std::u16string>)>& callback) {
  const std::unique_ptr<vl::ipc::LocalListener> listener = vl::ipc::LocalListener::Create(pipePath);
  listening = listener != nullptr;
  ready.Set();
  if (!listener) return;
  const uint32_t user = vl::ipc::CurrentUserId();
  for (;;) {
    vl::ipc::IoStatus status{};
    const std::unique_ptr<vl::ipc::LocalConnection> client = listener->Accept(stop, status);
    if (!client) return;
    const auto peer = client->Peer();
    if (!peer || !vl::ipc::IsPeerAllowed(*peer, user)) continue;
    ConnectionSource source(*client, readTimeoutMilliseconds, stop);
    std::vector<std::u16string> paths;
    // Taken whole or not at all: the sender opens the paths itself when it gets no confirmation, so a message
    // cut short must not open some of them here as well.
    if (CHandoverMessage::Read(source, paths) != CHandoverMessage::Result::Complete) continue;
    // A sender that gave up waiting has opened its paths itself, although its message may still be read here
    // whole: the paths are opened here only once the sender has answered the confirmation. That answer follows
    // the confirmation at once, and is awaited even while the server stops, lest the paths be opened nowhere.
    char answer = 0;
    if (client->Write(&CInstanceHandover::kTaken, 1, readTimeoutMilliseconds) != vl::ipc::IoStatus::Done ||
        client->Read(&answer, 1, readTimeoutMilliseconds, nullptr) != vl::ipc::IoStatus::Done ||
        answer != CInstanceHandover::kHandedOver)
      continue;
    if (!paths.empty()) callback(std::move(paths));
  }
}

CPipeServer::CPipeServer(int readTimeoutMilliseconds) : readTimeout_(readTimeoutMilliseconds) {}

CPipeServer::~CPipeServer() { Stop(); }

bool CPipeServer::Start(const std::filesystem::path& pipePath, ReceivedFilesHandler handler) {
  Stop();
  shared_ = std::make_shared<Shared>();
  shared_->queue = vl::ui::MessageQueue::CurrentShared();
  shared_->handler = std::move(handler);
  stop_ = std::make_unique<vl::ipc::StopSignal>();
  // Held by both threads: the event may still be inside Set when the wait below returns.
  struct Startup {
    vl::os::Event ready{vl::os::Event::ResetMode::Manual};
    bool listening = false;
  };
  const auto startup = std::make_shared<Startup>();
  thread_ = std::thread([this, pipePath, startup] {
    RunFileListPipeServer(pipePath, *stop_, startup->ready, startup->listening, readTimeout_,
                          [this](std::vector<std::u16string> paths) { AddReceivedFiles(std::move(paths)); });
  });
  startup->ready.Wait(-1);
  if (!startup->listening) {
    thread_.join();
    return false;
  }
  return true;
}

void CPipeServer::AddReceivedFiles(std::vector<std::u16string> paths) {
  auto delivery = std::make_shared<Delivery>();
  delivery->paths = std::move(paths);
  {
    std::lock_guard lock(shared_->mutex);
    shared_->pending.push_back(delivery);
  }
  // When the queue has closed, Stop hands the paths over instead.
  shared_->queue->PostCall([shared = shared_, delivery] { shared->Deliver(delivery); });
}

void CPipeServer::Stop() {
  if (!thread_.joinable()) return;
  stop_->Set();
  thread_.join();
  std::vector<std::shared_ptr<Delivery>> pending;
  {
    std::lock_guard lock(shared_->mutex);
    pending = shared_->pending;
  }
  for (const auto& delivery : pending) shared_->Deliver(delivery);
}
