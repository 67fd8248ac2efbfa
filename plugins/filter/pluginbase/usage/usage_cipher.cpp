/*
 * Enciphers a byte string in 64-bit blocks with a four-word key and writes the result as uppercase
 * hex. EncipherToHex packs the bytes little-endian into 32-bit words and hands the words in pairs
 * to EncipherBlock. It then unpacks the enciphered words back into bytes for HexEncode.
 */
#include "usage/usage_cipher.h"

#include <vector>

std::array<uint32_t, 2> EncipherBlock(std::array<uint32_t, 2> words, const UsageKey& key) {
  constexpr uint32_t kDelta = 0x9E3779B9u;
  uint32_t y = words[0];
  uint32_t z = words[1];
  uint32_t sum = 0;
  for (int cycle = 0; cycle < 32; ++cycle) {
    // Each of the 32 cycles mixes z into y using the key word picked by sum's low two bits,
    // advances sum, then mixes y into z using the word picked by bits 11 and 12 of sum.
    y += (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3]);
    sum += kDelta;
    z += (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3]);
  }
  return {y, z};
}

std::u16string EncipherToHex(std::string_view bytes, const UsageKey& key) {
  const size_t wordCount = (bytes.size() + 3) / 4;
  // One word more than the bytes fill, so that an odd last word has a zero partner.
  std::vector<uint32_t> words(wordCount + 1, 0);
  for (size_t i = 0; i < bytes.size(); ++i)
    words[i / 4] |= uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * (i % 4));
  // With an odd word count the last pair uses the spare zero word: 5 bytes make 2 words and one
  // block, while 9 bytes make 3 words, so the block of words 2 and 3 uses the spare.
  for (size_t i = 0; i < wordCount; i += 2) {
    const std::array<uint32_t, 2> enciphered = EncipherBlock({words[i], words[i + 1]}, key);
    words[i] = enciphered[0];
    words[i + 1] = enciphered[1];
  }
  // The output length is the input rounded up to whole 8-byte blocks: 5 bytes give 8 bytes, or 16
  // hex digits, and empty input gives an empty string.
  const size_t length = (bytes.size() + 7) / 8 * 8;
  std::vector<uint8_t> out(length);
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return HexEncode(out.data(), out.size());
}

std::u16string HexEncode(const uint8_t* bytes, size_t count) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // High nibble first, two characters per byte.
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0xF]);
  }
  return text;
}
