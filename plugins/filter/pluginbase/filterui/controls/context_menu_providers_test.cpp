// The slider and preview menus: their items in order with the shown accelerator texts, and how sliders share one
// provider per kind.
#include "filterui/controls/context_menu_providers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"
#include "controls/filter_track_bar.h"
#include "platform/ui/popup_menu.h"

namespace {

// Separators are read back with id 0, and their text is never compared.
struct Item {
  int id;  // 0: a separator
  std::u16string text;
};

// Reads the items back by position from the platform menu behind the provider, so the check covers
// the text the menu really holds, including the accelerator after the tab.
std::vector<Item> ItemsOf(CContextMenuProvider& provider) {
  CContextMenu* menu = provider.GetMenu();
  std::vector<Item> items;
  for (int position = 0; position < menu->GetItemCount(); ++position) {
    items.push_back({menu->GetItemId(position),
                     vl::ui::GetMenuItemText(menu->GetHandle(), static_cast<uint32_t>(position),
                                             vl::ui::MF_BYPOSITION)});
  }
  return items;
}

void ExpectItems(CContextMenuProvider* provider, const std::vector<Item>& expected) {
  ASSERT_NE(provider, nullptr);
  const std::vector<Item> items = ItemsOf(*provider);
  // The fatal size check stops the test before the loop can index past the shorter vector.
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // Names the failing position in every failure message.
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].id, expected[i].id);
    if (expected[i].id != 0) {
      EXPECT_EQ(items[i].text, expected[i].text);
    }
  }
}

TEST(ContextMenuProvidersTest, SliderMenus) {
  // 104 and 105 are the dialog's common Undo and Redo ids, as the built menu reports them.
  const Item undo{104, u"Undo\tCtrl+Z"};
  const Item redo{105, u"Redo\tCtrl+Y"};
  const Item separator{0, u""};
  const Item zero{40080, u"Set to zero (0)\tDouble Click"};
  // Each provider acquired here is released at the end, so the registry holds none of them when
  // the next test acquires again.
  CContextMenuProvider* percent = AcquireC1237ContextMenuProvider(kC1237ContextMenuProvider);
  ExpectItems(percent, {undo, redo, separator, zero, {40081, u"Increase by 10 (+10%)\tShift+Up"},
                        {40082, u"Decrease by 10 (-10%)\tShift+Down"}, separator});
  CContextMenuProvider* plain = AcquireC1239ContextMenuProvider(kC1239ContextMenuProvider);
  ExpectItems(plain, {undo, redo, separator, zero, {40081, u"Increase by 10 (+10)\tShift+Up"},
                      {40082, u"Decrease by 10 (-10)\tShift+Down"}, separator});
  // Threshold, amount and portrait size cannot be set to zero from the menu.
  CContextMenuProvider* noZero = AcquireC1240ContextMenuProvider(kC1240ContextMenuProvider);
  // There is no Set to zero item, so the steps follow the first separator directly.
  ExpectItems(noZero, {undo, redo, separator, {40081, u"Increase by 10 (+10)\tShift+Up"},
                       {40082, u"Decrease by 10 (-10)\tShift+Down"}, separator});
  for (CContextMenuProvider* provider : {percent, plain, noZero}) provider->Release();
}

TEST(ContextMenuProvidersTest, PreviewMenu) {
  const Item separator{0, u""};
  CContextMenuProvider* preview = AcquireC1259ContextMenuProvider(kC1259ContextMenuProvider);
  // The whole preview menu in order, including the non-contiguous zoom ids and the accelerators
  // shown only on Best Fit and 100%.
  ExpectItems(preview, {{40038, u"Zoom In\tCtrl+Plus"},
                        {40039, u"Zoom Out\tCtrl+Minus"},
                        separator,
                        {40090, u"Best Fit\tCtrl+0"},
                        {40091, u"10%"},
                        {40032, u"25%"},
                        {40033, u"50%"},
                        {40034, u"100%\tCtrl+Alt+0"},
                        {40035, u"200%"},
                        {40036, u"400%"},
                        separator,
                        {111, u"Full Window\tCtrl+Alt+F"},
                        {112, u"Split Horizontally\tCtrl+Alt+H"},
                        {113, u"Split Vertically\tCtrl+Alt+V"},
                        separator,
                        {131, u"Mask: None\tCtrl+Shift+N"},
                        {132, u"Mask: White Matte\tCtrl+Shift+W"},
                        {133, u"Mask: Black Matte\tCtrl+Shift+B"},
                        separator,
                        {102, u"Pick Mask Color"},
                        {103, u"Expand Mask Color"}});
  preview->Release();
}

TEST(ContextMenuProvidersTest, SlidersOfOneKindShareTheirProvider) {
  // One value backs both sliders. Their names differ, but they still share a provider because
  // sharing depends only on the registry name.
  CSDKValue value(FourCC("stvN"), u"Fine", u"Fine", u"", 0, 100, 0, 1, 100, 0, 2, -1, -1, u"", false);
  auto first = std::make_unique<CFilterSlider>(nullptr, u"Fine", &value, 0);
  auto second = std::make_unique<CFilterSlider>(nullptr, u"Medium", &value, 0);
  // Each slider keeps the reference it is given, and destroying the slider drops that reference,
  // as the resets below show.
  first->SetContextMenuProvider(AcquireC1239ContextMenuProvider(kC1239ContextMenuProvider));
  second->SetContextMenuProvider(AcquireC1239ContextMenuProvider(kC1239ContextMenuProvider));
  CContextMenuProvider* shared = FindContextMenuProvider(kC1239ContextMenuProvider);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(first->GetContextMenuProvider(), shared);
  EXPECT_EQ(second->GetContextMenuProvider(), shared);
  // Two acquires under one name give one provider with two references.
  EXPECT_EQ(shared->GetReferenceCount(), 2);
  // Another kind under its own name is a provider of its own.
  CContextMenuProvider* other = AcquireC1240ContextMenuProvider(kC1240ContextMenuProvider);
  EXPECT_NE(other, shared);
  other->Release();
  // Releasing the only reference deletes the provider and removes its name from the registry.
  EXPECT_EQ(FindContextMenuProvider(kC1240ContextMenuProvider), nullptr);

  // Destroying one slider drops one reference, and the provider stays registered for the other.
  first.reset();
  ASSERT_EQ(FindContextMenuProvider(kC1239ContextMenuProvider), shared);
  EXPECT_EQ(shared->GetReferenceCount(), 1);
  second.reset();
  // The last slider gone deletes the shared provider.
  EXPECT_EQ(FindContextMenuProvider(kC1239ContextMenuProvider), nullptr);
}

}  // namespace
