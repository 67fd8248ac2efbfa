#include "usage/usage_cipher.h"

#include <gtest/gtest.h>

namespace {

std::string Ascii(std::u16string_view text) { return std::string(text.begin(), text.end()); }

TEST(UsageCipher, EncipherBlockMatchesPublishedXteaVectors) {
  // The published vectors give key and blocks as big-endian byte strings; here they are the words they spell.
  struct Case {
    UsageKey key;
    std::array<uint32_t, 2> plain;
    std::array<uint32_t, 2> cipher;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0x00000000, 0x00000000}, {0xDEE9D4D8, 0xF7131ED9}},
      {{0, 0, 0, 0}, {0x01020304, 0x05060708}, {0x065C1B89, 0x75C6A816}},
      {{0x01234567, 0x12345678, 0x23456789, 0x3456789A}, {0x00000000, 0x00000000}, {0x1FF9A026, 0x1AC64264}},
      {{0x01234567, 0x12345678, 0x23456789, 0x3456789A}, {0x01020304, 0x05060708}, {0x8C67155B, 0x2EF91EAD}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncipherBlock(c.plain, c.key), c.cipher) << std::hex << c.cipher[0];
}

TEST(UsageCipher, EncipherToHexReadsLittleEndianWordsAndPadsWholeBlocks) {
  const UsageKey key{0x01234567, 0x12345678, 0x23456789, 0x3456789A};
  // The block 01020304 05060708 of the vectors, as the bytes that spell it little-endian.
  const std::string block("\x04\x03\x02\x01\x08\x07\x06\x05", 8);
  EXPECT_EQ(Ascii(EncipherToHex(block, key)), "5B15678CAD1EF92E");
  // Bytes past the last block are enciphered as a zero-padded block of their own.
  EXPECT_EQ(Ascii(EncipherToHex(block + std::string(8, '\0'), key)), "5B15678CAD1EF92E26A0F91F6442C61A");
  EXPECT_EQ(Ascii(EncipherToHex(block + std::string(1, '\0'), key)), "5B15678CAD1EF92E26A0F91F6442C61A");

  struct Case {
    size_t bytes;
    size_t digits;
  };
  const Case cases[] = {{0, 0}, {1, 16}, {4, 16}, {5, 16}, {8, 16}, {9, 32}, {12, 32}, {16, 32}, {17, 48}, {40, 80}};
  for (const Case& c : cases) {
    const std::u16string hex = EncipherToHex(std::string(c.bytes, 'k'), key);
    EXPECT_EQ(hex.size(), c.digits) << c.bytes;
    EXPECT_EQ(hex.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
  }
  // A challenge one byte longer changes its first block too: the padding is part of the enciphered words.
  EXPECT_NE(EncipherToHex("abcde", key).substr(0, 16), EncipherToHex("abcd", key).substr(0, 16));
}

TEST(UsageCipher, HexEncodeWritesHighHalfFirstInUpperCase) {
  const uint8_t bytes[] = {0, 171, 0x0F, 0xF0, 0x5A};
  EXPECT_EQ(Ascii(HexEncode(bytes, 2)), "00AB");
  EXPECT_EQ(Ascii(HexEncode(bytes, 5)), "00AB0FF05A");
  EXPECT_EQ(Ascii(HexEncode(bytes, 0)), "");
}

}  // namespace
