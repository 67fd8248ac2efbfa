/* The host's action system as modules see it: descriptors (ordered lists of typed values under keys), references
   (which layer or document an event acts on), playing events and getting an object's properties, the ids of
   events, and notifiers that hear every event the host plays.

   Descriptors and references are host objects that a module makes and frees through the suites; a descriptor or
   reference that `Get...` or `Play` hands out is a new object the module frees. Every function returns a 32-bit
   result, 0 on success; an object the host does not know gives kHostBadHandle, a missing key
   kHostParameterMissing, a value of another type kHostWrongType. Putting a key that exists replaces its value in
   place; a new key goes to the end. */
#ifndef HOSTAPI_ACTION_SUITES_H
#define HOSTAPI_ACTION_SUITES_H

#include "hostapi/filter_record.h"
#include "hostapi/host_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ActionDescriptorOpaque* ActionDescriptorRef;
typedef struct ActionReferenceOpaque* ActionReferenceRef;

/* The action descriptor suite. Version 3 is the table up to GetObject; version 5 is the same table with
   HandleToDescriptor and AsHandle after it. Value types: kTypeInteger ... kTypeObject (filter_record.h). */
#define kActionDescriptorSuite "df135115-c769-11d0-8079-00c04fd7ec47"
#define kActionDescriptorSuiteVersion3 3
#define kActionDescriptorSuiteVersion5 5

typedef struct ActionDescriptorSuite {
  int32_t (*Make)(ActionDescriptorRef* descriptor);
  int32_t (*Free)(ActionDescriptorRef descriptor);
  int32_t (*GetType)(ActionDescriptorRef descriptor, HostCode key, HostCode* type);
  /* The key at a position (0 first). */
  int32_t (*GetKey)(ActionDescriptorRef descriptor, uint32_t index, HostCode* key);
  int32_t (*HasKey)(ActionDescriptorRef descriptor, HostCode key, uint8_t* hasKey);
  int32_t (*GetCount)(ActionDescriptorRef descriptor, uint32_t* count);
  int32_t (*Erase)(ActionDescriptorRef descriptor, HostCode key);
  int32_t (*Clear)(ActionDescriptorRef descriptor);

  int32_t (*PutInteger)(ActionDescriptorRef descriptor, HostCode key, int32_t value);
  int32_t (*PutUnitFloat)(ActionDescriptorRef descriptor, HostCode key, HostCode unit, double value);
  int32_t (*PutBoolean)(ActionDescriptorRef descriptor, HostCode key, uint8_t value);
  int32_t (*PutEnumerated)(ActionDescriptorRef descriptor, HostCode key, HostCode type, HostCode value);
  /* A zero-terminated narrow string (its bytes are kept as they are). */
  int32_t (*PutString)(ActionDescriptorRef descriptor, HostCode key, const char* value);
  int32_t (*PutData)(ActionDescriptorRef descriptor, HostCode key, int32_t length, const void* data);
  /* The reference and the object are copied; the caller still frees its own. */
  int32_t (*PutReference)(ActionDescriptorRef descriptor, HostCode key, ActionReferenceRef reference);
  int32_t (*PutObject)(ActionDescriptorRef descriptor, HostCode key, HostCode classID, ActionDescriptorRef value);

  int32_t (*GetInteger)(ActionDescriptorRef descriptor, HostCode key, int32_t* value);
  int32_t (*GetUnitFloat)(ActionDescriptorRef descriptor, HostCode key, HostCode* unit, double* value);
  int32_t (*GetBoolean)(ActionDescriptorRef descriptor, HostCode key, uint8_t* value);
  int32_t (*GetEnumerated)(ActionDescriptorRef descriptor, HostCode key, HostCode* type, HostCode* value);
  /* The string's length in bytes, without the terminating zero. */
  int32_t (*GetStringLength)(ActionDescriptorRef descriptor, HostCode key, uint32_t* length);
  /* The string into a buffer of bufferLength bytes, zero-terminated, cut to fit. */
  int32_t (*GetString)(ActionDescriptorRef descriptor, HostCode key, char* buffer, uint32_t bufferLength);
  int32_t (*GetDataLength)(ActionDescriptorRef descriptor, HostCode key, int32_t* length);
  /* Copies GetDataLength bytes into the buffer. */
  int32_t (*GetData)(ActionDescriptorRef descriptor, HostCode key, void* buffer);
  int32_t (*GetReference)(ActionDescriptorRef descriptor, HostCode key, ActionReferenceRef* reference);
  int32_t (*GetObject)(ActionDescriptorRef descriptor, HostCode key, HostCode* classID, ActionDescriptorRef* value);

  /* Version 5. A descriptor from a handle (the filter record's descriptor) and back; the handle stays the
     caller's, and a handle made by AsHandle is disposed through the record's handle procedures (or handed to the
     host in the filter record's descriptor). */
  int32_t (*HandleToDescriptor)(HostHandle handle, ActionDescriptorRef* descriptor);
  int32_t (*AsHandle)(ActionDescriptorRef descriptor, HostHandle* handle);
} ActionDescriptorSuite;

/* The action reference suite, version 3. A reference is a chain: the first part put names the target, each
   further part the container of the one before (a layer, then its document). */
#define kActionReferenceSuite "df135117-c769-11d0-8079-00c04fd7ec47"
#define kActionReferenceSuiteVersion3 3

/* Forms of a reference part. */
#define kReferenceFormEnumerated HOST_CODE('E', 'n', 'm', 'r')
#define kReferenceFormIndex HOST_CODE('i', 'n', 'd', 'x')
#define kReferenceFormOffset HOST_CODE('r', 'e', 'l', 'e')

typedef struct ActionReferenceSuite {
  int32_t (*Make)(ActionReferenceRef* reference);
  int32_t (*Free)(ActionReferenceRef reference);
  /* Form and class of the reference's first part. */
  int32_t (*GetForm)(ActionReferenceRef reference, HostCode* form);
  int32_t (*GetDesiredClass)(ActionReferenceRef reference, HostCode* desiredClass);
  int32_t (*PutIndex)(ActionReferenceRef reference, HostCode desiredClass, int32_t index);
  int32_t (*PutOffset)(ActionReferenceRef reference, HostCode desiredClass, int32_t offset);
  int32_t (*PutEnumerated)(ActionReferenceRef reference, HostCode desiredClass, HostCode type, HostCode value);
  int32_t (*GetIndex)(ActionReferenceRef reference, int32_t* index);
  int32_t (*GetOffset)(ActionReferenceRef reference, int32_t* offset);
  int32_t (*GetEnumerated)(ActionReferenceRef reference, HostCode* type, HostCode* value);
  /* A new reference of the remaining parts; kHostParameterMissing when there is none. */
  int32_t (*GetContainer)(ActionReferenceRef reference, ActionReferenceRef* container);
} ActionReferenceSuite;

/* The action control suite, version 3. */
#define kActionControlSuite "bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee"
#define kActionControlSuiteVersion3 3

/* Called with every event the host plays that the notifier was added for, after the event was carried out, with
   the descriptor the host recorded for it (the host's, valid during the call; null when the event has none) and
   the play option. */
typedef void (*ActionNotifierProc)(HostCode event, ActionDescriptorRef descriptor, int32_t playOption, void* data);

/* Play options. */
enum { kPlayOptionDisplay = 1, kPlayOptionSilent = 2 };

typedef struct ActionControlSuite {
  /* Plays an event: one of the host's own (below) or a module's (the event id of its property list, or the
     type id of its scope string). *result receives a new descriptor (the event's recorded descriptor; empty for
     the host's own events) or null on failure. A module that the user cancels gives kHostUserCanceled. */
  int32_t (*Play)(ActionDescriptorRef* result, HostCode event, ActionDescriptorRef descriptor, int32_t options);
  /* The properties of the object a reference names, in a new descriptor. */
  int32_t (*Get)(ActionDescriptorRef* result, ActionReferenceRef reference);
  /* The type id of a string id: the same id for the same string, a new one for a string not seen before. */
  int32_t (*StringIDToTypeID)(const char* stringID, HostCode* typeID);
  /* The string id of a type id into a buffer of stringLength bytes; kHostParameterMissing for an id that no
     string id was given for, kHostBadParameters when the buffer is too small. */
  int32_t (*TypeIDToStringID)(HostCode typeID, char* stringID, uint32_t stringLength);
  /* One notifier per module and event; adding it again replaces the procedure and data. */
  int32_t (*AddNotify)(SPPluginRef plugin, HostCode event, ActionNotifierProc proc, void* data);
  int32_t (*RemoveNotify)(SPPluginRef plugin, HostCode event);
} ActionControlSuite;

/* --- The host's vocabulary. */

/* Events a notifier may be added for besides real events. */
#define kEventAll HOST_CODE('A', 'l', 'l', ' ')   /* every event played */
#define kEventIdle HOST_CODE('I', 'd', 'l', 'e') /* the host is idle (descriptor null) */

/* The host's own events:
   'Dplc' duplicate. Layer: 'null' = reference to the layer ('Lyr ' 'Ordn' 'Trgt'), 'T   ' = reference to the
          document to put the copy in ('Dcmn' 'Ordn' 'Trgt', or 'Dcmn' by index = its item index), optional
          'Vrsn' integer and 'Nm  ' string (the new layer's name). The copy goes above the current layer of the
          target document and becomes its current layer.
          Document: 'null' = reference to the document ('Dcmn' 'Ordn' 'Trgt'), optional 'Nm  '. The copy (all
          layers, the selection) becomes the current document.
   'slct' select. 'null' = reference to a layer by index ('Lyr ', 0 the bottom layer) or to a document by offset
          ('Dcmn', the offset being the document's item index).
   'setd' set. 'null' = reference to the layer ('Lyr ' 'Ordn' 'Trgt'), 'T   ' = object of class 'Lyr ' with
          'Opct' = unit float in '#Prc', 0 to 100: the layer's opacity.
   Get of 'Lyr ' or 'Dcmn' 'Ordn' 'Trgt' gives 'ItmI': the current layer's item index (1 the bottom layer) or the
   current document's (1 the first document opened). */
#define kEventDuplicate HOST_CODE('D', 'p', 'l', 'c')
#define kEventSelect HOST_CODE('s', 'l', 'c', 't')
#define kEventSet HOST_CODE('s', 'e', 't', 'd')

#define kKeyTarget HOST_CODE('n', 'u', 'l', 'l')
#define kKeyTo HOST_CODE('T', ' ', ' ', ' ')
#define kKeyName HOST_CODE('N', 'm', ' ', ' ')
#define kKeyVersion HOST_CODE('V', 'r', 's', 'n')
#define kKeyOpacity HOST_CODE('O', 'p', 'c', 't')
#define kKeyItemIndex HOST_CODE('I', 't', 'm', 'I')

#define kClassDocument HOST_CODE('D', 'c', 'm', 'n')
#define kClassLayer HOST_CODE('L', 'y', 'r', ' ')
#define kTypeOrdinal HOST_CODE('O', 'r', 'd', 'n')
#define kEnumTarget HOST_CODE('T', 'r', 'g', 't')
#define kUnitPercent HOST_CODE('#', 'P', 'r', 'c')

#ifdef __cplusplus
}
#endif

#endif
