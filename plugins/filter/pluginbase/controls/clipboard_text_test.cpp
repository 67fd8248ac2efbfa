/*
 * Installs an in-memory clipboard as the current one, checks an empty read, a refused null text
 * and a round trip, then uninstalls it again.
 */
#include "controls/clipboard_text.h"

#include <gtest/gtest.h>

#include "platform/ui/clipboard.h"

namespace {

TEST(ClipboardText, GoesThroughTheProcessClipboard) {
  vl::ui::InMemoryClipboard clipboard;
  vl::ui::SetCurrentClipboard(&clipboard);
  EXPECT_EQ(GetClipboardText(), std::nullopt);
  EXPECT_FALSE(SetClipboardText(nullptr));
  EXPECT_TRUE(SetClipboardText(u"Error: x"));
  EXPECT_EQ(GetClipboardText(), u"Error: x");
  vl::ui::SetCurrentClipboard(nullptr);
}

}  // namespace
