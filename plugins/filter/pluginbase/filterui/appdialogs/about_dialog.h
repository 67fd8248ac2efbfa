// The About dialog: the product label and version, a button that opens the updates page of the maker's web site,
// a button that opens the preferences, and the logo with the copyright notice. CAboutDialog opens over the filter
// window; CMainAboutDialog opens without an owner when a host asks for the about box and is the application's main
// window while it runs. Closing with OK ends the usage session unless the user accepted data collection.
#pragma once

#include <string>

#include "controls/generic_dialog.h"
#include "controls/push_button.h"

class CAboutDialog : public CGenericDialog {
 public:
  static constexpr int kVersionMajor = 3;
  static constexpr int kVersionMinor = 5;
  static constexpr int kVersionPatch = 7;
  static constexpr int kBuildNumber = 3571;
  static constexpr char16_t kBuildSuffix[] = u"-03";

  explicit CAboutDialog(CApplication* application);

  // "v3.5.7 (build 3571-03)".
  static std::u16string VersionText();
  // The updates page for this build, on the maker's updates host.
  static std::string UpdatesAddress();

  void BuildContent() override;
  // After the windows: the client size, centred, and the layout.
  void CreateWindows(bool visible) override;
  // Ends the usage session unless data collection was accepted or never asked.
  void OnEndOk() override;
};

class CMainAboutDialog : public CAboutDialog {
 public:
  explicit CMainAboutDialog(CApplication* application) : CAboutDialog(application) {}
  bool IsMainDialog() override { return true; }
};

// "Check for Updates": opens the updates page, or says that it could not and gives its address; the dialog stays
// open.
class CUpdatesPushButton : public CPushButton {
 public:
  using CPushButton::CPushButton;
  void OnClick(POINT point) override;
};

// "Preferences": over the filter window the About dialog closes first (as by OK); over nothing it stays open
// beneath the preferences.
class CPrefPushButton : public CPushButton {
 public:
  using CPushButton::CPushButton;
  void OnClick(POINT point) override;
};
