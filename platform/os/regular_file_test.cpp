/*
 * Tests the regular-file readers on real files in a temporary folder. They check whole reads
 * within a byte limit, links followed to regular files, streams opened for reading and for
 * writing, and positioned reads that leave the stream where it was. They also check that FIFOs,
 * folders, sockets, a device and a missing file are refused without blocking. Each test gets a
 * fresh folder named after the process id, which is removed afterwards.
 */
#include "platform/os/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace vl::os {
namespace {

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("vl_regular_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const char* name, const std::string& bytes) {
    const auto path = folder_ / name;
    // The ofstream truncates, so each loop case rewrites file.xml from scratch.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(RegularFileTest, ReadsRegularFilesWithinTheLimit) {
  // The limit is inclusive: three bytes, one of them NUL, pass a limit of 3, an empty file passes
  // 0, and four bytes fail 3.
  const struct {
    std::string bytes;
    int64_t limit;
    bool read;
  } cases[] = {
      {std::string("a\0b", 3), 3, true},
      {"", 0, true},
      {"abcd", 3, false},
  };
  for (const auto& c : cases) {
    const auto path = Write("file.xml", c.bytes);
    // A refused read must leave the caller's string as it was.
    std::string bytes = "old";
    EXPECT_EQ(ReadRegularFile(path, c.limit, bytes), c.read) << c.bytes;
    EXPECT_EQ(bytes, c.read ? c.bytes : "old");
  }
  const auto target = Write("target.xml", "linked");
  // The link is followed, so ReadRegularFile returns the target's bytes.
  std::filesystem::create_symlink(target, folder_ / "link.xml");
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(folder_ / "link.xml", 100, bytes));
  EXPECT_EQ(bytes, "linked");
}

TEST_F(RegularFileTest, OpensRegularFilesAsBlockingStreams) {
  const auto path = Write("photo.jpg", "abc");
  for (const bool forWriting : {false, true}) {
    std::FILE* stream = OpenRegularFile(path, forWriting);
    ASSERT_NE(stream, nullptr);
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, 4, stream), 3u);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
    // Only the stream opened with r+b takes the write, turning "abc" into "xbc", which the final
    // read checks.
    EXPECT_EQ(std::fputc('x', stream) != EOF, forWriting);
    std::fclose(stream);
  }
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(path, 10, bytes));
  EXPECT_EQ(bytes, "xbc");
}

TEST_F(RegularFileTest, ReadsAtAPositionWithoutMovingTheStream) {
  std::FILE* stream = OpenRegularFile(Write("photo.tif", "0123456789"), false);
  ASSERT_NE(stream, nullptr);
  char bytes[8] = {};
  // Offset 6 of a 10-byte file leaves 4 bytes; the rest of the zeroed buffer ends the string.
  EXPECT_EQ(ReadFileAt(stream, 6, bytes, 8), 4);
  EXPECT_STREQ(bytes, "6789");
  EXPECT_EQ(ReadFileAt(stream, 20, bytes, 8), 0);
  // After both positioned reads the stream still starts at its first byte.
  EXPECT_EQ(std::fgetc(stream), '0');
  std::fclose(stream);
  char text[] = "in memory";
  std::FILE* memory = ::fmemopen(text, sizeof(text), "rb");
  ASSERT_NE(memory, nullptr);
  // A memory stream has no descriptor, so fileno gives -1 and the read reports -1.
  EXPECT_EQ(ReadFileAt(memory, 0, bytes, 2), -1);
  std::fclose(memory);
}

// Each of these would block or read without end when opened as a plain stream; none may be read.
TEST_F(RegularFileTest, RefusesEverythingButRegularFilesWithoutBlocking) {
  const auto fifo = folder_ / "fifo.xml";
  // With no writer, a blocking open of this FIFO would wait indefinitely.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, folder_ / "fifo_link.xml");
  std::filesystem::create_directories(folder_ / "folder.xml");
  const auto socketPath = folder_ / "socket.xml";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  // Binding creates the socket's name in the folder; the listener stays open until every path has
  // been tried.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const auto& path : {fifo, folder_ / "fifo_link.xml", folder_ / "folder.xml", socketPath,
                           std::filesystem::path("/dev/zero"), folder_ / "missing.xml"}) {
    std::string bytes = "old";
    EXPECT_FALSE(ReadRegularFile(path, 1 << 20, bytes)) << path;
    EXPECT_EQ(bytes, "old");
    EXPECT_EQ(OpenRegularFile(path, false), nullptr) << path;
  }
  ::close(listener);
}

}  // namespace
}  // namespace vl::os
