/* How a module describes itself to the host without running code: its property list and its scripting
   terminology, carried as ELF sections of the module file, which the host reads from the file (never by loading
   it) and parses strictly: every length is checked against what follows, to the last byte, and a module whose
   resources do not parse is not offered.

   Sections: ".vlres.PIPL.<id>" holds the property list, ".vlres.AETE.<id>" a terminology, <id> its resource id in
   decimal (1 to 65535, no leading zeros). A module has exactly one property list; the terminology its 'hstm'
   property names must be there. A section holds the resource's bytes and nothing else.

   Resource form: every integer little-endian; a four-character code as a little-endian 32-bit number (its
   characters appear reversed in the file); a byte string is one length byte and that many characters; a C string
   is its characters and a zero byte.

   Property list: int16 1, int32 version 0, int32 property count, then each property: vendor code, key code, int32
   id 0, int32 length, then `length` bytes of data: the value padded with zero bytes to a multiple of 4 (a C string
   inside a value may itself be padded to a multiple of 4 first). Properties the host reads:
     '8BIM' 'kind'  code: '8BFM' filter, '8LIZ' automation module                       (required)
     '8BIM' 'name'  byte string: the menu name                                          (required)
     '8BIM' 'catg'  byte string: the menu category
     '8BIM' 'vers'  int32: the property list's version, major in the high 16 bits
     '8BIM' '8664'  C string: the name of the exported entry                           (required)
     '8BIM' 'mode'  16 bits, first byte's high bit first: bit m set when image mode m is supported
     '8BIM' 'hstm'  int32 version 0, class code, event code, int16 terminology id, C string scope (a string id)
     '8BIM' 'enbl'  C string: the enabling expression (decides alone when present)
     '8BIM' 'flly'  4 bytes, accepted and not used
     '8BIM' 'fici'  7 filter cases of 4 bytes: input handling, output handling, flags, 0
     '8BIM' 'prst'  int32: 1 keeps an automation module loaded from start to end (the host does so for all)
   Other properties are accepted when their lengths are right, and not used.

   Filter cases, in order: 1 flat image (a layer without transparency), 2 flat image with a selection, 3 floating
   selection, 4 editable transparency, 5 editable transparency with a selection, 6 protected transparency, 7
   protected transparency with a selection. Handling 0: the filter is not offered in that case; 1: straight data
   (other values are refused). Flags: kFilterCaseWorksWithBlankData (else a layer that is transparent everywhere
   is refused), kFilterCaseFiltersLayerMask (no layer masks here: not used), kFilterCaseWritesOutsideSelection
   (else the host keeps the pixels outside the selection and blends by the selection's partial values). Without
   'fici', every case is straight data with no flags.

   Enabling expression: integers, true, false, identifiers, ( ), !, ==, !=, <, <=, >, >=, &&, ||, and
   in (value, item, item, ...). Identifiers: PSHOP_ImageMode, PSHOP_ImageDepth, PSHOP_NumTargetChannels,
   PSHOP_HasActiveSelection and the mode names BitmapMode, GrayScaleMode, IndexedMode, RGBMode, CMYKMode,
   HSLMode, HSBMode, MultichannelMode, DuotoneMode, LabMode, Gray16Mode, RGB48Mode, Lab48Mode. Anything else is a
   parse error, which refuses the module.

   Terminology: int16 1, version bytes 1 and 0, int16 language, int16 script, int16 suite count, then each suite:
   byte strings name and description, suite code, int16 level, int16 version, int16 event count, the events, int16
   class count, the classes, int16 comparison count, the comparisons, int16 enumeration count, the enumerations.
     event: byte strings name and description, class code, id code, reply type code, byte string reply
            description, int16 reply flags, direct parameter type code, byte string direct parameter description,
            int16 direct parameter flags, int16 parameter count, then each parameter: byte string name, keyword
            code, type code, byte string description, int16 flags.
     class: byte string name, class code, byte string description, int16 property count, each property as an
            event's parameter, int16 element count, each element: type code, int16 key form count, the form codes.
     comparison: byte string name, code, byte string description.
     enumeration: type code, int16 item count, each item: byte string name, code, byte string description.

   A module exports its entry and no other symbol (the host refuses one that does), so that two modules loaded in
   one process never share one: build it with cmake's vl_add_host_module. */
#ifndef HOSTAPI_MODULE_RESOURCES_H
#define HOSTAPI_MODULE_RESOURCES_H

#include "hostapi/host_types.h"

#define HOST_PROPERTY_LIST_SECTION_PREFIX ".vlres.PIPL."
#define HOST_TERMINOLOGY_SECTION_PREFIX ".vlres.AETE."

/* Places a resource's bytes (a const array of bytes at file scope) in its section, e.g.
     HOST_RESOURCE(HOST_PROPERTY_LIST_SECTION(16001)) static const unsigned char kPropertyList[] = {...};
   The definition must be in a source of the module itself: an object file of a static library is only linked
   in when something uses it. */
#define HOST_PROPERTY_LIST_SECTION(id) HOST_RESOURCE_STRING_(.vlres.PIPL.id)
#define HOST_TERMINOLOGY_SECTION(id) HOST_RESOURCE_STRING_(.vlres.AETE.id)
/* The section attribute takes one string literal, not several to be joined. */
#define HOST_RESOURCE_STRING_(name) #name
#define HOST_RESOURCE(sectionName) __attribute__((section(sectionName), used, aligned(1)))

/* Marks the module's entry for export (with extern "C" in C++). */
#define HOST_MODULE_ENTRY __attribute__((visibility("default")))

#define kPropertyVendorHost HOST_CODE('8', 'B', 'I', 'M')
#define kPropertyKind HOST_CODE('k', 'i', 'n', 'd')
#define kPropertyName HOST_CODE('n', 'a', 'm', 'e')
#define kPropertyCategory HOST_CODE('c', 'a', 't', 'g')
#define kPropertyVersion HOST_CODE('v', 'e', 'r', 's')
#define kPropertyEntry HOST_CODE('8', '6', '6', '4')
#define kPropertyModes HOST_CODE('m', 'o', 'd', 'e')
#define kPropertyHasTerminology HOST_CODE('h', 's', 't', 'm')
#define kPropertyEnableInfo HOST_CODE('e', 'n', 'b', 'l')
#define kPropertyLayerSupport HOST_CODE('f', 'l', 'l', 'y')
#define kPropertyFilterCases HOST_CODE('f', 'i', 'c', 'i')
#define kPropertyPersistent HOST_CODE('p', 'r', 's', 't')

#define kModuleKindFilter HOST_CODE('8', 'B', 'F', 'M')
#define kModuleKindAutomation HOST_CODE('8', 'L', 'I', 'Z')

enum {
  kFilterCaseCount = 7,
  kFilterHandlingNone = 0,
  kFilterHandlingStraight = 1,
  kFilterCaseWorksWithBlankData = 0x02,
  kFilterCaseFiltersLayerMask = 0x04,
  kFilterCaseWritesOutsideSelection = 0x08
};

#endif
