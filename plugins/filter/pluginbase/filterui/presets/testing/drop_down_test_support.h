// For the drop-downs' tests: an application with a small parameter table and presets of several groups, and a
// filter window that records what the drop-downs ask of it. No native windows are made.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/application_meta.h"
#include "app/history.h"
#include "app/preset.h"
#include "app/values/four_char_code.h"
#include "controls/base/text_tables.h"
#include "controls/tree_item.h"
#include "filterui/generic_filter_mob.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"

namespace presets_testing {

inline constexpr FourCharCode kSelector = FourCC("stvS");
inline constexpr FourCharCode kFine = FourCC("stvN");
inline constexpr FourCharCode kUseMask = FourCC("stUM");
inline constexpr FourCharCode kMatte = FourCC("vlSa");
inline constexpr FourCharCode kOpacity = FourCC("rgBl");

inline CSDKValue Parameter(FourCharCode code, const char16_t* name, int32_t min, int32_t max, int32_t kind,
                           int level = 2) {
  CSDKValue parameter(code, name, name, u"", min, max, 0, 1, 100, kind, level, kNoParentGroup, -1, u"", false);
  parameter.SetFlags(level == 2 ? kGroupUndo | kGroupPresets : 0);
  return parameter;
}

inline void DefineTestParameters(CApplication& application) {
  application.AddParameter(Parameter(kSelector, u"Preset", 0, 0x7FFFFFFF, kValueKindNumber, kValueLevelRoot));
  application.AddParameter(Parameter(kFine, u"Fine", -20, 20, kValueKindSigned));
  application.AddParameter(Parameter(kUseMask, u"Use Mask", 0, 1, kValueKindNumber));
  CSDKValue matte = Parameter(kMatte, u"Matte", 0, 2, kValueKindChoice);
  for (const char16_t* label : {u"None", u"White", u"Black"}) matte.AddChoice(label);
  application.AddParameter(matte);
  application.AddParameter(Parameter(kOpacity, u"Opacity", 0, 100, kValueKindPercent));
}

// The filter's definitions replaced by the small table; applying values copies them into the session.
class TestFunction final : public CVLApplicationMeta {
 public:
  explicit TestFunction(CApplication* owner) : CVLApplicationMeta(owner, &DefineTestParameters) {}
  void ApplyValues(const CSDKValueDataList& values) override {
    for (CSDKValue& parameter : *GetOwner()->GetSession()->GetParameters()) {
      if (const CSDKValueData* value = values.FindByKey(parameter.GetCode())) parameter.SetValue(value->GetValue());
    }
  }
};

class TestWindow final : public CGenericFilterMob {
 public:
  explicit TestWindow(CApplication* application) : CGenericFilterMob(application) {}
  void BuildContent() override {}
  void PassValuesToPreview(const CSDKValueDataList&) override {}
  bool IsCommandEnabled(int) override { return true; }
  bool IsCommandChecked(int) override { return false; }
  void OnPresetApplied() override { ++presetsApplied; }
  void OnValuesChanged(int notifyCode, bool immediate, bool updateControls) override {
    ++valueNotices;
    CGenericFilterMob::OnValuesChanged(notifyCode, immediate, updateControls);
  }
  void GoToHistoryState(int index) override {
    goneTo.push_back(index);
    CGenericFilterMob::GoToHistoryState(index);
  }
  // The steps asked of the window, in order.
  void Undo() override { steps.push_back("undo"), CGenericFilterMob::Undo(); }
  void Redo() override { steps.push_back("redo"), CGenericFilterMob::Redo(); }

  int presetsApplied = 0;
  int valueNotices = 0;
  std::vector<std::string> steps;
  std::vector<int> goneTo;
};

class DropDownTest : public ::testing::Test {
 protected:
  // The history starts from the values the session starts with, as in the filter window.
  DropDownTest() {
    application_.AttachFunction(std::make_unique<TestFunction>(&application_));
    History().GetBaseValues().AssignFromValues(*application_.GetSession()->GetParameters());
  }

  CPreset& AddPreset(int64_t id, const char16_t* name, const char16_t* group, const char16_t* notes = u"",
                     int32_t fine = 0) {
    CPreset preset(&application_, name, group, notes);
    preset.SetId(id);
    CSDKValueData value = *application_.FindParameter(kFine);
    value.SetValue(fine);
    preset.Append(value);
    application_.GetPresets()->push_back(preset);
    return application_.GetPresets()->back();
  }
  int32_t Value(FourCharCode code) { return application_.FindParameter(code)->GetValue(); }
  void SetValue(FourCharCode code, int32_t value) { application_.FindParameter(code)->SetValue(value); }
  CHistory& History() { return *application_.GetSession()->GetHistory(); }
  // Records a history state a second after the previous one, so that states never merge.
  void PushState(const std::vector<CHistoryValueData>& changes) {
    session_.Backend().Clock().Advance(1000);
    CHistoryEntry entry;
    entry.changedValues = changes;
    for (const CHistoryValueData& change : changes) {
      if (CSDKValue* parameter = application_.FindParameter(change.GetCode())) parameter->SetValue(change.GetValue());
    }
    entry.values.AssignFromValues(*application_.GetSession()->GetParameters());
    History().Push(entry);
  }
  CHistoryValueData Change(FourCharCode code, int32_t from, int32_t to, const char16_t* name,
                           const char16_t* group) {
    CSDKValueData value = *application_.FindParameter(code);
    value.SetValue(to);
    return CHistoryValueData(value, from, name, group);
  }

  vl::ui::HeadlessSession session_;
  CApplication application_;
  TestWindow window_{&application_};
};

// Lets time pass for the message loop (its timers) until the condition holds, while workers run in real time;
// gives up after a generous real time (a count of rounds would depend on how fast a round is).
inline bool PumpUntil(vl::ui::HeadlessSession& session, const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition() && std::chrono::steady_clock::now() < giveUp) {
    session.Backend().Clock().Advance(1);
    vl::ui::Message message;
    bool any = false;
    while (vl::ui::PeekMessage(message, true)) {
      vl::ui::DispatchMessage(message);
      any = true;
    }
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// Dispatches what the message loop holds now, letting a few milliseconds pass for its timers.
inline void PumpBriefly(vl::ui::HeadlessSession& session) {
  for (int round = 0; round < 20; ++round) {
    session.Backend().Clock().Advance(1);
    vl::ui::Message message;
    while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
  }
}

// The rows under a parent as "text[children]" joined by "|", with "*" after the selected one.
inline std::u16string Describe(CTreeItem& parent, CTreeItem* selected) {
  std::u16string out;
  for (CTreeItem& child : parent.Children()) {
    if (!out.empty()) out += u"|";
    out += child.GetText();
    if (&child == selected) out += u"*";
    if (child.HasChildren()) out += u"[" + Describe(child, selected) + u"]";
  }
  return out;
}

}  // namespace presets_testing
