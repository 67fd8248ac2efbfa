/*
 * Exercises CGenericFilterMob on a headless windowing backend with two displays at 96 dpi.
 * TestFunction defines a group parameter and four values whose flags decide whether a change is
 * recorded in the history, hands the whole list to the preview, or stays out of undo.
 * TestFilterMob builds a slider, OK and Cancel, and counts preview hand-overs, saves, undos and
 * redos. A test queues timed actions with Step, and DoModal then runs the modal loop, which
 * carries them out at their delays, so checks placed after DoModal see the state the window left
 * behind. All windows in one fixture share one CApplication, so preferences saved by one window
 * are what the next one opens with.
 */
#include "filterui/generic_filter_mob.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/application_dialog.h"
#include "app/application_function.h"
#include "app/history.h"
#include "app/preference_table.h"
#include "app/testing/recording_usage_uploader.h"
#include "controls/base/text_tables.h"
#include "controls/filter_track_bar.h"
#include "controls/push_button.h"
#include "filterui/filter_preview_viewer.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"

namespace {

using vl::ui::HeadlessBackend;

// The history tests compare these codes' values, so each code must stay distinct from the group
// parameter's code 3.
constexpr FourCharCode kSmoothing = FourCC("vlSx");   // recorded in the history
constexpr FourCharCode kOpacity = FourCC("vlSo");     // recorded, and hands the whole list to the preview
constexpr FourCharCode kNotRecorded = FourCC("stvN");
constexpr FourCharCode kKept = FourCC("vlKp");        // kept out of undo

using FakeUploader = vl::testing::RecordingUsageUploader;

// Every parameter spans 0 to 100. A level-2 parameter hangs under group 3, the "Skin Tones Mask"
// parameter, which is why the drag test reads that name as the step's group name. A level-1
// parameter has no parent group.
CSDKValue Parameter(FourCharCode code, const char16_t* name, int32_t value, int32_t flags, int level = 2) {
  CSDKValue parameter(code, name, name, u"", 0, 100, value, 1, 100, 0, level, level == 2 ? 3 : kNoParentGroup, -1,
                      u"", false);
  parameter.SetFlags(flags);
  return parameter;
}

class TestFunction final : public CApplicationFunction {
 public:
  explicit TestFunction(CApplication* owner) : CApplicationFunction(owner) {}
  void DefineParameters() override {
    CApplication& application = *GetOwner();
    // The group parameter has flags 0, so changing it is never recorded.
    application.AddParameter(Parameter(3, u"Skin Tones Mask", 0, 0, 1));
    application.AddParameter(Parameter(kSmoothing, u"Smoothing", 20, kGroupUndo));
    application.AddParameter(Parameter(kOpacity, u"Opacity", 50, kGroupUndo | kGroupRefresh));
    // Only kGroupPresets is set here, so a change to it takes no history step, as the undo test
    // checks after setting it to 9.
    application.AddParameter(Parameter(kNotRecorded, u"Name", 0, kGroupPresets));
    // With kExcludeKeepInAllStates, undo, redo and jumps leave this value at whatever it was last
    // set to.
    application.AddParameter(Parameter(kKept, u"Kept", 7, kGroupPresets | kExcludeKeepInAllStates));
  }
  void DefinePreferences() override { DefinePreferenceTable(*GetOwner()->GetPreferences()); }
  CApplicationDialog* CreateFilterPanel() override { return nullptr; }
  CGenericImageFilter* CreateImageFilter() override { return nullptr; }
  void DefineBuiltInPresets(std::u16string_view) override {}
  void Start() override {}
  std::u16string GetErrorMessage() const override { return {}; }
  void SetErrorMessage(std::u16string_view) override {}
  void ApplyValues(const CSDKValueDataList&) override {}
  // Counted so that the About test can check that the command reached the application function.
  void ShowAbout() override { ++aboutShown; }
  void OpenHelp() override {}
  void ShowPreferences() override {}
  int aboutShown = 0;
};

// The viewer's zoom is a plain number: each step up doubles it, each step down halves it, and best
// fit reports 37.8. The limits 10 and 400 therefore come from the window, not from this viewer.
class FakeViewer final : public CFilterPreviewViewer {
 public:
  int GetZoomPercent() override { return zoom; }
  void SetZoomPercent(int percent, intptr_t) override { zoom = percent; }
  void ZoomStepUp(intptr_t) override { zoom *= 2; }
  void ZoomStepDown(intptr_t) override { zoom /= 2; }
  double GetBestFitZoomPercent() override { return 37.8; }
  void SetSplitMode(int mode) override { split = mode; }
  void Refresh() override {}
  void TakeFocus() override {}
  // Stored so the observer test can check which viewer received it and call it directly.
  void SetFinishedPaintObserver(std::function<void()> observer) override {
    finishedPaintObserver = std::move(observer);
  }
  int zoom = 100;
  int split = 0;
  std::function<void()> finishedPaintObserver;
};

class TestFilterMob final : public CGenericFilterMob {
 public:
  // The viewer is set before any panel is built, so an observer that the window already holds
  // reaches it at once.
  explicit TestFilterMob(CApplication* application) : CGenericFilterMob(application) { SetViewer(&viewer); }
  using CGenericFilterMob::SetViewer;
  void BuildContent() override {
    CSDKValue* smoothing = GetApplication()->FindParameter(kSmoothing);
    // The slider lies at x 10 to 410 and y 10 to 36, so the drag test's press at (100, 23) lands
    // on it.
    slider = static_cast<CFilterSlider*>(AddChild(new CFilterSlider(this, u"Smoothing", smoothing, 0)));
    slider->SetRect(RECT{10, 10, 410, 36});
    // OK sits at x 800 to 890 and y 700 to 722.
    AddOkButton()->SetRect(RECT{800, 700, 890, 722});
    // Cancel sits at x 900 to 990 and y 700 to 722, so a click at (945, 711) hits its centre.
    AddCancelButton()->SetRect(RECT{900, 700, 990, 722});
  }
  void PassValuesToPreview(const CSDKValueDataList&) override { ++previewHandOvers; }
  bool IsCommandEnabled(int) override { return true; }
  bool IsCommandChecked(int) override { return false; }
  // Counts kCommandSaveSettings before passing the command on. Ctrl+S arriving here shows that
  // accelerators are routed through the virtual OnCommand.
  bool OnCommand(CGenericControl* sender, intptr_t parameter, int commandId) override {
    if (commandId == kCommandSaveSettings) ++saves;
    return CGenericFilterMob::OnCommand(sender, parameter, commandId);
  }
  // Counting here also catches undos that arrive through accelerators, because they call the
  // virtual Undo.
  void Undo() override {
    ++undos;
    CGenericFilterMob::Undo();
  }
  void Redo() override {
    ++redos;
    CGenericFilterMob::Redo();
  }
  // Sets a session value and sends the notice a control would send.
  void Change(FourCharCode code, int32_t value) {
    // The value is set directly, the way a control would set it, before the notice is sent.
    GetApplication()->FindParameter(code)->SetValue(value);
    // Code 0, not immediate, with control refresh. The window then compares the session against
    // its snapshot to decide whether a step is recorded.
    OnValuesChanged(0, false, true);
  }

  FakeViewer viewer;
  CFilterSlider* slider = nullptr;
  int previewHandOvers = 0;
  int saves = 0;
  int undos = 0;
  int redos = 0;
};

// The primary display's work area is 40 pixels shorter than the display. The second display's work
// area is the whole display, and it lies directly to the right of the first.
const vl::ui::MonitorInfo kLeftMonitor{vl::ui::MonitorHandle{1}, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
const vl::ui::MonitorInfo kRightMonitor{vl::ui::MonitorHandle{2}, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1080},
                                        false};

class FilterMobTest : public ::testing::Test {
 protected:
  FilterMobTest() {
    // The services must be in place before the window reads them. The destructor removes them so
    // that no later test sees this fixture's services.
    SetApplicationServices(&services_);
    // The application takes ownership of the function. function_ stays a raw pointer so tests can
    // read aboutShown.
    application_.AttachFunction(std::unique_ptr<TestFunction>(function_));
  }
  ~FilterMobTest() override { SetApplicationServices(nullptr); }
  void SetUp() override {
    // 96 dpi means 100% scaling, so window sizes match device-independent units one to one.
    // TearDown clears the override.
    vl::gfx::SetLogicalDpiOverride(96);
    // A stall in the headless loop becomes a test failure that carries its reason, rather than a
    // hang.
    Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    Backend().SetMonitors({kLeftMonitor, kRightMonitor});
  }
  void TearDown() override { vl::gfx::SetLogicalDpiOverride(0); }

  HeadlessBackend& Backend() { return session_.Backend(); }
  void Step(int64_t delay, std::function<void()> action) { Backend().Step(delay, std::move(action)); }
  // The cast holds only while the application's usage uploader is the recording one.
  FakeUploader& Uploader() { return *static_cast<FakeUploader*>(application_.GetUsageUploader()); }
  CHistory& History() { return *application_.GetSession()->GetHistory(); }
  int32_t Value(FourCharCode code) { return application_.FindParameter(code)->GetValue(); }
  int32_t Preference(const char (&code)[5]) { return application_.GetPreferences()->GetPreference(FourCC(code)); }
  void SetPreference(const char (&code)[5], int32_t value) {
    application_.GetPreferences()->FindByKey(FourCC(code))->SetValue(value);
  }
  static void Key(uint32_t key, bool down) { vl::ui::InjectKey(key, down); }
  // Modifiers go down first and come up after the key, so the key press sees them held.
  static void Chord(const std::vector<uint32_t>& modifiers, uint32_t key) {
    for (uint32_t modifier : modifiers) Key(modifier, true);
    HeadlessBackend::KeyPress(key);
    for (uint32_t modifier : modifiers) Key(modifier, false);
  }
  static vl::ui::Rect WindowRect(TestFilterMob& window) {
    vl::ui::Rect rect;
    vl::ui::GetWindowRect(window.GetDialogHwnd(), rect);
    return rect;
  }

  vl::ui::HeadlessSession session_;
  vl::testing::RecordingApplicationServices services_{5};
  CApplication application_;
  TestFunction* function_ = new TestFunction(&application_);
};

// Thirty moves of 8 px, 100 ms apart, take the slider from x 100 to 340 over about three seconds.
// No gap between notices exceeds 500 ms, so the whole drag folds into one history step.
TEST_F(FilterMobTest, ThreeSecondSliderDragIsOneUndoStepAndAPauseStartsAnother) {
  TestFilterMob window(&application_);
  const int32_t start = Value(kSmoothing);
  Step(100, [&] { HeadlessBackend::Press(window.GetDialogHwnd(), vl::ui::Point{100, 23}); });
  for (int i = 1; i <= 30; ++i) {
    Step(100, [&, i] { HeadlessBackend::MoveTo(window.GetDialogHwnd(), vl::ui::Point{100 + 8 * i, 23}); });
  }
  Step(100, [&] { HeadlessBackend::Release(window.GetDialogHwnd(), vl::ui::Point{340, 23}); });
  int32_t afterDrag = 0;
  Step(10, [&] {
    afterDrag = Value(kSmoothing);
    // Ten ms after release, the drag is already recorded as the single entry.
    EXPECT_EQ(static_cast<int>(History().size()), 1);
  });
  // More than 500 ms after the drag's last notice.
  Step(600, [&] { window.Change(kSmoothing, 3); });
  // Ending with OK makes DoModal return true. The history is then checked after the loop has
  // finished.
  Step(10, [&] { window.EndWithOk(); });
  EXPECT_TRUE(window.DoModal(nullptr, u"Filter", true));

  ASSERT_NE(afterDrag, start);
  ASSERT_EQ(static_cast<int>(History().size()), 2);
  const CHistoryEntry& drag = History().Items()[0];
  ASSERT_EQ(drag.changedValues.size(), 1u);
  EXPECT_EQ(drag.changedValues[0].GetPreviousValue(), start);
  EXPECT_EQ(drag.changedValues[0].GetValue(), afterDrag);
  EXPECT_EQ(drag.changedValues[0].GetName(), u"Smoothing");
  EXPECT_EQ(drag.changedValues[0].GetGroupName(), u"Skin Tones Mask");
  // Two entries and index 1 mean the current state is the latest step.
  EXPECT_EQ(History().GetCurrentIndex(), 1);
}

// The trace runs: 30 and 40 become two steps. The unrecorded name gives no step. Kept and
// smoothing at 50 make the third. Ctrl+Z returns smoothing to 40 with kept still at 11, redo
// brings back 50, and the jump to -1 reaches the base value 20.
TEST_F(FilterMobTest, UndoRedoAndJumpsRestoreRecordedValuesOnly) {
  TestFilterMob window(&application_);
  // Group 3 is the lowest usage group in which undo, redo and jump events are sent.
  Uploader().group = 3;
  Step(100, [&] {
    EXPECT_FALSE(window.CanUndo());
    // At the base state CanUndo is false, so Undo neither changes values nor sends an event.
    window.Undo();  // at the base state: nothing, no event
    EXPECT_TRUE(Uploader().events.empty());
    window.Change(kSmoothing, 30);
  });
  Step(600, [&] { window.Change(kSmoothing, 40); });
  Step(600, [&] {
    window.Change(kNotRecorded, 9);  // no step
    EXPECT_EQ(static_cast<int>(History().size()), 2);
    // Kept and smoothing change within the same burst, so they join one step.
    window.Change(kKept, 11);
    window.Change(kSmoothing, 50);
  });
  Step(600, [&] {
    EXPECT_EQ(static_cast<int>(History().size()), 3);
    Chord({vl::ui::VK_CONTROL}, 'Z');
  });
  Step(10, [&] {
    EXPECT_EQ(Value(kSmoothing), 40);
    EXPECT_EQ(Value(kKept), 11);  // kept out of undo
    EXPECT_TRUE(window.CanRedo());
    window.Redo();
    EXPECT_EQ(Value(kSmoothing), 50);
    // Already at the last state, so no redo happens and no event is sent.
    window.Redo();  // at the last state: nothing
    // Index -1 is the base state before any recorded step.
    window.GoToHistoryEntry(-1);
    EXPECT_EQ(Value(kSmoothing), 20);
    EXPECT_EQ(Value(kKept), 11);
    window.GoToHistoryState(-1);  // already there: no event
    window.Change(kSmoothing, 60);
    // The new change dropped every state that could have been redone.
    EXPECT_EQ(static_cast<int>(History().size()), 1);
    EXPECT_FALSE(window.CanRedo());
  });
  Step(10, [&] { window.EndWithOk(); });
  window.DoModal(nullptr, u"Filter", true);

  // Only three events arrive, because the undo at the base, the redo at the end and the repeated
  // jump to -1 each sent nothing.
  const std::vector<std::u16string> buttons = [&] {
    std::vector<std::u16string> out;
    for (const auto& [name, params] : Uploader().events) {
      EXPECT_EQ(name, u"vl_un_re");
      out.push_back(params.at(u"btn"));
    }
    return out;
  }();
  EXPECT_EQ(buttons, (std::vector<std::u16string>{u"undo", u"redo", u"goto"}));
}

// Group 5 sends one vl_hst event per recorded step, keyed by the parameter's four-character code
// with the new value as text. Group 4 sends none.
TEST_F(FilterMobTest, RecordedStepsAreReportedOnlyInUsageGroupFive) {
  struct Case {
    int group;
    size_t events;
  };
  for (const Case& c : {Case{5, 1}, Case{4, 0}}) {
    TestFilterMob window(&application_);
    // Events are cleared per case because the uploader belongs to the shared application.
    Uploader().events.clear();
    Uploader().group = c.group;
    Step(100, [&] { window.Change(kSmoothing, 77); });
    // The 600 ms wait lets the change settle into a recorded step before the window closes.
    Step(600, [&] { window.EndWithOk(); });
    window.DoModal(nullptr, u"Filter", true);
    ASSERT_EQ(Uploader().events.size(), c.events) << c.group;
    if (c.events) {
      EXPECT_EQ(Uploader().events[0].first, u"vl_hst");
      EXPECT_EQ(Uploader().events[0].second, (UsageEventParams{{u"vlSx", u"77"}}));
    }
  }
}

// A recorded change hands the list to the preview only when its parameter also has kGroupRefresh.
// A notice with no change at all hands it over as well.
TEST_F(FilterMobTest, OnlyWholeListChangesOrNoChangesReachThePreview) {
  TestFilterMob window(&application_);
  int afterOpen = 0;
  Step(100, [&] {
    afterOpen = window.previewHandOvers;
    window.Change(kSmoothing, 31);  // recorded, not a whole-list value
    EXPECT_EQ(window.previewHandOvers, afterOpen);
    window.Change(kOpacity, 12);
    EXPECT_EQ(window.previewHandOvers, afterOpen + 1);
    window.OnValuesChanged(0, false, false);  // nothing changed
    EXPECT_EQ(window.previewHandOvers, afterOpen + 2);
  });
  Step(10, [&] { window.EndWithOk(); });
  window.DoModal(nullptr, u"Filter", true);
  // The one hand-over counted while opening comes from the first notice, which finds an empty
  // snapshot.
  EXPECT_EQ(afterOpen, 1);  // the opening notice, with an empty snapshot
}

TEST_F(FilterMobTest, AltTurnsCancelIntoResetWhichRestoresTheStoredValues) {
  // The stored values are copied from the session before the window opens, so smoothing is stored
  // at 20.
  application_.GetSession()->SetStoredValues([&] {
    CSDKValueDataList stored;
    stored.AssignFromValues(*application_.GetSession()->GetParameters());
    return stored;
  }());
  TestFilterMob window(&application_);
  CGenericControl* cancel = nullptr;
  Step(100, [&] {
    cancel = window.GetCancelButton();
    window.Change(kSmoothing, 90);
    // Holding Alt switches Cancel into Reset through OnAltDown.
    Key(vl::ui::VK_MENU, true);
  });
  Step(10, [&] {
    EXPECT_EQ(cancel->GetText(), u"Reset");
    EXPECT_TRUE(window.IsResetMode());
  });
  // The 600 ms wait keeps the change to 90 and the Reset from joining one burst, so the Reset
  // becomes a second step.
  Step(600, [&] { HeadlessBackend::Click(window.GetDialogHwnd(), vl::ui::Point{945, 711}); });
  Step(10, [&] {
    EXPECT_EQ(Value(kSmoothing), 20);
    // Reset restores the stored values but does not close the window.
    EXPECT_TRUE(vl::ui::IsWindow(window.GetDialogHwnd()));
    EXPECT_EQ(static_cast<int>(History().size()), 2);  // the Reset is an undo step of its own
    EXPECT_EQ(cancel->GetText(), u"Reset");  // Alt is still down
    Key(vl::ui::VK_MENU, false);
  });
  Step(10, [&] {
    EXPECT_EQ(cancel->GetText(), u"Cancel");
    EXPECT_FALSE(window.IsResetMode());
  });
  // With Alt released, the same button cancels, so DoModal returns false.
  Step(100, [&] { HeadlessBackend::Click(window.GetDialogHwnd(), vl::ui::Point{945, 711}); });
  EXPECT_FALSE(window.DoModal(nullptr, u"Filter", true));
}

TEST_F(FilterMobTest, CloseBoxClosesEvenInResetMode) {
  TestFilterMob window(&application_);
  Step(100, [&] {
    window.ShowResetCaption();
    // WM_CLOSE passes forced as true to OnCancel, which closes even though the caption reads
    // Reset.
    vl::ui::SendMessage(window.GetDialogHwnd(), vl::ui::WM_CLOSE, 0, 0);
  });
  EXPECT_FALSE(window.DoModal(nullptr, u"Filter", true));
  // 1050 is the default width at 96 dpi, written when the window closed.
  EXPECT_EQ(Preference("prWw"), 1050);  // the state was saved on the way out
}

// Each case opens no modal loop and calls OnKeyDown directly. Only upper-case letter codes match,
// so the F11, F10, F4 and numpad 6 codes, which share numbers with lower-case z, y, s and f, are
// not consumed. H, V and F with Ctrl+Alt set split modes 1, 2 and 0. Alt blocks the plus zoom.
TEST_F(FilterMobTest, AcceleratorsMatchTheirModifiersAndUpperCaseKeyCodesOnly) {
  using namespace vl::ui;
  struct Case {
    const char* name;
    bool ctrl, shift, alt;
    uint32_t key;
    bool consumed;
    int undos, redos, saves, split, zoom;
  };
  const Case cases[] = {
      {"Ctrl+Z", true, false, false, 'Z', true, 1, 0, 0, 0, 100},
      {"Ctrl+Shift+Z", true, true, false, 'Z', false, 0, 0, 0, 0, 100},
      {"Ctrl+Y", true, false, false, 'Y', true, 0, 1, 0, 0, 100},
      {"Ctrl+S", true, false, false, 'S', true, 0, 0, 1, 0, 100},
      {"Ctrl+F11 is not z", true, false, false, 0x7A, false, 0, 0, 0, 0, 100},
      {"Ctrl+F10 is not y", true, false, false, 0x79, false, 0, 0, 0, 0, 100},
      {"Ctrl+F4 is not s", true, false, false, 0x73, false, 0, 0, 0, 0, 100},
      {"Ctrl+Alt+numpad 6 is not f", true, false, true, VK_NUMPAD0 + 6, false, 0, 0, 0, 0, 100},
      {"Ctrl+Alt+H", true, false, true, 'H', true, 0, 0, 0, 1, 100},
      {"Ctrl+Alt+V", true, false, true, 'V', true, 0, 0, 0, 2, 100},
      {"Ctrl+Alt+F", true, false, true, 'F', true, 0, 0, 0, 0, 100},
      {"Ctrl+=", true, false, false, VK_OEM_PLUS, true, 0, 0, 0, 0, 200},
      {"Ctrl+numpad plus", true, false, false, VK_ADD, true, 0, 0, 0, 0, 200},
      {"Ctrl+numpad minus", true, false, false, VK_SUBTRACT, true, 0, 0, 0, 0, 50},
      {"Ctrl+Shift+= types plus", true, true, false, VK_OEM_PLUS, true, 0, 0, 0, 0, 200},
      {"Ctrl+Shift+numpad plus", true, true, false, VK_ADD, true, 0, 0, 0, 0, 200},
      {"Ctrl+-", true, false, false, VK_OEM_MINUS, true, 0, 0, 0, 0, 50},
      {"Ctrl+Shift+-", true, true, false, VK_OEM_MINUS, true, 0, 0, 0, 0, 50},
      {"Ctrl+Alt+= is no zoom", true, false, true, VK_OEM_PLUS, false, 0, 0, 0, 0, 100},
      {"Shift+= alone is no zoom", false, true, false, VK_OEM_PLUS, false, 0, 0, 0, 0, 100},
      {"Ctrl+0", true, false, false, '0', true, 0, 0, 0, 0, 37},
      {"Ctrl+Alt+numpad 0", true, false, true, VK_NUMPAD0, true, 0, 0, 0, 0, 100},
      {"Alt+[", false, false, true, VK_OEM_4, true, 0, 0, 0, 0, 100},
      {"Z alone", false, false, false, 'Z', false, 0, 0, 0, 0, 100},
  };
  for (const Case& c : cases) {
    TestFilterMob window(&application_);
    // Ctrl+Alt+numpad 0 is expected to set 100%, so the zoom starts at 50 to make that move
    // visible.
    window.viewer.zoom = c.key == VK_NUMPAD0 ? 50 : 100;
    EXPECT_EQ(window.OnKeyDown(c.ctrl, c.shift, c.alt, c.key), c.consumed) << c.name;
    EXPECT_EQ(window.undos, c.undos) << c.name;
    EXPECT_EQ(window.redos, c.redos) << c.name;
    EXPECT_EQ(window.saves, c.saves) << c.name;
    EXPECT_EQ(window.GetSplitMode(), c.split) << c.name;
    EXPECT_EQ(window.viewer.split, c.split) << c.name;
    EXPECT_EQ(window.viewer.zoom, c.zoom) << c.name;
  }
}

TEST_F(FilterMobTest, KeyPressesInTheModalLoopReachTheAccelerators) {
  TestFilterMob window(&application_);
  Step(100, [&] {
    // Through the modal loop, Ctrl+F11 still takes no undo, while Ctrl+S saves once.
    Chord({vl::ui::VK_CONTROL}, vl::ui::VK_F1 + 10);  // F11: the code of a lower-case z
    Chord({vl::ui::VK_CONTROL}, 'S');
  });
  Step(10, [&] { window.EndWithCancel(); });
  window.DoModal(nullptr, u"Filter", true);
  EXPECT_EQ(window.undos, 0);
  EXPECT_EQ(window.saves, 1);
}

// Shift does not block the zoom keys, because Ctrl+Plus on a US keyboard arrives as Ctrl+Shift+=.
// Alt does block them.
TEST_F(FilterMobTest, TheZoomKeysPressedInTheModalLoopZoomWithOrWithoutShift) {
  using namespace vl::ui;
  struct Case {
    const char* name;
    std::vector<uint32_t> modifiers;
    uint32_t key;
    int zoom;
  };
  const Case cases[] = {
      {"Ctrl+Shift+= (Ctrl+Plus on a US keyboard)", {VK_CONTROL, VK_SHIFT}, VK_OEM_PLUS, 200},
      {"Ctrl+=", {VK_CONTROL}, VK_OEM_PLUS, 200},
      {"Ctrl+keypad plus", {VK_CONTROL}, VK_ADD, 200},
      {"Ctrl+Shift+keypad plus", {VK_CONTROL, VK_SHIFT}, VK_ADD, 200},
      {"Ctrl+Minus", {VK_CONTROL}, VK_OEM_MINUS, 50},
      {"Ctrl+Shift+Minus", {VK_CONTROL, VK_SHIFT}, VK_OEM_MINUS, 50},
      {"Ctrl+keypad minus", {VK_CONTROL}, VK_SUBTRACT, 50},
      {"Ctrl+Alt+= stays", {VK_CONTROL, VK_MENU}, VK_OEM_PLUS, 100},
  };
  for (const Case& c : cases) {
    TestFilterMob window(&application_);
    Step(100, [&] { Chord(c.modifiers, c.key); });
    Step(10, [&] { window.EndWithCancel(); });
    window.DoModal(nullptr, u"Filter", true);
    EXPECT_EQ(window.viewer.zoom, c.zoom) << c.name;
  }
}

// Zoom in at 400 and zoom out at 10 stay where they are, while 200 doubles to 400 and 20 halves to
// 10. Best fit's 37.8 is kept as 37, and the command 40034 is expected to move 10 to 100.
TEST_F(FilterMobTest, ZoomCommandsStopAtTheViewerLimits) {
  struct Case {
    int command, before, after;
  };
  const Case cases[] = {{CGenericFilterMob::kCommandZoomIn, 400, 400}, {CGenericFilterMob::kCommandZoomIn, 200, 400},
                        {CGenericFilterMob::kCommandZoomOut, 10, 10},   {CGenericFilterMob::kCommandZoomOut, 20, 10},
                        {40034, 10, 100},                               {CGenericFilterMob::kCommandBestFit, 100, 37},
                        {CGenericFilterMob::kCommandZoom10, 100, 10}};
  for (const Case& c : cases) {
    TestFilterMob window(&application_);
    window.viewer.zoom = c.before;
    EXPECT_TRUE(window.OnCommand(nullptr, 0, c.command));
    EXPECT_EQ(window.viewer.zoom, c.after) << c.command;
  }
}

// The observer belongs to one window: its viewer, and a viewer the window is given later (the panel is built when
// the window opens), call it; another window's viewer does not.
TEST_F(FilterMobTest, TheFinishedPaintObserverReachesThisWindowsViewersOnly) {
  TestFilterMob window(&application_);
  TestFilterMob other(&application_);
  int calls = 0;
  // Setting the observer reaches the current viewer at once and is kept for any viewer set later.
  window.SetFinishedPaintObserver([&calls] { ++calls; });
  ASSERT_TRUE(window.viewer.finishedPaintObserver);
  window.viewer.finishedPaintObserver();
  EXPECT_FALSE(other.viewer.finishedPaintObserver);
  FakeViewer later;
  // A viewer set after the observer receives it through SetViewer.
  window.SetViewer(&later);
  ASSERT_TRUE(later.finishedPaintObserver);
  later.finishedPaintObserver();
  EXPECT_EQ(calls, 2);
}

// kCommandAbout sends its vl_abt event in group 4 as well, since that falls within groups 3 to 5.
TEST_F(FilterMobTest, AboutCommandReportsAndShowsTheAbout) {
  TestFilterMob window(&application_);
  Uploader().group = 4;
  window.OnCommand(nullptr, 0, CGenericFilterMob::kCommandAbout);
  EXPECT_EQ(function_->aboutShown, 1);
  ASSERT_EQ(Uploader().events.size(), 1u);
  EXPECT_EQ(Uploader().events[0].first, u"vl_abt");
  EXPECT_EQ(Uploader().events[0].second, (UsageEventParams{{u"btn", u"info"}}));
}

// Each increase or decrease moves the value by 10 and is clamped to 0 to 100. So 20 becomes 30, 95
// becomes 100, and a decrease at 0 stays 0. A command with no sender does nothing.
TEST_F(FilterMobTest, SliderMenuCommandsStepTheSenderWithinItsRange) {
  TestFilterMob window(&application_);
  Step(100, [&] {
    window.OnCommand(window.slider, 0, CGenericFilterMob::kCommandIncrease);
    EXPECT_EQ(Value(kSmoothing), 30);
    // Set directly, with no notice, so this change alone takes no step.
    application_.FindParameter(kSmoothing)->SetValue(95);
    window.OnCommand(window.slider, 0, CGenericFilterMob::kCommandIncrease);
    EXPECT_EQ(Value(kSmoothing), 100);
    window.OnCommand(window.slider, 0, CGenericFilterMob::kCommandSetToZero);
    EXPECT_EQ(Value(kSmoothing), 0);
    window.OnCommand(window.slider, 0, CGenericFilterMob::kCommandDecrease);
    EXPECT_EQ(Value(kSmoothing), 0);
    window.OnCommand(nullptr, 0, CGenericFilterMob::kCommandIncrease);  // no sender: nothing
    EXPECT_EQ(Value(kSmoothing), 0);
  });
  Step(10, [&] { window.EndWithOk(); });
  window.DoModal(nullptr, u"Filter", true);
  // Every change lands within 500 ms, so they all form one step.
  EXPECT_EQ(static_cast<int>(History().size()), 1);  // one burst within 500 ms
}

// --- Window state ---

TEST_F(FilterMobTest, WindowStateRoundTrip) {
  // The split-mode preference is read at opening, as the first check shows.
  SetPreference("prPs", 2);
  {
    TestFilterMob window(&application_);
    Step(100, [&] {
      EXPECT_EQ(window.GetSplitMode(), 2);
      // Centred on the primary display's work area without a saved position.
      const vl::ui::Rect rect = WindowRect(window);
      EXPECT_EQ(rect.Width(), 1050);
      EXPECT_EQ(rect.Height(), 752);
      // With no saved position, the window is centred on the primary display: (1920 - 1050) / 2 =
      // 435.
      EXPECT_EQ(rect.left, (1920 - 1050) / 2);
      vl::ui::SetWindowPos(window.GetDialogHwnd(), vl::ui::HWND_TOP, 2000, 40, 1200, 800, vl::ui::SWP_NOZORDER);
      // Full window resets the split mode to 0, which is then saved as prPs.
      window.OnCommand(nullptr, 0, CGenericFilterMob::kCommandFullWindow);
    });
    Step(10, [&] { window.EndWithOk(); });
    window.DoModal(nullptr, u"Filter", true);
  }
  EXPECT_EQ(Preference("prWx"), 2000);
  EXPECT_EQ(Preference("prWy"), 40);
  EXPECT_EQ(Preference("prWw"), 1200);
  EXPECT_EQ(Preference("prWh"), 800);
  EXPECT_EQ(Preference("prWz"), 0);
  EXPECT_EQ(Preference("prPs"), 0);
  EXPECT_EQ(Preference("prPm"), 1);

  TestFilterMob reopened(&application_);
  Step(100, [&] {
    // The saved rectangle on the second display is restored exactly: 2000 + 1200 and 40 + 800.
    EXPECT_EQ(WindowRect(reopened), (vl::ui::Rect{2000, 40, 3200, 840}));
    reopened.EndWithCancel();
  });
  reopened.DoModal(nullptr, u"Filter", true);
}

TEST_F(FilterMobTest, WindowStateIsKeptInDeviceIndependentUnitsAt150Percent) {
  const vl::ui::MonitorInfo large{vl::ui::MonitorHandle{3}, {0, 0, 3840, 2160}, {0, 0, 3840, 2100}, true};
  Backend().SetMonitors({large});
  // 144 dpi is 150%, so the default 1050 by 752 opens as 1575 by 1128.
  vl::gfx::SetLogicalDpiOverride(144);
  {
    TestFilterMob window(&application_);
    Step(100, [&] {
      const vl::ui::Rect rect = WindowRect(window);
      EXPECT_EQ(rect.Width(), 1575);
      EXPECT_EQ(rect.Height(), 1128);
      vl::ui::SetWindowPos(window.GetDialogHwnd(), vl::ui::HWND_TOP, 600, 300, 1800, 1200, vl::ui::SWP_NOZORDER);
    });
    Step(10, [&] { window.EndWithOk(); });
    window.DoModal(nullptr, u"Filter", true);
  }
  // Pixels are divided by 1.5: 600, 300, 1800 and 1200 are saved as 400, 200, 1200 and 800.
  EXPECT_EQ(Preference("prWx"), 400);
  EXPECT_EQ(Preference("prWy"), 200);
  EXPECT_EQ(Preference("prWw"), 1200);
  EXPECT_EQ(Preference("prWh"), 800);
  TestFilterMob reopened(&application_);
  Step(100, [&] {
    // On reopening, the saved units are multiplied by 1.5 again, giving 600, 300, 2400 and 1500.
    EXPECT_EQ(WindowRect(reopened), (vl::ui::Rect{600, 300, 2400, 1500}));
    reopened.EndWithCancel();
  });
  reopened.DoModal(nullptr, u"Filter", true);
}

// Maximised, the window keeps the preferences' size 1111 by 888 and sets prWz to 1. Minimised, it
// saves the 1300 by 900 it will restore to, with prWz 0. Both save the corner at 100, 60.
TEST_F(FilterMobTest, MaximisedAndMinimisedWindowsSaveTheirRestoredRectangle) {
  struct Case {
    const char* name;
    int showCommand;
    int width, height, maximized;
  };
  const Case cases[] = {
      {"maximised keeps the stored size", vl::ui::SW_SHOWMAXIMIZED, 1111, 888, 1},
      {"minimised saves the size it will restore to", vl::ui::SW_MINIMIZE, 1300, 900, 0},
  };
  for (const Case& c : cases) {
    SetPreference("prWw", 1111);
    SetPreference("prWh", 888);
    SetPreference("prWz", 0);
    TestFilterMob window(&application_);
    Step(100, [&] {
      vl::ui::SetWindowPos(window.GetDialogHwnd(), vl::ui::HWND_TOP, 100, 60, 1300, 900, vl::ui::SWP_NOZORDER);
      vl::ui::ShowWindow(window.GetDialogHwnd(), c.showCommand);
    });
    Step(10, [&] { window.EndWithOk(); });
    window.DoModal(nullptr, u"Filter", true);
    EXPECT_EQ(Preference("prWw"), c.width) << c.name;
    EXPECT_EQ(Preference("prWh"), c.height) << c.name;
    EXPECT_EQ(Preference("prWz"), c.maximized) << c.name;
    EXPECT_EQ(Preference("prWx"), 100) << c.name;
    EXPECT_EQ(Preference("prWy"), 60) << c.name;
  }
}

// Opened maximised, the window fills the primary work area. Restoring it returns it to 300, 100 at
// 1111 by 888, ending at 1411 and 988.
TEST_F(FilterMobTest, AWindowSavedMaximisedOpensMaximisedAndRestoresToItsSavedPlace) {
  SetPreference("prWw", 1111);
  SetPreference("prWh", 888);
  SetPreference("prWx", 300);
  SetPreference("prWy", 100);
  SetPreference("prWz", 1);
  TestFilterMob window(&application_);
  Step(100, [&] {
    EXPECT_TRUE(window.IsMaximized());
    EXPECT_EQ(WindowRect(window), (vl::ui::Rect{0, 0, 1920, 1040}));
    vl::ui::ShowWindow(window.GetDialogHwnd(), vl::ui::SW_RESTORE);
    EXPECT_EQ(WindowRect(window), (vl::ui::Rect{300, 100, 1411, 988}));
    window.EndWithCancel();
  });
  window.DoModal(nullptr, u"Filter", true);
}

TEST_F(FilterMobTest, OnADisplaySmallerThanItsLayoutTheWindowKeepsItsSmallestSizeMaximisedToo) {
  // The 800 by 570 work area is smaller than the 1050 by 752 layout.
  const vl::ui::MonitorInfo small{vl::ui::MonitorHandle{4}, {0, 0, 800, 600}, {0, 0, 800, 570}, true};
  Backend().SetMonitors({small});
  TestFilterMob window(&application_);
  Step(100, [&] {
    // Centred where it fits; its title bar stays on the display where it does not.
    const vl::ui::Rect opened = WindowRect(window);
    EXPECT_EQ(opened.Width(), 1050);
    EXPECT_EQ(opened.Height(), 752);
    EXPECT_GE(opened.left, 0);
    EXPECT_GE(opened.top, 0);
    vl::ui::ShowWindow(window.GetDialogHwnd(), vl::ui::SW_SHOWMAXIMIZED);
    EXPECT_TRUE(window.IsMaximized());
    // Even maximised, the window keeps its smallest size rather than shrinking to the work area.
    EXPECT_EQ(WindowRect(window), (vl::ui::Rect{0, 0, 1050, 752}));
    window.EndWithCancel();
  });
  window.DoModal(nullptr, u"Filter", true);
}

// Each case uses a 1050 by 752 window. A corner off every display moves to the nearest one, and a
// window crossing a display's right or bottom edge is pushed inside: 3840 - 1050 = 2790 and 1040 -
// 752 = 288. A window spanning both displays stays where it is.
TEST_F(FilterMobTest, TheWindowOpensWhollyInsideTheWorkAreaOfTheDisplayOfItsSavedCorner) {
  struct Case {
    const char* name;
    int x, y;
    vl::ui::Point expected;
  };
  const Case cases[] = {
      {"on the second display", 2500, 100, {2500, 100}},
      {"right of every display", 5000, 100, {3840 - 1050, 100}},
      {"above the first display", 300, -900, {300, 0}},
      {"low on the first display, saved on a taller one", 300, 900, {300, 1040 - 752}},
      {"across two displays it stays", 1500, 100, {1500, 100}},
      {"half off the right display", 3000, 100, {3840 - 1050, 100}},
  };
  for (const Case& c : cases) {
    SetPreference("prWw", 1050);
    SetPreference("prWh", 752);
    SetPreference("prWx", c.x);
    SetPreference("prWy", c.y);
    TestFilterMob window(&application_);
    Step(100, [&] {
      const vl::ui::Rect rect = WindowRect(window);
      EXPECT_EQ(rect.left, c.expected.x) << c.name;
      EXPECT_EQ(rect.top, c.expected.y) << c.name;
      window.EndWithCancel();
    });
    window.DoModal(nullptr, u"Filter", true);
  }
}

}  // namespace
