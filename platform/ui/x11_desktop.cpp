// The X server's desktop settings: the font DPI and the displays' colour profiles. Kept apart from the rest of
// the layer because Xlib's headers define names (None, Bool, Status) that clash with ours.
#include "platform/ui/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vl::ui {

int ReadXftDpi() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  int dpi = 0;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value;
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        dpi = static_cast<int>(std::lround(std::atof(value.addr)));
      }
      XrmDestroyDatabase(database);
    }
  }
  XCloseDisplay(display);
  return dpi;
}

std::vector<uint8_t> ReadX11IccProfile(int displayIndex) {
  std::vector<uint8_t> profile;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return profile;
  const std::string name = displayIndex == 0 ? "_ICC_PROFILE" : "_ICC_PROFILE_" + std::to_string(displayIndex);
  const Atom atom = XInternAtom(display, name.c_str(), True);
  if (atom != None) {
    Atom type;
    int format;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, LONG_MAX / 4, False, AnyPropertyType,
                           &type, &format, &count, &remaining, &data) == Success &&
        data) {
      if (format == 8) profile.assign(data, data + count);
      XFree(data);
    }
  }
  XCloseDisplay(display);
  return profile;
}

}  // namespace vl::ui
