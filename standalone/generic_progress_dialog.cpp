/*
 * Base of the progress windows. It builds a status line, two small time labels, a 0–100 bar and
 * Cancel. When the window is created it starts a timer. Each tick copies progress_ to the bar, and
 * at most once a second it rewrites the elapsed time and an estimate of the time left. Subclasses
 * set progress_ and extend StartProgress, OnTick and CanAcceptOk by calling these versions. The
 * timer stops on OK and on destruction.
 */
#include "standalone/generic_progress_dialog.h"

#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/generic_progress.h"
#include "controls/push_button.h"
#include "platform/os/clock.h"
#include "platform/text/decimal.h"

namespace {

constexpr int kLabelWidth = 350;
constexpr int kSmallFont = 7;

}  // namespace

// Each tick goes through the dialog's virtual OnTick, so an override sees it first.
void CGenericProgressTimer::OnTimer() { dialog_->OnTick(); }

CGenericProgressDialog::CGenericProgressDialog(CApplication* application) : timer_(this) {
  SetApplication(application);
}

CGenericProgressDialog::~CGenericProgressDialog() { timer_.Stop(); }

// Whole seconds only, so ticks within one second compare equal in OnTick.
int64_t CGenericProgressDialog::NowSeconds() { return vl::os::CurrentClock().MonotonicMilliseconds() / 1000; }

// For example, 3725 seconds gives 1 hour, then 62 − 60 = 2 minutes, then 5 seconds. Below 60 only
// seconds are written.
std::u16string CGenericProgressDialog::FormatDuration(int64_t seconds) {
  std::u16string text;
  if (seconds >= 60) {
    int64_t minutes = seconds / 60;
    if (seconds >= 3600) {
      text += vl::text::FormatInteger(seconds / 3600);
      text += T8[Text8::kHoursUnit];
      minutes -= seconds / 3600 * 60;
    }
    text += vl::text::FormatInteger(minutes);
    text += T8[Text8::kMinutesUnit];
    seconds %= 60;
  }
  text += vl::text::FormatInteger(seconds);
  text += T8[Text8::kSecondsUnit];
  return text;
}

// Time left grows in proportion to time spent: at 25% after 30 seconds, 75 × 30 / 25 = 90. Integer
// division truncates, and a percent of 0 or below gives −1.
int64_t CGenericProgressDialog::EstimateSecondsLeft(int32_t percent, int64_t elapsedSeconds) {
  if (percent <= 0) return -1;
  return (100 - int64_t{percent}) * elapsedSeconds / percent;
}

void CGenericProgressDialog::BuildContent() {
  CFilterParamGroup* content = AddBodyGroup();
  if (!content) return;
  if (CGenericControl* blank = content->AddChild(new CGenericControl(content, u""))) {
    blank->SetWidth(3);
    blank->SetHeight(3);
  }
  status_ = content->AddFilterLabel(u"");
  elapsed_ = content->AddFilterLabel(u"");
  timeLeft_ = content->AddFilterLabel(u"");
  for (CFilterLabel* label : {status_, elapsed_, timeLeft_}) {
    if (label) label->SetWidth(kLabelWidth);
  }
  if (elapsed_) elapsed_->SetFontKind(kSmallFont);
  if (timeLeft_) timeLeft_->SetFontKind(kSmallFont);
  bar_ = static_cast<CGenericProgress*>(content->AddChild(new CGenericProgress(content, u"")));
  if (bar_) {
    bar_->SetHeight(16);
    // The range matches progress_, which is a percent.
    bar_->SetRange(0, 100);
  }
  AddCancelButton();
}

void CGenericProgressDialog::CreateWindows(bool visible) {
  CGenericDialog::CreateWindows(visible);
  SetClientSize(450, 145, true);
  // Derived windows begin their work here, once the window exists and before the layout.
  StartProgress();
  // The root group fills the window as in every dialog: laid out downwards it took only its content's height and
  // left the labels, the bar and Cancel outside, unpainted.
  LayoutBody(kLayoutOverlay, 2, nullptr, false);
}

void CGenericProgressDialog::StartProgress() {
  started_ = true;
  progress_ = 0;
  // Setting lastUpdate_ to the start means a tick in the same second leaves the labels blank.
  startTime_ = lastUpdate_ = NowSeconds();
  timer_.Start(kTickMilliseconds);
}

void CGenericProgressDialog::ShowProgressOnBar() {
  if (bar_ && bar_->GetPos() != progress_) bar_->SetPos(progress_);
}

void CGenericProgressDialog::OnTick() {
  ShowProgressOnBar();
  const int64_t now = NowSeconds();
  // Ticks come every kTickMilliseconds, but the labels change at most once per second.
  if (now == lastUpdate_) return;
  lastUpdate_ = now;
  const int64_t elapsed = now - startTime_;
  // No estimate is written while progress is 0, where it would be −1.
  if (progress_ != 0 && started_ && timeLeft_) {
    const std::u16string left =
        std::u16string(T8[Text8::kEstimatedTimeLeftPrefix]) + FormatDuration(EstimateSecondsLeft(progress_, elapsed));
    timeLeft_->SetText(left.c_str());
  }
  if (elapsed_) {
    const std::u16string text = std::u16string(T8[Text8::kElapsedTimePrefix]) + FormatDuration(elapsed);
    elapsed_->SetText(text.c_str());
  }
}

bool CGenericProgressDialog::CanAcceptOk() {
  // Stopped before accepting, so no tick runs on a window that is closing.
  timer_.Stop();
  return CGenericDialog::CanAcceptOk();
}
