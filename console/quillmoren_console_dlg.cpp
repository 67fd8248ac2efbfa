/*
 * Builds the console's preset-manager dialog and connects it to the host. The constructor makes a
 * theme application the running TheApplication and gives a second, preset application the
 * console's parameter table. BuildBody surrounds the manager's own body with the filter chooser
 * and a row holding the two preset buttons. CreateWindows sizes the window, then calls
 * SwitchFilter to load the first filter's preferences and presets. A button click reaches
 * RunSelectedPreset, which reads the preset file, hands its narrowed text to the host, then
 * reloads what the filter may have changed and selects the same file's row again.
 */
#include "console/quillmoren_console_dlg.h"

#include <string>

#include "app/application_meta.h"
#include "app/generic_file.h"
#include "app/preference_codes.h"
#include "app/preset.h"
#include "app/values/four_char_code.h"
#include "console/console_filters.h"
#include "console/console_host.h"
#include "console/console_message.h"
#include "console/console_outputs.h"
#include "controls/base/text_tables.h"
#include "controls/filter_param_group.h"
#include "controls/tree_item.h"
#include "filterui/presetdialogs/preset_dialog_look.h"
#include "filterui/presetdialogs/preset_tree.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_messages.h"
#include "retouch/table/filter_parameter_table.h"

namespace {

// The tree row of the preset stored in that file.
class CPresetFileFinder final : public CTreeItemFinder {
 public:
  explicit CPresetFileFinder(const std::u16string& path) : path_(path) {}
  bool Accept(CTreeItem* item) override {
    const CPreset* preset = GetItemPreset(item);
    // Rows that carry no preset never match, so only preset rows can be found.
    return preset && preset->GetFilePath() == path_;
  }

 private:
  // Held by reference: the finder must not outlive the string it was built from, which
  // ReloadFilterSettings keeps on its own stack beside it.
  const std::u16string& path_;
};

// The console's edition of the filter's parameter table.
void DefineConsoleParameters(CApplication& application) {
  CSDKValueList table;
  // The table is filled with the console edition of the definitions; the loop then registers each
  // one on the application.
  DefineFilterParameterTable(table, FilterTableEdition::kConsole);
  for (const CSDKValue& definition : table.Items()) application.AddParameter(definition);
}

// The two preferences the toolkit draws its controls with.
void DefineThemePreferences(CApplication& application) {
  CSDKValue theme(PreferenceCode::kColourTheme, T7[Text7::kColorTheme], T7[Text7::kColorTheme], T7[Text7::kColorTheme],
                  0, 1, 0, 1, 100, kValueKindChoice, kValueLevelRoot, kNoParentGroup, -1, u"", false);
  // Choices are appended in order, so Black comes before Silver.
  theme.AddChoice(T7[Text7::kBlack]);
  theme.AddChoice(T7[Text7::kThemeSilver]);
  application.AddPreference(theme);
  application.AddPreference(CSDKValue(PreferenceCode::kBrightness, T7[Text7::kBrightness], T7[Text7::kBrightness],
                                      T7[Text7::kBrightness], 0, 100, 80, 1, 100, kValueKindNumber, kValueLevelRoot,
                                      kNoParentGroup, -1, u"", false));
}

}  // namespace

// --- The chooser and the buttons.

CPluginCombo::CPluginCombo(CGenericContainer* parent, CSDKValue* value, CQuillmorenConsoleDlg* dialog)
    : CFilterDropDown(parent, T8[Text8::kPluginChooser], value, 0), dialog_(dialog) {}

// Runs on every sync, whether or not the user picked a new item, so it may ask about an
// uncommitted folder even when the filter stays the same.
void CPluginCombo::SyncValue() { dialog_->SwitchFilter(); }

CRunPresetPushButton::CRunPresetPushButton(CGenericContainer* parent, Mode mode)
    : CPushButton(parent, T8[mode == kRunPreset ? Text8::kRunPreset : Text8::kOpenFilter]), mode_(mode) {}

void CRunPresetPushButton::OnClick(POINT) {
  // A button placed in any other dialog type does nothing when clicked.
  if (auto* dialog = dynamic_cast<CQuillmorenConsoleDlg*>(GetDialog())) dialog->RunSelectedPreset(mode_);
}

// --- The dialog.

CQuillmorenConsoleDlg::CQuillmorenConsoleDlg(CConsoleHost& host)
    : CPresetManagerDialog(nullptr),
      host_(host),
      themeApplication_(std::make_unique<CConsoleApplication>()),
      presetApplication_(std::make_unique<CConsoleApplication>()) {
  // The chooser's range runs from the first filter's value to the last, starting on the first;
  // front() and back() need ConsoleFilters to be non-empty.
  pluginValue_.SetMin(ConsoleFilters().front().value);
  pluginValue_.SetMax(ConsoleFilters().back().value);
  pluginValue_.SetValue(ConsoleFilters().front().value);
  // The toolkit draws with the running application's theme.
  previousApplication_ = TheApplication;
  TheApplication = themeApplication_.get();
  SetApplication(themeApplication_.get());
  // No filter is current until SwitchFilter runs from CreateWindows, so no settings path can be
  // built before the window is shown.
  SetCurrentConsoleFilter(nullptr);
  DefineThemePreferences(*themeApplication_);
  themeApplication_->SetWindow(this);
  // The preset application gets its parameter definitions from DefineConsoleParameters through the
  // attached meta object.
  presetApplication_->AttachFunction(
      std::make_unique<CVLApplicationMeta>(presetApplication_.get(), DefineConsoleParameters));
  SetPresetApplication(presetApplication_.get());
}

CQuillmorenConsoleDlg::~CQuillmorenConsoleDlg() {
  // The theme application would delete its window at its end; this dialog belongs to whoever made it.
  themeApplication_->SetWindow(nullptr);
  // TheApplication is restored only if it still points at this dialog's theme application, so a
  // replacement made later by other code is left alone.
  if (TheApplication == themeApplication_.get()) TheApplication = previousApplication_;
}

void CQuillmorenConsoleDlg::BuildBody(CFilterParamGroup* body) {
  body->AddSpacer(3);
  // AddChild may return null; chooser_ then stays null, and every later use checks it.
  chooser_ = static_cast<CPluginCombo*>(body->AddChild(new CPluginCombo(body, &pluginValue_, this)));
  if (chooser_) {
    chooser_->SetWidth(380);
    for (const ConsoleFilter& filter : ConsoleFilters()) chooser_->AddValueItem(filter.title, filter.value, true);
  }
  // The manager's own controls sit between the chooser and the button row.
  CPresetManagerDialog::BuildBody(body);
  if (CFilterParamGroup* row = AddRow(*body)) {
    for (CRunPresetPushButton::Mode mode : {CRunPresetPushButton::kRunPreset, CRunPresetPushButton::kOpenFilter}) {
      // A button that AddChild refuses is skipped, and its pointer stays null for UpdateButtons.
      auto* button = static_cast<CRunPresetPushButton*>(row->AddChild(new CRunPresetPushButton(row, mode)));
      if (!button) continue;
      StyleRoundedButton(*button, 96, 24);
      (mode == CRunPresetPushButton::kRunPreset ? runPreset_ : openFilter_) = button;
    }
  }
}

void CQuillmorenConsoleDlg::CreateWindows(bool visible) {
  // The toolkit's own: the manager's would show a folder before a filter is chosen.
  CPresetManagerDialog_::CreateWindows(visible);
  // The client size is fixed at 400 by 535, the size the picture test expects.
  SetClientSize(400, 535, true);
  LayoutBody(kLayoutOverlay, 2, nullptr, false);
  // The chooser places its label and box for the new layout.
  if (chooser_) chooser_->SetRect(chooser_->GetRect());
  // Called only now, once the tree exists, so the first filter's presets have somewhere to show.
  SwitchFilter();
}

void CQuillmorenConsoleDlg::UpdateButtons() {
  CPresetManagerCheckboxTreeControl* tree = GetTree();
  // A group row yields no preset, so selecting one counts as no selection.
  const bool presetSelected = tree && GetItemPreset(tree->GetSelectedItem());
  auto enable = [](CGenericControl* button, bool enabled) {
    if (button) button->Enable(enabled);
  };
  enable(GetRenameButton(), false);
  enable(GetNotesButton(), false);
  // Delete works on the selection or on any checked rows; Export works on checked rows only, and
  // both run buttons need a preset row selected.
  enable(GetDeleteButton(), presetSelected || IsAnyChecked());
  enable(GetExportButton(), IsAnyChecked());
  enable(runPreset_, presetSelected);
  enable(openFilter_, presetSelected);
}

void CQuillmorenConsoleDlg::SwitchFilter() {
  // The question is asked only when a filter was already current and its shown folder is not
  // committed. Yes commits it through CanAcceptOk; No drops it with CanAcceptCancel(false). Both
  // return values are ignored.
  if (GetCurrentConsoleFilter() && HasUncommittedFolder()) {
    if (ShowConsoleMessage(T8[Text8::kSaveChangesQuestion], vl::ui::MB_YESNO | vl::ui::MB_ICONQUESTION) ==
        vl::ui::IDYES) {
      CanAcceptOk();
    } else {
      CanAcceptCancel(false);
    }
  }
  const ConsoleFilter* filter = FindConsoleFilter(pluginValue_.GetValue());
  // A value with no matching filter leaves the previous filter and its folder in place.
  if (!filter) return;
  SetCurrentConsoleFilter(filter);
  // Kept for RunSelectedPreset, which refuses to play while this is null.
  currentFilterEvent_ = filter->eventId;
  // The preferences hold the preset folder, and they are loaded before the presets.
  presetApplication_->LoadPreferences();
  presetApplication_->LoadPresets(true);
  ShowCommittedFolder();
}

void CQuillmorenConsoleDlg::RunSelectedPreset(CRunPresetPushButton::Mode mode) {
  CPresetManagerCheckboxTreeControl* tree = GetTree();
  const CPreset* preset = tree ? GetItemPreset(tree->GetSelectedItem()) : nullptr;
  if (!preset) return;
  // A preset whose file is gone or unreadable is not played: without its document the filter would run with
  // whatever settings it used last.
  const std::u16string path = preset->GetFilePath();
  std::u16string document;
  // Empty text counts as a failure in the same way as an unreadable file.
  if (!currentFilterEvent_ || !CGenericFile(path).ReadUnicodeText(document) || document.empty()) {
    ShowConsoleInformation(T8[Text8::kErrorRunningPreset]);
    return;
  }
  const bool played =
      host_.PlayFilterEvent(currentFilterEvent_, NarrowPresetText(document), mode == CRunPresetPushButton::kOpenFilter);
  // The reload happens whether or not the play succeeded.
  ReloadFilterSettings(path);
  if (!played) ShowConsoleInformation(T8[Text8::kErrorRunningPreset]);
}

void CQuillmorenConsoleDlg::ReloadFilterSettings(const std::u16string& selectedPresetFile) {
  // The filter's window saves its preferences and may have saved, renamed or deleted presets: an older copy kept
  // here would put back what it changed when this dialog saves the preferences.
  const bool uncommitted = HasUncommittedFolder();
  // Both are read before the reload, because the reload shows the committed folder again.
  const std::u16string shown = GetShownFolder();
  presetApplication_->LoadPreferences();
  presetApplication_->LoadPresets(true);
  if (uncommitted) {
    // A folder the user is only browsing stays on screen after the reload.
    ShowFolder(shown);
  } else {
    ShowCommittedFolder();
  }
  CPresetManagerCheckboxTreeControl* tree = GetTree();
  if (!tree) return;
  CPresetFileFinder finder(selectedPresetFile);
  // If the filter removed or renamed that file, no row matches, and the selection stays as the
  // reload left it.
  if (CTreeItem* row = tree->Root().FindItem(finder)) {
    tree->SelectItem(row, true, false);
    tree->EnsureVisible(row);
  }
}
