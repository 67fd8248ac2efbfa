// The vl-host program: its command line and what a run of it does (see README.md, "The host program").
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/document.h"

namespace vl::host {

struct HostCommandLine {
  // --help: the usage on standard output, and nothing else.
  bool help = false;
  std::filesystem::path plugins;
  bool list = false;
  std::string about;
  std::string filter;
  std::optional<std::filesystem::path> preset;
  std::string play;
  bool silent = false;
  bool automation = false;
  std::optional<std::filesystem::path> record;
  std::optional<std::filesystem::path> replay;
  std::optional<ColorMode> mode;
  std::optional<int> depth;
  std::optional<std::filesystem::path> selection;
  std::optional<int> cancelAfter;
  std::optional<std::filesystem::path> windowScript;
  // Window scripts of single modules, by menu name (`--window-script-for NAME FILE`).
  std::vector<std::pair<std::string, std::filesystem::path>> moduleWindowScripts;
  std::optional<std::filesystem::path> input;
  std::optional<std::filesystem::path> save;
};

// Null with `error` set when the arguments are not a command line of the program.
std::optional<HostCommandLine> ParseHostCommandLine(const std::vector<std::string>& arguments, std::string& error);
std::string HostUsage();

// Makes SIGINT and SIGTERM end the host at once wherever it is, as they do before any window shows. Called before
// a module starts the window system, which would otherwise turn them into a request to close the module's windows
// as Cancel: the host would then go on, save the untouched document under the output's name and report success.
void EndAtTerminationSignals();

// Runs the program: 0 when everything succeeded, 1 when a module, file or event failed (each named on `err`).
// SIGINT or SIGTERM during the save ends it once the file in hand is written; `endingSignal` is then set to the
// signal, by which the program ends (0: none came).
int RunHostProgram(const HostCommandLine& commandLine, std::ostream& out, std::ostream& err,
                   int* endingSignal = nullptr);

}  // namespace vl::host
