// One session of the program with its filter window in a real window through the SDL backend (run under Xvfb by
// the test suite), driven by input pushed into SDL's queue as a person's hand would give it: the program opens a
// copy of the portrait, a slider is dragged, the skin colour is picked from the face in the preview, the pick is
// undone with Ctrl+Z and OK is clicked. The saved file differs from the original (the drag stays); a screenshot of
// the window goes under VL_TEST_OUTPUT/standalone. A second session opens each dialog from the window in turn (About,
// Preferences from About, Save Settings, the preset manager) and closes it again.
#include <FreeImage.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/history.h"
#include "controls/base/timer.h"
#include "controls/edit_drop_down.h"
#include "controls/filter_track_bar.h"
#include "controls/generic_dialog.h"
#include "filterui/appdialogs/about_dialog.h"
#include "filterui/appdialogs/vl_preferences_dialog.h"
#include "filterui/presetdialogs/preset_manager_dialog.h"
#include "filterui/presetdialogs/save/save_parameter_dialog.h"
#include "filterui/window/manage_presets_button.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/gfx/display.h"
#include "platform/text/utf.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/testing/sdl_mouse.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"
#include "retouch/maskview/image_mask_view.h"
#include "standalone/standalone_program_host.h"
#include "tests/standalone/program_folder.h"

// In a sanitizer build: the X libraries that SDL loads and unloads at run time keep a few allocations that can
// no longer be traced to a module at exit. The headless tests check this code for leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Ticks every 250 ms through whatever loop runs and calls the script until it answers false.
class Driver : public CTimer {
 public:
  explicit Driver(std::function<bool()> script) : script_(std::move(script)) {}
  void OnTimer() override {
    if (!script_()) Stop();
  }

 private:
  std::function<bool()> script_;
};

// A point of a control in its top-level SDL window's coordinates.
POINT InTopLevel(CGenericControl* control, HWND top, POINT local) {
  const RECT rect = control->GetWindowRect();
  RECT client;
  vl::ui::GetWindowRect(top, client);
  return POINT{rect.left - client.left + local.x, rect.top - client.top + local.y};
}

void PushKey(SDL_Window* window, SDL_Keycode key, bool down) {
  SDL_Event event;
  SDL_zero(event);
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

// The first control of kind T in the window's tree of native windows that matches.
template <class T>
T* FindControl(HWND window, const std::function<bool(T*)>& matches) {
  for (HWND child : vl::ui::GetChildren(window)) {
    auto* control = dynamic_cast<T*>(reinterpret_cast<CGenericControl*>(vl::ui::GetWindowUserData(child)));
    if (control && (!matches || matches(control))) return control;
    if (T* found = FindControl<T>(child, matches)) return found;
  }
  return nullptr;
}

// The modal dialog of kind T that is active now, or null.
template <class T>
T* ActiveDialog() {
  return dynamic_cast<T*>(reinterpret_cast<CGenericDialog*>(vl::ui::GetWindowUserData(vl::ui::GetActiveWindow())));
}

// Clicks the middle of a control of a top-level window.
void ClickControl(const vl::ui::SdlBackend& backend, CGenericControl* control, HWND top) {
  const RECT rect = control->GetRect();
  const POINT centre = InTopLevel(control, top, POINT{(rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2});
  vl::ui::testing::PushClick(backend.SdlWindow(top), centre.x, centre.y);
}

class StandaloneWindowSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = vl::testing::MakeProgramFolder("vl_window");
    ASSERT_FALSE(folder_.empty());
    FreeImage_Initialise(FALSE);
    const char* data = std::getenv("VL_TESTDATA");
    FIBITMAP* portrait = FreeImage_Load(FIF_PNG, (std::string(data ? data : "testdata") + "/portrait.png").c_str(), 0);
    ASSERT_NE(portrait, nullptr);
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(portrait);
    FreeImage_Unload(portrait);
    photo_ = folder_ / "photo.jpg";
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, rgb, photo_.c_str(), 95));
    FreeImage_Unload(rgb);
  }
  void TearDown() override {
    vl::ui::SetBackend(nullptr);
    vl::ui::MessageQueue::Current().SetEventSource(nullptr);
    vl::gfx::SetLogicalDpiOverride(0);
    backend_.reset();
    FreeImage_DeInitialise();
    fs::remove_all(folder_);
  }

  // The SDL backend, installed with the DPI the sessions assume; null without a display.
  // The fixture keeps it until the tear-down has taken it out of use.
  vl::ui::SdlBackend* StartSdl() {
    backend_ = vl::ui::SdlBackend::Create();
    if (!backend_) return nullptr;
    vl::ui::SetBackend(backend_.get());
    vl::ui::MessageQueue::Current().SetEventSource(backend_.get());
    vl::gfx::SetLogicalDpiOverride(96);
    return backend_.get();
  }

  // Runs the program on the photo until its window closes; its exit status.
  int RunProgram() {
    CStandaloneProgramHost host;
    CInstanceHandover::Settings handover;
    handover.folder = folder_ / "run" / "handover";
    fs::create_directories(handover.folder);
    fs::permissions(handover.folder, fs::perms::owner_all, fs::perm_options::replace);
    return RunVelouretteProgram({u"Velourette3", vl::text::Utf8ToUtf16(photo_.string())}, host, handover);
  }

  std::unique_ptr<vl::ui::SdlBackend> backend_;
  fs::path folder_;
  fs::path photo_;
};

TEST_F(StandaloneWindowSdlTest, DragPickUndoAndOkSaveTheRetouchedPhoto) {
  vl::ui::SdlBackend* backend = StartSdl();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  const std::string before = ReadBytes(photo_);

  const FourCharCode fine = FourCC("stvN"), hue = FourCC("vlSh");
  // Each step acts, then the next waits (tick by tick) for the effect it needs; a step that waits too long gives up
  // and closes the window.
  int step = 0;
  int waited = 0;
  int32_t fineAtStart = 0, fineAfterDrag = 0, hueBeforePick = 0, hueAfterPick = 0, hueAfterUndo = 0;
  size_t stepsAfterPick = 0;
  uint32_t maskCorner = 1;
  CVelouretteFilterMob* window = nullptr;
  CImageVLView* viewer = nullptr;
  SDL_Window* sdlWindow = nullptr;
  auto value = [](FourCharCode code) { return TheApplication->FindParameter(code)->GetCommonValue(); };
  auto history = [] { return TheApplication->GetSession()->GetHistory(); };
  Driver driver([&] {
    if (++waited > 60) {
      ADD_FAILURE() << "step " << step << " waited too long";
      if (window) window->EndWithCancel();
      return false;
    }
    switch (step) {
      case 0: {  // The window is up with its picture: drag the Fine slider to the right.
        window = TheApplication ? dynamic_cast<CVelouretteFilterMob*>(TheApplication->GetWindow()) : nullptr;
        if (!window || !window->IsReady()) return true;
        sdlWindow = backend->SdlWindow(window->GetDialogHwnd());
        viewer = dynamic_cast<CImageVLView*>(window->GetViewer());
        if (!sdlWindow || !viewer || !viewer->IsShowingImages()) return true;
        vl::ui::SetActiveWindow(window->GetDialogHwnd());
        CFilterSlider* slider = nullptr;
        for (CGenericControl* control : window->GetPanelControls()) {
          auto* candidate = dynamic_cast<CFilterSlider*>(control);
          if (candidate && candidate->GetDefinition() && candidate->GetDefinition()->GetCode() == fine)
            slider = candidate;
        }
        EXPECT_NE(slider, nullptr);
        if (!slider) return false;
        fineAtStart = value(fine);
        const RECT rect = slider->GetRect();
        const int middle = (rect.bottom - rect.top) / 2;
        const POINT from = InTopLevel(slider, window->GetDialogHwnd(), POINT{90, middle});
        vl::ui::testing::PushMouse(sdlWindow, SDL_MOUSEMOTION, from.x, from.y);
        vl::ui::testing::PushMouse(sdlWindow, SDL_MOUSEBUTTONDOWN, from.x, from.y);
        for (int dx = 10; dx <= 80; dx += 10)
          vl::ui::testing::PushMouse(sdlWindow, SDL_MOUSEMOTION, from.x + dx, from.y);
        vl::ui::testing::PushMouse(sdlWindow, SDL_MOUSEBUTTONUP, from.x + 80, from.y);
        break;
      }
      case 1:  // The drag has landed as one undo step.
        if (history()->size() != 1 || viewer->IsButtonHeld()) return true;
        fineAfterDrag = value(fine);
        break;
      case 2:  // One more tick, so that the pick is more than 500 ms later: a new undo step.
        break;
      case 3: {  // Pick the skin colour on the cheek.
        hueBeforePick = value(hue);
        window->OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandPickMenu);
        const POINT cheek = InTopLevel(viewer, window->GetDialogHwnd(), viewer->ImageToClient(POINT{258, 132}, false));
        vl::ui::testing::PushClick(sdlWindow, cheek.x, cheek.y);
        break;
      }
      case 4:  // The pick has landed: Ctrl+Z takes it back.
        if (history()->size() < 2 || viewer->IsButtonHeld()) return true;
        hueAfterPick = value(hue);
        stepsAfterPick = history()->size();
        PushKey(sdlWindow, SDLK_LCTRL, true);
        PushKey(sdlWindow, SDLK_z, true);
        PushKey(sdlWindow, SDLK_z, false);
        PushKey(sdlWindow, SDLK_LCTRL, false);
        break;
      case 5: {  // Undone: OK, with a look at the window first.
        if (history()->GetCurrentIndex() != static_cast<int32_t>(stepsAfterPick) - 2) return true;
        hueAfterUndo = value(hue);
        const char* output = std::getenv("VL_TEST_OUTPUT");
        fs::path shot = output ? output : fs::temp_directory_path().string();
        shot /= "standalone";
        fs::create_directories(shot);
        EXPECT_TRUE(backend->SaveScreenshot(window->GetDialogHwnd(), (shot / "window_session.png").string()));
        // The skin mask view shows its matte (white or black) in the corner beside the picture, never the
        // background of the group it sits in.
        const POINT corner = InTopLevel(window->GetMaskPreviewBox(), window->GetDialogHwnd(), POINT{4, 4});
        maskCorner = vl::ui::CaptureWindow(window->GetDialogHwnd()).PixelAt(corner.x, corner.y) & 0xFFFFFFu;
        const RECT ok = window->GetOkButton()->GetRect();
        const POINT centre = InTopLevel(window->GetOkButton(), window->GetDialogHwnd(),
                                        POINT{(ok.right - ok.left) / 2, (ok.bottom - ok.top) / 2});
        vl::ui::testing::PushClick(sdlWindow, centre.x, centre.y);
        break;
      }
      default:  // OK was clicked; the window closes.
        return true;
    }
    ++step;
    waited = 0;
    return true;
  });
  driver.Start(250);

  const int status = RunProgram();
  driver.Stop();

  EXPECT_EQ(status, 0);
  EXPECT_GE(step, 6) << "the session ran to OK";
  EXPECT_GT(fineAfterDrag, fineAtStart) << "the drag moved the Fine slider";
  EXPECT_NE(hueAfterPick, hueBeforePick) << "the pick set the mask hue";
  EXPECT_EQ(stepsAfterPick, 2u) << "the drag and the pick are two undo steps";
  EXPECT_EQ(hueAfterUndo, hueBeforePick) << "Ctrl+Z took the pick back";
  EXPECT_TRUE(ReadBytes(photo_) != before) << "OK saved the retouched photo";
  EXPECT_TRUE(maskCorner == 0xFFFFFFu || maskCorner == 0u) << std::hex << maskCorner << ": the mask view is drawn";

}

TEST_F(StandaloneWindowSdlTest, EachDialogOpensFromTheWindowAndClosesAgain) {
  vl::ui::SdlBackend* backend = StartSdl();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";

  // About from its button, Preferences from About, Save Settings by Ctrl+S (named, OK), the preset manager from
  // its button; each closes again and the window is active after it.
  int step = 0;
  int waited = 0;
  std::vector<std::string> opened;
  CVelouretteFilterMob* window = nullptr;
  auto back = [&] { return window && vl::ui::GetActiveWindow() == window->GetDialogHwnd(); };
  Driver driver([&] {
    if (++waited > 40) {
      ADD_FAILURE() << "step " << step << " waited too long";
      if (CGenericDialog* dialog = ActiveDialog<CGenericDialog>(); dialog && dialog != window) dialog->EndWithCancel();
      return true;
    }
    switch (step) {
      case 0: {  // The window is up: its About button.
        window = TheApplication ? dynamic_cast<CVelouretteFilterMob*>(TheApplication->GetWindow()) : nullptr;
        if (!window || !window->IsReady() || !back()) return true;
        CGenericControl* about = FindControl<CGenericControl>(
            window->GetDialogHwnd(), [](CGenericControl* c) { return c->GetCommandId() == CGenericFilterMob::kCommandAbout; });
        EXPECT_NE(about, nullptr);
        if (!about) return false;
        ClickControl(*backend, about, window->GetDialogHwnd());
        break;
      }
      case 1: {  // About is up: its Preferences button.
        CAboutDialog* about = ActiveDialog<CAboutDialog>();
        if (!about) return true;
        opened.push_back("about");
        CPrefPushButton* preferences = FindControl<CPrefPushButton>(about->GetDialogHwnd(), nullptr);
        EXPECT_NE(preferences, nullptr);
        if (!preferences) return false;
        ClickControl(*backend, preferences, about->GetDialogHwnd());
        break;
      }
      case 2: {  // Preferences are up (About closed first): Cancel.
        CVLPreferencesDialog* preferences = ActiveDialog<CVLPreferencesDialog>();
        if (!preferences || !preferences->GetCancelButton()) return true;
        opened.push_back("preferences");
        ClickControl(*backend, preferences->GetCancelButton(), preferences->GetDialogHwnd());
        break;
      }
      case 3: {  // Back at the window: Ctrl+S.
        if (!back()) return true;
        SDL_Window* sdlWindow = backend->SdlWindow(window->GetDialogHwnd());
        PushKey(sdlWindow, SDLK_LCTRL, true);
        PushKey(sdlWindow, SDLK_s, true);
        PushKey(sdlWindow, SDLK_s, false);
        PushKey(sdlWindow, SDLK_LCTRL, false);
        break;
      }
      case 4: {  // Save Settings is up: a name, then OK.
        CSaveParameterDialog* save = ActiveDialog<CSaveParameterDialog>();
        if (!save || !save->GetNameField() || !save->GetOkButton()) return true;
        opened.push_back("save");
        save->GetNameField()->SetText(u"Session Look");
        ClickControl(*backend, save->GetOkButton(), save->GetDialogHwnd());
        break;
      }
      case 5: {  // Back at the window: the preset manager's button.
        if (!back()) return true;
        CManagePresetsButton* manage = FindControl<CManagePresetsButton>(window->GetDialogHwnd(), nullptr);
        EXPECT_NE(manage, nullptr);
        if (!manage) return false;
        ClickControl(*backend, manage, window->GetDialogHwnd());
        break;
      }
      case 6: {  // The preset manager is up: it closes by its button.
        CPresetManagerDialog* manager = ActiveDialog<CPresetManagerDialog>();
        if (!manager) return true;
        opened.push_back("manager");
        CGenericControl* close = manager->GetCancelButton() ? manager->GetCancelButton() : manager->GetOkButton();
        EXPECT_NE(close, nullptr);
        if (!close) return false;
        ClickControl(*backend, close, manager->GetDialogHwnd());
        break;
      }
      case 7:  // Back at the window: Cancel.
        if (!back()) return true;
        window->EndWithCancel();
        return false;
      default:
        return true;
    }
    ++step;
    waited = 0;
    return true;
  });
  driver.Start(250);

  RunProgram();
  driver.Stop();

  EXPECT_EQ(opened, (std::vector<std::string>{"about", "preferences", "save", "manager"}));
  EXPECT_EQ(step, 7) << "the session ran to the end";
  bool saved = false;
  for (const auto& entry : fs::recursive_directory_iterator(folder_ / "home")) {
    if (entry.path().filename().string().find("Session Look") != std::string::npos) saved = true;
  }
  EXPECT_TRUE(saved) << "Save Settings wrote the preset into the settings tree";

}

TEST_F(StandaloneWindowSdlTest, TerminateAndInterruptCloseTheWindowAsCancelDoes) {
  vl::ui::SdlBackend* backend = StartSdl();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  const std::string before = ReadBytes(photo_);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // A slider moved and the preset manager open over the window: the signal ends both, and no photo is written.
    int step = 0;
    int waited = 0;
    CVelouretteFilterMob* window = nullptr;
    Driver driver([&] {
      if (++waited > 40) {
        ADD_FAILURE() << "step " << step << " waited too long";
        if (CGenericDialog* dialog = ActiveDialog<CGenericDialog>(); dialog && dialog != window) dialog->EndWithCancel();
        if (window) window->EndWithCancel();
        return false;
      }
      switch (step) {
        case 0: {
          window = TheApplication ? dynamic_cast<CVelouretteFilterMob*>(TheApplication->GetWindow()) : nullptr;
          if (!window || !window->IsReady() || vl::ui::GetActiveWindow() != window->GetDialogHwnd()) return true;
          TheApplication->FindParameter(FourCC("stvN"))->SetCommonValue(77);
          window->NotifyValuesChanged();
          CManagePresetsButton* manage = FindControl<CManagePresetsButton>(window->GetDialogHwnd(), nullptr);
          EXPECT_NE(manage, nullptr);
          if (!manage) return false;
          ClickControl(*backend, manage, window->GetDialogHwnd());
          break;
        }
        case 1:
          if (!ActiveDialog<CPresetManagerDialog>()) return true;
          std::raise(signal);
          break;
        default:  // The program ends by itself, or the step above gives up.
          return true;
      }
      ++step;
      waited = 0;
      return true;
    });
    driver.Start(250);
    const int status = RunProgram();
    driver.Stop();
    EXPECT_EQ(step, 2) << "the signal was sent with the preset manager open";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(photo_), before) << "the photo is untouched";
  }
}

}  // namespace
