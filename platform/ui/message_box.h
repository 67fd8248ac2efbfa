// The message box: a short text with a title and one, two or three buttons, shown modally over an owner window.
// The SDL backend shows the program's own message box window (message_box_window.h); the headless backend records
// it and answers as a test tells it to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/loop/message.h"

namespace vl::ui {

inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_OKCANCEL = 0x01;
inline constexpr uint32_t MB_YESNOCANCEL = 0x03;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;

struct MessageBoxRequest {
  WindowHandle owner = WindowHandle::None;
  std::u16string text;
  std::u16string title;
  uint32_t type = MB_OK;
};

// Returns the button chosen: IDOK, IDCANCEL, IDYES or IDNO (closing the box counts as Cancel, or No without a
// Cancel button).
int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view title, uint32_t type);

}  // namespace vl::ui
