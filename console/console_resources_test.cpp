/*
 * Builds the console's property list and terminology at compile time through
 * hostapi::BuildResource, then reads them back in order with Reader. It checks each header field,
 * property and string, and that no bytes are left over. Four-character codes are stored as
 * little-endian 32-bit integers: Code() reverses them back to their written order, while data read
 * with Bytes() shows them reversed. That is why the kind property's data reads "ZIL8" and the
 * event class and id inside hstm read "rmlQ" and "nClQ".
 */
#include "console/console_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Reads a resource from the front, little-endian, checking that it never runs past the end.
class Reader {
 public:
  template <size_t N>
  explicit Reader(const std::array<uint8_t, N>& bytes) : bytes_(bytes.begin(), bytes.end()) {}
  // Assembles `size` bytes, least significant first; for example, bytes 08 00 00 00 read with size
  // 4 give 8.
  uint32_t Int(int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(Next()) << (8 * i);
    return value;
  }
  std::string Code() {
    std::string code(4, ' ');
    // The first byte read goes to the last character, so a code stored as a little-endian integer
    // comes back in its written order.
    for (int i = 3; i >= 0; --i) code[static_cast<size_t>(i)] = static_cast<char>(Next());
    return code;
  }
  std::string Bytes(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out.push_back(static_cast<char>(Next()));
    return out;
  }
  // A length byte followed by that many bytes; a length byte of 0 gives an empty string.
  std::string ByteString() { return Bytes(Next()); }
  bool AtEnd() const { return position_ == bytes_.size(); }

 private:
  uint8_t Next() {
    EXPECT_LT(position_, bytes_.size()) << "read past the end";
    // Past the end, Next reports a failure and returns 0 instead of reading outside the vector, so
    // a short resource shows up as failed expectations.
    return position_ < bytes_.size() ? bytes_[position_++] : 0;
  }
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

std::string Le32(uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
          static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

TEST(ConsoleResources, PropertyListNamesTheEntryAndTheConsolesEvent) {
  constexpr auto bytes = hostapi::BuildResource<WriteConsolePropertyList>();
  Reader in(bytes);
  EXPECT_EQ(in.Int(2), 1u);
  EXPECT_EQ(in.Int(4), 0u);
  // ASSERT rather than EXPECT, because the property loop below relies on exactly eight properties
  // following.
  ASSERT_EQ(in.Int(4), 8u);
  struct Property {
    std::string vendor, key, data;
  };
  const std::string scope = kConsoleEventId + "\0\0\0\0"s;  // 36 characters, a zero, padded to 40
  // Each expected data field includes its padding. For example, the name's length byte 0x1D (29
  // characters) plus the text makes 30 bytes, and two zero bytes pad it to 32.
  const Property expected[] = {
      {"8BIM", "kind", "ZIL8"},
      {"8BIM", "name", "\x1DQuillmoren Plug-in Console...\0\0"s},
      {"8BIM", "catg", "\x0AQuillmoren\0"s},
      {"8BIM", "vers", Le32(0x00010000)},
      {"8BIM", "8664", "AutoPluginMain\0\0"s},
      {"8BIM", "hstm", Le32(0) + "rmlQ" + "nClQ" + "\x44\x48"s + scope + "\0\0"s},
      {"8BIM", "prst", Le32(1)},
      {"ADBE", "AcpM", Le32(1)},
  };
  for (const Property& property : expected) {
    SCOPED_TRACE(property.key);
    EXPECT_EQ(in.Code(), property.vendor);
    EXPECT_EQ(in.Code(), property.key);
    EXPECT_EQ(in.Int(4), 0u);
    const uint32_t length = in.Int(4);
    // Every property's data length is a multiple of 4, so padding bytes are part of the length and
    // must match the expected data.
    EXPECT_EQ(length % 4, 0u);
    EXPECT_EQ(in.Bytes(length), property.data);
  }
  EXPECT_TRUE(in.AtEnd());
}

TEST(ConsoleResources, TerminologyDescribesTheConsolesEventOnly) {
  constexpr auto bytes = hostapi::BuildResource<WriteConsoleTerminology>();
  Reader in(bytes);
  EXPECT_EQ(in.Int(2), 1u);
  EXPECT_EQ(in.Bytes(2), "\x01\x00"s);
  EXPECT_EQ(in.Int(2), 0u);
  EXPECT_EQ(in.Int(2), 0u);
  ASSERT_EQ(in.Int(2), 1u);
  EXPECT_EQ(in.ByteString(), "Quillmoren");
  EXPECT_EQ(in.ByteString(), "Quillmoren plug-ins");
  EXPECT_EQ(in.Code(), "Qlmr");
  EXPECT_EQ(in.Int(2), 1u);
  EXPECT_EQ(in.Int(2), 1u);
  ASSERT_EQ(in.Int(2), 1u);
  EXPECT_EQ(in.ByteString(), "Quillmoren Plug-in Console");
  EXPECT_EQ(in.ByteString(), "Quillmoren Plug-in Console");
  EXPECT_EQ(in.Code(), "Qlmr");
  EXPECT_EQ(in.Code(), "QlCn");
  EXPECT_EQ(in.Code(), "null");
  EXPECT_EQ(in.ByteString(), "");
  EXPECT_EQ(in.Int(2), 0u);
  EXPECT_EQ(in.Code(), "#ImR");
  EXPECT_EQ(in.ByteString(), "");
  EXPECT_EQ(in.Int(2), 0xB000u);
  for (int count = 0; count < 4; ++count) EXPECT_EQ(in.Int(2), 0u);
  EXPECT_TRUE(in.AtEnd());
}

}  // namespace
