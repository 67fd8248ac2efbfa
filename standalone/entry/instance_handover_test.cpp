#include "standalone/entry/instance_handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/ipc/local_socket.h"
#include "platform/text/utf.h"
#include "standalone/entry/handover_message.h"

namespace {

using Paths = std::vector<std::u16string>;

class ConnectionSource : public CHandoverMessage::CSource {
 public:
  explicit ConnectionSource(vl::ipc::LocalConnection& connection) : connection_(connection) {}
  bool Read(void* data, size_t size) override {
    return connection_.Read(data, size, 10000, nullptr) == vl::ipc::IoStatus::Done;
  }

 private:
  vl::ipc::LocalConnection& connection_;
};

class InstanceHandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vl_handover_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    settings_.folder = pattern;
    settings_.pauseMilliseconds = 0;
    settings_.pauseSpreadMilliseconds = 0;
  }
  void TearDown() override { std::filesystem::remove_all(settings_.folder); }

  std::unique_ptr<CInstanceHandover> Create(CInstanceHandover::Role expected) {
    CInstanceHandover::Role role{};
    auto handover = CInstanceHandover::Create(settings_, role);
    EXPECT_EQ(role, expected);
    EXPECT_TRUE(handover);
    return handover;
  }

  CInstanceHandover::Settings settings_;
};

TEST_F(InstanceHandoverTest, TheFirstCopyOwnsTheMutexAndLaterOnesFindIt) {
  auto first = Create(CInstanceHandover::Role::First);
  auto second = Create(CInstanceHandover::Role::Second);
  EXPECT_EQ(first->PipePath(), settings_.folder / "quillmorenvelourettepipe");
  EXPECT_FALSE(first->IsMutexReleased());
  first->ReleaseMutex();
  first->ReleaseMutex();
  EXPECT_TRUE(first->IsMutexReleased());
  first.reset();
  second.reset();
  auto again = Create(CInstanceHandover::Role::First);
  CInstanceHandover::Role role{};
  settings_.folder /= "missing";
  EXPECT_FALSE(CInstanceHandover::Create(settings_, role));
  EXPECT_EQ(role, CInstanceHandover::Role::Alone);
}

TEST_F(InstanceHandoverTest, ASecondCopySendsAbsolutePathsAndWaitsForTheirConfirmation) {
  auto first = Create(CInstanceHandover::Role::First);
  auto listener = vl::ipc::LocalListener::Create(first->PipePath());
  ASSERT_TRUE(listener);
  for (const bool answer : {true, false}) {
    settings_.pipeWaitMilliseconds = answer ? 10000 : 20;
    auto second = Create(CInstanceHandover::Role::Second);
    Paths received;
    std::thread server([&] {
      vl::ipc::StopSignal stop;
      vl::ipc::IoStatus status{};
      auto client = listener->Accept(stop, status);
      ASSERT_TRUE(client);
      ConnectionSource source(*client);
      EXPECT_EQ(CHandoverMessage::Read(source, received), CHandoverMessage::Result::Complete);
      if (answer) {
        client->Write(&CInstanceHandover::kTaken, 1, 10000);
        // The sender tells that the paths are the running copy's now.
        char handedOver = 0;
        EXPECT_EQ(client->Read(&handedOver, 1, 10000, nullptr), vl::ipc::IoStatus::Done);
        EXPECT_EQ(handedOver, CInstanceHandover::kHandedOver);
      } else {
        // Keeps the connection open without answering until the sender has given up.
        char nothing;
        client->Read(&nothing, 1, -1, nullptr);
      }
    });
    // The first copy gives the mutex up once it listens; the second waits for it until then.
    first->ReleaseMutex();
    EXPECT_EQ(second->HandOver({u"relative/a.jpg", u"/abs/b.jpg"}), answer);
    server.join();
    const std::u16string current = vl::text::Utf8ToUtf16(std::filesystem::current_path().native());
    EXPECT_EQ(received, (Paths{current + u"/relative/a.jpg", u"/abs/b.jpg"}));
  }
}

TEST_F(InstanceHandoverTest, WithoutAListeningCopyOrWithinBoundsTheHandOverFails) {
  auto first = Create(CInstanceHandover::Role::First);
  first->ReleaseMutex();
  auto second = Create(CInstanceHandover::Role::Second);
  EXPECT_FALSE(second->HandOver({u"/a.jpg"}));
  // It gave the mutex up again: a third copy gets it.
  auto third = Create(CInstanceHandover::Role::Second);
  EXPECT_FALSE(third->HandOver({u"/a.jpg"}));
  // Too many paths for one message: not sent.
  auto listener = vl::ipc::LocalListener::Create(first->PipePath());
  ASSERT_TRUE(listener);
  EXPECT_FALSE(third->HandOver(Paths(CHandoverMessage::kMaxPaths + 1, u"/p")));
}

TEST(MakeAbsolutePath, ResolvesAgainstTheCurrentFolder) {
  const std::u16string current = vl::text::Utf8ToUtf16(std::filesystem::current_path().native());
  EXPECT_EQ(MakeAbsolutePath(u""), u"");
  EXPECT_EQ(MakeAbsolutePath(u"/x/y.jpg"), u"/x/y.jpg");
  EXPECT_EQ(MakeAbsolutePath(u"y.jpg"), current + u"/y.jpg");
  EXPECT_EQ(MakeAbsolutePath(u"\u5199/y.jpg"), current + u"/\u5199/y.jpg");
}

}  // namespace
