/*
 * Loads the usage service's host and key from text files in the System folder found through
 * CGenericFile, and keeps the installation identifier there. The parsers trim blanks and line
 * ends, then return either a fully valid value or nothing, never a partial one. GetInstallationId
 * reads the stored identifier and checks its form. Otherwise it makes a random version 4 UUID and
 * stores it atomically. Storing is best effort: the new identifier is returned even when it cannot
 * be kept.
 */
#include "usage/usage_service_settings.h"

#include <random>

#include "app/generic_file.h"
#include "platform/os/atomic_file.h"
#include "platform/text/utf.h"

namespace {

constexpr char16_t kSystemFolder[] = u"System";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The file's text as bytes; empty when it cannot be read.
std::string ReadSetting(const char16_t* name, const char16_t* ext) {
  CGenericFile file;
  std::u16string text;
  if (!file.LocatePath(kSystemFolder, name, ext) || !file.ReadText(text)) return {};
  std::string bytes;
  bytes.reserve(text.size());
  // Each UTF-16 unit is cut to its low byte, so the parsers see exactly those bytes.
  for (const char16_t unit : text) bytes.push_back(static_cast<char>(unit));
  return bytes;
}

}  // namespace

UsageServiceSettings LoadUsageServiceSettings() {
  UsageServiceSettings settings;
  settings.host = ParseUsageHost(ReadSetting(u"UsageService", u"host"));
  settings.key = ParseUsageKey(ReadSetting(u"UsageService", u"key"));
  return settings;
}

std::optional<UsageKey> ParseUsageKey(std::string_view text) {
  text = Trim(text);
  // The length is checked after trimming, so a blank inside the digits makes 33 characters and
  // fails.
  if (text.size() != 32) return std::nullopt;
  UsageKey key{};
  for (size_t i = 0; i < 16; ++i) {
    // The cast through unsigned char stops a byte of 0x80 or above from sign-extending into a
    // large char16_t. Such bytes map to 0x80..0xFF, which HexValue rejects.
    const int high = HexValue(static_cast<unsigned char>(text[2 * i]));
    const int low = HexValue(static_cast<unsigned char>(text[2 * i + 1]));
    if (high < 0 || low < 0) return std::nullopt;
    // Byte i lands in word i / 4 at bit 8 * (i % 4), so the earliest byte is the least
    // significant. "00010203..." gives word 0 = 0x03020100.
    key[i / 4] |= static_cast<uint32_t>(high * 16 + low) << (8 * (i % 4));
  }
  return key;
}

std::u16string ParseUsageHost(std::string_view text) {
  text = Trim(text);
  // An empty text is rejected, and so is any text longer than 253 characters.
  if (text.empty() || text.size() > 253) return {};
  for (const char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '-';
    if (!allowed) return {};
  }
  return std::u16string(text.begin(), text.end());
}

std::u16string GetInstallationId() {
  CGenericFile file;
  // When the path cannot be located, a fresh identifier is returned without being stored, so each
  // call then gives a different one.
  if (!file.LocatePath(kSystemFolder, u"Installation", u"id")) return MakeUuidText();
  std::u16string stored;
  if (file.ReadText(stored)) {
    // Each stored unit is narrowed to a char so that the byte Trim can be used. The result is
    // widened back and must pass IsUuidText to be reused.
    std::string bytes(stored.begin(), stored.end());
    const std::string_view trimmed = Trim(bytes);
    const std::u16string id(trimmed.begin(), trimmed.end());
    if (IsUuidText(id)) return id;
  }
  const std::u16string id = MakeUuidText();
  // An identifier that cannot be kept still serves this upload.
  if (!id.empty() && file.MakePath(kSystemFolder, u"Installation", u"id"))
    vl::os::WriteFileAtomically(vl::text::Utf16ToUtf8(file.GetPath()), vl::text::Utf16ToUtf8(id));
  return id;
}

std::u16string MakeUuidText() {
  uint8_t bytes[16];
  try {
    std::random_device device;
    // Four 32-bit draws, each spread over four bytes with the low byte first, fill the 16 bytes.
    for (size_t i = 0; i < 16; i += 4) {
      const uint32_t word = device();
      for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
  } catch (...) {
    // std::random_device throws when it has no source; the empty text tells GetInstallationId not
    // to store anything.
    return {};
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the variant of the standard
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  for (size_t i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups. Each byte is written
    // high nibble first.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back(u'-');
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0xF]);
  }
  return text;
}

bool IsUuidText(std::u16string_view text) {
  // The expected length is 36: 32 digits plus hyphens at 8, 13, 18 and 23. Digits of either case
  // pass.
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != u'-' : HexValue(text[i]) < 0) return false;
  }
  return true;
}
