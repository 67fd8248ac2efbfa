/* The suite mechanism: a module asks the host's basic suite for a suite by name and version and gets a table of
   functions; every acquired suite is released again by name and version (the host counts acquisitions per module
   and reports a module that leaves one held). Also the two small suites about the module itself: its own file
   and its module instance. */
#ifndef HOSTAPI_SP_SUITES_H
#define HOSTAPI_SP_SUITES_H

#include "hostapi/host_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The basic suite: reached through the filter record's and about record's sSPBasic and the automation message's
   basic. All results are 32-bit; 0 is success. */
typedef struct SPBasicSuite {
  /* Stores the suite's table in *suite and counts one acquisition; kHostErrorNoSuite (and a null *suite) when
     the host has no suite of that name and version. */
  int32_t (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  /* Gives one acquisition back; kHostErrorNotHeld when the module holds none. */
  int32_t (*ReleaseSuite)(const char* name, int32_t version);
  /* True when the two strings are equal, byte for byte. */
  uint8_t (*IsEqual)(const char* token1, const char* token2);
  int32_t (*AllocateBlock)(size_t size, void** block);
  int32_t (*FreeBlock)(void* block);
  int32_t (*ReallocateBlock)(void* block, size_t newSize, void** newBlock);
} SPBasicSuite;

/* "SP Plug-ins Suite" version 4. */
#define kSPPluginsSuite "SP Plug-ins Suite"
#define kSPPluginsSuiteVersion4 4

/* The module's own file: an absolute path of at most HOST_FILE_PATH_SIZE - 1 bytes, zero-terminated. */
#define HOST_FILE_PATH_SIZE 4096
typedef struct SPPlatformFileSpecification {
  char path[HOST_FILE_PATH_SIZE];
} SPPlatformFileSpecification;

typedef struct SPPluginsSuite {
  int32_t (*GetPluginFileSpecification)(SPPluginRef plugin, SPPlatformFileSpecification* file);
} SPPluginsSuite;

/* "SP Access Suite" version 3. */
#define kSPAccessSuite "SP Access Suite"
#define kSPAccessSuiteVersion3 3

typedef struct SPAccessOpaque* SPAccessRef;

/* The module as the platform loaded it: the handle of the loaded shared library (what dlopen returned) and a
   second handle for a separate resource module, null when the resources are in the module itself. */
typedef struct SPPlatformAccessInfo {
  void* defaultModule;
  void* resourceModule;
} SPPlatformAccessInfo;

typedef struct SPAccessSuite {
  int32_t (*GetPluginAccess)(SPPluginRef plugin, SPAccessRef* access);
  int32_t (*GetAccessInfo)(SPAccessRef access, SPPlatformAccessInfo* info);
} SPAccessSuite;

#ifdef __cplusplus
}
#endif

#endif
