// The basic suite, the suites about the module itself (its file, its instance), the colour-space suite and the
// window script suite, and the lookup of a suite by name and version.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/call_guard.h"
#include "host/interface_tables.h"
#include "host/lab_conversion.h"
#include "hostapi/color_space_suite.h"
#include "hostapi/window_script_suite.h"

namespace vl::host {

namespace {

// --- Basic suite.

int32_t AcquireSuite(const char* name, int32_t version, const void** suite) {
  // Any exception from the host or a call with no active host answers kHostErrorParm instead of
  // reaching the module.
  return Guarded<int32_t>(kHostErrorParm, "AcquireSuite",
                          [&](Host& host) { return host.AcquireSuite(name, version, suite); });
}

int32_t ReleaseSuite(const char* name, int32_t version) {
  return Guarded<int32_t>(kHostErrorParm, "ReleaseSuite", [&](Host& host) { return host.ReleaseSuite(name, version); });
}

// A null on either side counts as unequal, so two null names give 0 as well; the answer is 1 or 0,
// never another non-zero value.
uint8_t IsEqual(const char* first, const char* second) {
  return first != nullptr && second != nullptr && std::strcmp(first, second) == 0 ? 1 : 0;
}

// A request for 0 bytes takes 1 byte from malloc, so every success hands back a non-null block
// that FreeBlock can take back.
int32_t AllocateBlock(size_t size, void** block) {
  if (block == nullptr) {
    return kHostErrorParm;
  }
  *block = std::malloc(size == 0 ? 1 : size);
  return *block != nullptr ? kHostNoError : kHostOutOfMemory;
}

// A null block is accepted, since free does nothing with it, and the answer is always no error.
int32_t FreeBlock(void* block) {
  std::free(block);
  return kHostNoError;
}

// A null block makes realloc act as a fresh allocation of newSize bytes.
int32_t ReallocateBlock(void* block, size_t newSize, void** newBlock) {
  if (newBlock == nullptr) {
    return kHostErrorParm;
  }
  // A new size of 0 is raised to 1 byte so realloc never meets its zero-size case, where the old
  // block may be freed and null returned.
  void* moved = std::realloc(block, newSize == 0 ? 1 : newSize);
  // On failure realloc leaves the old block in place and newBlock is not written, so the caller
  // still owns block and must free it.
  if (moved == nullptr) {
    return kHostOutOfMemory;
  }
  *newBlock = moved;
  return kHostNoError;
}

// Aggregate initialisation fills the fields in declaration order, so these entries must keep the
// order of the SPBasicSuite members.
SPBasicSuite gBasicSuite = {AcquireSuite, ReleaseSuite, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock};

// --- The module's own file and instance.

int32_t GetPluginFileSpecification(SPPluginRef plugin, SPPlatformFileSpecification* file) {
  return Guarded<int32_t>(kHostErrorParm, "GetPluginFileSpecification", [&](Host& host) -> int32_t {
    // An unknown plug-in reference and a null file are both reported as faults before anything is
    // written.
    ModuleState* module = host.FindModuleState(plugin);
    if (module == nullptr || file == nullptr) {
      host.Fault("GetPluginFileSpecification with an unknown plug-in reference or no place for the path");
      return kHostErrorParm;
    }
    // std::filesystem::absolute resolves a relative module path against the current working
    // directory.
    const std::string path = std::filesystem::absolute(module->info.path).string();
    // The path and its terminating null must both fit: if the field holds N bytes, the longest
    // path accepted has N-1 characters. A longer path is refused without writing any part of it.
    if (path.size() >= sizeof file->path) {
      return kHostBadParameters;
    }
    // The extra byte copies the terminating null.
    std::memcpy(file->path, path.c_str(), path.size() + 1);
    return kHostNoError;
  });
}

SPPluginsSuite gPluginsSuite = {GetPluginFileSpecification};

int32_t GetPluginAccess(SPPluginRef plugin, SPAccessRef* access) {
  return Guarded<int32_t>(kHostErrorParm, "GetPluginAccess", [&](Host& host) -> int32_t {
    if (host.FindModuleState(plugin) == nullptr || access == nullptr) {
      host.Fault("GetPluginAccess with an unknown plug-in reference or no place for the access");
      return kHostErrorParm;
    }
    *access = reinterpret_cast<SPAccessRef>(plugin);
    return kHostNoError;
  });
}

int32_t GetAccessInfo(SPAccessRef access, SPPlatformAccessInfo* info) {
  return Guarded<int32_t>(kHostErrorParm, "GetAccessInfo", [&](Host& host) -> int32_t {
    ModuleState* module = host.FindModuleState(access);
    // A module whose library is not loaded has no handle to report and is treated like an unknown
    // access.
    if (module == nullptr || info == nullptr || module->library == nullptr) {
      host.Fault("GetAccessInfo with an unknown access or no place for the information");
      return kHostErrorParm;
    }
    info->defaultModule = module->library->Handle();
    // No separate resource module is offered.
    info->resourceModule = nullptr;
    return kHostNoError;
  });
}

SPAccessSuite gAccessSuite = {GetPluginAccess, GetAccessInfo};

// --- Colour space.

template <typename Sample>
int32_t Convert(int32_t inputSpace, int32_t outputSpace, Sample (*colors)[4], int32_t count, int depth) {
  // Each colour holds four samples. Only entries 1 to 3 are read and written, and entry 0 is never
  // touched.
  return Guarded<int32_t>(kHostErrorParm, "ColorSpaceSuite Convert", [&](Host& host) -> int32_t {
    const auto known = [](int32_t space) { return space == kColorSpaceRGB || space == kColorSpaceLab; };
    if (!known(inputSpace) || !known(outputSpace)) {
      // Spaces other than RGB and Lab are refused before the colours are looked at, and no fault
      // is recorded.
      return kHostUnsupported;
    }
    // A count of 0 with no colours is accepted and ends in no error.
    if (count < 0 || (count > 0 && colors == nullptr)) {
      host.Fault("ColorSpaceSuite Convert with a negative count or no colours");
      return kHostBadParameters;
    }
    // Every sample is checked before anything is converted, so one out-of-range sample leaves all
    // colours as they were. For example, 40000 in a 16-bit call exceeds 32768 and the call answers
    // bad parameters.
    const std::uint32_t max = depth == 16 ? 32768u : 255u;
    // The product is taken in size_t, so a large count cannot overflow int.
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(count) * 3);
    for (int32_t index = 0; index < count; ++index) {
      for (int channel = 0; channel < 3; ++channel) {
        const std::uint32_t value = colors[index][channel + 1];
        if (value > max) {
          return kHostBadParameters;
        }
        samples[static_cast<std::size_t>(index) * 3 + channel] = static_cast<std::uint16_t>(value);
      }
    }
    // Converting a space to itself only validates; the copied samples are discarded and the
    // colours stay untouched.
    if (inputSpace == outputSpace) {
      return kHostNoError;
    }
    if (inputSpace == kColorSpaceRGB) {
      // The conversion works in place on count triples at the given depth.
      LabConversion::Get().RgbToLab(samples.data(), static_cast<std::size_t>(count), depth);
    } else {
      LabConversion::Get().LabToRgb(samples.data(), static_cast<std::size_t>(count), depth);
    }
    for (int32_t index = 0; index < count; ++index) {
      for (int channel = 0; channel < 3; ++channel) {
        // The converted values are written back only into entries 1 to 3 of each colour.
        colors[index][channel + 1] = static_cast<Sample>(samples[static_cast<std::size_t>(index) * 3 + channel]);
      }
    }
    return kHostNoError;
  });
}

int32_t Convert8(int32_t inputSpace, int32_t outputSpace, HostColor8* colors, int32_t count) {
  // The Sample (*)[4] parameter needs HostColor8 and HostColor16 to be arrays of four samples of
  // the matching width.
  return Convert<uint8_t>(inputSpace, outputSpace, colors, count, 8);
}

int32_t Convert16(int32_t inputSpace, int32_t outputSpace, HostColor16* colors, int32_t count) {
  return Convert<uint16_t>(inputSpace, outputSpace, colors, count, 16);
}

ColorSpaceSuite gColorSpaceSuite = {Convert8, Convert16};

// --- Window script.

int32_t GetWindowScript(const char** script) {
  return Guarded<int32_t>(kHostErrorParm, "GetWindowScript", [&](Host& host) -> int32_t {
    if (script == nullptr) {
      // A null out-pointer is answered without recording a fault.
      return kHostParameterMissing;
    }
    const std::string* own = host.WindowScriptFor(host.CallingModule());
    *script = own != nullptr ? own->c_str() : nullptr;
    return kHostNoError;
  });
}

WindowScriptSuite gWindowScriptSuite = {GetWindowScript};

}  // namespace

const void* ActionDescriptorSuiteTable();
const void* ActionReferenceSuiteTable();
const void* ActionControlSuiteTable();

// The basic suite is not in FindSuiteTable's list; it is only handed out through this function.
SPBasicSuite* BasicSuiteTable() {
  return &gBasicSuite;
}

// Only an exact name and version pair matches, with no fallback to another version. When
// offerWindowScript is false the window script entry still matches but yields null, which is the
// same answer as an unknown suite.
const void* FindSuiteTable(std::string_view name, std::int32_t version, bool offerWindowScript) {
  struct Offered {
    std::string_view name;
    std::int32_t version;
    const void* table;
  };
  // The list is rebuilt on each call, so the action suite table functions run on every lookup.
  const Offered offered[] = {
      {kSPPluginsSuite, kSPPluginsSuiteVersion4, &gPluginsSuite},
      {kSPAccessSuite, kSPAccessSuiteVersion3, &gAccessSuite},
      {kColorSpaceSuite, kColorSpaceSuiteVersion1, &gColorSpaceSuite},
      // Version 3 of the descriptor suite is the first part of version 5's table.
      {kActionDescriptorSuite, kActionDescriptorSuiteVersion3, ActionDescriptorSuiteTable()},
      {kActionDescriptorSuite, kActionDescriptorSuiteVersion5, ActionDescriptorSuiteTable()},
      {kActionReferenceSuite, kActionReferenceSuiteVersion3, ActionReferenceSuiteTable()},
      {kActionControlSuite, kActionControlSuiteVersion3, ActionControlSuiteTable()},
      {kWindowScriptSuite, kWindowScriptSuiteVersion1, offerWindowScript ? &gWindowScriptSuite : nullptr},
  };
  for (const Offered& suite : offered) {
    if (suite.name == name && suite.version == version) {
      return suite.table;
    }
  }
  return nullptr;
}

}  // namespace vl::host
