// What the host knows of a module before it loads it: read from the module file's property list and terminology
// sections, checked against each other and against the symbols the file exports.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/formats/enabling_expression.h"
#include "host/formats/module_file.h"
#include "host/formats/property_list.h"
#include "host/formats/terminology.h"

namespace vl::host {

enum class ModuleKind { kFilter, kAutomation };

struct ModuleInfo {
  std::filesystem::path path;
  // The file that was read, held open: the one the host loads.
  std::shared_ptr<const ModuleFile> file;
  ModuleKind kind = ModuleKind::kFilter;
  PropertyList properties;
  std::vector<Terminology> terminologies;
  std::shared_ptr<const EnablingExpression> enabling;

  const std::string& Name() const { return properties.name; }
  // The terminology event of the module's scripting event, when it has one.
  const TerminologyEvent* ScriptingTerminology() const;
};

// Reads one module file; null with `error` (without the file name) when it is not a module this host accepts.
std::optional<ModuleInfo> ReadModuleInfo(const std::filesystem::path& file, std::string& error);

struct ModuleScan {
  std::vector<ModuleInfo> modules;
  // One line per refused file: its path and the reason.
  std::vector<std::string> errors;
  // One line per entry that has a module's name but is no file to read (a folder, a FIFO, a device, a socket, a
  // link to nothing or in a loop): its path and what it is.
  std::vector<std::string> skipped;
};

// The modules of a folder (not its subfolders): files named *.8bf (filters) or *.8li (automation modules), in the
// order of their file names. An entry named so that is no file is skipped, and the others are read all the same.
ModuleScan ScanModuleFolder(const std::filesystem::path& folder);

}  // namespace vl::host
