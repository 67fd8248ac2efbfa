// The Velourette 3 program: retouches the image files named on its command line, with the filter window or, with
// "-h", at once, and writes each result over its file.
#include <string>
#include <vector>

#include "platform/os/end_by_signal.h"
#include "platform/text/utf.h"
#include "platform/ui/session_bus.h"
#include "standalone/standalone_program_host.h"

int main(int argc, char** argv) {
  // Before any thread starts: it may change the environment.
  vl::ui::SkipSessionBusAutolaunch();
  std::vector<std::u16string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  // File names are bytes on this system; one that is not UTF-8 keeps its bytes apart from every UTF-8 name, so that
  // it is refused by name instead of leading to another file.
  for (int index = 0; index < argc; ++index) arguments.push_back(vl::text::BytesToUtf16(argv[index]));
  CStandaloneProgramHost host;
  const int status = RunVelouretteProgram(arguments, host);
  // A caller learns from the status, as from any program, that the run was interrupted.
  if (host.EndingSignal() != 0) vl::os::EndBySignal(host.EndingSignal());
  return status;
}
