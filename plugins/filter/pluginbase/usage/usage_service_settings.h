// Where the usage statistics go and what they are signed with. The service's host name and the shared key are
// settings of the installation, files in the "System" folder of the product's settings tree, put there with the
// values of the service's configuration; the program carries neither. Without both no upload happens. The key is
// never written anywhere by the program. The installation identifier sent with each report is a random UUID made
// once and kept in the same folder.
//
//   Quillmoren/VL3/3.0/System/UsageService.host  the host name, plain text
//   Quillmoren/VL3/3.0/System/UsageService.key   the 16 key bytes as 32 hexadecimal digits, plain text
//   Quillmoren/VL3/3.0/System/Installation.id    the installation's UUID, plain text
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "usage/usage_cipher.h"

struct UsageServiceSettings {
  std::u16string host;
  std::optional<UsageKey> key;
  // The service speaks plain HTTP on port 80; tests point it elsewhere.
  uint16_t port = 80;
  // Each phase of a request (resolution and connection, sending, every wait for answer bytes).
  int phaseTimeoutMilliseconds = 10000;

  bool CanUpload() const { return !host.empty() && key.has_value(); }
};

// The settings from the settings tree; host and key stay empty when their files are missing or unusable.
UsageServiceSettings LoadUsageServiceSettings();

// 32 hexadecimal digits (either case, blanks and line ends around them ignored) as the key: the first four bytes
// are the first word, little-endian. Nothing for any other text.
std::optional<UsageKey> ParseUsageKey(std::string_view text);

// The trimmed text when it is a usable host name (letters, digits, '.', '-', at most 253 characters); empty otherwise.
std::u16string ParseUsageHost(std::string_view text);

// The installation identifier; made and stored when the settings tree holds none (or an unusable one). Empty when
// no identifier can be made.
std::u16string GetInstallationId();

// A new random (version 4) UUID in its standard lower-case text form; empty when the system offers no randomness.
std::u16string MakeUuidText();

// True for the standard text form: 8-4-4-4-12 hexadecimal digits.
bool IsUuidText(std::u16string_view text);
