// What the filter module keeps for the length of one host call: the host's record, the call's result field, the
// basic suite, the plug-in reference and the application of the call, which the shared window and engine code and
// the tile transfer reach through these. One host call at a time, on the host's thread; the entry sets them at the
// start of every call and clears them at its end (CPluginCallScope). Only the module's own file path is kept from
// one call to the next.
#pragma once

#include <cstdint>
#include <string>

#include "hostapi/filter_record.h"

namespace velourette {

class CPSPluginApplication;

// The filter record of the call (null during an about call, whose record is AboutRecord).
extern FilterRecord* CurrentFilterRecord;
// Where the call's result goes; the tile transfer writes the host's answers into it too.
extern int16_t* CurrentResult;
extern SPBasicSuite* CurrentBasicSuite;
extern SPPluginRef CurrentPluginRef;
extern CPSPluginApplication* CurrentPluginApplication;
// The module's own file, rebuilt at the start of every call.
extern std::u16string PluginFilePath;

// Sets the call's state for its lifetime and clears it (the file path aside) when the call ends, however it ends.
class CPluginCallScope {
 public:
  CPluginCallScope(int16_t selector, void* record, int16_t* result);
  ~CPluginCallScope();
  CPluginCallScope(const CPluginCallScope&) = delete;
  CPluginCallScope& operator=(const CPluginCallScope&) = delete;
};

// Stores a host answer in the call's result field (nothing outside a call).
void StoreHostResult(int16_t result);

}  // namespace velourette
