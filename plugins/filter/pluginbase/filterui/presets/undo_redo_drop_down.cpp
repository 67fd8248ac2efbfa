// The undo/redo drop-down: step buttons routed to the window, and the history turned into rows.
#include "filterui/presets/undo_redo_drop_down.h"

#include <map>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/history.h"
#include "app/preset.h"
#include "app/values/sdk_value.h"
#include "controls/base/text_tables.h"
#include "controls/shared_fonts.h"
#include "filterui/generic_filter_mob.h"
#include "retouch/table/parameter_codes.h"

namespace {

// Popup width in pixels, passed to SetPopupWidth in the constructor.
constexpr int kHistoryPopupWidth = 250;
// Offset applied to the history tree's top in AddPopupContent.
constexpr int kHistoryListTopMargin = 4;

// A history change that carries this code marks a preset application. Fill looks its value up
// among the application's presets and never turns it into a change text.
constexpr FourCharCode kPresetSelector = ParameterCode::kFilterSettings;

// std::to_string yields only ASCII digits and an optional minus sign, so widening each char gives
// the same text in UTF-16; -7 becomes u"-7".
std::u16string Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A missing button is skipped, so the constructor works even when the spin drop-down has no such
// step button.
void SetButton(CPushButton* button, int image, int disabledImage, int tooltip) {
  if (button == nullptr) return;
  button->SetImageId(image);
  button->SetDisabledImageId(disabledImage);
  button->SetTooltip(T7[tooltip]);
  button->SetFontKind(kFontRegular11);
}

}  // namespace

// historyDrawer_ is built on drawer_, so drawer_ must stay declared first in the class. The up
// button is Redo and the down button is Undo, which matches StepUp and StepDown.
CUndoRedoDropDown::CUndoRedoDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog)
    : CSpinDropDown(parent, text, ownerDialog), CThumbnailDropDown(this), drawer_(this, this), historyDrawer_(&drawer_) {
  SetButton(GetUpButton(), kRedoImage, kRedoDisabledImage, Text7::kRedo);
  SetButton(GetDownButton(), kUndoImage, kUndoDisabledImage, Text7::kUndo);
  SetPopupWidth(kHistoryPopupWidth);
}

CUndoRedoDropDown::~CUndoRedoDropDown() = default;

// The drop-down's own dialog is tried first, then the owner dialog given at construction. When
// neither is a filter window the result is null, and every step, check and row choice does
// nothing.
CGenericFilterMob* CUndoRedoDropDown::Window() {
  if (auto* window = dynamic_cast<CGenericFilterMob*>(GetDialog())) return window;
  return dynamic_cast<CGenericFilterMob*>(GetOwnerDialog());
}

// Null without an application; otherwise GetSession's result is used without a check.
CHistory* CUndoRedoDropDown::History() {
  CApplication* application = GetApplication();
  return application != nullptr ? application->GetSession()->GetHistory() : nullptr;
}

// Whether a redo is possible comes from the window, not from the history; false outside a filter
// window.
bool CUndoRedoDropDown::CanStepUp() {
  CGenericFilterMob* window = Window();
  return window != nullptr && window->CanRedo();
}

bool CUndoRedoDropDown::CanStepDown() {
  CGenericFilterMob* window = Window();
  return window != nullptr && window->CanUndo();
}

// Fill runs even when there is no window, so the rows and the selection follow the history's
// current state. UpdateButtonStates then asks CanStepUp and CanStepDown again.
void CUndoRedoDropDown::StepUp() {
  if (CGenericFilterMob* window = Window()) window->Redo();
  Fill();
  UpdateButtonStates();
}

void CUndoRedoDropDown::StepDown() {
  if (CGenericFilterMob* window = Window()) window->Undo();
  Fill();
  UpdateButtonStates();
}

// Row n carries user data n, so it maps to history index n - 1: row 0 gives -1 (the initial
// settings) and row 3 gives 2. A null item only reaches the base class.
void CUndoRedoDropDown::OnListSelection(CTreeItem* item, bool byClick) {
  CSpinDropDown::OnListSelection(item, byClick);
  if (item == nullptr) return;
  if (CGenericFilterMob* window = Window()) window->GoToHistoryState(static_cast<int>(item->GetUserData()) - 1);
}

// The margin is set after the base class has made the tree.
void CUndoRedoDropDown::AddPopupContent(CFilterParamGroup* group) {
  CSpinDropDown::AddPopupContent(group);
  if (CTreeControl* tree = GetTree()) tree->SetTop(kHistoryListTopMargin);
}

// The order of checks decides the form. A number with range 0..1 is a switch before anything else.
// A choice index outside its labels, such as -1 or 3, falls through to the bare number. The "+"
// sign only appears for a range below zero, so 5 on -100..100 gives "+5" and 0 gives "0".
std::u16string CUndoRedoDropDown::FormatValue(const CSDKValue* definition, int32_t value) {
  if (definition == nullptr) return Decimal(value);
  const int32_t kind = definition->GetKind();
  if (kind == kValueKindNumber && definition->GetMin() == 0 && definition->GetMax() == 1) {
    return value != 0 ? T8[Text8::kOn] : T8[Text8::kOff];
  }
  const auto& choices = definition->GetChoices();
  if (kind == kValueKindChoice && value >= 0 && value < static_cast<int32_t>(choices.size())) {
    return u"'" + choices[value] + u"'";
  }
  std::u16string text = Decimal(value);
  if (definition->GetMin() < 0 && value > 0) text = u"+" + text;
  if (kind == kValueKindPercent || kind == kValueKindPercentAlt) text += u"%";
  return text;
}

void CUndoRedoDropDown::Fill() {
  CTreeControl* tree = GetTree();
  CHistory* history = History();
  CApplication* application = GetApplication();
  if (tree == nullptr || history == nullptr || application == nullptr) return;
  // The selection is cleared before the rows are deleted, so the tree never keeps a deleted row
  // selected. The drawers drop their stored lines and sizes for the same reason.
  tree->SelectItem(nullptr, false, false);
  tree->Root().DeleteChildren();
  historyDrawer_.ClearLines();
  drawer_.ResetSizes();
  const CSDKValueList* parameters = application->GetSession()->GetParameters();

  // Row 0, with user data 0, stands for the base values and gets no thumbnail flag.
  CTreeItem* initial = tree->Root().AddChild(T7[Text7::kInitialSettings], 0);
  initial->SetDrawer(&drawer_);
  const std::vector<CHistoryEntry>& states = history->Items();
  for (size_t i = 0; i < states.size(); ++i) {
    const CHistoryEntry& state = states[i];
    // Row number = state index + 1. GetItemValues, GetItemId and OnListSelection all rely on this.
    const auto rowNumber = static_cast<intptr_t>(i + 1);
    const CPreset* preset = nullptr;
    // The first selector change that names a known preset wins. An unknown id, such as 999, leaves
    // preset null, and the state goes through the group path instead.
    for (const CHistoryValueData& change : state.changedValues) {
      if (change.GetCode() == kPresetSelector) preset = application->FindPresetById(change.GetValue());
      if (preset != nullptr) break;
    }
    if (preset != nullptr) {
      CTreeItem* row = tree->Root().AddChild(T7[Text7::kPreset], rowNumber);
      row->SetSecondText(preset->GetName());
      row->SetDrawer(&drawer_);
      row->SetThumbnail(true);
      continue;
    }
    // Change texts by group name, groups in ordinal order, each group's texts in the order of the state.
    std::map<std::u16string, std::vector<std::u16string>> groups;
    for (const CHistoryValueData& change : state.changedValues) {
      if (change.GetCode() == kPresetSelector) continue;
      const CSDKValue* definition = parameters->FindByKey(change.GetCode());
      // A change without a group name forms its own group under the change's own name.
      const std::u16string& group = change.GetGroupName().empty() ? change.GetName() : change.GetGroupName();
      groups[group].push_back(change.GetName() + T7[Text7::kFrom] + FormatValue(definition, change.GetPreviousValue()) +
                              T7[Text7::kTo] + FormatValue(definition, change.GetValue()));
    }
    // With one group, the row is titled by the group, its texts are joined by newlines as the
    // second text, and it gets a thumbnail. A state with no texts, such as only a selector naming
    // no preset, has zero groups and takes the multiple-groups row below.
    if (groups.size() == 1) {
      std::u16string description;
      for (const std::u16string& text : groups.begin()->second) {
        if (!description.empty()) description += u"\n";
        description += text;
      }
      CTreeItem* row = tree->Root().AddChild(groups.begin()->first, rowNumber);
      row->SetSecondText(description);
      row->SetDrawer(&drawer_);
      row->SetThumbnail(true);
      continue;
    }
    // A row spanning several groups shows no thumbnail. Its lines give each group as a header,
    // then that group's texts, with the groups in the map's ordinal order.
    CTreeItem* row = tree->Root().AddChild(T7[Text7::kMultipleGroupChanges], rowNumber);
    row->SetDrawer(&historyDrawer_);
    CHistoryTreeItemDrawer::LineSet lines;
    for (const auto& [group, texts] : groups) {
      lines.push_back({group, true});
      for (const std::u16string& text : texts) lines.push_back({text, false});
    }
    historyDrawer_.SetLines(row, std::move(lines));
  }
  tree->UpdateLayout();
  tree->Invalidate(true, false);
  // Current index -1 (nothing applied) selects row 0; otherwise the selected row is the current
  // state's row.
  tree->SelectItem(tree->Root().GetChild(history->GetCurrentIndex() + 1), false, false);
}

// A null item counts as row 0 and gives the base values. A row past the history's end gives null.
const CSDKValueDataList* CUndoRedoDropDown::GetItemValues(CTreeItem* item) {
  CHistory* history = History();
  if (history == nullptr) return nullptr;
  const intptr_t row = item != nullptr ? item->GetUserData() : 0;
  if (row <= 0) return &history->GetBaseValues();
  if (row > static_cast<intptr_t>(history->Items().size())) return nullptr;
  return &history->Items()[static_cast<size_t>(row - 1)].values;
}

// The id is the row number, so row 2 gives 2, and a null item gives 0.
int64_t CUndoRedoDropDown::GetItemId(CTreeItem* item) { return item != nullptr ? item->GetUserData() : 0; }

// Null for a null group. Otherwise the result is whatever the group's AddChild returns, cast back
// to the drop-down.
CUndoRedoDropDown* AddUndoRedoDropDown(CGenericContainer* group, const char16_t* text) {
  if (group == nullptr) return nullptr;
  return static_cast<CUndoRedoDropDown*>(group->AddChild(new CUndoRedoDropDown(group, text, nullptr)));
}
