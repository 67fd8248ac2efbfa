// The About dialog's content, its two buttons and the end of the usage session after OK.
#include "filterui/appdialogs/about_dialog.h"

#include "app/application.h"
#include "app/preference_codes.h"
#include "app/values/four_char_code.h"
#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "controls/shared_fonts.h"
#include "controls/static_box.h"
#include "filterui/appdialogs/dialog_layout.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kLogoImage = 203;
constexpr char kUpdatesHost[] = "updates.quillmoren.com";
constexpr char kProductShortForm[] = "VL";
constexpr char kEdition[] = "LR";

// The button's use is logged only in the usage groups that collect it; the button acts either way.
void SendAboutEvent(CGenericControl& button, const char16_t* which) {
  CApplication* application = button.GetApplication();
  if (application == nullptr) return;
  // A button with no application does nothing here. The group check is inclusive at both ends, so
  // groups 2, 3, 4 and 5 send the "vl_abt" event with the button's tag under "btn", and groups 1
  // or 6 send nothing.
  const int group = application->GetUsageGroup();
  if (group >= 2 && group <= 5) application->SendUsageEvent(u"vl_abt", UsageEventParams{{u"btn", which}});
}

CFilterLabel* AddLabel(CGenericContainer& parent, const char16_t* text, int fontKind, int width, int height) {
  CFilterLabel* label = parent.AddFilterLabel(text);
  if (label) {
    label->SetFontKind(fontKind);
    label->SetWidth(width);
    label->SetHeight(height);
  }
  return label;
}

}  // namespace

CAboutDialog::CAboutDialog(CApplication* application) { SetApplication(application); }

std::u16string CAboutDialog::VersionText() {
  // Appended piece by piece: GCC 12 at -O3 mistakes a literal on the left of + for an overlapping copy.
  std::u16string text = u"v";
  text += vl::text::FormatInteger(kVersionMajor);
  text += u".";
  text += vl::text::FormatInteger(kVersionMinor);
  text += u".";
  text += vl::text::FormatInteger(kVersionPatch);
  // The suffix follows the build number with no separator of its own, so any dash comes from
  // kBuildSuffix itself.
  text += u" (build ";
  text += vl::text::FormatInteger(kBuildNumber);
  text += kBuildSuffix;
  text += u")";
  return text;
}

std::string CAboutDialog::UpdatesAddress() {
  // The query carries the build number through std::to_string, then the short form and edition
  // joined into one e value, then a fixed p value.
  return std::string("https://") + kUpdatesHost + "/updates/index?v=" + std::to_string(kBuildNumber) +
         "&e=" + kProductShortForm + kEdition + "&p=W";
}

// Every Add call may return null and each is checked, so a failed group drops only its own
// subtree. A missing body returns before anything is built, including the OK button.
void CAboutDialog::BuildContent() {
  CFilterParamGroup* body = AddBodyGroup();
  if (!body) return;
  body->AddSpacer(10);

  if (CFilterParamGroup* framed = body->AddGroup(u"")) {
    framed->SetHeight(285);
    // Inside the fixed-height frame one row runs rightwards: the button column, a 20-unit gap,
    // then the text column.
    if (CFilterParamGroup* row = AddUnframedGroup(*framed, kLayoutRight)) {
      if (CFilterParamGroup* buttons = AddUnframedGroup(*row, kLayoutDown)) {
        buttons->SetWidth(145);
        auto* updates = static_cast<CUpdatesPushButton*>(
            buttons->AddChild(new CUpdatesPushButton(buttons, T8[Text8::kCheckForUpdates])));
        auto* preferences = static_cast<CPrefPushButton*>(
            buttons->AddChild(new CPrefPushButton(buttons, T7[Text7::kPreferencesTitle])));
        // Null buttons are skipped. Both get the bar style and the column's own width of 145.
        for (CPushButton* button : {static_cast<CPushButton*>(updates), static_cast<CPushButton*>(preferences)}) {
          if (!button) continue;
          StyleBarButton(*button);
          button->SetWidth(145);
        }
        if (updates) {
          updates->SetTooltip(T8[Text8::kCheckForUpdates]);
          updates->SetHAlign(kAlignFar);
        }
        if (preferences) preferences->SetTooltip(T8[Text8::kOpenPreferences]);
      }
      row->AddSpacer(20);
      if (CFilterParamGroup* texts = AddUnframedGroup(*row, kLayoutDown)) {
        texts->SetWidth(200);
        // The tests find this label by its exact text, the product name followed by " Plug-in".
        const std::u16string product = std::u16string(T7[Text7::kProductName]) + u" Plug-in";
        AddLabel(*texts, product.c_str(), kFontBold16, 200, 20);
        // The temporary string lives until the end of this statement, so its c_str pointer is
        // valid only during the AddLabel call.
        AddLabel(*texts, VersionText().c_str(), kFontRegular12, 200, 20);
      }
    }
  }
  body->AddSpacer(5);

  if (CFilterParamGroup* footer = AddUnframedGroup(*body, kLayoutRight)) {
    footer->SetHeight(50);
    footer->AddSpacer(10);
    if (CStaticBox* logo = footer->AddStaticBox(T7[Text7::kCopyright])) {
      logo->SetImageKey(kLogoImage);
      logo->SetWidth(150);
      logo->SetHeight(30);
      logo->SetVAlign(kAlignCentre);
      logo->SetTooltip(T7[Text7::kCopyright]);
    }
    footer->AddSpacer(20);
    if (CFilterLabel* notice = AddLabel(*footer, T7[Text7::kCopyright], kFontRegular11, 230, 34)) notice->SetVAlign(kAlignCentre);
  }

  // The OK button is added last and is the dialog's only button; no Cancel is created.
  if (COKButton* ok = AddOkButton()) {
    StyleBarButton(*ok);
    // The OK button's fill colour.
    ok->SetTextColor(0x00FFFFFF);
  }
}

void CAboutDialog::CreateWindows(bool visible) {
  // The base class creates the windows first; only then are the client size set and the overlay
  // layout applied.
  CGenericDialog::CreateWindows(visible);
  SetClientSize(450, 425, true);
  LayoutBody(kLayoutOverlay, 0, nullptr, false);
}

void CAboutDialog::OnEndOk() {
  CApplication* application = GetApplication();
  if (application == nullptr) return;
  // A missing preference or a value of 0 ends the session. Any other value returns first: for
  // example -1 and 1 both keep the session, while 0 reaches EndSession.
  const CSDKValue* consent = application->GetPreferences()->FindByKey(PreferenceCode::kDataCollectionAccepted);
  if (consent != nullptr && consent->GetValue() != 0) return;
  application->EndSession();
}

void CUpdatesPushButton::OnClick(POINT point) {
  // The event is logged before the page is opened. The base OnClick runs whether or not a dialog
  // was found and whether or not the page opened.
  SendAboutEvent(*this, u"upd");
  if (CGenericDialog* dialog = GetDialog()) {
    const std::string address = CAboutDialog::UpdatesAddress();
    // Without a browser the click would seem to do nothing: the user gets the address to open it elsewhere.
    if (!dialog->OpenUrl(address.c_str())) {
      // The message box is titled with the product name, and its text ends with the address
      // converted to UTF-16.
      vl::ui::MessageBox(dialog->GetDialogHwnd(),
                         u"The updates page could not be opened: no web browser could be started. Its address is\n" +
                             vl::text::Utf8ToUtf16(address),
                         T7[Text7::kProductName], vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
    }
  }
  CPushButton::OnClick(point);
}

void CPrefPushButton::OnClick(POINT point) {
  SendAboutEvent(*this, u"pref");
  CGenericDialog* dialog = GetDialog();
  CApplication* application = GetApplication();
  // A dialog that is not the main dialog closes with code 1 before the preferences are shown; the
  // main About dialog stays open beneath them.
  if (dialog != nullptr && !dialog->IsMainDialog()) dialog->Close(1);
  if (application != nullptr) application->ShowPreferences();
  CPushButton::OnClick(point);
}
