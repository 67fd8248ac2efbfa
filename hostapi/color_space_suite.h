/* "Photoshop ColorSpace Suite for Plug-ins" version 1: converts colours between the document's RGB and Lab in
   the host's colour management (sRGB; CIE Lab with D50 white, relative colorimetric intent).

   A colour is four samples; sample 0 is unused (left as it is), samples 1 to 3 hold R, G, B or L, a, b.
   8 bits: R, G, B 0..255; L 0..255 for 0..100, a and b 0..255 with 128 for 0 (one unit per step).
   16 bits: the host's 16-bit range: R, G, B 0..32768; L 0..32768 for 0..100, a and b 0..32768 with 16384 for 0
   (128 steps per unit). Values outside the range give kHostBadParameters and convert nothing. */
#ifndef HOSTAPI_COLOR_SPACE_SUITE_H
#define HOSTAPI_COLOR_SPACE_SUITE_H

#include "hostapi/host_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kColorSpaceSuite "Photoshop ColorSpace Suite for Plug-ins"
#define kColorSpaceSuiteVersion1 1

/* Colour spaces the suite converts between; any other pair gives kHostUnsupported. */
enum { kColorSpaceRGB = 0, kColorSpaceLab = 3 };

typedef uint8_t HostColor8[4];
typedef uint16_t HostColor16[4];

typedef struct ColorSpaceSuite {
  /* Converts `count` colours in place from one space to the other (the same space: unchanged). */
  int32_t (*Convert8)(int32_t inputSpace, int32_t outputSpace, HostColor8* colors, int32_t count);
  int32_t (*Convert16)(int32_t inputSpace, int32_t outputSpace, HostColor16* colors, int32_t count);
} ColorSpaceSuite;

#ifdef __cplusplus
}
#endif

#endif
