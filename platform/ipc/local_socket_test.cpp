/*
 * Tests the local socket layer on real sockets inside a fresh temporary folder per test. The tests
 * cover the peer user check, byte exchange in both directions with peer identity, and the ways a
 * read or an accept ends. They also cover what connecting finds when no listener is there, how
 * links in place of the socket are treated, and which paths are refused. Each fixture test builds
 * a listener on `path_` first and then pairs a client with the server end through `Connect`.
 */
#include "platform/ipc/local_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ipc/private_folder.h"

namespace vl::ipc {
namespace {

// Time-outs are kept short: the tests wait for them to pass, they never measure them.
constexpr int kShort = 20;
// Bounds the waits that are expected to succeed, so a slow machine does not turn a pass into a
// time-out.
constexpr int kLong = 10000;

// Gives each test its own mkdtemp folder, so listeners never collide on a socket path, and removes
// it with everything inside afterwards.
class LocalSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vl_local_socket_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The socket path the tests use; nothing exists there until a listener or the test creates it.
    path_ = folder_ / "pipe";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A client and the server's end of its connection.
  std::pair<std::unique_ptr<LocalConnection>, std::unique_ptr<LocalConnection>> Connect(LocalListener& listener) {
    // The client connects first and the accept runs afterwards; the connection waits in the
    // listener's queue until `Accept` takes it, so one thread is enough.
    ConnectStatus status{};
    auto client = ConnectLocal(path_, kLong, status);
    EXPECT_EQ(status, ConnectStatus::Connected);
    StopSignal stop;
    IoStatus accepted{};
    auto server = listener.Accept(stop, accepted);
    EXPECT_EQ(accepted, IoStatus::Done);
    return {std::move(client), std::move(server)};
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// In these four cases a peer passes only when its user id equals the given own id; the process id
// 42 is the same in each case.
TEST(PeerCheck, OnlyTheSameUserMayTalk) {
  EXPECT_TRUE(IsPeerAllowed({1000, 42}, 1000));
  EXPECT_FALSE(IsPeerAllowed({0, 42}, 1000));
  EXPECT_FALSE(IsPeerAllowed({1001, 42}, 1000));
  EXPECT_FALSE(IsPeerAllowed({1000, 42}, 0));
}

TEST_F(LocalSocketTest, BytesTravelBothWaysAndEachEndKnowsTheOther) {
  auto listener = LocalListener::Create(path_);
  ASSERT_TRUE(listener);
  auto [client, server] = Connect(*listener);
  ASSERT_TRUE(client && server);
  const std::string sent = "hand-over";
  EXPECT_EQ(client->Write(sent.data(), sent.size(), kLong), IoStatus::Done);
  std::string received(sent.size(), '\0');
  // A null stop signal means the read can end only on completion, time-out or close.
  EXPECT_EQ(server->Read(received.data(), received.size(), kLong, nullptr), IoStatus::Done);
  EXPECT_EQ(received, sent);
  const char answer = 1;
  EXPECT_EQ(server->Write(&answer, 1, kLong), IoStatus::Done);
  char got = 0;
  EXPECT_EQ(client->Read(&got, 1, kLong, nullptr), IoStatus::Done);
  EXPECT_EQ(got, 1);
  // Both ends live in this one process, so each must report this process's user and pid as its
  // peer.
  for (const auto* end : {client.get(), server.get()}) {
    const auto peer = end->Peer();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->userId, CurrentUserId());
    EXPECT_EQ(peer->processId, ::getpid());
  }
}

TEST_F(LocalSocketTest, AReadEndsOnTimeOutPeerCloseOrStop) {
  auto listener = LocalListener::Create(path_);
  ASSERT_TRUE(listener);
  auto [client, server] = Connect(*listener);
  ASSERT_TRUE(client && server);
  char buffer[8];
  // Part of what is asked arrives, then the peer stalls.
  ASSERT_EQ(client->Write("abc", 3, kLong), IoStatus::Done);
  // Only 3 of the 8 requested bytes arrive, so the read reports a time-out and not a short
  // success: a read finishes only when the whole buffer is filled.
  EXPECT_EQ(server->Read(buffer, sizeof(buffer), kShort, nullptr), IoStatus::TimedOut);
  StopSignal stop;
  stop.Set();
  EXPECT_TRUE(stop.IsSet());
  // The signal is set before the call, so the read must stop instead of waiting out the long
  // time-out.
  EXPECT_EQ(server->Read(buffer, sizeof(buffer), kLong, &stop), IoStatus::Stopped);
  ASSERT_EQ(client->Write("de", 2, kLong), IoStatus::Done);
  client.reset();
  // At most 5 bytes were written in total, fewer than the 8 asked for, so the read can end only
  // because the client closed.
  EXPECT_EQ(server->Read(buffer, sizeof(buffer), kLong, nullptr), IoStatus::Closed);
  // Writing towards an end whose peer has gone is reported as Closed.
  EXPECT_EQ(server->Write("x", 1, kLong), IoStatus::Closed);
}

TEST_F(LocalSocketTest, StopEndsAWaitingAccept) {
  auto listener = LocalListener::Create(path_);
  ASSERT_TRUE(listener);
  StopSignal stop;
  // The stopper may set the signal before or after `Accept` starts waiting; either way the accept
  // must end with Stopped and no connection.
  std::thread stopper([&] { stop.Set(); });
  IoStatus status{};
  EXPECT_FALSE(listener->Accept(stop, status));
  EXPECT_EQ(status, IoStatus::Stopped);
  stopper.join();
}

TEST_F(LocalSocketTest, NoServerWhenNothingListens) {
  ConnectStatus status{};
  // The path does not exist yet, and that counts as no server.
  EXPECT_FALSE(ConnectLocal(path_, kShort, status));
  EXPECT_EQ(status, ConnectStatus::NoServer);
  // A socket left behind by a listener that ended.
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The mkdtemp path plus "/pipe" is short enough for `sun_path`, so the copy fits.
  std::strcpy(address.sun_path, path_.c_str());
  // Binding creates the socket file; closing without listening leaves an entry on disk that
  // nothing accepts on.
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(stale);
  EXPECT_FALSE(ConnectLocal(path_, kShort, status));
  EXPECT_EQ(status, ConnectStatus::NoServer);
  // A new listener replaces the stale entry, and its end removes it.
  {
    auto listener = LocalListener::Create(path_);
    ASSERT_TRUE(listener);
    EXPECT_TRUE(ConnectLocal(path_, kShort, status));
  }
  // `symlink_status` does not follow links, so even a dangling entry left at the path would make
  // this fail.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path_)));
}

TEST_F(LocalSocketTest, ALinkInPlaceOfTheSocketIsNeverFollowed) {
  // A client does not reach a listener through a link.
  const std::filesystem::path real = folder_ / "real";
  auto listener = LocalListener::Create(real);
  ASSERT_TRUE(listener);
  // `path_` becomes a link that points at a working listener's socket.
  std::filesystem::create_symlink(real, path_);
  ConnectStatus status{};
  EXPECT_FALSE(ConnectLocal(path_, kShort, status));
  EXPECT_EQ(status, ConnectStatus::NoServer);
  // A listener removes the link, not what it points to.
  const std::filesystem::path victim = folder_ / "victim";
  std::ofstream(victim) << "keep";
  std::filesystem::remove(path_);
  std::filesystem::create_symlink(victim, path_);
  // A listener created on a link must replace the link itself; the checks below show the target
  // file keeps its 4 bytes "keep".
  auto replacing = LocalListener::Create(path_);
  ASSERT_TRUE(replacing);
  EXPECT_TRUE(std::filesystem::is_regular_file(victim));
  EXPECT_EQ(std::filesystem::file_size(victim), 4u);
  // After the replacement the entry at `path_` is a socket itself, not a link.
  EXPECT_TRUE(std::filesystem::is_socket(std::filesystem::symlink_status(path_)));
}

TEST_F(LocalSocketTest, RefusesPathsTooLongForASocketAndFoldersInPlace) {
  // The folder path plus 120 characters exceeds the 108 bytes of a Linux `sun_path`, so the
  // listener must refuse it.
  EXPECT_FALSE(LocalListener::Create(folder_ / std::string(120, 'p')));
  std::filesystem::create_directory(path_);
  // A folder sits where the socket would go, and the listener refuses it instead of removing it.
  EXPECT_FALSE(LocalListener::Create(path_));
  ConnectStatus status{};
  EXPECT_FALSE(ConnectLocal(folder_ / std::string(120, 'p'), kShort, status));
}

}  // namespace
}  // namespace vl::ipc
