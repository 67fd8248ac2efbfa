/*
 * Checks that CurrentClipboard starts as the process-wide in-memory clipboard and that an
 * installed clipboard takes every call while it is set. It also checks that installing null brings
 * back the earlier text unchanged, and that a separately made InMemoryClipboard starts with no
 * text.
 */
#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

namespace vl::ui {
namespace {

class RefusingClipboard final : public Clipboard {
 public:
  bool SetText(std::u16string_view) override { return false; }
  std::optional<std::u16string> GetText() override { return std::nullopt; }
};

TEST(Clipboard, InMemoryUntilABackendInstallsItsOwn) {
  ASSERT_TRUE(CurrentClipboard().SetText(u"Velourette \u00e9"));
  EXPECT_EQ(CurrentClipboard().GetText(), u"Velourette \u00e9");
  RefusingClipboard refusing;
  SetCurrentClipboard(&refusing);
  EXPECT_FALSE(CurrentClipboard().SetText(u"x"));
  EXPECT_EQ(CurrentClipboard().GetText(), std::nullopt);
  SetCurrentClipboard(nullptr);
  EXPECT_EQ(CurrentClipboard().GetText(), u"Velourette \u00e9");
  InMemoryClipboard fresh;
  EXPECT_EQ(fresh.GetText(), std::nullopt);
}

}  // namespace
}  // namespace vl::ui
