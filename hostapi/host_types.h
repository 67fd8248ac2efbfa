/* The plug-in interface between an image editor (the host) and its plug-in modules: the types every part of it
   shares. Plain C with fixed-width types, so that a module built by any C or C++ compiler for the same platform
   can be loaded; every function pointer uses the platform's standard C calling convention (System V on x86-64 and
   AArch64 Linux). Booleans are uint8_t (0 false, anything else true). Strings are narrow, zero-terminated and
   UTF-8 unless a field says otherwise.

   Four-character codes name keys, classes, events, types, units, vendors and properties: the four characters
   packed into a 32-bit number, first character in the most significant byte ('8BIM' is 0x3842494D). */
#ifndef HOSTAPI_HOST_TYPES_H
#define HOSTAPI_HOST_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t HostCode;

#define HOST_CODE(a, b, c, d) \
  ((HostCode)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | \
              (uint32_t)(uint8_t)(d)))

/* Results. The filter record's procedures return them as int16_t, the suites as int32_t; zero is success. A
   caller that only needs success or failure tests the low 16 bits. */
enum {
  kHostNoError = 0,
  kHostReadError = -19,              /* a descriptor key the reader does not take: reading stops */
  kHostOutOfMemory = -108,           /* the host could not allocate what was asked */
  kHostUserCanceled = -128,          /* the user (or a cancel script) stopped the operation */
  kHostWrongType = -1700,            /* a descriptor value read as a type it does not have */
  kHostParameterMissing = -1715,     /* a required argument, key or place for a result is missing */
  kHostBadParameters = -30100,       /* a request outside the document, a plane out of range, an invalid value */
  kHostUnsupported = -30101,         /* a request the host does not serve (another rate, mode or form) */
  kHostBadHandle = -30102,           /* a handle, descriptor, reference or token the host does not know */
  kHostPropertyUndefined = -30901,   /* get or set of a property the host does not have */
  kHostEventFailed = -30902,         /* a played event could not be carried out (no such layer or document) */
  kHostNoOutputMaker = -30903,       /* new layers or documents asked for that nobody in the host will make */
  kHostReportString = -30904         /* the call failed for the reason the module wrote into errorString */
};

/* 32-bit error codes of the suites that are four-character codes. */
#define kHostErrorParm HOST_CODE('P', 'a', 'r', 'm')       /* no basic suite, or an invalid call */
#define kHostErrorNoSuite HOST_CODE('N', 'o', 'S', 'u')    /* no suite of that name and version */
#define kHostErrorNotHeld HOST_CODE('N', 'o', 'H', 'd')    /* a suite released more often than acquired */
#define kHostErrorNoEvent HOST_CODE('N', 'o', 'E', 'v')    /* Play of an event no module or host action serves */

/* Rectangles: right and bottom exclusive. The filter record uses 16-bit ones (which is why the host refuses
   documents above 30000 pixels a side), pixel maps 32-bit ones. Fields in the order top, left, bottom, right. */
typedef struct HostRect16 {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
} HostRect16;

typedef struct HostRect32 {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
} HostRect32;

typedef struct HostPoint16 {
  int16_t v; /* rows */
  int16_t h; /* columns */
} HostPoint16;

/* 16.16 fixed point: 0x10000 is 1.0. */
typedef int32_t HostFixed;
#define kHostFixedOne ((HostFixed)0x10000)

/* A block of memory the host owns, allocated, resized, locked and disposed through the record's handle
   procedures. A descriptor handed over as a handle holds the descriptor in the host's own form: only the host
   reads it (the action descriptor suite's HandleToDescriptor). */
typedef struct HostHandleOpaque* HostHandle;

/* The host's identity of one loaded plug-in module; passed back to the host unchanged. */
typedef struct HostPluginOpaque* SPPluginRef;

#ifdef __cplusplus
}
#endif

#endif
