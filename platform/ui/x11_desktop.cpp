// The X server's desktop settings: the font DPI and the displays' colour profiles. Kept apart from the rest of
// the layer because Xlib's headers define names (None, Bool, Status) that clash with ours.
#include "platform/ui/x11_desktop.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/os/temporary_files.h"

namespace vl::ui {
namespace {

// The process that set the handler: a child forked since (SDL shows its message boxes from one) ends alone.
pid_t displayOwner = 0;
XIOErrorHandler previousHandler = nullptr;

int EndOnLostDisplay(Display* /*display*/) {
  if (::getpid() == displayOwner) vl::os::RemoveTemporaryFilesNow();
  static constexpr char kMessage[] = "The connection to the display was lost.\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
  ::_exit(1);
}

// Stands in for SIGPIPE's default, which ends the process: a request written to a server that has just gone fails
// with EPIPE instead, and Xlib reports the broken connection to EndOnLostDisplay. A handler rather than SIG_IGN, so
// that programs started from this process get the default back.
void IgnoreBrokenPipe(int /*signal*/) {}

void HearOfBrokenPipesAsFailedWrites() {
  struct sigaction found {};
  if (::sigaction(SIGPIPE, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) return;
  struct sigaction quiet {};
  quiet.sa_handler = IgnoreBrokenPipe;
  quiet.sa_flags = SA_RESTART;
  sigemptyset(&quiet.sa_mask);
  ::sigaction(SIGPIPE, &quiet, nullptr);
}

void PutBackBrokenPipeDefault() {
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != IgnoreBrokenPipe) return;
  struct sigaction original {};
  original.sa_handler = SIG_DFL;
  sigemptyset(&original.sa_mask);
  ::sigaction(SIGPIPE, &original, nullptr);
}

}  // namespace

void EndProcessWhenDisplayLost() {
  displayOwner = ::getpid();
  const XIOErrorHandler found = XSetIOErrorHandler(EndOnLostDisplay);
  if (found != EndOnLostDisplay) previousHandler = found;
  HearOfBrokenPipesAsFailedWrites();
}

void StopEndingProcessWhenDisplayLost() {
  const XIOErrorHandler current = XSetIOErrorHandler(previousHandler);
  // Another handler set since stays.
  if (current != EndOnLostDisplay) XSetIOErrorHandler(current);
  PutBackBrokenPipeDefault();
}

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

bool HasX11WindowManager() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool found = false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check != None) {
    Atom type;
    int format;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &data) == Success &&
        data) {
      found = count == 1 && format == 32;
      XFree(data);
    }
  }
  XCloseDisplay(display);
  return found;
}

void KeepClientAreaWhereMapped(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied);
  hints->flags |= PWinGravity;
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
  XFree(hints);
}

void* X11ConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

void WaitForX11Events(void* connection, int wakeFd, int timeoutMilliseconds) {
  pollfd waitFor[2] = {{wakeFd, POLLIN, 0}, {-1, POLLIN, 0}};
  if (auto* display = static_cast<Display*>(connection)) {
    XFlush(display);
    // Events read from the connection already wait in Xlib's queue, where poll cannot see them.
    if (XPending(display) > 0) return;
    waitFor[1].fd = ConnectionNumber(display);
  }
  ::poll(waitFor, 2, timeoutMilliseconds);
}

void SetX11WindowTitle(SDL_Window* window, const std::string& utf8Title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, info.info.x11.window, name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8Title.data()), static_cast<int>(utf8Title.size()));
  XFlush(display);
}

}  // namespace vl::ui
