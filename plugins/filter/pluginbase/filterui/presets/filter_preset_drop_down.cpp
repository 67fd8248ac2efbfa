// The preset drop-down: filling the preset tree, keeping the user's collapsed groups, choosing a preset.
#include "filterui/presets/filter_preset_drop_down.h"

#include <set>

#include "app/application.h"
#include "app/preset.h"
#include "app/values/sdk_value.h"
#include "controls/filter_label.h"
#include "controls/push_button.h"
#include "filterui/generic_filter_mob.h"
#include "filterui/presetdialogs/preset_tree.h"

namespace {

constexpr int kPopupWidth = 300;
constexpr int kListTopMargin = 4;

// Walks depth-first below parent but leaves parent itself alone, so calling it on the root reaches
// every group and preset row while the root keeps its own drawer.
void SetDrawerRecursively(CTreeItem& parent, CTreeItemDrawer* drawer) {
  for (CTreeItem& child : parent.Children()) {
    child.SetDrawer(drawer);
    SetDrawerRecursively(child, drawer);
  }
}

}  // namespace

CFilterPresetDropDown::CFilterPresetDropDown(CGenericContainer* parent, const char16_t* text,
                                             CSDKValue* presetSelector, CGenericDialog* ownerDialog)
    : CComboDropDown(parent, text, ownerDialog),
      CThumbnailDropDown(this),
      CValueHolder(presetSelector, -1),
      drawer_(this, this) {
  SetPopupWidth(kPopupWidth);
  SetIndex(-1);
}

CFilterPresetDropDown::~CFilterPresetDropDown() = default;

// The refill replaces the rows, so expansion state has to be carried across it by group text
// rather than by row pointer.
void CFilterPresetDropDown::Fill() {
  CTreeControl* tree = GetTree();
  CApplication* application = GetApplication();
  if (tree == nullptr || application == nullptr) return;
  // Groups are remembered by their text; a group that is new after the refill is not in the set
  // and keeps whatever expansion FillPresetTree gives it.
  std::set<std::u16string> collapsed;
  for (CTreeItem& group : tree->Root().Children()) {
    if (!group.IsExpanded()) collapsed.insert(group.GetText());
  }
  FillPresetTree(*application, *tree, false, false, true);
  for (CTreeItem& group : tree->Root().Children()) {
    if (collapsed.count(group.GetText()) != 0) group.SetExpanded(false);
  }
  // The refilled rows need the drawer again, so this must come after FillPresetTree.
  SetDrawerRecursively(tree->Root(), &drawer_);
  // Only rows directly under a group get a picture: with Generic Presets[Natural|Glamour], Natural
  // and Glamour show thumbnails and the group row does not.
  for (CTreeItem& group : tree->Root().Children()) {
    for (CTreeItem& row : group.Children()) row.SetThumbnail(true);
  }
  drawer_.ResetSizes();
  CTreeItem* current = nullptr;
  // current stays null when the selector parameter is missing or no row holds its value (777 in
  // the tests), which leaves nothing selected and the button on its default text.
  if (const CSDKValue* selector = application->FindParameter(application->GetPresetSelectorCode())) {
    CPresetTreeItemFinder finder(selector->GetValue());
    current = tree->Root().FindItem(finder);
  }
  tree->SelectItem(current, false, false);
  // Refreshed after the selection so the button names the row just selected.
  if (CSelectionButton* button = GetSelectionButton()) button->UpdateText();
}

// Every selection the list reports is applied, whether or not it came from a click.
void CFilterPresetDropDown::OnListSelection(CTreeItem* item, bool byClick) {
  CComboDropDown::OnListSelection(item, byClick);
  OnItemChosen(item);
}

void CFilterPresetDropDown::OnItemChosen(CTreeItem* item) {
  const CPreset* preset = GetItemPreset(item);
  // Group rows and null carry no preset and are ignored.
  if (preset == nullptr) return;
  // The id first: applying the preset may lead the window to refill this list, which frees the row.
  const int64_t id = preset->GetId();
  CValueHolder::SetValue(static_cast<int32_t>(id));
  CApplication* application = GetApplication();
  if (application != nullptr) application->GetSession()->ApplyPreset(id);
  // Runs after the preset is applied so the window gets at most one value notice per choice.
  SyncValue();
  if (auto* window = dynamic_cast<CGenericFilterMob*>(GetDialog())) window->OnPresetApplied();
}

// Choosing Glamour twice reports only the first time, because the second leaves the value equal to
// reportedValue_; the stored value is updated either way.
void CFilterPresetDropDown::SyncValue() {
  const int32_t value = GetValue();
  if (value != reportedValue_) {
    if (CGenericDialog* dialog = GetDialog()) dialog->OnValuesChanged(0, false, true);
  }
  reportedValue_ = value;
}

void CFilterPresetDropDown::SetInnerButtonKind(int kind) {
  if (CMenuButton* drop = GetDropButton()) drop->SetFrameKind(kind);
  if (CSelectionButton* button = GetSelectionButton()) button->SetFrameKind(kind);
}

void CFilterPresetDropDown::SetFontKind(int kind) {
  CComboDropDown::SetFontKind(kind);
  if (CSelectionButton* button = GetSelectionButton()) button->SetFontKind(kind);
}

void CFilterPresetDropDown::SetLabelFontKind(int kind) {
  if (CFilterLabel* label = GetLabel()) label->SetFontKind(kind);
}

void CFilterPresetDropDown::AddPopupContent(CFilterParamGroup* group) {
  CComboDropDown::AddPopupContent(group);
  // Moves the list down by kListTopMargin (4) after the base class has laid out the pop-up.
  if (CTreeControl* tree = GetTree()) tree->SetTop(kListTopMargin);
}

// A preset is itself the value list, so group rows, having no preset, yield null.
const CSDKValueDataList* CFilterPresetDropDown::GetItemValues(CTreeItem* item) { return GetItemPreset(item); }

int64_t CFilterPresetDropDown::GetItemId(CTreeItem* item) {
  const CPreset* preset = GetItemPreset(item);
  return preset != nullptr ? preset->GetId() : 0;
}

std::u16string CFilterPresetDropDown::GetItemName(CTreeItem* item) {
  const CPreset* preset = GetItemPreset(item);
  return preset != nullptr ? preset->GetName() : std::u16string();
}
