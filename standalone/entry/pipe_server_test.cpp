#include "standalone/entry/pipe_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "platform/ipc/local_socket.h"
#include "platform/ui/loop/message_queue.h"
#include "standalone/entry/handover_message.h"
#include "standalone/entry/instance_handover.h"

namespace {

using Paths = std::vector<std::u16string>;

// The user-interface thread of each test is a thread of its own, with an empty queue.
void RunOnFreshThread(const std::function<void()>& body) { std::thread(body).join(); }

class PipeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vl_pipe_server_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    pipe_ = folder_ / "pipe";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // How a client ends its part after writing the message.
  enum class Ending { Answer, CloseUnread, CloseUnanswered };

  // Sends the bytes as a client and returns whether the server confirmed them.
  bool Send(const std::string& bytes, Ending ending = Ending::Answer) {
    vl::ipc::ConnectStatus status{};
    auto pipe = vl::ipc::ConnectLocal(pipe_, 10000, status);
    EXPECT_TRUE(pipe);
    if (!pipe) return false;
    EXPECT_EQ(pipe->Write(bytes.data(), bytes.size(), 10000), vl::ipc::IoStatus::Done);
    if (ending == Ending::CloseUnread) return false;
    char answer = 0;
    const bool confirmed =
        pipe->Read(&answer, 1, 10000, nullptr) == vl::ipc::IoStatus::Done && answer == CInstanceHandover::kTaken;
    if (confirmed && ending == Ending::Answer) {
      EXPECT_EQ(pipe->Write(&CInstanceHandover::kHandedOver, 1, 10000), vl::ipc::IoStatus::Done);
    }
    return confirmed;
  }

  static std::string Message(const Paths& paths) {
    std::string bytes;
    EXPECT_TRUE(CHandoverMessage::Encode(paths, bytes));
    return bytes;
  }

  std::filesystem::path folder_;
  std::filesystem::path pipe_;
};

TEST_F(PipeServerTest, ReceivedPathsReachTheStartingThreadInsideItsMessage) {
  RunOnFreshThread([&] {
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<Paths> handled;
    CPipeServer server;
    ASSERT_TRUE(server.Start(pipe_, [&](const Paths& paths) {
      EXPECT_EQ(std::this_thread::get_id(), uiThread);
      handled.push_back(paths);
    }));
    bool confirmed = false;
    std::thread client([&] { confirmed = Send(Message({u"/a.jpg", u"/b.jpg"})); });
    vl::ui::Message message;
    ASSERT_EQ(vl::ui::GetMessage(message), 1);
    EXPECT_EQ(message.message, vl::ui::kMsgCall);
    // Nothing reaches the thread's structures before its loop dispatches the message.
    EXPECT_TRUE(handled.empty());
    vl::ui::DispatchMessage(message);
    client.join();
    EXPECT_TRUE(confirmed);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], (Paths{u"/a.jpg", u"/b.jpg"}));
    server.Stop();
  });
}

TEST_F(PipeServerTest, MessagesThatAreCutStalledOrOversizedAreDroppedUnanswered) {
  RunOnFreshThread([&] {
    std::vector<Paths> handled;
    // A short time-out: the stalled client is given up on quickly.
    CPipeServer server(20);
    ASSERT_TRUE(server.Start(pipe_, [&](const Paths& paths) { handled.push_back(paths); }));
    const std::string whole = Message({u"/a.jpg", u"/b.jpg"});
    std::string oversized(4, '\0');
    oversized[0] = 0x01;
    oversized[1] = 0x10;  // 4097 paths
    // The peer ends inside the second path.
    EXPECT_FALSE(Send(whole.substr(0, whole.size() - 2), Ending::CloseUnread));
    // The peer stalls inside the second path and waits for an answer that never comes.
    EXPECT_FALSE(Send(whole.substr(0, whole.size() - 2)));
    EXPECT_FALSE(Send(oversized));
    // The server still serves the next client.
    EXPECT_TRUE(Send(Message({u"/c.jpg"})));
    server.Stop();
    // Stop hands over what was confirmed but not yet dispatched.
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], Paths{u"/c.jpg"});
    // The message still in the queue finds its paths handed over already.
    vl::ui::Message message;
    while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
    EXPECT_EQ(handled.size(), 1u);
  });
}

// A second copy that gave up waiting opens its paths itself: the window must not open them as well, although the
// message may still be read whole after the sender has gone.
TEST_F(PipeServerTest, PathsOfASenderThatGaveUpAreNotOpened) {
  RunOnFreshThread([&] {
    std::vector<Paths> handled;
    CPipeServer server(200);
    ASSERT_TRUE(server.Start(pipe_, [&](const Paths& paths) { handled.push_back(paths); }));
    EXPECT_FALSE(Send(Message({u"/gave-up-before-the-answer.jpg"}), Ending::CloseUnread));
    EXPECT_TRUE(Send(Message({u"/read-the-answer-but-never-said-so.jpg"}), Ending::CloseUnanswered));
    EXPECT_TRUE(Send(Message({u"/handed-over.jpg"})));
    server.Stop();
    vl::ui::Message message;
    while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
    EXPECT_EQ(handled, std::vector<Paths>{Paths{u"/handed-over.jpg"}});
  });
}

TEST_F(PipeServerTest, AStartThatCannotListenReportsIt) {
  std::filesystem::create_directory(pipe_);
  CPipeServer server;
  EXPECT_FALSE(server.Start(pipe_, [](const Paths&) {}));
  server.Stop();
}

TEST_F(PipeServerTest, AnEmptyMessageIsConfirmedWithoutAnythingToHandle) {
  RunOnFreshThread([&] {
    int handled = 0;
    CPipeServer server;
    ASSERT_TRUE(server.Start(pipe_, [&](const Paths&) { ++handled; }));
    EXPECT_TRUE(Send(Message({})));
    server.Stop();
    EXPECT_EQ(handled, 0);
    // Stopped, it no longer listens.
    vl::ipc::ConnectStatus status{};
    EXPECT_FALSE(vl::ipc::ConnectLocal(pipe_, 20, status));
    EXPECT_EQ(status, vl::ipc::ConnectStatus::NoServer);
  });
}

}  // namespace
