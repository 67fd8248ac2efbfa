// Test helpers for value-bound controls and groups: an application with the preference table installed as the
// running one for a scope, and a picture of a dialog painted on the headless backend at a theme and DPI.
#pragma once

#include <functional>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/values/four_char_code.h"
#include "controls/generic_dialog.h"
#include "platform/gfx/display.h"
#include "platform/gfx/surface.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_paint.h"

namespace controls_testing {

class ScopedApplication {
 public:
  ScopedApplication() : previous_(TheApplication) {
    DefinePreferenceTable(*application_.GetPreferences());
    TheApplication = &application_;
  }
  ~ScopedApplication() { TheApplication = previous_; }
  ScopedApplication(const ScopedApplication&) = delete;
  ScopedApplication& operator=(const ScopedApplication&) = delete;

  CApplication& Get() { return application_; }
  CSDKValue& Preference(const char (&code)[5]) { return *application_.GetPreferences()->FindByKey(FourCC(code)); }

 private:
  CApplication application_;
  CApplication* previous_;
};

class PictureDialog : public CGenericDialog {
 public:
  std::function<void(CGenericDialog&)> build;
  void BuildContent() override {
    if (build) build(*this);
  }
};

// Builds the dialog's content, shows it modeless with a client area of width x height logical pixels and returns
// what its window shows. `prepare` runs once the windows exist (focus, hot states).
inline vl::gfx::Surface PaintDialog(int theme, int dpi, int width, int height,
                                    std::function<void(CGenericDialog&)> build,
                                    std::function<void(CGenericDialog&)> prepare = nullptr) {
  ScopedApplication application;
  application.Preference("prTm").SetValue(theme);
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(dpi);
  vl::gfx::Surface shot;
  {
    PictureDialog dialog;
    dialog.build = std::move(build);
    if (dialog.Show(nullptr, u"", false)) {
      dialog.SetClientSize(width, height, false);
      for (int i = 0; i < dialog.Controls().Count(); ++i) {
        CGenericControl* control = dialog.Controls().At(i);
        if (control != &dialog) control->CGenericControl::SetRect(control->GetRect());  // places the windows at this DPI
      }
      if (prepare) prepare(dialog);
      vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
      vl::ui::Message message;
      while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
      for (int i = 0; i < dialog.Controls().Count(); ++i) dialog.Controls().At(i)->Invalidate(true, false);
      while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
      shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
    }
  }
  vl::gfx::SetLogicalDpiOverride(0);
  return shot;
}

}  // namespace controls_testing
