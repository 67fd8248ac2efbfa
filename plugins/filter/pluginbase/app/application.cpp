/*
 * Carries one filter run from settings to render: Run reads preferences, imports older presets
 * once, loads presets and last-used values, opens the usage session and reads the run-status file,
 * then starts the attached function, shows its filter window and renders. AttachFunction has to
 * come before Run, since it builds the allocator, data providers, engine, parameter and preference
 * tables and uploader that later steps use. The current data provider and window are raw pointers
 * that may point into the owned unique_ptrs or at objects owned elsewhere, and every method that
 * owns or releases one updates both. Presets live in one vector and are found by id, not by
 * position.
 */
#include "app/application.h"

#include <algorithm>
#include <thread>

#include "app/generic_file.h"
#include "app/preference_codes.h"
#include "app/preferences_file.h"
#include "app/preset_file.h"
#include "app/unique_counter.h"
#include "controls/base/text_tables.h"
#include "platform/os/terminal.h"
#include "platform/text/ascii.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"

// Null until a host sets it; CScopedRunningApplication swaps it for each run and puts the previous
// value back.
CApplication* TheApplication = nullptr;

namespace {

// The one title used for the main window, the message boxes and the standard-error lines.
std::u16string_view ProductTitle() { return T7[Text7::kProductName]; }

// The run-status file lies in the older product folder "Velorette", where earlier installations look for it.
bool MakeEndStatusPath(CGenericFile& file) {
  // False when the path cannot be made; callers then neither read nor write the status.
  return file.MakePath(u"Settings", u"plugin_end", u"status", kDefaultMaker, u"Velorette", u"3.0");
}

}  // namespace

// The history gets its owner here, but the session gets its owner only in AttachFunction.
CApplication::CApplication() : preferences_(this) { session_.GetHistory()->SetOwner(this); }

CApplication::~CApplication() {
  // The window goes first, so anything it asks for while closing still exists.
  DeleteWindow();
  imageFilter_.reset();
  if (uploader_) {
    // Only a session that was opened gets its end record.
    if (usageSessionOpen_ && UsageGateOpen()) {
      uploader_->OnSessionClose(1);
      usageSessionOpen_ = false;
    }
    uploader_.reset();
  }
  ownedDataProvider_.reset();
  // Cleared as well, since it may have pointed at the provider just freed.
  dataProvider_ = nullptr;
  function_.reset();
  allocator_.reset();
  // The members go after this body in reverse order of declaration: preferences, presets, session.
}

void CApplication::SetDataProvider(std::unique_ptr<CImageDataProvider> provider) {
  // The raw pointer is taken before the move empties provider; the assignment below frees any
  // provider owned before.
  dataProvider_ = provider.get();
  ownedDataProvider_ = std::move(provider);
}

std::unique_ptr<CImageDataProvider> CApplication::TakeDataProvider() {
  // Only an owned current provider is forgotten here; one owned elsewhere stays current. Returns
  // null when nothing is owned.
  if (dataProvider_ == ownedDataProvider_.get()) dataProvider_ = nullptr;
  return std::move(ownedDataProvider_);
}

void CApplication::AdoptWindow(std::unique_ptr<CApplicationDialog> window) {
  // Taken before the move; a borrowed dialog shown until now is simply replaced.
  window_ = window.get();
  ownedWindow_ = std::move(window);
}

void CApplication::DeleteWindow() {
  // The window may ask for the window shown while it goes: that is still itself.
  ownedWindow_.reset();
  // Cleared even when the shown window was a borrowed dialog, so whoever borrowed it must restore
  // its own.
  window_ = nullptr;
}

CSDKValue CApplication::GetParameterCopy(FourCharCode code) {
  const CSDKValue* parameter = FindParameter(code);
  // A default CSDKValue when the code is not among the session's parameters.
  return parameter ? *parameter : CSDKValue();
}

void CApplication::SetPreferences(const CPreferences& preferences) {
  // Keeps this application as owner, whatever owner the assigned preferences carry.
  CPreferencesOwner* owner = preferences_.GetOwner();
  preferences_ = preferences;
  preferences_.SetOwner(owner);
}

void CApplication::ShowAbout() {
  LoadPreferences();
  CApplicationServices* services = GetApplicationServices();
  CApplicationDialog* about = services ? services->CreateMainAboutDialog(*this) : nullptr;
  if (!about) return;
  // The About dialog is the shown window only for its modal loop; the previous one, possibly null,
  // is restored after it, and the dialog, which the caller owns, is deleted here.
  CApplicationDialog* previous = window_;
  window_ = about;
  about->DoModal(nullptr, std::u16string(T7[Text7::kAboutTitle]), true);
  window_ = previous;
  delete about;
}

bool CApplication::Run() {
  LoadPreferences();
  ImportOldPresets();
  LoadPresets(true);
  LoadLastUsed();
  OpenUsageSession();
  // -1 means no status was read; ReadEndStatus turns it to 100 when the last run left a file. A
  // silent run reads and writes no status and goes straight to Render.
  endStatus_ = -1;
  if (!silent_) ReadEndStatus();

  // Stays true when the window is skipped (silent or already cancelled), so such a run goes on to
  // Render.
  bool accepted = true;
  bool aborted = false;
  if (!silent_ && !cancelled_) {
    // Told once in the window as well: standard error is seldom watched while a window is shown.
    if (!unshownSettingsProblems_.empty()) {
      std::u16string message;
      // A blank line between problems: A and B give A, two newlines, B.
      for (const std::u16string& problem : unshownSettingsProblems_)
        message += (message.empty() ? u"" : u"\n\n") + problem;
      // Cleared so a later Run does not show them again; the reported set still keeps them from
      // being reported twice.
      unshownSettingsProblems_.clear();
      ShowInformationMessage(message);
    }
    if (function_) StartFunction();
    // Without a function there is no error, and ShowMainDialog then returns false.
    const std::u16string message = function_ ? function_->GetErrorMessage() : std::u16string();
    if (!message.empty()) {
      ShowInformationMessage(message);
      // Run then returns false without rendering.
      aborted = true;
    } else {
      accepted = ShowMainDialog();
      // Saved whether or not the window closed with OK.
      SavePreferences();
    }
  }
  // An aborted start also writes 1: the run ended in an orderly way.
  if (!silent_) {
    endStatus_ = accepted ? 1 : 0;
    WriteEndStatus();
  }
  // Waited for on every path, before returning false or rendering.
  if (uploader_) uploader_->WaitForUploadThread();
  if (!accepted || aborted) return false;

  const bool rendered = Render();
  // Last-used values are kept only when the render did not cancel; a failed write is recorded, and
  // the render result is returned either way.
  if (!cancelled_) lastUsedNotSaved_ = !SaveLastUsed();
  return rendered;
}

void CApplication::StartFunction() {
  // Without the host's leave, the function starts on this thread and no window preparation happens
  // here.
  if (!StartsFunctionBesideWindow()) {
    function_->Start();
    return;
  }
  // The window system and the fonts take about as long to come up as a large photo takes to be read: side by side,
  // the window shows sooner.
  std::thread start([this] { function_->Start(); });
  // Runs while Start may still be working on the other thread; join makes Start finish before Run
  // checks its error message.
  PrepareWindow();
  start.join();
}

bool CApplication::ShowMainDialog() {
  if (!function_) return false;
  CApplicationDialog* window = function_->CreateFilterPanel();
  if (!window) return false;
  // Adopted before DoModal, so GetWindow returns it during the loop and DeleteWindow or the
  // destructor frees it.
  AdoptWindow(std::unique_ptr<CApplicationDialog>(window));
  // Any preference value but 1 opens the window unmaximised.
  window->SetMaximized(preferences_.GetPreference(PreferenceCode::kWindowMaximized) == 1);
  BeforeMainDialog();
  const bool accepted = window->DoModal(nullptr, std::u16string(ProductTitle()), true);
  AfterMainDialog();
  return accepted;
}

bool CApplication::AttachFunction(std::unique_ptr<CApplicationFunction> function) {
  // Nothing is created for a null function.
  if (!function) return false;
  // Making it again frees any earlier allocator.
  CreateMemoryAllocator();
  CreateDataProviders();
  session_.SetOwner(this);
  function_ = std::move(function);
  // An owner set by the function's constructor is kept; only a missing one is filled in.
  if (!function_->GetOwner()) function_->SetOwner(this);
  // The engine exists before the parameters: the parameter definition ends by preparing its tables.
  imageFilter_.reset(function_->CreateImageFilter());
  function_->DefineParameters();
  function_->DefinePreferences();
  CApplicationServices* services = GetApplicationServices();
  // Null services or a null result leave no uploader, and every usage call then does nothing.
  uploader_.reset(services ? services->CreateUsageInfoUploader() : nullptr);
  return true;
}

void CApplication::ShowFunctionAbout() {
  // These three do nothing before a function is attached.
  if (function_) function_->ShowAbout();
}

void CApplication::OpenHelp() {
  if (function_) function_->OpenHelp();
}

void CApplication::ShowPreferences() {
  if (function_) function_->ShowPreferences();
}

void CApplication::LoadPresets(bool withBuiltIns) {
  // Presets held before are dropped, and pointers into the vector with them.
  presets_.clear();
  // Built-ins go in first, so a file preset whose id equals a built-in's gets a fresh id.
  if (withBuiltIns && function_) function_->DefineBuiltInPresets(T7[Text7::kGenericPresets]);
  std::vector<std::u16string> paths;
  CPresetFile::ListPresetFiles(*this, paths);
  for (const std::u16string& path : paths) {
    CPreset preset(this);
    preset.SetFilePath(path);
    CPresetFile file;
    if (!file.Load(preset, false)) {
      ReportSettingsProblem(u"The preset file \"" + path + u"\" cannot be read; it was left out.");
      continue;
    }
    // Ids link the preset selector to one preset: a copied file must not take over another preset's id.
    if (FindPresetById(preset.GetId())) preset.SetId(NextUniqueCounter());
    presets_.push_back(std::move(preset));
  }
}

void CApplication::ImportOldPresets() {
  // With no such preference the import runs and nothing records it.
  CSDKValue* imported = preferences_.FindByKey(PreferenceCode::kPresetsImported);
  if (imported && imported->GetValue() != 0) return;
  // The current folder is kept so the older folder can be read through the same preference and
  // then put back.
  const std::u16string presetFolder = preferences_.GetPresetFolder();
  CGenericFile oldFolder;
  // Only read: a run that finds no older presets leaves no folder behind.
  if (oldFolder.LocatePath(u"Settings", nullptr, nullptr, kDefaultMaker, u"Velorette", u"1.0")) {
    preferences_.SetPresetFolder(oldFolder.GetPath());
    // false: no built-ins, so only user presets are copied.
    LoadPresets(false);
  } else {
    presets_.clear();
  }
  // Restored before the saves below, so they see the current folder and not the older one.
  preferences_.SetPresetFolder(presetFolder);
  for (CPreset& preset : presets_) {
    CPresetFile file;
    // The save result is ignored; a preset that fails to copy is just missing.
    file.Save(preset, false, false);
  }
  // The copies are dropped; Run's LoadPresets reads them back with the built-ins.
  presets_.clear();
  // Marked and saved even when nothing was found, so the search is not repeated.
  if (imported) imported->SetValue(1);
  SavePreferences();
}

CPreset* CApplication::SavePreset(std::u16string_view name, std::u16string_view group,
                                  std::u16string_view description, const CSDKValueDataList& values) {
  // Names match without ASCII letter case: "Warm" replaces a user "warm", but a built-in "Warm" is
  // never replaced, and a new user preset goes beside it.
  const std::u16string loweredName = vl::text::AsciiLower(name);
  auto found = std::find_if(presets_.begin(), presets_.end(), [&](const CPreset& preset) {
    return !preset.IsBuiltIn() && vl::text::AsciiLower(preset.GetName()) == loweredName;
  });
  CPreset* preset = nullptr;
  std::u16string oldPath;
  if (found != presets_.end()) {
    preset = &*found;
    oldPath = preset->GetFilePath();
    preset->SetName(name);
    preset->SetGroup(group);
    preset->SetDescription(description);
    preset->AssignValues(values);
  } else {
    // emplace_back may move the elements, so pointers returned before by SavePreset or
    // FindPresetById can dangle.
    presets_.emplace_back(this, name, group, description, &values);
    preset = &presets_.back();
  }
  // A fresh id even for a replaced preset, so a selector holding the old id no longer finds it.
  preset->SetId(NextUniqueCounter());
  CPresetFile file;
  // On failure the preset stays changed in memory and its old file stays.
  if (!file.Save(*preset, false, true)) return nullptr;
  // A renamed or re-grouped preset leaves its old file only once the new one is safely written.
  const bool oldFileShared = std::any_of(presets_.begin(), presets_.end(), [&](const CPreset& other) {
    return &other != preset && other.GetFilePath() == oldPath;
  });
  // An empty oldPath means a new preset; a path that the save left unchanged needs no deletion.
  if (!oldPath.empty() && oldPath != preset->GetFilePath() && !oldFileShared) file.Delete(oldPath);
  return preset;
}

CPreset* CApplication::FindPresetById(int64_t id) {
  // The first match wins.
  auto found = std::find_if(presets_.begin(), presets_.end(), [id](const CPreset& preset) { return preset.GetId() == id; });
  return found != presets_.end() ? &*found : nullptr;
}

bool CApplication::DeletePresetById(int64_t id) {
  auto found = std::find_if(presets_.begin(), presets_.end(), [id](const CPreset& preset) { return preset.GetId() == id; });
  if (found == presets_.end()) return false;
  // Built-in presets have no file; a failed deletion still removes the preset from the list.
  if (!found->GetFilePath().empty()) CGenericFile().Delete(found->GetFilePath());
  presets_.erase(found);
  return true;
}

bool CApplication::DeletePresetsByGroup(std::u16string_view group) {
  // Deletion results are ignored: a preset leaves the list even when its file stays.
  const size_t removed = std::erase_if(presets_, [group](const CPreset& preset) {
    if (preset.GetGroup() != group) return false;
    if (!preset.GetFilePath().empty()) CGenericFile().Delete(preset.GetFilePath());
    return true;
  });
  return removed > 0;
}

void CApplication::LoadPreferences() {
  std::u16string problem;
  // A non-empty problem is reported in the same way as an unreadable preset file.
  CPreferencesFile::Load(preferences_, &problem);
  if (!problem.empty()) ReportSettingsProblem(problem);
}

void CApplication::ReportSettingsProblem(const std::u16string& message) {
  // The set is never cleared, so a text seen in an earlier Run is not queued or printed again.
  if (!reportedSettingsProblems_.insert(message).second) return;
  unshownSettingsProblems_.push_back(message);
  // Converted to UTF-8 as "title: message" and a newline.
  vl::os::WriteStandardError(vl::text::Utf16ToUtf8(ProductTitle()) + ": " + vl::text::Utf16ToUtf8(message) + "\n");
}

bool CApplication::SavePreferences() { return CPreferencesFile::Save(preferences_); }

void CApplication::GetSettingsFolder(std::u16string& out) { out = CPreferencesFile::GetSettingsFolder(); }

void CApplication::CreateMemoryAllocator() {
  // The old allocator is freed before the new one is made, so two never exist at once.
  allocator_.reset();
  allocator_ = std::make_unique<CGenericMemoryAllocator>();
}

void CApplication::ReleaseImages() {
  // A provider owned elsewhere is only forgotten, not deleted.
  ownedDataProvider_.reset();
  dataProvider_ = nullptr;
}

VLAPIEX::CImage* CApplication::GetSourceImage(bool /*destination*/, bool /*force8Bits*/, VLAPIEX::CImage* /*auxiliary*/,
                                              bool /*forceAlpha*/) {
  // The base has no image source: hosts override these three, and callers get null from the base.
  return nullptr;
}

VLAPIEX::CImage* CApplication::GetPreviewImage(int /*imageIndex*/) { return nullptr; }

VLAPIEX::CImage* CApplication::MakeViewImage(VLAPIEX::CImage* /*blockImage*/, const ImageRect& /*rect*/,
                                             int /*size*/) {
  return nullptr;
}

bool CApplication::UsageGateOpen() const {
  // -1 (never asked) keeps the gate open; only 0 closes it.
  return !silent_ && preferences_.GetDataCollection() != 0;
}

void CApplication::OpenUsageSession() {
  if (!UsageGateOpen() || !uploader_) return;
  // Nothing leaves the machine unless the user accepted data collection.
  uploader_->OnSessionOpen(preferences_.GetDataCollection() == 1);
  usageSessionOpen_ = true;
}

void CApplication::CloseUsageSession(int code) {
  if (!UsageGateOpen() || !uploader_) return;
  // Closes even when no session is open; clearing the flag stops a second close in the destructor.
  uploader_->OnSessionClose(code);
  usageSessionOpen_ = false;
}

void CApplication::SendUsageEvent(const std::u16string& name, const UsageEventParams& params) {
  if (!UsageGateOpen() || !uploader_) return;
  // Reopens after a close, so an event after EndSession starts a new session.
  if (!usageSessionOpen_) OpenUsageSession();
  uploader_->LogEvent(name, params);
}

int CApplication::GetUsageGroup() const { return uploader_ ? uploader_->GetGroup() : 6; }

void CApplication::EndSession() {
  CloseUsageSession(1);
  // Called whenever an uploader exists, even when the closed gate kept the close from being sent.
  if (uploader_) uploader_->Finish();
}

void CApplication::ReadEndStatus() {
  CGenericFile file;
  std::u16string status;
  // A missing, unreadable or empty file leaves the status as Run set it.
  if (!MakeEndStatusPath(file) || !file.ReadText(status) || status.empty()) return;
  endStatus_ = 100;
  // Rewritten at once, so a run that stops before WriteEndStatus leaves 100 behind; the old
  // content counts only as being non-empty.
  file.Write(u"100");
}

bool CApplication::WriteEndStatus() {
  CGenericFile file;
  // Decimal text: 1 becomes "1", -1 becomes "-1".
  return MakeEndStatusPath(file) && file.Write(vl::text::FormatInteger(endStatus_));
}

void CApplication::ShowInformationMessage(const std::u16string& message) {
  // Without services the message is dropped; nothing goes to standard error.
  if (CApplicationServices* services = GetApplicationServices())
    services->ShowInformationMessage(message, std::u16string(ProductTitle()));
}
