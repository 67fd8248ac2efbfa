// For the fuzz targets: the ways an input's bytes become the text a parser is handed, and a check that stops the
// run when a property fails (a finding for the fuzzer, a failed test for the replay).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vl::fuzz {

// Every byte pair as one UTF-16LE unit, zeros included (an odd last byte is dropped).
inline std::u16string Utf16LeUnits(const std::uint8_t* data, size_t size) {
  std::u16string text;
  text.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  return text;
}

// The text up to its first zero: what the settings-file reader makes of a written document.
inline std::u16string UpToFirstZero(const std::u16string& text) { return text.substr(0, text.find(u'\0')); }

inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace vl::fuzz
