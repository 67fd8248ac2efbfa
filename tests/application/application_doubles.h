// For tests: doubles for what the application drives but other subsystems build: a scripted filter window, an
// engine, a usage uploader, the services (message box, About dialog) and a function object with the real
// parameter, preference and preset tables. Every double writes what happens to it into one shared event log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/application_meta.h"
#include "platform/text/utf.h"
#include "retouch/filter_parameters.h"

namespace vl::testing {

using EventLog = std::vector<std::string>;

// Stands in for the filter window and, through FakeServices, the About dialog: DoModal always
// answers with the fixed accept value, and the log lines let tests see when the application shows
// or deletes it.
class ScriptedWindow final : public CApplicationDialog {
 public:
  // name_ starts every line this window logs, so two windows in one log, such as window and about,
  // can be told apart.
  ScriptedWindow(EventLog& log, bool accept, std::string name = "window")
      : log_(log), accept_(accept), name_(std::move(name)) {}
  ~ScriptedWindow() override { log_.push_back("delete " + name_); }
  bool DoModal(CApplicationDialog* owner, const std::u16string& title, bool resizable) override {
    // One line per showing. For a window named window and title T, with an owner, not resizable
    // and after SetMaximized(true), the line is: window modal "T" owned fixed maximized. Each
    // suffix is left out when its condition is false.
    log_.push_back(name_ + " modal \"" + vl::text::Utf16ToUtf8(title) + "\"" + (owner ? " owned" : "") +
                   (resizable ? "" : " fixed") + (maximized_ ? " maximized" : ""));
    // The callback runs before the answer is returned, so anything it changes is what the
    // application finds once the window closes.
    if (onModal) onModal();
    return accept_;
  }
  // Only stored; it shows up as the maximized suffix of the next DoModal line, which is how the
  // maximised-window test sees the preference applied.
  void SetMaximized(bool maximized) override { maximized_ = maximized; }
  // Runs inside the modal loop, as the user's actions would.
  std::function<void()> onModal;

 private:
  // Every double holds the log by reference, so the log must outlive the double, whose destructor
  // writes to it.
  EventLog& log_;
  bool accept_;
  std::string name_;
  bool maximized_ = false;
};

// Process succeeds without doing anything, and there is no parameter block. Only table preparation
// and deletion are logged, which the attach test uses to see that the engine was built.
class LoggingEngine final : public CGenericImageFilter {
 public:
  explicit LoggingEngine(EventLog& log) : log_(log) {}
  ~LoggingEngine() override { log_.push_back("delete engine"); }
  bool Process() override { return true; }
  void Cancel() override {}
  bool PrepareSmoothingTables() override {
    log_.push_back("prepare smoothing tables");
    return true;
  }
  CProcessingParams* GetParameterBlock() override { return nullptr; }

 private:
  EventLog& log_;
};

class FakeUploader final : public CUsageInfoUploaderBase {
 public:
  explicit FakeUploader(EventLog& log) : log_(log) {}
  ~FakeUploader() override { log_.push_back("delete uploader"); }
  void OnSessionOpen(bool uploadAllowed) override {
    log_.push_back(uploadAllowed ? "usage open, upload" : "usage open, no upload");
  }
  void OnSessionClose(int code) override { log_.push_back("usage close " + std::to_string(code)); }
  void LogEvent(const std::u16string& name, const UsageEventParams& params) override {
    // Logs the name and the number of parameters; one name/value pair gives usage event Preset 1.
    log_.push_back("usage event " + vl::text::Utf16ToUtf8(name) + " " + std::to_string(params.size()));
  }
  void Finish() override { log_.push_back("usage finish"); }
  void WaitForUploadThread() override { log_.push_back("wait for upload"); }
  // A fixed group; the usage test expects GetUsageGroup to report this 3 while an uploader exists.
  int GetGroup() const override { return 3; }

 private:
  EventLog& log_;
};

class FakeServices final : public CApplicationServices {
 public:
  explicit FakeServices(EventLog& log, bool withUploader = true) : log_(log), withUploader_(withUploader) {
    // Installs itself as the process-wide services and removes itself in the destructor, so it
    // must outlive any application that calls services; the fixtures get this by deleting the
    // application first.
    SetApplicationServices(this);
  }
  ~FakeServices() override { SetApplicationServices(nullptr); }
  void ShowInformationMessage(const std::u16string& message, const std::u16string& title) override {
    log_.push_back("message \"" + vl::text::Utf16ToUtf8(message) + "\" titled \"" + vl::text::Utf16ToUtf8(title) + "\"");
  }
  CApplicationDialog* CreateMainAboutDialog(CApplication& application) override {
    // Reset on each call; the callback runs while the dialog is modal and records whether the
    // application has made this dialog its current window. The About test expects the application
    // to delete the returned dialog.
    aboutSawWindow = false;
    auto* about = new ScriptedWindow(log_, true, "about");
    about->onModal = [this, &application, about] { aboutSawWindow = application.GetWindow() == about; };
    return about;
  }
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override {
    // With withUploader false the application gets no uploader, which the no-uploader test relies
    // on.
    return withUploader_ ? new FakeUploader(log_) : nullptr;
  }
  bool aboutSawWindow = false;

 private:
  EventLog& log_;
  bool withUploader_;
};

// The function object with the real tables; its window, engine, start and error message are scripted.
class FakeFunction final : public CVLApplicationMeta {
 public:
  FakeFunction(CApplication* owner, EventLog& log) : CVLApplicationMeta(owner, nullptr), log_(log) {}
  ~FakeFunction() override { log_.push_back("delete function"); }
  void DefineParameters() override {
    // Without an owner there is no table to define parameters in, so nothing is defined.
    if (GetOwner()) DefineFilterParameters(*GetOwner());
  }
  CApplicationDialog* CreateFilterPanel() override {
    auto* window = new ScriptedWindow(log_, acceptWindow);
    // acceptWindow and onModal are read when the panel is made, not when it is shown, so a test
    // must set them before Run.
    window->onModal = onModal;
    return window;
  }
  CGenericImageFilter* CreateImageFilter() override { return new LoggingEngine(log_); }
  void Start() override {
    // The side-by-side test compares this with the test thread to see where Start ran.
    startThread = std::this_thread::get_id();
    log_.push_back("start");
  }
  // The start-error test expects a non-empty message to be shown and to end the run before the
  // window.
  std::u16string GetErrorMessage() const override { return errorMessage; }
  void SetErrorMessage(std::u16string_view message) override { errorMessage = message; }
  void ApplyValues(const CSDKValueDataList& values) override {
    log_.push_back("apply values " + std::to_string(values.size()));
  }

  bool acceptWindow = true;
  std::thread::id startThread;
  std::u16string errorMessage;
  std::function<void()> onModal;

 private:
  EventLog& log_;
};

// Logs only its deletion, so tests can see whether the application deleted a provider.
class LoggingProvider final : public CImageDataProvider {
 public:
  explicit LoggingProvider(EventLog& log) : log_(log) {}
  ~LoggingProvider() override { log_.push_back("delete provider"); }

 private:
  EventLog& log_;
};

// A host application: its providers and its render are logged; the render's result is scripted.
class TestApplication final : public CApplication {
 public:
  explicit TestApplication(EventLog& log) : log_(log) {}
  void CreateDataProviders() override { SetDataProvider(std::make_unique<LoggingProvider>(log_)); }
  bool Render() override {
    log_.push_back("render");
    // Cancelling goes through the application's own flag, so the result is false both when
    // renderResult is false and when cancelDuringRender is set. The two cases differ in whether
    // last-used values are kept.
    if (cancelDuringRender) SetCancelled(true);
    return renderResult && !IsCancelled();
  }
  void LoadLastUsed() override {
    CApplication::LoadLastUsed();
    // Runs after the base load, so silentHost decides silence whatever the loaded values set.
    SetSilent(silentHost);
  }
  bool StartsFunctionBesideWindow() const override { return startBesideWindow; }
  // Not logged: the function's start may log on its own thread meanwhile.
  void PrepareWindow() override { prepareThread = std::this_thread::get_id(); }
  bool renderResult = true;
  bool cancelDuringRender = false;
  bool silentHost = false;
  bool startBesideWindow = false;
  // Stays a default-constructed id, which equals no thread's id, when PrepareWindow never runs.
  std::thread::id prepareThread;

 private:
  EventLog& log_;
};

}  // namespace vl::testing
