/* The records' layout as a C compiler sees it, for the test that compares it with the C++ view: a module written
   in C must find every field where the host writes it. */
#include <stddef.h>

#include "hostapi/action_suites.h"
#include "hostapi/automation.h"
#include "hostapi/color_space_suite.h"
#include "hostapi/filter_record.h"
#include "hostapi/host_types.h"
#include "hostapi/module_resources.h"
#include "hostapi/sp_suites.h"
#include "hostapi/window_script_suite.h"
#include "hostapi/testing/layout_probe.h"

#define HOSTAPI_PROBE(type, field) {#type "." #field, sizeof(type), offsetof(type, field)},
static const HostApiLayoutEntry kEntries[] = {HOSTAPI_LAYOUT_FIELDS(HOSTAPI_PROBE)};

const HostApiLayoutEntry* HostApiLayoutInC(size_t* count) {
  *count = sizeof(kEntries) / sizeof(kEntries[0]);
  return kEntries;
}
