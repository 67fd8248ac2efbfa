// What the X server says about the desktop (read on demand; nothing when there is no X server).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace vl::ui {

// The Xft.dpi resource, the desktop's font DPI setting; 0 without one.
int ReadXftDpi();
// The profile a colour manager put on the root window for a display: _ICC_PROFILE for the first, then
// _ICC_PROFILE_1, _ICC_PROFILE_2, ...; empty without one.
std::vector<uint8_t> ReadX11IccProfile(int displayIndex);
// Whether a window manager runs that says so (_NET_SUPPORTING_WM_CHECK on the root window).
bool HasX11WindowManager();
// Asks the window manager to keep the window's client area where it is placed, the frame around it (static
// gravity), instead of putting the frame's corner there. Before the window is first shown.
void KeepClientAreaWhereMapped(SDL_Window* window);
// Gives the window its title as UTF-8 (_NET_WM_NAME), which window managers show before WM_NAME. SDL sets it only
// when the whole title converts to the locale's character set, so under the C locale a title with a dash or an
// accent was shown from WM_NAME's raw bytes read as Latin-1.
void SetX11WindowTitle(SDL_Window* window, const std::string& utf8Title);
// SDL's connection to the X server (an Xlib Display), found through one of its windows; null when the window is not
// on X11.
void* X11ConnectionOf(SDL_Window* window);
// Waits until the X server has sent an event (also one that Xlib read already and holds), `wakeFd` is readable, or
// the time-out passes (-1: no limit). Without a connection, only `wakeFd` and the time-out. A signal ends the wait.
void WaitForX11Events(void* connection, int wakeFd, int timeoutMilliseconds);
// From now on a connection to the X server that breaks (the server ended, or dropped this client) ends the process
// at once with status 1, after removing the temporary files of saves under way (nothing half-written stays): no
// window can be shown or answered any more, and SDL, on its way out, would wait forever for the server's replies.
// A request written after the server closed the connection would raise SIGPIPE and end the process with nothing
// removed: while SIGPIPE has its default, it is caught and the write fails instead.
// Undone by the second call, which puts back the handler found (a plug-in module that carries this layer is
// unloaded after it).
void EndProcessWhenDisplayLost();
void StopEndingProcessWhenDisplayLost();

}  // namespace vl::ui
