/*
 * Checks the parsing against both quote styles, escapes, CRLF line ends, the NAME and VERSION
 * fallback, and keys that only resemble PRETTY_NAME, then checks that the running machine reports
 * a name.
 */
#include "platform/os/system_name.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemName, PrettyNameIsReadFromOsReleaseText) {
  struct Case {
    std::string_view text;
    std::string_view name;
  };
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single $quoted'\r\nNAME=x\r\n", "Single $quoted"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"", "Say \"hi\" \\ $HOME"},
      {"PRETTY_NAME=Bare\n", "Bare"},
      {"NAME=Arch\nVERSION=\"rolling\"\n", "Arch rolling"},
      {"NAME=Arch\n", "Arch"},
      {"XPRETTY_NAME=no\nPRETTY_NAMES=no\n", ""},
      {"", ""},
  };
  // Printing the input text on failure shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(vl::os::PrettyNameFromOsRelease(c.text), c.name) << c.text;
}

TEST(SystemName, TheRunningSystemHasAName) { EXPECT_FALSE(vl::os::SystemName().empty()); }

}  // namespace
