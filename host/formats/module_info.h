// What the host knows of a module before it loads it: read from the module file's property list and terminology
// sections, checked against each other and against the symbols the file exports.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/formats/enabling_expression.h"
#include "host/formats/property_list.h"
#include "host/formats/terminology.h"

namespace vl::host {

enum class ModuleKind { kFilter, kAutomation };

struct ModuleInfo {
  std::filesystem::path path;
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
};

// The modules of a folder (not its subfolders): files named *.8bf (filters) or *.8li (automation modules), in the
// order of their file names.
ModuleScan ScanModuleFolder(const std::filesystem::path& folder);

}  // namespace vl::host
