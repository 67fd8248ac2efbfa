// vl-host: runs plug-in modules on an image file from the command line (README.md, "The host program").
#include <iostream>

#include "host/host_program.h"

int main(int argc, char** argv) {
  std::string error;
  auto line = vl::host::ParseHostCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::cerr << "vl-host: " << error << "\n" << vl::host::HostUsage();
    return 2;
  }
  vl::host::EndAtTerminationSignals();
  return vl::host::RunHostProgram(*line, std::cout, std::cerr);
}
