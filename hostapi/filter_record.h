/* The filter side of the plug-in interface: the entry a filter module exports, the records the host hands it (the
   about record for selector 0, the filter record for all others) and the procedures reached through them.

   A run, in the host's order: parameters (1), prepare (2), start (3), then continue (4) for as long as the module
   leaves a non-empty inRect, outRect or maskRect, then finish (5). Between start and finish the module asks for
   pixels by setting the request fields (rectangles in document coordinates, plane range, rates, padding) and
   calling advanceState (or returning from start or continue): the host first takes back what the module wrote
   into outData for the previous request, then serves inData, outData and maskData for the new one. Pixels are
   planar in the document and served one plane after the other for a plane range: sample p of a pixel sits at
   (p - loPlane) x planeBytes from the pixel, pixels columnBytes apart, rows rowBytes apart. 8-bit samples are
   0..255; 16-bit samples are uint16_t 0..32768 in the platform's byte order. Plane indexes: 0 .. planes - 1 are
   the colour planes (grey; red, green, blue; L, a, b); with inTransparencyMask (outTransparencyMask) set, plane
   index `planes` is the layer's transparency (16-bit samples a module writes above 32768 are read back as 32768).
   The selection is served through maskData, 8 bits whatever the depth. Everything the host serves is valid until the
   next advanceState or the end of the call. inData is for reading only: the host may serve the layer's own rows through
   it.

   A run the module ends with a non-zero result, or that the user cancels, leaves the document as it was.
   Before each call returns, the module releases every suite it acquired in it and frees or disposes every
   descriptor, reference, handle and reading or writing it began (the host reports and frees what is left). */
#ifndef HOSTAPI_FILTER_RECORD_H
#define HOSTAPI_FILTER_RECORD_H

#include "hostapi/host_types.h"
#include "hostapi/sp_suites.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Selectors of PluginMain. */
enum {
  kFilterSelectorAbout = 0,
  kFilterSelectorParameters = 1,
  kFilterSelectorPrepare = 2,
  kFilterSelectorStart = 3,
  kFilterSelectorContinue = 4,
  kFilterSelectorFinish = 5
};

/* Image modes (imageMode, pixel maps, the enabling expression). The host serves grey, RGB and Lab documents at 8
   and 16 bits; the other numbers exist for the property list's mode bits and the enabling expression. */
enum {
  kImageModeBitmap = 0,
  kImageModeGrayScale = 1,
  kImageModeIndexed = 2,
  kImageModeRGB = 3,
  kImageModeCMYK = 4,
  kImageModeHSL = 5,
  kImageModeHSB = 6,
  kImageModeMultichannel = 7,
  kImageModeDuotone = 8,
  kImageModeLab = 9,
  kImageModeGray16 = 10,
  kImageModeRGB48 = 11,
  kImageModeLab48 = 12
};

/* inputPadding and maskPadding: a value 0..255 fills the part of a request outside the document (scaled to
   0..32768 for 16-bit data as v x 32768 / 255, rounded); kPaddingEdge repeats the nearest edge pixel; with
   kPaddingError (the value the host sets at the start of a run) a request reaching outside is refused with
   kHostBadParameters. */
enum { kPaddingEdge = -1, kPaddingError = -2 };

/* The entry of a filter module, exported under the name its property list gives ('8664'). `record` is an
   AboutRecord for selector 0 and a FilterRecord otherwise; `data` is a value the module may keep between the
   calls of one run (the host passes back what the module stored there, starting at 0); `result` receives the
   call's result (0, kHostUserCanceled, another negative code). */
typedef void (*FilterEntryProc)(int16_t selector, void* record, intptr_t* data, int16_t* result);

typedef struct AboutRecord {
  SPBasicSuite* sSPBasic;
  SPPluginRef plugInRef;
  void* platformData; /* reserved, null */
} AboutRecord;

/* --- Procedures of the filter record. */

/* True when the user (or the host's cancel script) wants the run to stop. */
typedef uint8_t (*TestAbortProc)(void);
/* done of total units of work are done. */
typedef void (*ProgressProc)(int32_t done, int32_t total);
/* Takes back the previous request's output and serves the current request; kHostUserCanceled once the run is
   cancelled (nothing is served or taken back then), kHostBadParameters for a request the host refuses. */
typedef int16_t (*AdvanceStateProc)(void);

/* A pixel mask of a pixel map: one byte per pixel, 255 opaque, 0 transparent; the host shows transparent pixels
   over a checkerboard. */
enum { kPixelMaskSimple = 0 };
typedef struct PixelMask {
  const struct PixelMask* next; /* reserved, null */
  const void* maskData;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t maskDescription; /* kPixelMaskSimple */
} PixelMask;

/* Pixels for displayPixels: 8-bit samples of imageMode kImageModeRGB or kImageModeGrayScale; sample p of the
   pixel at (row, column) is at baseAddr + (row - bounds.top) x rowBytes + (column - bounds.left) x colBytes +
   p x planeBytes. */
typedef struct PixelMap {
  int32_t version; /* 1 */
  HostRect32 bounds;
  int32_t imageMode;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t planeBytes;
  const void* baseAddr;
  const PixelMask* masks; /* null or one mask */
  int32_t maskPhaseRow;   /* reserved, 0 */
  int32_t maskPhaseCol;   /* reserved, 0 */
} PixelMap;

/* What a platform context passed to displayPixels points to: the 32-bit pixels of the module's drawing surface
   (blue, green, red, alpha in memory, alpha premultiplied: the drawing layer's surfaces). The host writes opaque
   pixels and touches nothing outside width x height. */
typedef struct HostDrawingTarget {
  int32_t version; /* 1 */
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  uint8_t* pixels;
} HostDrawingTarget;

/* Draws srcRect of the pixel map with its top-left corner at (dstRow, dstCol) of the target. */
typedef int16_t (*DisplayPixelsProc)(const PixelMap* source, const HostRect32* srcRect, int32_t dstRow,
                                     int32_t dstCol, void* platformContext);

/* Host properties. '8BIM' 'wtch' (watch suspension): the module sets it to 1 while it works so that the host
   does not watch for changes of the document.
   '8BIM' 'nwOu' (new outputs): a run may leave its result to new layers or documents that an automation module
   listening to the host's events makes from what the run records. Get (index 0) answers 1 when an automation module
   listens to the filter's events, 0 when none does: the module can tell its user before the run that nobody would
   make them. Set, with index 1 (new layers) or 2 (new documents) and their number as the simple value, says what the
   run asks for: the host answers kHostNoError when it can have them made, kHostNoOutputMaker when nobody listens,
   kHostOutOfMemory when the memory left does not hold that many copies; the module then ends its run with that
   result, and the host says why.
   '8BIM' 'whOu' (output written whole): set to 1 by a module that writes every sample of each output rectangle it
   asks for from then on, 0 when it no longer does (it reads what outData holds, or writes only some samples). While
   it is 1 the host may serve outData without the layer's samples in it, which spares a copy of every output row;
   a host without the property answers kHostPropertyUndefined, and outData holds the layer's samples as always. */
typedef int16_t (*GetPropertyProc)(HostCode signature, HostCode key, int32_t index, intptr_t* simpleProperty,
                                   HostHandle* complexProperty);
typedef int16_t (*SetPropertyProc)(HostCode signature, HostCode key, int32_t index, intptr_t simpleProperty,
                                   HostHandle complexProperty);
#define kPropertySignatureHost HOST_CODE('8', 'B', 'I', 'M')
#define kPropertyWatchSuspension HOST_CODE('w', 't', 'c', 'h')
#define kPropertyNewOutputs HOST_CODE('n', 'w', 'O', 'u')
#define kPropertyOutputWrittenWhole HOST_CODE('w', 'h', 'O', 'u')
enum { kNewOutputLayers = 1, kNewOutputDocuments = 2 };

typedef struct PropertyProcs {
  int16_t propertyProcsVersion; /* 1 */
  int16_t numPropertyProcs;     /* 2 */
  GetPropertyProc getPropertyProc;
  SetPropertyProc setPropertyProc;
} PropertyProcs;

typedef HostHandle (*NewHandleProc)(int32_t size);
typedef void (*DisposeHandleProc)(HostHandle handle);
typedef int32_t (*GetHandleSizeProc)(HostHandle handle);
typedef int16_t (*SetHandleSizeProc)(HostHandle handle, int32_t newSize);
/* The handle's bytes, valid until it is unlocked, resized or disposed. */
typedef void* (*LockHandleProc)(HostHandle handle);
typedef void (*UnlockHandleProc)(HostHandle handle);

typedef struct HandleProcs {
  int16_t handleProcsVersion; /* 1 */
  int16_t numHandleProcs;     /* 6 */
  NewHandleProc newProc;
  DisposeHandleProc disposeProc;
  GetHandleSizeProc getSizeProc;
  SetHandleSizeProc setSizeProc;
  LockHandleProc lockProc;
  UnlockHandleProc unlockProc;
} HandleProcs;

/* --- Script parameters: the descriptor of a played event, read key by key, and the one the module writes for the
   host to record. Descriptor value types as getKeyProc and the action descriptor suite's GetType report them: */
#define kTypeInteger HOST_CODE('l', 'o', 'n', 'g')
#define kTypeUnitFloat HOST_CODE('U', 'n', 't', 'F')
#define kTypeBoolean HOST_CODE('b', 'o', 'o', 'l')
#define kTypeEnumerated HOST_CODE('e', 'n', 'u', 'm')
#define kTypeString HOST_CODE('T', 'E', 'X', 'T')
#define kTypeRawData HOST_CODE('t', 'd', 't', 'a')
#define kTypeReference HOST_CODE('o', 'b', 'j', ' ')
#define kTypeObject HOST_CODE('O', 'b', 'j', 'c')

typedef struct ReadDescriptorOpaque* ReadDescriptorToken;
typedef struct WriteDescriptorOpaque* WriteDescriptorToken;

/* Opens a descriptor handle for reading. keyArray lists the keys the module expects, ending in 0 (may be null).
   The keys come back in the descriptor's own order, also keys the array does not name. Null when the handle is
   not a descriptor. */
typedef ReadDescriptorToken (*OpenReadDescriptorProc)(HostHandle descriptor, const HostCode* keyArray);
/* Ends the reading: kHostNoError, or the first error of a get procedure of this token. */
typedef int16_t (*CloseReadDescriptorProc)(ReadDescriptorToken token);
/* The next key and its value's type; false when there is none left. */
typedef uint8_t (*GetKeyProc)(ReadDescriptorToken token, HostCode* key, HostCode* type, int32_t* flags);
/* The value of the key getKeyProc returned last; kHostWrongType when it has another type. */
typedef int16_t (*GetIntegerProc)(ReadDescriptorToken token, int32_t* value);
typedef int16_t (*GetUnitFloatProc)(ReadDescriptorToken token, HostCode* unit, double* value);
typedef int16_t (*GetBooleanProc)(ReadDescriptorToken token, uint8_t* value);
typedef int16_t (*GetEnumeratedProc)(ReadDescriptorToken token, HostCode* value);
/* A string into a buffer of `size` bytes, zero-terminated; kHostBadParameters when it does not fit. */
typedef int16_t (*GetStringProc)(ReadDescriptorToken token, char* buffer, int32_t size);
/* Raw data into a new handle that the module disposes. */
typedef int16_t (*GetDataProc)(ReadDescriptorToken token, HostHandle* data);

typedef struct ReadDescriptorProcs {
  int16_t readDescriptorProcsVersion; /* 1 */
  int16_t numReadDescriptorProcs;     /* 9 */
  OpenReadDescriptorProc openReadDescriptorProc;
  CloseReadDescriptorProc closeReadDescriptorProc;
  GetKeyProc getKeyProc;
  GetIntegerProc getIntegerProc;
  GetUnitFloatProc getUnitFloatProc;
  GetBooleanProc getBooleanProc;
  GetEnumeratedProc getEnumeratedProc;
  GetStringProc getStringProc;
  GetDataProc getDataProc;
} ReadDescriptorProcs;

typedef WriteDescriptorToken (*OpenWriteDescriptorProc)(void);
/* Ends the writing and hands the descriptor over as a new handle. */
typedef int16_t (*CloseWriteDescriptorProc)(WriteDescriptorToken token, HostHandle* descriptor);
typedef int16_t (*PutIntegerProc)(WriteDescriptorToken token, HostCode key, int32_t value);
typedef int16_t (*PutUnitFloatProc)(WriteDescriptorToken token, HostCode key, HostCode unit, const double* value);
typedef int16_t (*PutBooleanProc)(WriteDescriptorToken token, HostCode key, uint8_t value);
typedef int16_t (*PutEnumeratedProc)(WriteDescriptorToken token, HostCode key, HostCode type, HostCode value);
typedef int16_t (*PutStringProc)(WriteDescriptorToken token, HostCode key, const char* value);
typedef int16_t (*PutDataProc)(WriteDescriptorToken token, HostCode key, int32_t length, const void* data);

typedef struct WriteDescriptorProcs {
  int16_t writeDescriptorProcsVersion; /* 1 */
  int16_t numWriteDescriptorProcs;     /* 8 */
  OpenWriteDescriptorProc openWriteDescriptorProc;
  CloseWriteDescriptorProc closeWriteDescriptorProc;
  PutIntegerProc putIntegerProc;
  PutUnitFloatProc putUnitFloatProc;
  PutBooleanProc putBooleanProc;
  PutEnumeratedProc putEnumeratedProc;
  PutStringProc putStringProc;
  PutDataProc putDataProc;
} WriteDescriptorProcs;

/* playInfo: how the event was played. */
enum {
  kPlayDialogDontDisplay = 0, /* no dialog unless the module cannot do without one */
  kPlayDialogDisplay = 1,     /* show the dialog */
  kPlayDialogSilent = 2       /* never show a dialog */
};

typedef struct DescriptorParameters {
  int16_t descriptorParametersVersion; /* 1 */
  int16_t playInfo;
  /* Written by the module: how the host should record the event (0: as written). */
  int16_t recordInfo;
  /* On entry the played descriptor (null when none was played), which the module disposes through handleProcs
     when it has read it; on return null or the descriptor the module wrote (AsHandle or
     closeWriteDescriptorProc), which the host records with the event and then disposes. */
  HostHandle descriptor;
  WriteDescriptorProcs* writeDescriptorProcs;
  ReadDescriptorProcs* readDescriptorProcs;
} DescriptorParameters;

/* --- The filter record. */
enum { kErrorStringSize = 256 };
typedef struct FilterRecord {
  /* The host and this module. */
  SPBasicSuite* sSPBasic;
  SPPluginRef plugInRef;
  HostCode hostSig; /* 'VLHS' */

  /* The document and the target layer. */
  int16_t imageMode;
  int16_t depth; /* bits per sample: 8 or 16 */
  HostPoint16 imageSize;
  int16_t planes;     /* colour planes: 1 (grey) or 3 (RGB, Lab) */
  HostRect16 filterRect; /* the part to filter: the selection's bounding box, else the whole document */
  uint8_t haveMask;   /* a selection is served through maskData */
  uint8_t reserved1;
  int16_t inLayerPlanes;
  int16_t inTransparencyMask;  /* 1: the layer has a transparency plane to read */
  int16_t outLayerPlanes;
  int16_t outTransparencyMask; /* 1: the module may write the transparency plane */

  /* Memory: what the module needs besides the buffers the host serves, and what the host offers. */
  int32_t bufferSpace;
  int32_t maxSpace;

  /* The request. */
  HostRect16 inRect;
  int16_t inLoPlane;
  int16_t inHiPlane;
  HostRect16 outRect;
  int16_t outLoPlane;
  int16_t outHiPlane;
  HostRect16 maskRect;
  HostFixed inputRate; /* only 1.0 is served */
  HostFixed maskRate;  /* only 1.0 is served */
  int16_t inputPadding;
  int16_t maskPadding;

  /* What the host served. */
  void* inData;
  int32_t inRowBytes;
  int32_t inColumnBytes;
  int32_t inPlaneBytes;
  void* outData;
  int32_t outRowBytes;
  int32_t outColumnBytes;
  int32_t outPlaneBytes;
  void* maskData;
  int32_t maskRowBytes;

  /* Procedures. */
  TestAbortProc abortProc;
  ProgressProc progressProc;
  AdvanceStateProc advanceState;
  DisplayPixelsProc displayPixels;
  PropertyProcs* propertyProcs;
  HandleProcs* handleProcs;
  DescriptorParameters* descriptorParameters;

  /* Where a module that ends a call with kHostReportString has written why, for the host to give its user: a
     zero-terminated message of at most kErrorStringSize - 1 bytes (the host's buffer). */
  char* errorString;

  void* reserved[7];
} FilterRecord;

#ifdef __cplusplus
}
#endif

#endif
