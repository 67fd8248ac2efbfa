// The toolkit's part of the application services.
#include "controls/toolkit_services.h"

#include "platform/ui/message_box.h"
#include "platform/ui/window_focus.h"

CToolkitApplicationServices::CToolkitApplicationServices() { SetValueMenuPresenter(&valueMenuPresenter_); }

CToolkitApplicationServices::~CToolkitApplicationServices() {
  // The comparison keeps a presenter registered later by other code in place, while this member's
  // own registration is removed before the member goes away.
  if (GetValueMenuPresenter() == &valueMenuPresenter_) SetValueMenuPresenter(nullptr);
}

void CToolkitApplicationServices::ShowInformationMessage(const std::u16string& message, const std::u16string& title) {
  vl::ui::MessageBox(vl::ui::GetActiveWindow(), message, title, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
}
