/*
 * Connects the filter window to the standalone application: the strip is created inside the panel
 * group the window supplies, sized to the application's image count and given the application as
 * its image source. The other methods forward to the application or to the strip, and each strip
 * query gives a neutral answer (-1, false or nothing done) while no strip exists.
 */
#include "standalone/standalone_window_host.h"

#include "controls/filter_param_group.h"
#include "standalone/standalone_plugin_application.h"
#include "standalone/strip/img_btn_container.h"

bool CStandaloneWindowHost::AddImageStrip(CFilterParamGroup* group) {
  if (group == nullptr) return false;
  // If AddChild gives back null, strip_ stays null and every strip method below turns into a
  // no-op.
  strip_ = static_cast<CImgBtnContainer*>(group->AddChild(new CImgBtnContainer(group, u"")));
  if (strip_ == nullptr) return false;
  // The count is set before the layout, because the layout hides the buttons whose index is past
  // it.
  strip_->SetImageCount(application_.GetImageCount());
  strip_->UpdateLayout();
  strip_->SetImageSource(&application_);
  return true;
}

int32_t CStandaloneWindowHost::GetImageCount() { return application_.GetImageCount(); }

int32_t CStandaloneWindowHost::GetCurrentImageIndex() { return application_.GetCurrentImageIndex(); }

int32_t CStandaloneWindowHost::GetStripSelection() { return strip_ != nullptr ? strip_->GetSelectedIndex() : -1; }

bool CStandaloneWindowHost::IsStripIndexVisible(int32_t index) {
  return strip_ != nullptr && strip_->IsIndexVisible(index);
}

void CStandaloneWindowHost::PageStrip(bool forward) {
  if (strip_ == nullptr) return;
  if (forward) {
    strip_->PageForward();
  } else {
    strip_->PageBack();
  }
}

void CStandaloneWindowHost::UpdateStrip(bool recount) {
  if (strip_ == nullptr) return;
  // A recount re-lays the buttons after the number of images has changed; otherwise only a repaint
  // is needed.
  if (recount) {
    strip_->SetImageCount(application_.GetImageCount());
    strip_->UpdateLayout();
  } else {
    strip_->Invalidate(false, false);
  }
}

bool CStandaloneWindowHost::SelectImage(int32_t index) {
  std::u16string failure;
  if (application_.SelectImage(index, true, &failure)) return true;
  // What is highlighted is what the controls change: the photo being edited, not the one clicked.
  if (strip_ != nullptr) {
    // On failure the highlight returns to the image still being edited.
    strip_->SetSelectedIndex(application_.GetCurrentImageIndex());
    strip_->Invalidate(true, false);
  }
  // The failure text is appended only when given: "Cannot open the image "x.jpg": reason." or just
  // "Cannot open the image "x.jpg".".
  application_.ShowInformationMessage(u"Cannot open the image \"" + application_.GetImageDisplayName(index) + u"\"" +
                                      (failure.empty() ? u"" : u": " + failure) + u".");
  return false;
}

void CStandaloneWindowHost::AddDataProviders() { application_.AddDataProviders(); }
