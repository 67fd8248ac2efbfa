// vl-host: runs plug-in modules on an image file from the command line (README.md, "The host program").
#include <iostream>
#include <new>

#include "host/host_program.h"
#include "host/module_call_watch.h"
#include "platform/os/end_by_signal.h"

int main(int argc, char** argv) {
  std::string error;
  auto line = vl::host::ParseHostCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::cerr << "vl-host: " << error << "\n" << vl::host::HostUsage();
    return 2;
  }
  if (line->help) {
    // Asked for and not delivered (a full disk, a closed pipe): not a success.
    if (std::cout << vl::host::HostUsage() << std::flush) return 0;
    std::cerr << "vl-host: the usage could not be written to standard output\n";
    return 1;
  }
  vl::host::EndAtTerminationSignals();
  vl::host::WatchForModulesEndingTheProcess();
  try {
    int endingSignal = 0;
    const int status = vl::host::RunHostProgram(*line, std::cout, std::cerr, &endingSignal);
    if (endingSignal != 0) vl::os::EndBySignal(endingSignal);
    return status;
  } catch (const std::bad_alloc&) {
    // A document or layer larger than the memory left: said, not a crash.
    std::cerr << "vl-host: out of memory; nothing more was saved\n";
    return 1;
  }
}
