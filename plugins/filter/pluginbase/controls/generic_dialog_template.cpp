// The dialog's window: the small in-memory template every dialog window is made from, and the window made from it
// with the shared dialog procedure, its title and the program's icon.
#include "controls/generic_dialog.h"

#include "controls/base/text_tables.h"
#include "controls/hushweave_proc.h"
#include "controls/native_window.h"
#include "platform/text/text_format.h"
#include "platform/ui/dialog_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace {

constexpr uint32_t kTemplateStyle = 0x8200084Cu;  // popup, clip children, centred, set font, fixed font, 3D look

}  // namespace

// A caption or a non-empty title adds a caption bar, but only caption adds the modal frame.
// Resizable adds the maximize box, the sizing frame and the system menu. Every template starts at
// 100, 100 with a size of 600 x 400.
std::vector<uint8_t> CGenericDialog::BuildTemplate(bool caption, bool hasTitle, bool resizable, bool maximize) {
  vl::ui::DialogTemplate dialog;
  dialog.style = kTemplateStyle;
  if (caption || hasTitle) dialog.style |= vl::ui::WS_CAPTION;
  if (caption) dialog.style |= vl::ui::DS_MODALFRAME;
  if (resizable) dialog.style |= vl::ui::WS_MAXIMIZEBOX | vl::ui::WS_THICKFRAME | vl::ui::WS_SYSMENU;
  if (maximize) dialog.style |= vl::ui::WS_MAXIMIZE;
  dialog.x = 100;
  dialog.y = 100;
  dialog.width = 600;
  dialog.height = 400;
  return vl::ui::BuildDialogTemplate(dialog);
}

// The owner is the given dialog's window, else whichever window is active. The dialog pointer
// reaches the dialog procedure as its creation parameter.
HWND CGenericDialog::CreateDialogWindow(CGenericDialog* owner, int showCommand, CGenericDialog* dialog,
                                        const char16_t* title, bool caption, bool resizable, bool show,
                                        bool maximize, bool icon) {
  const bool hasTitle = title && *title;
  const std::vector<uint8_t> dialogTemplate = BuildTemplate(caption, hasTitle, resizable, maximize);
  const HWND ownerWindow = owner ? owner->GetDialogHwnd() : vl::ui::GetActiveWindow();
  const HWND window = vl::ui::CreateDialogIndirectParam(dialogTemplate, ownerWindow, &HushweaveProc,
                                                        reinterpret_cast<intptr_t>(dialog));
  // On failure the user sees the system's error text inside the restart notice, cut to 999
  // characters, and the caller gets no window.
  if (vl::ui::IsNone(window)) {
    std::u16string message = vl::text::Printf(T7[Text7::kRestartAfterError], vl::ui::ErrorText(vl::ui::LastError()));
    if (message.size() > 999) message.resize(999);
    vl::ui::MessageBox(HWND::None, message, T7[Text7::kProductName], vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
    return HWND::None;
  }
  // A null or empty title both leave the window with an empty title.
  vl::ui::SetWindowText(window, hasTitle ? title : u"");
  // The big and the small icon are both set from the same resource icon.
  if (icon) {
    const auto programIcon = reinterpret_cast<intptr_t>(LoadResourceIcon(101));
    vl::ui::SendMessage(window, vl::ui::WM_SETICON, vl::ui::ICON_BIG, programIcon);
    vl::ui::SendMessage(window, vl::ui::WM_SETICON, vl::ui::ICON_SMALL, programIcon);
  }
  if (show) {
    // A maximized dialog is always shown maximized, whatever showCommand asks.
    vl::ui::ShowWindow(window, maximize ? vl::ui::SW_SHOWMAXIMIZED : showCommand);
    vl::ui::UpdateWindow(window);
  }
  return window;
}
