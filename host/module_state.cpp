// Loading a module: dlopen with RTLD_LOCAL, so that its symbols never serve another module, and RTLD_NOW, so that
// a missing symbol refuses the module at once rather than in the middle of a call.
#include "host/module_state.h"

#include <dlfcn.h>

namespace vl::host {

std::unique_ptr<LoadedLibrary> LoadedLibrary::Load(const std::filesystem::path& file, const std::string& entry,
                                                   std::string& error) {
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    error = std::string("cannot be loaded: ") + (reason != nullptr ? reason : "unknown reason");
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(handle, entry.c_str());
  if (symbol == nullptr) {
    error = "has no entry " + entry;
    ::dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle, symbol));
}

LoadedLibrary::~LoadedLibrary() {
  ::dlclose(handle_);
}

}  // namespace vl::host
