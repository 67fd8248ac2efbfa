// The root object of one run of the filter inside any host: it owns the session, the presets, the preferences,
// the attached function, the image engine, the window being shown, the current image data provider, a memory
// allocator and the usage-statistics uploader, and it carries out the run sequence: read the settings, show the
// filter window, render, save the last-used values. Each host derives its own application and fills in what
// depends on where the image comes from.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/application_dialog.h"
#include "app/application_function.h"
#include "app/generic_image_filter.h"
#include "app/history_owner.h"
#include "app/image_data_provider.h"
#include "app/memory_allocator.h"
#include "app/preferences.h"
#include "app/preferences_owner.h"
#include "app/preset.h"
#include "app/session.h"
#include "app/session_owner.h"
#include "app/usage_info_uploader_base.h"

namespace VLAPIEX {
class CImage;
}  // namespace VLAPIEX

// The interface through which the engine reads values from the application; it has no operations of its own.
class CImageFilterValueProvider {
 public:
  virtual ~CImageFilterValueProvider() = default;
};

// The application is the one owner of its session, undo history, presets and preferences, which reach back to it
// only through the small owner interfaces it implements.
class CApplication : public CImageFilterValueProvider,
                     public CSessionOwner,
                     public CHistoryOwner,
                     public CPreferencesOwner {
 public:
  CApplication();
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  // A copy of the session parameter with the code; an empty value when there is none.
  virtual CSDKValue GetParameterCopy(FourCharCode code);
  virtual CGenericMemoryAllocator* GetMemoryAllocator() { return allocator_.get(); }
  // The current data provider: one the application owns, or one owned elsewhere (a photo's record, a test's) that
  // its owner keeps while it is current.
  virtual CImageDataProvider* GetDataProvider() { return dataProvider_; }
  // The application owns the provider from now on (the one it owned before goes), and it is the current one.
  void SetDataProvider(std::unique_ptr<CImageDataProvider> provider);
  // A provider owned elsewhere becomes the current one (null: none); the one the application owns stays.
  void UseDataProvider(CImageDataProvider* provider) { dataProvider_ = provider; }
  // Hands the provider the application owns to the caller, who keeps it while the application may still use it.
  std::unique_ptr<CImageDataProvider> TakeDataProvider();
  virtual CGenericImageFilter* GetImageFilter() { return imageFilter_.get(); }
  // The engine the application owns from now on (the one before goes).
  void SetImageFilter(std::unique_ptr<CGenericImageFilter> filter) { imageFilter_ = std::move(filter); }
  // The window shown now: the filter window the application owns, or a dialog of the moment (the About dialog,
  // the batch's progress) that its owner shows and then replaces by the one before.
  virtual CApplicationDialog* GetWindow() { return window_; }
  void SetWindow(CApplicationDialog* window) { window_ = window; }
  // The application owns the window from now on (the one it owned before goes), and it is the one shown.
  void AdoptWindow(std::unique_ptr<CApplicationDialog> window);
  // Deletes the window the application owns, before what it asks as it goes (an image source) is taken apart;
  // no window is shown after.
  void DeleteWindow();
  virtual CSession* GetSession() { return &session_; }
  virtual void SetSession(const CSession& session) { session_ = session; }
  std::vector<CPreset>* GetPresets() override { return &presets_; }
  virtual void SetPresets(const std::vector<CPreset>& presets) { presets_ = presets; }
  virtual CPreferences* GetPreferences() { return &preferences_; }
  virtual void SetPreferences(const CPreferences& preferences);
  CApplicationFunction* GetFunction() override { return function_.get(); }
  virtual bool IsCancelled() const { return cancelled_; }
  // The run rendered, but the values it used could not be saved for the next run.
  bool LastUsedNotSaved() const { return lastUsedNotSaved_; }
  virtual void SetCancelled(bool cancelled) { cancelled_ = cancelled; }
  virtual bool IsSilent() const { return silent_; }
  virtual void SetSilent(bool silent) { silent_ = silent; }
  virtual int32_t GetEndStatus() const { return endStatus_; }
  virtual void SetEndStatus(int32_t status) { endStatus_ = status; }

  // Hosts free their own records first; see the destruction order in the source.
  virtual ~CApplication();

  virtual void AddParameter(const CSDKValue& definition) { session_.GetParameters()->Append(definition); }
  virtual void AddPreference(const CSDKValue& definition) { preferences_.Append(definition); }
  // The About dialog, run modally; leaves the current window as it found it.
  virtual void ShowAbout();
  // The whole session of one host call: preferences, presets and last-used values, the function's start, the filter
  // window, then the final render (Render) and the saves; true when the result was rendered.
  virtual bool Run();
  // Runs the filter window modally; true on OK. False without a function or a window.
  virtual bool ShowMainDialog();
  // The function's start before the window, beside the window's preparation where the host allows it.
  void StartFunction();
  // Renders and delivers the result; the base renders nothing and reports whether the run was not cancelled.
  virtual bool Render() { return !IsCancelled(); }
  // Takes the function and creates the allocator, the host's data providers, the engine, the parameter and
  // preference definitions and the uploader. False without a function.
  virtual bool AttachFunction(std::unique_ptr<CApplicationFunction> function);
  virtual void LoadLastUsed() { session_.LoadLastUsed(); }
  // False when the values could not be written (the file saved before stays as it was).
  virtual bool SaveLastUsed() { return session_.SaveLastUsed(); }
  virtual void ShowFunctionAbout();
  virtual void OpenHelp();
  virtual void ShowPreferences();
  // Rebuilds the preset list: the function's built-in presets when asked, then the preset files in path order.
  virtual void LoadPresets(bool withBuiltIns);
  // Copies the presets of the older version into the preset folder, once per settings tree (prIm).
  virtual void ImportOldPresets();
  // Creates or replaces (same name without letter case, not built-in) a user preset with a new id and writes its
  // file. Null when the file could not be written; the preset is then in the list of this run only.
  virtual CPreset* SavePreset(std::u16string_view name, std::u16string_view group, std::u16string_view description,
                              const CSDKValueDataList& values);
  CPreset* FindPresetById(int64_t id) override;
  // Deletes the preset and its file; false when no preset has the id.
  virtual bool DeletePresetById(int64_t id);
  // Deletes every preset of the group (exact text, built-in ones included) and their files; true when one went.
  virtual bool DeletePresetsByGroup(std::u16string_view group);
  virtual void LoadPreferences();
  // A settings file that was damaged and set aside, or a preset left out: said on standard error at once and, for
  // a run that shows the window, once in a message before it; each message once per application.
  void ReportSettingsProblem(const std::u16string& message) override;
  // A message the user must see, titled with the product's title (through the application services, when any).
  void ShowInformationMessage(const std::u16string& message);
  // False when the preferences could not be written.
  virtual bool SavePreferences();
  void GetSettingsFolder(std::u16string& out) override;
  virtual void CreateMemoryAllocator();
  virtual bool IsBeta() const { return false; }
  virtual void CreateDataProviders() {}
  // Deletes the current data provider.
  virtual void ReleaseImages();
  FourCharCode GetPresetSelectorCode() const override { return FourCC("stvS"); }
  // The session's parameters.
  const CSDKValueList* GetPresetDefinitions() override { return GetSession()->GetParameters(); }
  std::u16string GetPresetFolder() override { return GetPreferences()->GetPresetFolder(); }
  CSDKValueList* GetLiveParameters() override { return GetSession()->GetParameters(); }
  // The source (destination false) or destination working image from the current provider; the caller owns it.
  virtual VLAPIEX::CImage* GetSourceImage(bool destination, bool force8Bits, VLAPIEX::CImage* auxiliary,
                                          bool forceAlpha);
  // Whether a final render that no other follows gives the tiles of `source`, the last source image GetSourceImage
  // made, back between the stages that read them, and has them read again from where they came from, as
  // GetSourceImage read them. False in the base: its source may be the only copy of the picture.
  virtual bool RereadsSourceTiles(const VLAPIEX::CImage& /*source*/) const { return false; }
  // Reads tile `index` of that source again into the pixels the tile holds now, on the rendering thread, its rows
  // copied on up to `processors` threads (the processors the render's workers leave idle). False when it cannot,
  // when the host cancels or fails.
  virtual bool ReadSourceTileAgain(VLAPIEX::CImage& /*source*/, int32_t /*index*/, int32_t /*processors*/) {
    return false;
  }
  virtual VLAPIEX::CImage* GetPreviewImage(int imageIndex);
  // The block image is passed as its image base: its pixel format and block size are the engine's choice.
  virtual VLAPIEX::CImage* MakeViewImage(VLAPIEX::CImage* blockImage, const ImageRect& rect, int size);
  virtual void BeforeMainDialog() {}
  virtual void AfterMainDialog() {}
  // True when the function may start (read its images, find the faces) on a thread of its own while this thread
  // prepares the window with PrepareWindow: a host whose images must be read on its calling thread says false.
  virtual bool StartsFunctionBesideWindow() const { return false; }
  virtual void PrepareWindow() {}
  virtual bool ShouldProcessImage() { return true; }
  // How a finished render reaches the host: its tiles written through the data provider (and with them the skin
  // mask when it goes to the transparency), or only its progress reported per tile while the host takes the
  // pixels from the images itself.
  virtual bool WritesRenderedTiles() const { return false; }
  virtual void BeforeRenderImage() {}
  // On the rendering thread, once a final render's set-up (its pipeline and skin mask) is done and its tiles run:
  // work that can wait (a batch's next photo) may start now without slowing the set-up, which few threads share.
  virtual void OnRenderTilesRunning() {}
  // On the rendering thread, again and again while a final render's tiles run: the share of them done, in percent.
  virtual void OnRenderProgress(int /*percent*/) {}
  virtual void OpenUsageSession();
  virtual void CloseUsageSession(int code);

  // Logs a usage event, opening a usage session first when none is open.
  void SendUsageEvent(const std::u16string& name, const UsageEventParams& params);
  // The group number the usage server assigned; 6 without an uploader.
  int GetUsageGroup() const;
  // Closes the usage session and deletes the usage logs (the About dialog, when data collection is off).
  void EndSession();
  // At start: an existing, non-empty run-status file is rewritten to "100".
  void ReadEndStatus();
  // The run-status file gets EndStatus in decimal. False when it could not be written.
  bool WriteEndStatus();
  CSDKValue* FindParameter(FourCharCode code) { return session_.GetParameters()->FindByKey(code); }
  CUsageInfoUploaderBase* GetUsageUploader() const { return uploader_.get(); }
  bool IsUsageSessionOpen() const { return usageSessionOpen_; }

 private:
  // Usage records are kept only when the run shows a window and data collection was not declined.
  bool UsageGateOpen() const;

  // Taken apart in the destructor's own order, not in that of declaration.
  std::unique_ptr<CGenericMemoryAllocator> allocator_;
  std::unique_ptr<CImageDataProvider> ownedDataProvider_;
  CImageDataProvider* dataProvider_ = nullptr;
  std::unique_ptr<CGenericImageFilter> imageFilter_;
  std::unique_ptr<CApplicationDialog> ownedWindow_;
  CApplicationDialog* window_ = nullptr;
  CSession session_;
  std::vector<CPreset> presets_;
  CPreferences preferences_;
  std::unique_ptr<CApplicationFunction> function_;
  bool cancelled_ = false;
  bool lastUsedNotSaved_ = false;
  bool silent_ = false;
  int32_t endStatus_ = -1;
  std::unique_ptr<CUsageInfoUploaderBase> uploader_;
  bool usageSessionOpen_ = false;
  std::set<std::u16string> reportedSettingsProblems_;
  std::vector<std::u16string> unshownSettingsProblems_;
};

// The running application, set by the host right after constructing it and cleared after deleting it.
extern CApplication* TheApplication;

// TheApplication for one run (the program's, or one call of a plug-in's host); the one before it back after the
// run, however it ends.
class CScopedRunningApplication {
 public:
  explicit CScopedRunningApplication(CApplication* application) : previous_(TheApplication) {
    TheApplication = application;
  }
  ~CScopedRunningApplication() { TheApplication = previous_; }
  CScopedRunningApplication(const CScopedRunningApplication&) = delete;
  CScopedRunningApplication& operator=(const CScopedRunningApplication&) = delete;

 private:
  CApplication* previous_;
};
