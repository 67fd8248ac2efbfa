// The usage reports the product filter window sends when it closes (OK, Cancel, Escape or the close box): the
// filter values, the window layout, the image, the system and the hardware, and how the window was closed. The
// usage group the statistics service assigned decides which of them are sent; the application drops them all
// when reporting is off.

#include "app/application.h"
#include "app/generic_file.h"
#include "app/preference_codes.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/window/filter_window_host.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/text/decimal.h"
#include "retouch/engine/vl_function.h"
#include "retouch/table/parameter_codes.h"
#include "usage/windows_version_name.h"

namespace {

// Every numeric report value is formatted as decimal text.
std::u16string Number(int64_t value) { return vl::text::FormatInteger(value); }

}  // namespace

// Sends the reports for the application's usage group, then always sends vl_app with the ending
// under "je". Groups 4 and 5 send hardware first, then OS, so group 5 sends vl_hw_inf twice. Group
// 3 and above add image and OS reports, and group 2 and above add filter values and layout.
void CVelouretteFilterMob::SendCloseReports(const char16_t* ending) {
  CApplication* application = GetApplication();
  if (!application) return;
  const int group = application->GetUsageGroup();
  // Any group outside 1 to 5, such as 0 or 6, sends nothing at all.
  if (group < 1 || group > 5) return;
  if (group >= 4) LogHardwareInfo();
  if (group >= 3) {
    LogImageInfo();
    LogOsInfo();
  }
  if (group >= 2) {
    LogFilterValues();
    LogWindowLayout();
  }
  application->SendUsageEvent(u"vl_app", UsageEventParams{{u"je", ending}});
}

void CVelouretteFilterMob::LogFilterValues() {
  CSDKValueList* parameters = SessionParameters();
  if (!parameters) return;
  UsageEventParams params;
  for (const CSDKValue& parameter : *parameters) {
    const FourCharCode code = parameter.GetCode();
    // Output, output type and matte are left out here because LogWindowLayout reports them.
    if (code == ParameterCode::kOutput || code == ParameterCode::kOutputType || code == ParameterCode::kMatte) continue;
    // Besides parameter-level values, only the filter settings code is reported, whatever its
    // level.
    if (parameter.GetLevel() != kValueLevelParameter && code != ParameterCode::kFilterSettings) continue;
    // Keyed by the code's four-character text.
    params[FourCCToText(code)] = Number(parameter.GetValue());
  }
  GetApplication()->SendUsageEvent(u"vl_fltrs", params);
}

void CVelouretteFilterMob::LogWindowLayout() {
  CApplication* application = GetApplication();
  UsageEventParams params;
  for (FourCharCode code : {ParameterCode::kOutput, ParameterCode::kOutputType, ParameterCode::kMatte}) {
    if (const CSDKValue* parameter = FindParameter(code)) params[FourCCToText(code)] = Number(parameter->GetValue());
  }
  const CPreferences& preferences = *application->GetPreferences();
  params[u"prFD"] = Number(preferences.GetPreference(PreferenceCode::kFaceDetection));
  if (auto* function = dynamic_cast<VLAPIEX::CVLFunction*>(application->GetFunction())) {
    for (const auto& [face, features] : function->GetFaceMap()) {
      (void)face;
      // The face's own record, or an unknown one when the list holds only its features.
      FaceFeature reported;
      // Id -1 marks a face whose list holds no record of the face kind. All such faces write to
      // the same fpA-1, fpX-1 and fpY-1 keys, so the last one wins.
      reported.id = -1;
      for (const FaceFeature& feature : features) {
        if (feature.kind == kFaceKindFace) {
          reported = feature;
          break;
        }
      }
      const std::u16string id = Number(reported.id);
      params[u"fpA" + id] = Number(reported.area);
      params[u"fpX" + id] = Number(reported.centreX);
      params[u"fpY" + id] = Number(reported.centreY);
    }
  }
  params[u"clps"] = Number(preferences.GetPreference(PreferenceCode::kCollapsedGroups));
  CImageVLView* viewer = previewPane_.viewer;
  // Zoom is reported as 0 when there is no viewer.
  params[u"zm"] = Number(viewer ? viewer->GetZoomPercent() : 0);
  params[u"splt"] = Number(GetSplitMode());
  application->SendUsageEvent(u"vl_ui", params);
}

void CVelouretteFilterMob::LogImageInfo() {
  CApplication* application = GetApplication();
  auto* function = dynamic_cast<VLAPIEX::CVLFunction*>(application->GetFunction());
  const VLAPIEX::CImage* source = function ? function->GetSourceImage() : nullptr;
  // Without a source image, no image report is sent.
  if (!source) return;
  const CImageDataProvider* provider = application->GetDataProvider();
  UsageEventParams params{{u"w", Number(source->GetWidth())},
                          {u"h", Number(source->GetHeight())},
                          {u"pln", source->GetChannelCount() == 4 ? u"4" : u"3"},
                          {u"ps_sl", provider && provider->HasSelectionMask() ? u"yes" : u"no"}};
  // md is added only when a host exists and returns non-empty colour mode text.
  if (const std::u16string mode = host_ ? host_->GetColourModeText() : std::u16string(); !mode.empty()) {
    params[u"md"] = mode;
  }
  application->SendUsageEvent(u"vl_img_inf", params);
}

void CVelouretteFilterMob::LogOsInfo() {
  const std::u16string name = GetWindowsVersionName();
  // No OS report is sent when the version name is empty.
  if (name.empty()) return;
  GetApplication()->SendUsageEvent(u"vl_hw_inf", UsageEventParams{{u"os", name}});
}

void CVelouretteFilterMob::LogHardwareInfo() {
  // host is sent as empty text when there is no host.
  GetApplication()->SendUsageEvent(u"vl_hw_inf",
                                   UsageEventParams{{u"cpu", Number(GetProcessorCount())},
                                                    {u"ram", Number(GetPhysicalMemoryGiB())},
                                                    {u"host", host_ ? host_->GetHostText() : std::u16string()}});
}
