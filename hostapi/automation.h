/* The automation side of the plug-in interface: the entry an automation module exports and the messages the host
   calls it with. The host calls, on its own thread and one call at a time:
   - caller "SP Interface", selector "Startup" once when it starts (after loading the module) and "Shutdown" once
     when it ends (before unloading it); selector "About" when the user asks for the module's about box;
   - caller "PS Photoshop", selector "Do It" when the module's event is played (its property list's 'hstm' event,
     or the type id of its scope string), with the play option in the action parameters.
   A module keeps suites acquired across calls if it likes; it must have released them all, and freed every
   descriptor and reference it made, when "Shutdown" returns (the host reports and frees what is left). Notifiers
   it added are called between these calls, also on the host's thread; the host removes those left at "Shutdown". */
#ifndef HOSTAPI_AUTOMATION_H
#define HOSTAPI_AUTOMATION_H

#include "hostapi/action_suites.h"
#include "hostapi/host_types.h"
#include "hostapi/sp_suites.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kCallerInterface "SP Interface"
#define kSelectorAbout "About"
#define kSelectorStartup "Startup"
#define kSelectorShutdown "Shutdown"

#define kCallerActions "PS Photoshop"
#define kSelectorDoIt "Do It"

/* Every message starts with this header. */
typedef struct AutomationMessageHeader {
  int32_t checkWord; /* kAutomationCheckWord */
  SPPluginRef self;
  void* globals; /* the value the module stored here in an earlier call, null at first */
  SPBasicSuite* basic;
} AutomationMessageHeader;

#define kAutomationCheckWord ((int32_t)HOST_CODE('V', 'L', 'a', 'm'))

typedef struct AutomationActionParameters {
  int32_t playInfo;   /* kPlayDialogDisplay or kPlayDialogSilent (filter_record.h) */
  int32_t recordInfo; /* 0 */
  ActionDescriptorRef descriptor; /* the played descriptor (the host's) or null */
} AutomationActionParameters;

/* The message of "Do It". */
typedef struct AutomationDoItMessage {
  AutomationMessageHeader d;
  AutomationActionParameters* actionParameters;
} AutomationDoItMessage;

/* The entry of an automation module, exported under the name its property list gives ('8664'). Returns 0 or a
   32-bit error code. */
typedef int32_t (*AutomationEntryProc)(const char* caller, const char* selector, void* message);

#ifdef __cplusplus
}
#endif

#endif
