// Test helpers for dialogs on the headless backend: a fixture with a scripted session at 96 DPI that fails the
// test when the script runs out, a dialog whose content a test supplies, and adding a control at a place.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/generic_dialog.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"

namespace controls_testing {

class ScriptedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vl::gfx::SetLogicalDpiOverride(96);
    Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  }
  void TearDown() override { vl::gfx::SetLogicalDpiOverride(0); }

  vl::ui::HeadlessBackend& Backend() { return session_.Backend(); }
  void Step(int64_t delay, std::function<void()> action) { Backend().Step(delay, std::move(action)); }

  vl::ui::HeadlessSession session_;
};

// A dialog whose BuildContent runs the test's function.
template <typename Derived>
class BuiltDialog : public CGenericDialog {
 public:
  std::function<void(Derived&)> build;
  void BuildContent() override {
    if (build) build(static_cast<Derived&>(*this));
  }
};

template <typename Control>
Control* Add(CGenericContainer& parent, const char16_t* text, RECT rect) {
  auto* control = static_cast<Control*>(parent.AddChild(new Control(&parent, text)));
  control->SetRect(rect);
  return control;
}

}  // namespace controls_testing
