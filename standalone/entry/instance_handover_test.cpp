/*
 * Runs the single-instance hand-over against a real mutex and local socket kept in a fresh
 * temporary folder per test. It checks which role each Create call gets, that each session of the
 * user has a mutex and pipe of its own, how a session is read from the environment, and the
 * send-and-confirm exchange of a second copy with a listening first copy. The fixture sets no
 * pause and a fixed session, so the names and timings do not depend on the display or home folder
 * of the machine the tests run on.
 */
#include "standalone/entry/instance_handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "platform/ipc/local_socket.h"
#include "platform/os/testing/scoped_environment.h"
#include "platform/text/utf.h"
#include "standalone/entry/handover_message.h"

namespace {

using Paths = std::vector<std::u16string>;

// Feeds the message reader from a socket connection; each read waits up to 10000 ms, as a slow
// sender may still be writing.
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
    // mkdtemp fills in the X's in place, so `pattern` then holds the name of the folder it
    // created.
    char pattern[] = "/tmp/vl_handover_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    settings_.folder = pattern;
    settings_.pauseMilliseconds = 0;
    settings_.pauseSpreadMilliseconds = 0;
    // A fixed session keeps the key, and with it the mutex and pipe names, the same in every
    // environment.
    settings_.session = CHandoverSession{":71", "/home/u/.config"};
  }
  void TearDown() override { std::filesystem::remove_all(settings_.folder); }

  // Records a wrong role or a null result as a failure but still returns what Create gave, so
  // callers that go on must be able to take null.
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
  // The pipe is named from the fixed prefix, a dash and the session key, inside the configured
  // folder.
  EXPECT_EQ(first->PipePath(), settings_.folder / ("quillmorenvelourettepipe-" + settings_.session->Key()));
  EXPECT_FALSE(first->IsMutexReleased());
  first->ReleaseMutex();
  // The second call does nothing; the released flag stays true.
  first->ReleaseMutex();
  EXPECT_TRUE(first->IsMutexReleased());
  // With both handles gone the next Create finds no mutex and is First again.
  first.reset();
  second.reset();
  auto again = Create(CInstanceHandover::Role::First);
  CInstanceHandover::Role role{};
  // A folder that does not exist: the mutex cannot be opened, so Create gives null and Alone.
  settings_.folder /= "missing";
  EXPECT_FALSE(CInstanceHandover::Create(settings_, role));
  EXPECT_EQ(role, CInstanceHandover::Role::Alone);
}

// One user, several sessions: each display and each settings home has a window of its own, and a copy started there
// hands its photos to that window only.
TEST_F(InstanceHandoverTest, EachSessionOfTheUserHasItsOwnMutexAndPipe) {
  // The last session's display and home run together into the same text as the first's; the
  // separating step in Key keeps their names apart.
  const CHandoverSession sessions[] = {
      {":71", "/home/u/.config"}, {":72", "/home/u/.config"}, {":71", "/tmp/other/.config"},
      {"", "/home/u/.config"},    {"", ""},                   {":7", "1/home/u/.config"},
  };
  std::vector<std::unique_ptr<CInstanceHandover>> firsts;
  std::vector<std::filesystem::path> pipes;
  for (const CHandoverSession& session : sessions) {
    settings_.session = session;
    firsts.push_back(Create(CInstanceHandover::Role::First));
    ASSERT_TRUE(firsts.back());
    pipes.push_back(firsts.back()->PipePath());
  }
  for (size_t index = 0; index < pipes.size(); ++index) {
    // All six pipe paths differ from each other.
    for (size_t other = index + 1; other < pipes.size(); ++other) EXPECT_NE(pipes[index], pipes[other]);
  }
  // A start in a session that has its window finds that window's mutex.
  for (size_t index = 0; index < std::size(sessions); ++index) {
    // Every first copy is still held in `firsts`, so each Create finds its session's mutex and is
    // Second, with the same pipe path.
    settings_.session = sessions[index];
    const auto second = Create(CInstanceHandover::Role::Second);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->PipePath(), pipes[index]);
  }
}

TEST_F(InstanceHandoverTest, TheSessionIsTheDisplayAndTheSettingsHomeAsTheProgramFindsThem) {
  // A home folder and a link to it, so that the link's spelling can be shown to lead to the same
  // settings home.
  const std::filesystem::path home = settings_.folder / "home";
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directory_symlink(home, settings_.folder / "link");
  const struct {
    const char* display;
    const char* wayland;
    const char* configHome;
    const char* home;
    CHandoverSession session;
  } cases[] = {
      {":71", nullptr, nullptr, "home", {":71|", "home/.config"}},
      {":71", "", "relative", "home/", {":71|", "home/.config"}},
      {nullptr, "wayland-0", nullptr, "link", {"|wayland-0", "home/.config"}},
      {"", nullptr, "link/.config/", "elsewhere", {"", "home/.config"}},
      {nullptr, nullptr, "missing", "elsewhere", {"", "missing"}},
      {nullptr, nullptr, nullptr, nullptr, {"", ""}},
  };
  for (const auto& c : cases) {
    // A null name leaves the variable out, "relative" stays a relative value, and any other name
    // is placed in the temporary folder.
    const auto inFolder = [&](const char* name) -> std::optional<std::string> {
      if (!name) return std::nullopt;
      return std::string(name) == "relative" ? name : (settings_.folder / name).string();
    };
    const std::optional<std::string> configHome = inFolder(c.configHome);
    const std::optional<std::string> homeValue = inFolder(c.home);
    using vl::os::testing::ScopedEnvironment;
    ScopedEnvironment display("DISPLAY", c.display);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedEnvironment xdg("XDG_CONFIG_HOME", configHome ? configHome->c_str() : nullptr);
    ScopedEnvironment homeVariable("HOME", homeValue ? homeValue->c_str() : nullptr);
    // The cases show a relative XDG_CONFIG_HOME giving way to HOME/.config, a trailing slash and a
    // link both leading to the one home, a missing folder kept as given, and an empty
    // WAYLAND_DISPLAY still giving ":71|".
    const CHandoverSession found = CHandoverSession::OfThisProcess();
    const std::string where = std::string(c.display ? c.display : "-") + " " + (c.home ? c.home : "-");
    EXPECT_EQ(found.display, c.session.display) << where;
    // Expected homes are given relative to the temporary folder; an empty one stays empty.
    EXPECT_EQ(found.settingsHome,
              c.session.settingsHome.empty() ? std::filesystem::path() : settings_.folder / c.session.settingsHome)
        << where;
  }
}

TEST_F(InstanceHandoverTest, ASecondCopySendsAbsolutePathsAndWaitsForTheirConfirmation) {
  auto first = Create(CInstanceHandover::Role::First);
  // The test stands in for the first copy's pipe server.
  auto listener = vl::ipc::LocalListener::Create(first->PipePath());
  ASSERT_TRUE(listener);
  for (const bool answer : {true, false}) {
    // In the second round the server never answers, and a 20 ms wait lets the sender give up
    // quickly.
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
        // kTaken is written only after the whole message was read.
        client->Write(&CInstanceHandover::kTaken, 1, 10000);
        // The sender tells that the paths are the running copy's now.
        char handedOver = 0;
        EXPECT_EQ(client->Read(&handedOver, 1, 10000, nullptr), vl::ipc::IoStatus::Done);
        EXPECT_EQ(handedOver, CInstanceHandover::kHandedOver);
      } else {
        // Keeps the connection open without answering until the sender has given up.
        char nothing;
        // A wait of -1, so the server stays put while the sender's 20 ms run out.
        client->Read(&nothing, 1, -1, nullptr);
      }
    });
    // The first copy gives the mutex up once it listens; the second waits for it until then.
    first->ReleaseMutex();
    // True only when both answer bytes were exchanged.
    EXPECT_EQ(second->HandOver({u"relative/a.jpg", u"/abs/b.jpg"}), answer);
    server.join();
    const std::u16string current = vl::text::Utf8ToUtf16(std::filesystem::current_path().native());
    // The message arrived whole in both rounds, the relative path resolved against the current
    // folder, so a false result comes from the missing answer alone.
    EXPECT_EQ(received, (Paths{current + u"/relative/a.jpg", u"/abs/b.jpg"}));
  }
}

TEST_F(InstanceHandoverTest, WithoutAListeningCopyOrWithinBoundsTheHandOverFails) {
  auto first = Create(CInstanceHandover::Role::First);
  first->ReleaseMutex();
  auto second = Create(CInstanceHandover::Role::Second);
  // Nothing listens on the pipe path, so the connection fails; the mutex is given up all the same.
  EXPECT_FALSE(second->HandOver({u"/a.jpg"}));
  // It gave the mutex up again: a third copy gets it.
  auto third = Create(CInstanceHandover::Role::Second);
  EXPECT_FALSE(third->HandOver({u"/a.jpg"}));
  // Too many paths for one message: not sent.
  auto listener = vl::ipc::LocalListener::Create(first->PipePath());
  ASSERT_TRUE(listener);
  // Encode refuses 4097 paths before any connection is made, so even with a listener nothing is
  // sent.
  EXPECT_FALSE(third->HandOver(Paths(CHandoverMessage::kMaxPaths + 1, u"/p")));
}

TEST(MakeAbsolutePath, ResolvesAgainstTheCurrentFolder) {
  const std::u16string current = vl::text::Utf8ToUtf16(std::filesystem::current_path().native());
  EXPECT_EQ(MakeAbsolutePath(u""), u"");
  EXPECT_EQ(MakeAbsolutePath(u"/x/y.jpg"), u"/x/y.jpg");
  EXPECT_EQ(MakeAbsolutePath(u"y.jpg"), current + u"/y.jpg");
  // A name with a non-ASCII character is converted and resolved like any other.
  EXPECT_EQ(MakeAbsolutePath(u"\u5199/y.jpg"), current + u"/\u5199/y.jpg");
}

}  // namespace
