// Four-character codes: every parameter, preference and setting is named by four characters packed most
// significant first into a 32-bit number ('stvN' is 0x7374764E) and carried in a 64-bit field. Group headers of
// the parameter table use the small numbers 2 to 5 instead, and -1 stands for "no group".
#pragma once

#include <cstdint>
#include <string>

using FourCharCode = int64_t;

constexpr FourCharCode FourCC(const char (&text)[5]) {
  return (FourCharCode{static_cast<unsigned char>(text[0])} << 24) |
         (FourCharCode{static_cast<unsigned char>(text[1])} << 16) |
         (FourCharCode{static_cast<unsigned char>(text[2])} << 8) | FourCharCode{static_cast<unsigned char>(text[3])};
}

// The number under which documents store a code: its low 32 bits read as a signed integer.
constexpr int32_t FourCCDocumentNumber(FourCharCode code) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(code)));
}

// "stvN" for a code made of four printable characters, the decimal number otherwise (group headers, -1).
std::u16string FourCCToText(FourCharCode code);
