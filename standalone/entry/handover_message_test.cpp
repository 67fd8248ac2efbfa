/*
 * Checks the message layout byte by byte, round trips at and below both bounds, rejection of every
 * count or length past them, and reads of a message cut after each of its bytes. Every read goes
 * through an in-memory source that fails a request it cannot fill in full.
 */
#include "standalone/entry/handover_message.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Paths = std::vector<std::u16string>;

// Hands out the bytes it holds; a read past them fails as a stalled or ended peer would.
class MemorySource : public CHandoverMessage::CSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Read(void* data, size_t size) override {
    // `position_` never passes the size, so the subtraction cannot wrap; a request past the end
    // fails and leaves the position where it was.
    if (size > bytes_.size() - position_) return false;
    std::memcpy(data, bytes_.data() + position_, size);
    position_ += size;
    return true;
  }

 private:
  std::string bytes_;
  size_t position_ = 0;
};

// The same layout as the encoder's, so that expected and hostile messages can be built by hand.
std::string Unsigned32(uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  return bytes;
}

TEST(HandoverMessage, IsLittleEndianCountThenLengthAndUtf16PerPath) {
  std::string bytes;
  ASSERT_TRUE(CHandoverMessage::Encode({u"/a", u"\u00E9\U0001F4F7"}, bytes));
  const std::string expected = Unsigned32(2) + Unsigned32(2) + std::string("/\0a\0", 4) + Unsigned32(3) +
                               std::string("\xE9\x00\x3D\xD8\xF7\xDC", 6);
  EXPECT_EQ(bytes, expected);
}

TEST(HandoverMessage, RoundTripsUpToItsBounds) {
  const Paths cases[] = {
      {},
      {u""},
      {u"/home/u/a.jpg", u"/home/u/b c.tif", u"/\u5199\u771F/\U0001F4F7.png"},
      {std::u16string(CHandoverMessage::kMaxPathUnits, u'x')},
      Paths(CHandoverMessage::kMaxPaths, u"/p"),
  };
  for (const Paths& paths : cases) {
    std::string bytes;
    ASSERT_TRUE(CHandoverMessage::Encode(paths, bytes));
    MemorySource source(bytes);
    // Starts with a stale entry to show that Read replaces what the vector held.
    Paths read{u"stale"};
    EXPECT_EQ(CHandoverMessage::Read(source, read), CHandoverMessage::Result::Complete);
    EXPECT_EQ(read, paths);
  }
}

TEST(HandoverMessage, NeitherSideGoesBeyondTheBounds) {
  std::string bytes = "untouched";
  // 4097 paths and a path of 32768 units are each one past a bound; both calls leave `bytes` as it
  // was.
  EXPECT_FALSE(CHandoverMessage::Encode(Paths(CHandoverMessage::kMaxPaths + 1, u"/p"), bytes));
  EXPECT_FALSE(CHandoverMessage::Encode({std::u16string(CHandoverMessage::kMaxPathUnits + 1, u'x')}, bytes));
  EXPECT_EQ(bytes, "untouched");

  const struct {
    std::string bytes;
  } rejected[] = {
      {Unsigned32(4097)},
      {Unsigned32(0xFFFFFFFFu)},
      {Unsigned32(1) + Unsigned32(32768)},
      {Unsigned32(1) + Unsigned32(0xFFFFFFFFu)},
      // A bad length after good paths rejects the whole message.
      {Unsigned32(2) + Unsigned32(1) + std::string("a\0", 2) + Unsigned32(0x80000000u)},
  };
  for (const auto& c : rejected) {
    MemorySource source(c.bytes);
    Paths read{u"stale"};
    EXPECT_EQ(CHandoverMessage::Read(source, read), CHandoverMessage::Result::Rejected);
    EXPECT_TRUE(read.empty());
  }
}

TEST(HandoverMessage, AMessageCutAnywhereGivesOnlyWholePaths) {
  const Paths paths{u"/one", u"/two", u"/three"};
  std::string bytes;
  ASSERT_TRUE(CHandoverMessage::Encode(paths, bytes));
  // Where each path's last byte lies: a cut after it keeps the path.
  const size_t ends[] = {4 + 4 + 8, 4 + 4 + 8 + 4 + 8, bytes.size()};
  // The loop stops one byte short of the end, so the last path is never whole and every cut of
  // four bytes or more gives Cut.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    MemorySource source(bytes.substr(0, cut));
    Paths read;
    const CHandoverMessage::Result result = CHandoverMessage::Read(source, read);
    size_t whole = 0;
    while (whole < 3 && ends[whole] <= cut) ++whole;
    EXPECT_EQ(result, cut < 4 ? CHandoverMessage::Result::NoCount : CHandoverMessage::Result::Cut) << cut;
    EXPECT_EQ(read, Paths(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(whole))) << cut;
  }
}

}  // namespace
