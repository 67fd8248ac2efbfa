// The filter module's entry, called by the host once per selector: about (0) shows the About dialog; prepare (2)
// asks for no memory of the host's; start (3) runs the whole filter (script parameters, window, render, write-back)
// with an application made for the call; continue (4) ends the host's transfer loop, all transfer having happened
// inside start; parameters (1) and finish (5) do nothing. Every call rebuilds the module's own file path, installs
// the services for its length, and before it returns releases every host suite and ends every thread the module
// started, so that the host may unload the module. No exception leaves it: host errors become the call's result.
#pragma once

#include <cstdint>

namespace velourette {

void RunPluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result) noexcept;

}  // namespace velourette
