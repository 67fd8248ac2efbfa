// The answer to the statistics service's challenge: the challenge's bytes enciphered with XTEA under the key that
// the program and the service share, written as upper-case hexadecimal text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The shared 128-bit key as four 32-bit words (bytes read little-endian).
using UsageKey = std::array<uint32_t, 4>;

// XTEA, enciphering direction, 32 cycles: y is the block's first word, z its second.
std::array<uint32_t, 2> EncipherBlock(std::array<uint32_t, 2> words, const UsageKey& key);

// The bytes as little-endian words, zero-padded to whole 8-byte blocks, each block enciphered on its own; the
// result is 2 hexadecimal digits per byte of the padded length (16 per started block; empty for no bytes).
std::u16string EncipherToHex(std::string_view bytes, const UsageKey& key);

// Two digits per byte, high half first, from "0123456789ABCDEF".
std::u16string HexEncode(const uint8_t* bytes, size_t count);
