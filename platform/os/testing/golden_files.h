// Golden files of the tests: a reviewed copy of a result (a table as text, the checksums of rendered pictures, a
// picture) kept in the repository under VL_TESTDATA, which a test compares its result with. Running the tests with
// VL_UPDATE_GOLDEN=1 renews them instead: each test writes what it found, and the repository's diff shows what
// moved for a person to judge. Every golden file of the tree is read and renewed through these helpers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vl::testing {

// True when the run renews the golden files (VL_UPDATE_GOLDEN=1).
inline bool UpdatingGoldenFiles() {
  const char* value = std::getenv("VL_UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

// A golden file by its path under VL_TESTDATA (set by the build for every test; else the working folder).
inline std::filesystem::path GoldenFilePath(const std::string& relative) {
  const char* folder = std::getenv("VL_TESTDATA");
  return std::filesystem::path(folder != nullptr ? folder : ".") / relative;
}

// A checksum of a result (FNV-1a over its bytes) to keep in a golden text file where the result itself is too large
// to keep: the same on every build and platform, as the values are added byte by byte, low byte first.
class ResultChecksum {
 public:
  void AddByte(uint32_t byte) {
    hash_ ^= byte & 0xFF;
    hash_ *= 1099511628211ull;
  }
  // The low `bytes` bytes of a value, low byte first.
  void Add(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) AddByte(static_cast<uint32_t>(value >> (8 * i)));
  }
  // Sixteen hex digits.
  std::string Text() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

// The lines of a golden text file; empty when it is missing.
inline std::vector<std::string> ReadGoldenLines(const std::string& relative) {
  std::vector<std::string> lines;
  std::ifstream file(GoldenFilePath(relative));
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Writes a golden file whole (its folder made); false when it cannot be written.
inline bool WriteGoldenFile(const std::string& relative, std::string_view content) {
  const std::filesystem::path path = GoldenFilePath(relative);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(file.flush());
}

// Compares content with a golden file byte for byte (a document whose bytes are the contract), or renews the file
// with it. Returns "" when they match or the file was renewed, else where they first differ.
inline std::string CompareWithGoldenFile(const std::string& relative, std::string_view content) {
  const std::string path = GoldenFilePath(relative).string();
  if (UpdatingGoldenFiles()) return WriteGoldenFile(relative, content) ? "" : "cannot write the golden file " + path;
  std::ifstream file(path, std::ios::binary);
  if (!file) return "no golden file " + path;
  const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (expected == content) return "";
  const auto first = std::mismatch(expected.begin(), expected.end(), content.begin(), content.end()).first;
  return "differs from the golden file " + path + " (" + std::to_string(expected.size()) + " bytes) at byte " +
         std::to_string(first - expected.begin()) + " of " + std::to_string(content.size()) +
         "; renew with VL_UPDATE_GOLDEN=1 when the change is meant";
}

// Compares lines with a golden text file, one by one, or renews the file with them. Returns "" when they match or
// the file was renewed, else what differs: every differing line with its number, or the missing file.
inline std::string CompareWithGoldenLines(const std::string& relative, const std::vector<std::string>& lines) {
  if (UpdatingGoldenFiles()) {
    std::string content;
    for (const std::string& line : lines) content.append(line).push_back('\n');
    if (WriteGoldenFile(relative, content)) return "";
    return "cannot write the golden file " + GoldenFilePath(relative).string();
  }
  const std::vector<std::string> expected = ReadGoldenLines(relative);
  if (expected.empty()) return "no golden file " + GoldenFilePath(relative).string();
  std::string differences;
  for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
    const std::string* want = i < expected.size() ? &expected[i] : nullptr;
    const std::string* found = i < lines.size() ? &lines[i] : nullptr;
    if (want != nullptr && found != nullptr && *want == *found) continue;
    differences.append("line ").append(std::to_string(i + 1)).append(":\n  golden: ");
    differences.append(want != nullptr ? *want : "(none)").append("\n  found:  ");
    differences.append(found != nullptr ? *found : "(none)").push_back('\n');
  }
  if (!differences.empty()) {
    differences.append("(").append(GoldenFilePath(relative).string());
    differences.append("; renew with VL_UPDATE_GOLDEN=1 when the change is meant)");
  }
  return differences;
}

}  // namespace vl::testing
