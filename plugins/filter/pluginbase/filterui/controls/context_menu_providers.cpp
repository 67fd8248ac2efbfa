// Context menus of the sliders and the preview.
#include "filterui/controls/context_menu_providers.h"

#include "controls/base/text_tables.h"
#include "controls/generic_dialog.h"

namespace {

// Command ids of the filter window.
constexpr int kSetToZero = 40080;
// Together with kSetToZero, these are the ids the slider items carry. The filter window's handler
// receives them in place of the dialog's own command ids.
constexpr int kIncreaseBy10 = 40081;
constexpr int kDecreaseBy10 = 40082;

// Virtual-key codes of the arrow keys, used as the accelerator keys of the two steps. With
// kMenuModifierShift they show as "Shift+Up" and "Shift+Down".
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;

// Undo, Redo and the separator every slider menu starts with.
void AddUndoRedo(CContextMenu* menu) {
  // Undo and Redo take the dialog's common command ids, not the window ids above. Passing a null
  // last argument lets the accelerator text come from the modifier and key, giving "Undo\tCtrl+Z".
  menu->AddItem(T7[Text7::kUndo], CGenericDialog::kCommandUndo, kMenuModifierCtrl, 'Z', nullptr);
  menu->AddItem(T7[Text7::kRedo], CGenericDialog::kCommandRedo, kMenuModifierCtrl, 'Y', nullptr);
  menu->AddSeparator();
}

void AddSetToZero(CContextMenu* menu) {
  // There is no modifier or key here, so the explicit text supplied as the last argument becomes
  // the shown accelerator: "Set to zero (0)\tDouble Click".
  menu->AddItem(T7[Text7::kSetToZero], kSetToZero, 0, 0, T7[Text7::kDoubleClick]);
}

// The two steps of 10, with their texts, and the closing separator.
void AddSteps(CContextMenu* menu, const char16_t* increase, const char16_t* decrease) {
  // The caller passes the wording, so one helper serves both the percentage menu and the plain
  // menus. The ids and the Shift+arrow keys stay the same in every kind.
  menu->AddItem(increase, kIncreaseBy10, kMenuModifierShift, kKeyUp, nullptr);
  menu->AddItem(decrease, kDecreaseBy10, kMenuModifierShift, kKeyDown, nullptr);
  menu->AddSeparator();
}

template <class Provider>
CContextMenuProvider* Acquire(const std::u16string& name) {
  // The factory runs only when nothing is registered under `name`. Otherwise the registered
  // provider gains a reference. Each acquire must be matched by one Release.
  return AcquireContextMenuProvider(name, [] { return new Provider(); });
}

}  // namespace

C1237ContextMenuProvider::~C1237ContextMenuProvider() = default;

// The item order is what the menu shows: Undo, Redo, separator, Set to zero, the two steps, and a
// closing separator, seven entries in all.
void C1237ContextMenuProvider::BuildMenu(CContextMenu* menu) {
  AddUndoRedo(menu);
  AddSetToZero(menu);
  AddSteps(menu, T7[Text7::kIncreaseBy10Percent], T7[Text7::kDecreaseBy10Percent]);
}

C1239ContextMenuProvider::~C1239ContextMenuProvider() = default;

void C1239ContextMenuProvider::BuildMenu(CContextMenu* menu) {
  AddUndoRedo(menu);
  AddSetToZero(menu);
  AddSteps(menu, T7[Text7::kIncreaseBy10], T7[Text7::kDecreaseBy10]);
}

C1240ContextMenuProvider::~C1240ContextMenuProvider() = default;

void C1240ContextMenuProvider::BuildMenu(CContextMenu* menu) {
  AddUndoRedo(menu);
  // This is the same as C1239 with the "Set to zero" item left out, so the menu has six entries.
  AddSteps(menu, T7[Text7::kIncreaseBy10], T7[Text7::kDecreaseBy10]);
}

C1259ContextMenuProvider::~C1259ContextMenuProvider() = default;

void C1259ContextMenuProvider::BuildMenu(CContextMenu* menu) {
  constexpr int ctrl = kMenuModifierCtrl;
  // Modifiers are bit flags, so a combination is their bitwise or.
  constexpr int ctrlAlt = kMenuModifierCtrl | kMenuModifierAlt;
  constexpr int ctrlShift = kMenuModifierCtrl | kMenuModifierShift;
  struct Item {
    const char16_t* text;
    int commandId;
    int modifiers;
    int key;
  };
  // A null text is a separator.
  using namespace Text7;
  // The rows are in menu order, and a null-text row stands for a separator. The keys 187 and 189
  // are virtual-key codes, shown as "Plus" and "Minus". Rows with modifier and key 0, such as
  // "10%", show no accelerator.
  const Item items[] = {
      {T7[kZoomIn], 40038, ctrl, 187}, {T7[kZoomOut], 40039, ctrl, 189}, {nullptr, 0, 0, 0},
      {T7[kBestFit], 40090, ctrl, '0'}, {u"10%", 40091, 0, 0}, {u"25%", 40032, 0, 0}, {u"50%", 40033, 0, 0},
      {u"100%", 40034, ctrlAlt, '0'}, {u"200%", 40035, 0, 0}, {u"400%", 40036, 0, 0}, {nullptr, 0, 0, 0},
      {T7[kFullWindow], 111, ctrlAlt, 'F'}, {T7[kSplitHorizontally], 112, ctrlAlt, 'H'},
      {T7[kSplitVertically], 113, ctrlAlt, 'V'}, {nullptr, 0, 0, 0},
      {T7[kMaskNone], 131, ctrlShift, 'N'}, {T7[kMaskWhiteMatte], 132, ctrlShift, 'W'},
      {T7[kMaskBlackMatte], 133, ctrlShift, 'B'}, {nullptr, 0, 0, 0},
      {T7[kPickMaskColor], 102, 0, 0}, {T7[kExpandMaskColor], 103, 0, 0},
  };
  for (const Item& item : items) {
    if (item.text == nullptr) {
      menu->AddSeparator();
    } else {
      // A null accelerator text leaves the shown text to be built from the modifiers and key, as
      // in "Best Fit\tCtrl+0".
      menu->AddItem(item.text, item.commandId, item.modifiers, item.key, nullptr);
    }
  }
}

// These wrappers fix the provider type; the registry name passed in decides which sliders share
// one instance.
CContextMenuProvider* AcquireC1237ContextMenuProvider(const std::u16string& name) {
  return Acquire<C1237ContextMenuProvider>(name);
}
CContextMenuProvider* AcquireC1239ContextMenuProvider(const std::u16string& name) {
  return Acquire<C1239ContextMenuProvider>(name);
}
CContextMenuProvider* AcquireC1240ContextMenuProvider(const std::u16string& name) {
  return Acquire<C1240ContextMenuProvider>(name);
}
CContextMenuProvider* AcquireC1259ContextMenuProvider(const std::u16string& name) {
  return Acquire<C1259ContextMenuProvider>(name);
}
