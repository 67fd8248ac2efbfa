// The message box goes to the backend, which shows it modally.
#include "platform/ui/message_box.h"

#include "platform/ui/backend.h"

namespace vl::ui {

int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view title, uint32_t type) {
  return CurrentBackend().ShowMessageBox(
      MessageBoxRequest{owner, std::u16string(text), std::u16string(title), type});
}

}  // namespace vl::ui
