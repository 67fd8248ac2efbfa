// A module the host knows: its description, and once it was called, the loaded library and what the host keeps
// for it between calls (suites it holds, its data, its call depth).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "host/formats/module_info.h"
#include "platform/os/file_descriptor.h"

namespace vl::host {

// A shared library loaded with RTLD_LOCAL for as long as the object lives, from a module file the host read.
class LoadedLibrary {
 public:
  // Loads exactly the file that was read (through its descriptor) when it is unchanged since; null with `error`
  // set when it changed, cannot be loaded or lacks the symbol.
  static std::unique_ptr<LoadedLibrary> Load(const ModuleFile& file, const std::string& entry, std::string& error);
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  void* Handle() const { return handle_; }
  void* Entry() const { return entry_; }

 private:
  LoadedLibrary(void* handle, void* entry, vl::os::FileDescriptor name)
      : handle_(handle), entry_(entry), name_(std::move(name)) {}
  void* handle_;
  void* entry_;
  // The descriptor whose /proc path the library was loaded by: the loader knows the library by that path.
  vl::os::FileDescriptor name_;
};

struct ModuleState {
  ModuleInfo info;
  std::unique_ptr<LoadedLibrary> library;
  // Acquisitions held, by suite name and version.
  std::map<std::pair<std::string, std::int32_t>, int> heldSuites;
  // The automation module's globals and the filter's data, kept between calls.
  void* globals = nullptr;
  std::intptr_t filterData = 0;
  int callDepth = 0;
  bool started = false;  // an automation module got "Startup" and not yet "Shutdown"
};

}  // namespace vl::host
