#include "standalone/standalone_window_host.h"

#include "controls/filter_param_group.h"
#include "standalone/standalone_plugin_application.h"
#include "standalone/strip/img_btn_container.h"

bool CStandaloneWindowHost::AddImageStrip(CFilterParamGroup* group) {
  if (group == nullptr) return false;
  strip_ = static_cast<CImgBtnContainer*>(group->AddChild(new CImgBtnContainer(group, u"")));
  if (strip_ == nullptr) return false;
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
  if (recount) {
    strip_->SetImageCount(application_.GetImageCount());
    strip_->UpdateLayout();
  } else {
    strip_->Invalidate(false, false);
  }
}

void CStandaloneWindowHost::SelectImage(int32_t index) { application_.SelectImage(index, true); }

void CStandaloneWindowHost::AddDataProviders() { application_.AddDataProviders(); }
