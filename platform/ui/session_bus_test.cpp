/*
 * Tests SkipSessionBusAutolaunch and ChildEnvironment against a controlled environment. The
 * fixture saves and unsets every variable that decides about the bus, so each test starts with no
 * address, no runtime folder and no input method, and sets only the one it checks. TearDown puts
 * the saved values back and removes any runtime folder a test made.
 */
#include "platform/ui/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vl::ui {
namespace {

// Sets the variables that decide about the bus for one test and puts the old values back after it.
class SessionBusTest : public ::testing::Test {
 protected:
  // An unset variable is saved as nullopt, so TearDown unsets it again instead of setting it to an
  // empty value.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
  }
  // Returns "(unset)" rather than an empty string, so a test can tell a missing variable from an
  // empty one.
  static std::string Address() {
    const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return value != nullptr ? value : "(unset)";
  }
  // A runtime folder holding a listening socket named "bus", as a systemd user session has.
  void MakeUserBus() {
    runtime_ = std::filesystem::temp_directory_path() / ("vl_session_bus_" + std::to_string(getpid()));
    std::filesystem::create_directories(runtime_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (runtime_ / "bus").string();
    // The value-initialised address keeps its last byte zero, so even a cut-off path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    // Binding creates the socket file. It stays after close, and HasUserBusSocket checks only that
    // the file is a socket.
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(socketFd);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }

  static constexpr const char* kNames[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XMODIFIERS",
                                           "GTK_IM_MODULE", "QT_IM_MODULE", "SDL_IM_MODULE"};
  std::map<std::string, std::optional<std::string>> saved_;
  std::filesystem::path runtime_;
};

TEST_F(SessionBusTest, WithoutAnyBusOrInputMethodNoBusIsAutolaunchedAndChildrenDoNotInheritThat) {
  ASSERT_TRUE(SkipSessionBusAutolaunch());
  EXPECT_EQ(Address(), "disabled:");
  const std::vector<char*> environment = ChildEnvironment();
  // ChildEnvironment ends the list with nullptr, which ends this loop; rfind(..., 0) == 0 means
  // the entry starts with the name.
  for (char* const* entry = environment.data(); *entry != nullptr; ++entry) {
    EXPECT_NE(std::string(*entry).rfind("DBUS_SESSION_BUS_ADDRESS=", 0), 0u) << *entry;
  }
}

TEST_F(SessionBusTest, AnExistingBusOrAConfiguredInputMethodLeavesTheBusToLibdbus) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
  EXPECT_FALSE(SkipSessionBusAutolaunch());
  EXPECT_EQ(Address(), "unix:path=/run/user/1000/bus");
  bool passedOn = false;
  const std::vector<char*> environment = ChildEnvironment();
  for (char* const* entry = environment.data(); *entry != nullptr; ++entry) {
    passedOn = passedOn || std::string(*entry) == "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus";
  }
  EXPECT_TRUE(passedOn);
  // Cleared so that the input-method checks below start again with no address.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");

  for (const char* method : {"XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE", "SDL_IM_MODULE"}) {
    setenv(method, "ibus", 1);
    EXPECT_FALSE(SkipSessionBusAutolaunch()) << method;
    // When SkipSessionBusAutolaunch returns false, it has set nothing.
    EXPECT_EQ(Address(), "(unset)") << method;
    unsetenv(method);
  }

  MakeUserBus();
  EXPECT_FALSE(SkipSessionBusAutolaunch());
  EXPECT_EQ(Address(), "(unset)");
}

}  // namespace
}  // namespace vl::ui
