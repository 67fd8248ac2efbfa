/* Fields whose size and place the C and the C++ view of the interface must agree on: the last field of every
   record and table, and the fields after a change of width inside the filter record. */
#ifndef HOSTAPI_TESTING_LAYOUT_PROBE_H
#define HOSTAPI_TESTING_LAYOUT_PROBE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One field of one record as a compiler lays it out: its size and its byte offset within the
   record; entries built from the same field list in C and in C++ can be compared pair by pair. */
typedef struct HostApiLayoutEntry {
  const char* name;
  /* The field's size in bytes. */
  size_t size;
  /* Where the field starts, in bytes from the start of its record. */
  size_t offset;
} HostApiLayoutEntry;

/* An X-macro: a caller defines X(Record, field) and gets one expansion per pair, in this order, so
   that a C table and a C++ table built from this one list match entry by entry. A width or
   alignment difference in any earlier field moves the offset of a record's last field, and that
   field's size catches its own width. The extra filter-record fields narrow a mismatch to the
   stretch between two probes. */
#define HOSTAPI_LAYOUT_FIELDS(X)                         \
  X(FilterRecord, hostSig)                               \
  X(FilterRecord, imageSize)                             \
  X(FilterRecord, filterRect)                            \
  X(FilterRecord, haveMask)                              \
  X(FilterRecord, inLayerPlanes)                         \
  X(FilterRecord, bufferSpace)                           \
  X(FilterRecord, inRect)                                \
  X(FilterRecord, inputRate)                             \
  X(FilterRecord, inputPadding)                          \
  X(FilterRecord, inData)                                \
  X(FilterRecord, maskRowBytes)                          \
  X(FilterRecord, abortProc)                             \
  X(FilterRecord, descriptorParameters)                  \
  X(FilterRecord, errorString)                           \
  X(FilterRecord, reserved)                              \
  X(AboutRecord, platformData)                           \
  X(PixelMask, maskDescription)                          \
  X(PixelMap, baseAddr)                                  \
  X(PixelMap, maskPhaseCol)                              \
  X(HostDrawingTarget, pixels)                           \
  X(PropertyProcs, setPropertyProc)                      \
  X(HandleProcs, unlockProc)                             \
  X(ReadDescriptorProcs, getDataProc)                     \
  X(WriteDescriptorProcs, putDataProc)                   \
  X(DescriptorParameters, descriptor)                    \
  X(DescriptorParameters, readDescriptorProcs)           \
  X(SPBasicSuite, ReallocateBlock)                       \
  X(SPPlatformFileSpecification, path)                   \
  X(SPPluginsSuite, GetPluginFileSpecification)          \
  X(SPPlatformAccessInfo, resourceModule)                \
  X(SPAccessSuite, GetAccessInfo)                        \
  X(ColorSpaceSuite, Convert16)                          \
  X(ActionDescriptorSuite, GetObject)                    \
  X(ActionDescriptorSuite, AsHandle)                     \
  X(ActionReferenceSuite, GetContainer)                  \
  X(ActionControlSuite, RemoveNotify)                    \
  X(AutomationMessageHeader, basic)                      \
  X(AutomationActionParameters, descriptor)              \
  X(AutomationDoItMessage, actionParameters)             \
  X(WindowScriptSuite, GetWindowScript)

/* The entries of the list as a C translation unit lays the records out, with their number stored
   in *count. */
const HostApiLayoutEntry* HostApiLayoutInC(size_t* count);

#ifdef __cplusplus
}
#endif

#endif
