// Loading a module: dlopen with RTLD_LOCAL, so that its symbols never serve another module, and RTLD_NOW, so that
// a missing symbol refuses the module at once rather than in the middle of a call. The library is loaded from the
// file the host read and checked, through /proc/self/fd/N of a descriptor of it: its name in the folder may lead
// to another file by now.
#include "host/module_state.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <string>

namespace vl::host {

namespace {

std::string ProcPath(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

std::string LoaderError() {
  const char* reason = ::dlerror();
  return reason != nullptr ? reason : "unknown reason";
}

}  // namespace

std::unique_ptr<LoadedLibrary> LoadedLibrary::Load(const ModuleFile& file, const std::string& entry,
                                                   std::string& error) {
  if (std::string change = file.Change(); !change.empty()) {
    error = change + "; it is not loaded";
    return nullptr;
  }
  // A descriptor of its own: the loader knows the library by the path it was given, for as long as the library
  // stays loaded, and would hand that library out again for a later module loaded by the same path.
  vl::os::FileDescriptor name(::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0));
  if (!name.IsOpen()) {
    error = "cannot be loaded: no descriptor is left for it";
    return nullptr;
  }
  void* handle = ::dlopen(ProcPath(name.Get()).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = "cannot be loaded: " + LoaderError();
    return nullptr;
  }
  auto library = std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle, nullptr, std::move(name)));
  // Changed while it was being loaded: its constructors ran, but nothing of it is called.
  if (std::string change = file.Change(); !change.empty()) {
    error = change + "; it is not run";
    return nullptr;
  }
  ::dlerror();
  library->entry_ = ::dlsym(handle, entry.c_str());
  if (library->entry_ == nullptr) {
    error = "has no entry " + entry;
    return nullptr;
  }
  return library;
}

LoadedLibrary::~LoadedLibrary() {
  ::dlclose(handle_);
  // A library that stays loaded (the loader may keep one for good) keeps its path: were the descriptor's number
  // given to another module file, loading that one by the same path would hand out this library.
  const std::string path = ProcPath(name_.Get());
  if (void* kept = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD)) {
    ::dlclose(kept);
    name_.Release();
  }
}

}  // namespace vl::host
