// Reads a module's description from its file: the resource sections, their cross-checks, and the rule that a
// module exports its entry and nothing else.
#include "host/formats/module_info.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <set>

#include "host/formats/byte_reader.h"
#include "host/formats/elf_file.h"
#include "hostapi/module_resources.h"

namespace vl::host {

namespace {

// 1 << 20 = 1048576 bytes, the cap on each resource section.
constexpr std::uint64_t kResourceLimit = 1u << 20;

// The resource id of a section named prefix + decimal id; null when the rest is not such an id.
std::optional<std::uint16_t> ResourceId(std::string_view name, std::string_view prefix) {
  // There are three outcomes. Null means the name lacks the prefix and is not a resource section.
  // 0 marks a bad id: "", "0", "012", "5x", "70000" or digits too large for unsigned. Otherwise
  // the id is returned, so prefix + "12" gives 12.
  if (name.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(prefix.size());
  unsigned value = 0;
  auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || digits[0] == '0' || failure != std::errc() || end != digits.data() + digits.size() ||
      value == 0 || value > 65535) {
    return std::uint16_t{0};  // a resource section with a bad id: refused by the caller
  }
  return static_cast<std::uint16_t>(value);
}

// What a folder entry named like a module is when it is no file a module can be read from; empty when it is one
// (or when it changes before it is opened: the reading then says what is wrong).
std::string NotAModuleFile(const std::filesystem::path& entry) {
  struct stat status {};
  // stat follows links. A loop is reported, and a dangling link is told apart with lstat; any
  // other failure returns empty so that reading the file reports it.
  if (::stat(entry.c_str(), &status) != 0) {
    if (errno == ELOOP) {
      return "a symbolic link in a loop";
    }
    struct stat link {};
    if (::lstat(entry.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return "a symbolic link to nothing";
    }
    return {};
  }
  if (S_ISDIR(status.st_mode)) {
    return "a folder";
  }
  if (S_ISFIFO(status.st_mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    return "a device";
  }
  if (S_ISSOCK(status.st_mode)) {
    return "a socket";
  }
  return {};
}

}  // namespace

const TerminologyEvent* ModuleInfo::ScriptingTerminology() const {
  if (!properties.scripting) {
    return nullptr;
  }
  // Terminology ids are unique per module (ReadModuleInfo refuses duplicates), so the first match
  // is the only one. The result is null without scripting or without that terminology; otherwise
  // it is FindEvent's result.
  for (const auto& terminology : terminologies) {
    if (terminology.id == properties.scripting->terminologyId) {
      return terminology.FindEvent(properties.scripting->eventClass, properties.scripting->eventId);
    }
  }
  return nullptr;
}

std::optional<ModuleInfo> ReadModuleInfo(const std::filesystem::path& file, std::string& error) {
  auto opened = ModuleFile::Open(file, error);
  if (!opened) {
    return std::nullopt;
  }
  // The ELF tables are read through the held descriptor, so the file that was checked is the one
  // kept in info.file.
  auto elf = ElfFile::Read(opened->Descriptor(), error);
  if (!elf) {
    return std::nullopt;
  }
  ModuleInfo info;
  info.path = file;
  info.file = std::move(opened);
  // The property list is parsed only after every section is seen, so a second property list is
  // reported before any fault inside the first.
  std::optional<std::vector<std::uint8_t>> propertyBytes;
  std::set<std::uint16_t> terminologyIds;
  for (const auto& section : elf->Sections()) {
    auto propertyId = ResourceId(section.name, HOST_PROPERTY_LIST_SECTION_PREFIX);
    auto terminologyId = ResourceId(section.name, HOST_TERMINOLOGY_SECTION_PREFIX);
    if (!propertyId && !terminologyId) {
      continue;
    }
    if ((propertyId && *propertyId == 0) || (terminologyId && *terminologyId == 0)) {
      error = "has a resource section with a bad id: " + section.name;
      return std::nullopt;
    }
    auto bytes = elf->ReadSection(section, kResourceLimit, error);
    if (!bytes) {
      return std::nullopt;
    }
    if (propertyId) {
      if (propertyBytes) {
        error = "has more than one property list";
        return std::nullopt;
      }
      propertyBytes = std::move(bytes);
      continue;
    }
    // insert reports false when the id was already present.
    if (!terminologyIds.insert(*terminologyId).second) {
      error = "has two terminologies with the id " + std::to_string(*terminologyId);
      return std::nullopt;
    }
    auto terminology = ParseTerminology(*bytes, error);
    if (!terminology) {
      error = "has a damaged " + error;
      return std::nullopt;
    }
    terminology->id = *terminologyId;
    info.terminologies.push_back(std::move(*terminology));
  }
  if (!propertyBytes) {
    error = "has no property list (section " HOST_PROPERTY_LIST_SECTION_PREFIX "<id>)";
    return std::nullopt;
  }
  auto properties = ParsePropertyList(*propertyBytes, error);
  if (!properties) {
    error = "has a damaged " + error;
    return std::nullopt;
  }
  info.properties = std::move(*properties);
  // Any kind other than the filter kind is taken as automation.
  info.kind = info.properties.kind == kModuleKindFilter ? ModuleKind::kFilter : ModuleKind::kAutomation;
  // Cross-check: the scripting event must exist in a terminology the module itself carries.
  if (info.properties.scripting && info.ScriptingTerminology() == nullptr) {
    const auto& scripting = *info.properties.scripting;
    error = "names the event " + CodeText(scripting.eventClass) + " " + CodeText(scripting.eventId) +
            " of terminology " + std::to_string(scripting.terminologyId) + ", which it does not have";
    return std::nullopt;
  }
  if (info.properties.enablingExpression) {
    auto expression = EnablingExpression::Parse(*info.properties.enablingExpression, error);
    if (!expression) {
      error = "has a damaged " + error;
      return std::nullopt;
    }
    // Held as a shared pointer to const, so copies of ModuleInfo share one parsed tree of the
    // move-only expression.
    info.enabling = std::make_shared<const EnablingExpression>(std::move(*expression));
  }
  auto exported = elf->ExportedSymbols(error);
  if (!exported) {
    return std::nullopt;
  }
  // The entry must be exported, and every exported name must equal it. Exports {"Main", "helper"}
  // with entry "Main" fail on "helper"; a repeated "Main" passes.
  if (std::find(exported->begin(), exported->end(), info.properties.entry) == exported->end()) {
    error = "does not export its entry " + info.properties.entry;
    return std::nullopt;
  }
  for (const std::string& symbol : *exported) {
    if (symbol != info.properties.entry) {
      error = "exports " + symbol + " besides its entry (a module exports its entry only)";
      return std::nullopt;
    }
  }
  return info;
}

ModuleScan ScanModuleFolder(const std::filesystem::path& folder) {
  ModuleScan scan;
  std::error_code failure;
  std::vector<std::filesystem::path> files;
  // Only the listing itself can fail the scan: what an entry is, is asked of each entry alone below.
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    // Only the extensions ".8bf" and ".8li" are collected, compared with case, so ".8BF" is not
    // collected.
    const auto extension = entry->path().extension();
    if (extension == ".8bf" || extension == ".8li") {
      files.push_back(entry->path());
    }
  }
  if (failure) {
    scan.errors.push_back(folder.string() + ": cannot be listed: " + failure.message());
    return scan;
  }
  // Sorting makes the modules, skips and errors follow path order whatever order the listing gave.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // Entries that are no readable file go to the skipped list, not the errors; anything that
    // fails while reading goes to the errors with its path in front.
    if (const std::string what = NotAModuleFile(file); !what.empty()) {
      scan.skipped.push_back(file.string() + ": skipped: it is " + what + ", not a module file");
      continue;
    }
    std::string error;
    auto info = ReadModuleInfo(file, error);
    if (info) {
      scan.modules.push_back(std::move(*info));
    } else {
      scan.errors.push_back(file.string() + ": " + error);
    }
  }
  return scan;
}

}  // namespace vl::host
