// The interface's typeface for the windows this layer draws itself (menus, edit and rich-text windows, message
// boxes) when nobody hands them a font: the toolkit's face at its regular 12-pixel size.
#pragma once

namespace vl::gfx {
class Font;
}

namespace vl::ui {

const vl::gfx::Font& InterfaceFont();

}  // namespace vl::ui
