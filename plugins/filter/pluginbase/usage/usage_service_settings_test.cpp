/*
 * Tests the usage service settings. Key and host texts are parsed from case tables. Settings are
 * loaded from files written into a scoped settings tree, and CanUpload is checked with the host,
 * the key or both missing. The installation identifier is checked for being stored, reused and
 * replaced when unusable, and freshly made UUIDs for their version, variant, case and
 * distinctness.
 */
#include "usage/usage_service_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "app/testing/settings_root.h"

namespace {

using vl::testing::ReadFileBytes;
using vl::testing::WriteFileBytes;

TEST(UsageServiceSettings, KeyIsThirtyTwoHexDigitsReadAsLittleEndianWords) {
  struct Case {
    std::string text;
    std::optional<UsageKey> key;
  };
  // In the second case, blanks and the line end are trimmed. Its bytes 67 45 23 01 form word 0 as
  // 0x01234567 because the first byte is the least significant. The failing cases have 30 digits,
  // 34 digits, a non-hex 'g', and an inner blank.
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", UsageKey{0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C}},
      {" 6745230178563412896745239A785634\r\n", UsageKey{0x01234567, 0x12345678, 0x23456789, 0x3456789A}},
      {"FFFFFFFFffffffff0000000000000000", UsageKey{0xFFFFFFFF, 0xFFFFFFFF, 0, 0}},
      {"", std::nullopt},
      {"000102030405060708090a0b0c0d0e", std::nullopt},
      {"000102030405060708090a0b0c0d0e0f00", std::nullopt},
      {"000102030405060708090a0b0c0d0e0g", std::nullopt},
      {"00010203 0405060708090a0b0c0d0e0f", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUsageKey(c.text), c.key) << c.text;
}

TEST(UsageServiceSettings, HostIsAPlainHostName) {
  struct Case {
    std::string text;
    std::u16string_view host;
  };
  // The host texts fail on '/', '@', ':' and a space. The 254 'a' characters are one over the 253
  // limit.
  const Case cases[] = {
      {"stats.example.org", u"stats.example.org"}, {"  127.0.0.1\n", u"127.0.0.1"}, {"a-b", u"a-b"},
      {"", u""},                                    {"stats.example.org/x", u""},     {"user@host", u""},
      {"host:8080", u""},                           {"two words", u""},              {std::string(254, 'a'), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUsageHost(c.text), c.host) << c.text;
}

TEST(UsageServiceSettings, ReadFromTheSystemFolderOfTheSettingsTree) {
  vl::testing::ScopedSettingsRoot settings;
  // The tree starts with neither file, so no upload is possible.
  EXPECT_FALSE(LoadUsageServiceSettings().CanUpload());
  const std::filesystem::path folder = settings.Folder("VL3", "3.0", "System");
  WriteFileBytes(folder / "UsageService.host", "stats.example.org\n");
  EXPECT_FALSE(LoadUsageServiceSettings().CanUpload());  // a host without a key
  WriteFileBytes(folder / "UsageService.key", "000102030405060708090a0b0c0d0e0f\n");
  const UsageServiceSettings loaded = LoadUsageServiceSettings();
  EXPECT_TRUE(loaded.CanUpload());
  EXPECT_EQ(loaded.host, u"stats.example.org");
  EXPECT_EQ(loaded.key, (UsageKey{0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C}));
  // The port and the timeout are defaults of the struct, not read from files.
  EXPECT_EQ(loaded.port, 80);
  EXPECT_EQ(loaded.phaseTimeoutMilliseconds, 10000);
  std::filesystem::remove(folder / "UsageService.host");
  EXPECT_FALSE(LoadUsageServiceSettings().CanUpload());  // a key without a host
}

TEST(UsageServiceSettings, InstallationIdIsMadeOnceAndKept) {
  vl::testing::ScopedSettingsRoot settings;
  const std::filesystem::path file = settings.Folder("VL3", "3.0", "System") / "Installation.id";
  const std::u16string id = GetInstallationId();
  EXPECT_TRUE(IsUuidText(id));
  EXPECT_EQ(GetInstallationId(), id);
  // The stored file holds exactly the identifier's characters, with no line end.
  EXPECT_EQ(ReadFileBytes(file), std::string(id.begin(), id.end()));
  // An unusable stored identifier is replaced.
  WriteFileBytes(file, "not an id");
  const std::u16string replaced = GetInstallationId();
  EXPECT_TRUE(IsUuidText(replaced));
  // An unusable stored text is replaced by a fresh random identifier, which then stays stable
  // across calls.
  EXPECT_NE(replaced, id);
  EXPECT_EQ(GetInstallationId(), replaced);
}

TEST(UsageServiceSettings, UuidsAreRandomVersionFourInStandardForm) {
  std::set<std::u16string> seen;
  // Digit 14 carries the version 4. Digit 19 has its two high bits set to 10, so it can only be 8,
  // 9, a or b. All 64 UUIDs must differ.
  for (int i = 0; i < 64; ++i) {
    const std::u16string uuid = MakeUuidText();
    ASSERT_TRUE(IsUuidText(uuid));
    EXPECT_EQ(uuid[14], u'4');
    EXPECT_NE(std::u16string_view(u"89ab").find(uuid[19]), std::u16string_view::npos);
    EXPECT_EQ(uuid.find_first_of(u"ABCDEF"), std::u16string::npos);
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 64u);
  const std::u16string_view texts[] = {u"", u"0123456789abcdef0123456789abcdef0123",
                                       u"01234567-89ab-cdef-0123-456789abcdeg", u"01234567-89ab-cdef-0123-456789abcde"};
  for (std::u16string_view text : texts) EXPECT_FALSE(IsUuidText(text));
  // IsUuidText accepts upper case even though MakeUuidText writes only lower case.
  EXPECT_TRUE(IsUuidText(u"01234567-89AB-cdef-0123-456789abcdef"));
}

}  // namespace
