// One font object for the process: made on first use, on the user-interface thread.
#include "platform/ui/interface_font.h"

#include "platform/gfx/font.h"

namespace vl::ui {

const vl::gfx::Font& InterfaceFont() {
  static const vl::gfx::Font font("Trebuchet MS", -12, 400);
  return font;
}

}  // namespace vl::ui
