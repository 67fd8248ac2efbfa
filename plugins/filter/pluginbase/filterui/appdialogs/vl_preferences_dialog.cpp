// The preferences dialog: its tabs and their preference controls, the live follow-up of each change, Reset, and
// what OK and Cancel do with the preferences.
#include "filterui/appdialogs/vl_preferences_dialog.h"

#include "app/application.h"
#include "app/preference_codes.h"
#include "controls/base/text_tables.h"
#include "controls/filter_param_group.h"
#include "controls/shared_fonts.h"
#include "filterui/appdialogs/dialog_layout.h"
#include "retouch/engine/vl_function.h"

namespace {

// Image ids for the check face, enabled and disabled; AddCheckRow puts them on every check button,
// and the tests expect the first one drawn on a checked button.
constexpr int kCheckImage = 10004;
constexpr int kCheckImageDisabled = 20004;

// Adds a slider bound to the preference with the code in the list, placed 10 from the left with a
// 100-wide label inside 400 width; percent is passed through as given. Returns null when the group
// adds no slider.
CFilterSlider* AddPreferenceSlider(CFilterParamGroup& group, FourCharCode code, bool percent,
                                   CSDKValueList& preferences) {
  CFilterSlider* slider = group.AddFilterSlider(nullptr, nullptr, code, percent, &preferences);
  if (slider) {
    slider->SetLeft(10);
    slider->SetLabelWidth(100);
    slider->SetWidth(400);
    slider->SetHAlign(kAlignNear);
  }
  return slider;
}

// A row of a check button and its label.
void AddCheckRow(CFilterParamGroup& group, CPrefCheckButton* button, const char16_t* text) {
  // The row takes the button: when no row can be added, the button is deleted here. The row is 32
  // high so the 32-square button and the 32-high label line up.
  CFilterParamGroup* row = AddUnframedGroup(group, kLayoutRight);
  if (row == nullptr) {
    delete button;
    return;
  }
  row->SetHeight(32);
  // The button may be null; its look is set only once the row has accepted it as a child.
  if (button != nullptr && row->AddChild(button) != nullptr) {
    button->SetWidth(32);
    button->SetHeight(32);
    button->SetFrameKind(4);
    button->SetImageId(kCheckImage);
    button->SetDisabledImageId(kCheckImageDisabled);
    // The check image fills the face.
    button->SetDrawMode(0);
    button->SetMargin(0);
    button->SetPadding(3);
    button->SetHAlign(kAlignNear);
  }
  row->AddSpacer(3);
  if (CFilterLabel* label = row->AddFilterLabel(text)) {
    // One line, centred beside the button.
    label->SetWordWrap(false);
    label->SetWidth(350);
    label->SetHeight(32);
    label->SetPadding(3);
  }
}

// The drop-down look of the theme and thread-count choices.
void StyleChoice(CFilterDropDown* dropDown, int labelWidth) {
  // A null drop-down is ignored so a caller can pass AddValueDropDown's result straight in. Style
  // value 1, padding 3 and width 230 are the same for both choices; only the label width differs
  // (100 for the theme, 120 for the thread count).
  if (dropDown == nullptr) return;
  dropDown->SetLeft(10);
  dropDown->SetLabelWidth(labelWidth);
  dropDown->SetWidth(230);
  dropDown->SetHeight(32);
  dropDown->SetHAlign(kAlignNear);
  dropDown->SetStyleValue(1);
  dropDown->SetPadding(3);
}

// A tab's page, hidden until its tab is selected, opening with two 3-pixel spacers.
CFilterParamGroup* AddPage(CTabBar& bar, const char16_t* caption) {
  // The caption is used both as the tab text and as the third argument; the page is the tab's own
  // group, and null from either step gives null.
  CTabStrip* tab = bar.AddTab(caption, nullptr, caption, true);
  CFilterParamGroup* page = tab ? tab->GetPage() : nullptr;
  if (page == nullptr) return nullptr;
  // Every page starts hidden; CreateWindows selects tab 0, which shows the first.
  page->SetVisible(false);
  // The pages lie on top of each other; only the selected one shows.
  bar.GetContentGroup()->SetDirection(kLayoutOverlay);
  page->AddSpacer(3);
  page->AddSpacer(3);
  return page;
}

}  // namespace

CPrefCheckButton::CPrefCheckButton(CGenericContainer* parent, CSDKValue* preference)
    : CImageCheckButton(parent, u"", preference) {}

// Only a click inside a preferences dialog resets anything; the base click still runs either way,
// after the reset.
void CResetDefaultPushButton::OnClick(POINT point) {
  if (auto* dialog = dynamic_cast<CVLPreferencesDialog*>(GetDialog())) dialog->ResetToDefaults();
  CPushButton::OnClick(point);
}

CFilterDropDown* AddValueDropDown(CGenericContainer& container, const char16_t* label, FourCharCode code,
                                  CSDKValueList& values) {
  // Null when the list has no value with that code, and then nothing is created. The value's name
  // is used only when no label is given; the pointer returned is what AddChild hands back.
  CSDKValue* value = values.FindByKey(code);
  if (value == nullptr) return nullptr;
  const char16_t* text = label != nullptr ? label : value->GetName().c_str();
  return static_cast<CFilterDropDown*>(container.AddChild(new CFilterDropDown(&container, text, value, -1)));
}

CResetDefaultPushButton* AddResetDefaultButton(CGenericContainer& container, const char16_t* text) {
  // Returns whatever AddChild returns, cast back to the reset button type.
  return static_cast<CResetDefaultPushButton*>(container.AddChild(new CResetDefaultPushButton(&container, text)));
}

CVLPreferencesDialog::CVLPreferencesDialog(CApplication* application, VLAPIEX::CVLFunction* function, bool withBatchTab)
    : function_(function), withBatchTab_(withBatchTab) {
  SetApplication(application);
}

// Maps a grey percentage by the upper bounds 5, 20, 40, 60, 80 and 95: 21 gives Dark Gray, 96
// gives White; any value below 0 gives Black and any above 100 gives White. The black name comes
// from T7, the others from T8.
const char16_t* CVLPreferencesDialog::BackgroundColourName(int32_t percent) {
  if (percent <= 5) return T7[Text7::kBlack];
  if (percent <= 20) return T8[Text8::kVeryDarkGray];
  if (percent <= 40) return T8[Text8::kDarkGray];
  if (percent <= 60) return T8[Text8::kMediumGray];
  if (percent <= 80) return T8[Text8::kLightGray];
  if (percent <= 95) return T8[Text8::kVeryLightGray];
  return T8[Text8::kWhite];
}

// Looks the code up in the application's live preference list, so the returned value is the one
// the rest of the program reads and controls edit; null without an application or when no such
// code exists.
CSDKValue* CVLPreferencesDialog::Preference(FourCharCode code) {
  CApplication* application = GetApplication();
  return application ? application->GetPreferences()->FindByKey(code) : nullptr;
}

CGenericDialog* CVLPreferencesDialog::MainWindow() {
  CApplication* application = GetApplication();
  // Null also when the application's window is not a CGenericDialog.
  return application ? dynamic_cast<CGenericDialog*>(application->GetWindow()) : nullptr;
}

void CVLPreferencesDialog::BuildContent() {
  CFilterParamGroup* body = AddBodyGroup();
  // Without a body group nothing is built, not even the bar buttons.
  if (!body) return;
  body->SetSpacing(1);
  body->SetFrameInset(1);
  body->SetLeadOffset(1);
  // The body's controls come first; the bar buttons follow, so GetButtons lists OK, Cancel and
  // Reset in that order, as the tests check.
  BuildBody(*this, *body);

  if (COKButton* ok = AddOkButton()) {
    StyleBarButton(*ok);
    // The OK button's fill colour.
    ok->SetTextColor(0x00FFFFFF);
  }
  if (CCancelButton* cancel = AddCancelButton()) StyleBarButton(*cancel);
  CGenericContainer* bar = GetButtonContainer();
  // The Reset button goes into the button container, or into the dialog itself when there is none;
  // AddBarButton then registers it with the bar so it is listed after OK and Cancel, at a fixed
  // width of 90.
  if (CResetDefaultPushButton* reset = AddResetDefaultButton(bar ? *bar : *this, T7[Text7::kReset])) {
    StyleBarButton(*reset);
    reset->SetWidth(90);
    reset->SetMargin(1);
    AddBarButton(reset);
  }
}

void CVLPreferencesDialog::BuildBody(CGenericContainer& /*container*/, CFilterParamGroup& body) {
  CApplication* application = GetApplication();
  // Without an application nothing is built: no snapshot and no tabs.
  if (application == nullptr) return;
  CPreferences& preferences = *application->GetPreferences();
  // The snapshot copies every preference before any control exists to change one; CanAcceptCancel
  // copies these back, so it has to be taken here, at opening.
  snapshot_.assign(preferences.begin(), preferences.end());

  tabBar_ = body.AddTabBar();
  // Without a tab bar nothing below is built and tabBar_ stays null, which CreateWindows checks.
  if (tabBar_ == nullptr) return;
  tabBar_->SetMargin(0);
  tabBar_->SetTop(0);
  tabBar_->SetLeft(0);
  // Every page shares this 380-pixel content height, since AddPage stacks them in one overlay.
  tabBar_->SetContentHeight(380);

  // Tab order is Skin Tones Mask, Interface, Performance and, only with withBatchTab_, Batch
  // Settings; CreateWindows and the tests address tabs by these indices.
  if (CFilterParamGroup* page = AddPage(*tabBar_, T8[Text8::kSkinTonesMask])) {
    if (CFilterParamGroup* group = AddCaptionedGroup(*page, T8[Text8::kMaskDefaults])) {
      AddPreferenceSlider(*group, PreferenceCode::kDefaultLatitude, false, preferences);
      group->AddSpacer(3);
      AddCheckRow(*group, new CPrefCheckButton(group, Preference(PreferenceCode::kAutoSwitchToExpandMaskColour)),
                  T7[Text7::kAutoSwitchToExpandMaskColor]);
      group->AddSpacer(3);
      AddCheckRow(*group, new CPrefCheckButton(group, Preference(PreferenceCode::kCentreWeightedAutoMask)),
                  T7[Text7::kCenterWeightedAutoMask]);
      group->AddSpacer(3);
      AddCheckRow(*group, new CPrefCheckButton(group, Preference(PreferenceCode::kFaceDetection)),
                  T7[Text7::kEnableFaceDetection]);
      group->AddSpacer(3);
      // The mask preview check is the reversed kind: it shows checked while its preference is not
      // 1.
      AddCheckRow(*group, new CPrefRevCheckButton(group, Preference(PreferenceCode::kAutoExpandPreview)),
                  T7[Text7::kAlwaysShowMaskPreview]);
      group->AddSpacer(5);
    }
  }

  if (CFilterParamGroup* page = AddPage(*tabBar_, T8[Text8::kInterface])) {
    if (CFilterParamGroup* group = AddCaptionedGroup(*page, T7[Text7::kColorTheme])) {
      // The theme drop-down; OnValuesChanged enables the brightness slider only while the theme
      // value is 0.
      StyleChoice(AddValueDropDown(*group, T8[Text8::kSelectTheme], PreferenceCode::kColourTheme, preferences), 100);
      group->AddSpacer(3);
      // Kept so OnValuesChanged can enable or disable it; it stays null when no slider was added.
      brightnessSlider_ = AddPreferenceSlider(*group, PreferenceCode::kBrightness, true, preferences);
      group->AddSpacer(5);
    }
    page->AddSpacer(3);
    page->AddSpacer(3);
    if (CFilterParamGroup* group = AddCaptionedGroup(*page, T8[Text8::kImageBackgroundColor])) {
      AddPreferenceSlider(*group, PreferenceCode::kMainPreviewBackground, true, preferences);
      // An empty label under the background slider; OnValuesChanged writes the colour name into
      // it, so it is kept in backgroundColourName_.
      backgroundColourName_ = group->AddFilterLabel(u"");
      if (backgroundColourName_) {
        backgroundColourName_->SetLeft(120);
        backgroundColourName_->SetWidth(100);
        backgroundColourName_->SetHeight(15);
        backgroundColourName_->SetHAlign(kAlignNear);
        backgroundColourName_->SetFontKind(kFontRegular11);
      }
      group->AddSpacer(3);
      AddCheckRow(*group, new CPrefCheckButton(group, Preference(PreferenceCode::kMatchBackgroundWithMaskColour)),
                  T7[Text7::kMatchBackgroundWithMaskColor]);
      group->AddSpacer(5);
    }
  }

  if (CFilterParamGroup* page = AddPage(*tabBar_, T8[Text8::kPerformance])) {
    if (CFilterParamGroup* group = AddCaptionedGroup(*page, T8[Text8::kMultiprocessorSupport])) {
      StyleChoice(AddValueDropDown(*group, T8[Text8::kNumberOfThreads], PreferenceCode::kThreadCount, preferences),
                  120);
      group->AddSpacer(5);
    }
    page->AddSpacer(10);
    if (CFilterLabel* note = page->AddFilterLabel(T8[Text8::kPerformanceNote])) {
      note->SetFontKind(kFontRegular12);
      note->SetLeft(10);
      note->SetWidth(400);
      note->SetHeight(60);
      note->SetHAlign(kAlignNear);
    }
    page->AddSpacer(10);
  }

  if (withBatchTab_) {
    if (CFilterParamGroup* page = AddPage(*tabBar_, T8[Text8::kBatchSettings])) {
      // The batch page uses a plain group from AddGroup, without look 5, opened by three 3-pixel
      // spacers.
      if (CFilterParamGroup* group = page->AddGroup(T8[Text8::kBatchSettings])) {
        for (int i = 0; i < 3; ++i) group->AddSpacer(3);
        // Unlike the other checks this one is a CFilterCheckbox, and it is built only when the
        // preference exists.
        if (CSDKValue* lastSession = Preference(PreferenceCode::kUseLastParameters)) {
          auto* check = static_cast<CFilterCheckbox*>(group->AddChild(
              new CFilterCheckbox(group, T7[Text7::kUseParametersFromLastSession], lastSession)));
          if (check) {
            check->SetLeft(10);
            check->SetWidth(350);
            check->SetHAlign(kAlignNear);
          }
        }
        group->AddSpacer(3);
      }
    }
  }
  // Runs the follow-up once so the brightness slider's state and the colour name match the opening
  // values before the dialog shows.
  OnValuesChanged(0, true, true);
}

void CVLPreferencesDialog::CreateWindows(bool visible) {
  // The base creates the windows first; sizing, tab selection and layout act on them.
  CGenericDialog::CreateWindows(visible);
  // A 480 by 465 client area; the picture test expects captures of exactly this size.
  SetClientSize(480, 465, true);
  // AddPage hid every page; selecting tab 0 shows the first one.
  if (tabBar_) tabBar_->SelectTab(0);
  // Lays the body out with the overlay direction, the same one AddPage gives the tab bar's content
  // group.
  LayoutBody(kLayoutOverlay, 2, nullptr, false);
}

void CVLPreferencesDialog::OnValuesChanged(int /*source*/, bool /*immediate*/, bool /*refresh*/) {
  // The arguments are ignored: every change, from any control or from Reset, refreshes both
  // dependent controls the same way.
  const CSDKValue* theme = Preference(PreferenceCode::kColourTheme);
  // Brightness can be set only while the theme preference exists and is 0; theme 1, or no theme
  // preference, disables it.
  if (brightnessSlider_) brightnessSlider_->Enable(theme != nullptr && theme->GetValue() == 0);
  if (backgroundColourName_) {
    const CSDKValue* background = Preference(PreferenceCode::kMainPreviewBackground);
    // With no background preference the label is emptied rather than left with an old name.
    backgroundColourName_->SetText(background ? BackgroundColourName(background->GetValue()) : u"");
    backgroundColourName_->Invalidate(true, false);
  }
  Invalidate(true, false);
  // The window behind redraws too, so changes show there at once; it is skipped when it is this
  // dialog, which was just invalidated.
  if (CGenericDialog* window = MainWindow(); window != nullptr && window != this) window->Invalidate(true, false);
}

void CVLPreferencesDialog::ResetToDefaults() {
  // Walks the fixed list in order and skips a code with no preference. Values change only in
  // memory, so a later Cancel still restores the snapshot.
  for (FourCharCode code : kResetCodes) {
    if (CSDKValue* preference = Preference(code)) preference->ResetToDefault();
  }
  // Without this the slider state and colour name would keep showing the values from before the
  // reset.
  OnValuesChanged(0, true, true);
}

bool CVLPreferencesDialog::CanAcceptOk() {
  AcceptOkOrCancel();
  CApplication* application = GetApplication();
  if (application == nullptr) return true;
  // Writes every preference, Reset's defaults included, to the preferences file; without an
  // application the dialog is still accepted and nothing is written.
  application->SavePreferences();
  const CSDKValue* centreWeighted = Preference(PreferenceCode::kCentreWeightedAutoMask);
  const CSDKValue* detect = Preference(PreferenceCode::kFaceDetection);
  // With a function, faces are detected again from the two preferences: a value above 0 counts as
  // on, a missing preference as off, and the third argument is always true. The tests show the
  // skin-tone estimate is replaced even with detection off.
  if (function_ != nullptr) {
    function_->DetectFaces(centreWeighted != nullptr && centreWeighted->GetValue() > 0,
                           detect != nullptr && detect->GetValue() > 0, true);
  }
  return true;
}

bool CVLPreferencesDialog::CanAcceptCancel(bool /*fromCloseBox*/) {
  AcceptOkOrCancel();
  CApplication* application = GetApplication();
  if (application == nullptr) return true;
  // Each live preference is overwritten by the snapshot entry with the same code, found by a
  // linear search; a preference with no entry keeps its value, and an empty snapshot restores
  // nothing. The whole value object is assigned, not only its number.
  for (CSDKValue& preference : *application->GetPreferences()) {
    for (const CSDKValue& saved : snapshot_) {
      if (saved.GetCode() != preference.GetCode()) continue;
      preference = saved;
      break;
    }
  }
  // The window behind redraws with the restored values; nothing is written to the file.
  if (CGenericDialog* window = MainWindow(); window != nullptr && window != this) window->Invalidate(true, false);
  return true;
}

void CVLPreferencesDialog::OnEndOk() {
  // Only after OK has ended is the main window told the preferences changed; skipped when there is
  // no window or it is this dialog.
  if (CGenericDialog* window = MainWindow(); window != nullptr && window != this) window->OnPreferencesChanged();
}
