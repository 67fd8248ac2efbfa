// The context menus of the filter panel's sliders and of the preview. Each menu kind is a provider that fills its
// menu once; providers are shared by name through the toolkit's registry, so every slider of one kind shows the
// same menu, and the last slider that drops it deletes it. The commands go to the filter window's handler.
#pragma once

#include <string>

#include "controls/context_menu.h"

// Undo, Redo, "Set to zero (0)" and steps of 10 shown as percentages: the Opacity and Fuzziness sliders.
class C1237ContextMenuProvider : public CContextMenuProvider {
 public:
  ~C1237ContextMenuProvider() override;
  void BuildMenu(CContextMenu* menu) override;
};

// As C1237 with plain steps of 10: the other sliders of the smoothing, mask and enhancement groups.
class C1239ContextMenuProvider : public CContextMenuProvider {
 public:
  ~C1239ContextMenuProvider() override;
  void BuildMenu(CContextMenu* menu) override;
};

// Undo, Redo and plain steps of 10, without "Set to zero (0)": Threshold, Smoothing amount and Portrait Size.
class C1240ContextMenuProvider : public CContextMenuProvider {
 public:
  ~C1240ContextMenuProvider() override;
  void BuildMenu(CContextMenu* menu) override;
};

// The preview: zoom, split modes, mask matte and mask-colour picking.
class C1259ContextMenuProvider : public CContextMenuProvider {
 public:
  ~C1259ContextMenuProvider() override;
  void BuildMenu(CContextMenu* menu) override;
};

// The provider registered under `name` with one more reference, or a new one of the kind registered under it.
CContextMenuProvider* AcquireC1237ContextMenuProvider(const std::u16string& name);
CContextMenuProvider* AcquireC1239ContextMenuProvider(const std::u16string& name);
CContextMenuProvider* AcquireC1240ContextMenuProvider(const std::u16string& name);
CContextMenuProvider* AcquireC1259ContextMenuProvider(const std::u16string& name);

// The names the panel acquires them under.
inline constexpr char16_t kC1237ContextMenuProvider[] = u"C1237ContextMenuProvider";
inline constexpr char16_t kC1239ContextMenuProvider[] = u"C1239ContextMenuProvider";
inline constexpr char16_t kC1240ContextMenuProvider[] = u"C1240ContextMenuProvider";
inline constexpr char16_t kC1259ContextMenuProvider[] = u"C1259ContextMenuProvider";
