// What the application needs of the windows it shows and of the subsystems built on top of it. The control
// toolkit's dialogs implement CApplicationDialog (the filter window, the About dialog); each deliverable installs
// one CApplicationServices at start-up that shows the system's message box, builds the About dialog and makes the
// usage-statistics uploader. Without services nothing is shown and nothing is logged.
#pragma once

#include <functional>
#include <string>

class CApplication;
class CUsageInfoUploaderBase;

class CApplicationDialog {
 public:
  virtual ~CApplicationDialog() = default;
  // Runs the dialog's own message loop until it closes; true when it closed with OK (result 1).
  virtual bool DoModal(CApplicationDialog* owner, const std::u16string& title, bool resizable) = 0;
  // The filter window opens maximised when set (preference prWz); other dialogs ignore it.
  virtual void SetMaximized(bool maximized) { (void)maximized; }
  // Stops the rendering of a preview in progress (the filter window, before its images are replaced); nothing in
  // other dialogs.
  virtual void StopPreview() {}
  // For measuring what the user waits for: the filter window calls the observer after each paint that drew a
  // finished preview, from the viewer it has or builds later; other dialogs never call it.
  virtual void SetFinishedPaintObserver(std::function<void()> observer) { (void)observer; }
};

class CApplicationServices {
 public:
  virtual ~CApplicationServices() = default;
  // The system's message box with the information icon and an OK button, owned by the active window.
  virtual void ShowInformationMessage(const std::u16string& message, const std::u16string& title) = 0;
  // The application's About dialog built for the application; the caller owns it. Null when there is none.
  virtual CApplicationDialog* CreateMainAboutDialog(CApplication& application) = 0;
  // A new usage-statistics uploader; the caller owns it. Null when the deliverable logs no usage.
  virtual CUsageInfoUploaderBase* CreateUsageInfoUploader() = 0;
};

// The process-wide services (not owned); null uninstalls them.
void SetApplicationServices(CApplicationServices* services);
CApplicationServices* GetApplicationServices();

// Installs services for one run of a deliverable (the program's run, one call of a plug-in's host) and puts back
// the ones installed before when the run ends, however it ends.
class CScopedApplicationServices {
 public:
  explicit CScopedApplicationServices(CApplicationServices* services) : previous_(GetApplicationServices()) {
    SetApplicationServices(services);
  }
  ~CScopedApplicationServices() { SetApplicationServices(previous_); }
  CScopedApplicationServices(const CScopedApplicationServices&) = delete;
  CScopedApplicationServices& operator=(const CScopedApplicationServices&) = delete;

 private:
  CApplicationServices* previous_;
};
