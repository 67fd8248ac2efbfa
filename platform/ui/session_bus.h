// The D-Bus session bus at the window system's start. SDL asks libdbus for the session bus when its video starts
// (for input methods and the screen saver). With no bus address in the environment and no user bus socket, libdbus
// "autolaunches" one: it forks the program, with everything it holds in memory, to run dbus-launch, and waits for it.
// That costs a start about 0.2 s and brings a bus on which nothing the program talks to can be found, unless an
// input method is configured: SDL reaches IBus and Fcitx through it, so then the bus is left to libdbus.
#pragma once

#include <vector>

namespace vl::ui {

// Where no session bus can be found and no input method is configured, sets an address that makes libdbus give up
// at once instead of autolaunching a bus. Call it before any other thread runs (it changes the environment); it
// returns whether it did.
bool SkipSessionBusAutolaunch();

// The environment for a program this one starts: its own, without the address SkipSessionBusAutolaunch set (the
// program finds or starts its own bus). The pointers stay valid while the environment is not changed.
std::vector<char*> ChildEnvironment();

}  // namespace vl::ui
