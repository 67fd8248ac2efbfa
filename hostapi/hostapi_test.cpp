// The interface headers compile as C and as C++ with one layout, and the resource writer produces the resource form
// byte for byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "hostapi/action_suites.h"
#include "hostapi/automation.h"
#include "hostapi/color_space_suite.h"
#include "hostapi/filter_record.h"
#include "hostapi/module_resources.h"
#include "hostapi/resource_writer.h"
#include "hostapi/sp_suites.h"
#include "hostapi/testing/layout_probe.h"
#include "hostapi/window_script_suite.h"

namespace {

// Each (type, field) pair of the shared list becomes the field's name, its type's size and its
// offset. layout_in_c.c expands the same list with the same macro, so the C and C++ tables hold
// the same entries in the same order.
#define HOSTAPI_PROBE(type, field) {#type "." #field, sizeof(type), offsetof(type, field)},
const HostApiLayoutEntry kLayoutInCxx[] = {HOSTAPI_LAYOUT_FIELDS(HOSTAPI_PROBE)};

TEST(HostApiTest, RecordsHaveOneLayoutInCAndCxx) {
  std::size_t count = 0;
  const HostApiLayoutEntry* inC = HostApiLayoutInC(&count);
  // The count is checked first so that the loop never reads past the shorter table.
  ASSERT_EQ(count, std::size(kLayoutInCxx));
  for (std::size_t index = 0; index < count; ++index) {
    // Attaches the field's name to any failure inside this iteration.
    SCOPED_TRACE(kLayoutInCxx[index].name);
    EXPECT_STREQ(inC[index].name, kLayoutInCxx[index].name);
    EXPECT_EQ(inC[index].size, kLayoutInCxx[index].size);
    EXPECT_EQ(inC[index].offset, kLayoutInCxx[index].offset);
  }
}

// Compile-time checks that the first character lands in the most significant byte, for HOST_CODE
// and for codes defined through it.
TEST(HostApiTest, CodesPackTheFirstCharacterHighest) {
  static_assert(HOST_CODE('8', 'B', 'I', 'M') == 0x3842494Du);
  static_assert(kEventAll == 0x416C6C20u && kEventIdle == 0x49646C65u && kHostErrorParm == 0x5061726Du);
}

// Constexpr so that BuildResource can run it at compile time. It writes a property list header
// (word 1, version 0, count 2) and then two properties, each closed by EndProperty.
constexpr void WriteSample(hostapi::ResourceWriter& out) {
  out.Int16(1);
  out.Int32(0);
  out.Int32(2);
  auto name = out.BeginProperty("8BIM", "name");
  out.ByteString("Tiny");
  out.EndProperty(name);
  auto scope = out.BeginProperty("8BIM", "hstm");
  out.Int16(16001);
  out.CString("ab");
  out.EndProperty(scope);
}

// Traced: "Tiny" is 1 length byte and 4 characters, 5 bytes padded to 8. 16001 is 0x3E81, written
// low byte first as 0x81 0x3E, and "ab" with its zero adds 3 bytes: 5 again, padded to 8. The
// vendor and key codes appear reversed because they are written as little-endian 32-bit numbers.
TEST(HostApiTest, ResourceWriterPadsPropertiesAndReversesCodes) {
  constexpr auto bytes = hostapi::BuildResource<WriteSample>();
  const std::vector<std::uint8_t> expected = {
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,              // word 1, version 0, count 2
      'M', 'I', 'B', '8', 'e', 'm', 'a', 'n', 0, 0, 0, 0, 8, 0, 0, 0,           // vendor, key, id, length 8
      4, 'T', 'i', 'n', 'y', 0, 0, 0,                                           // byte string and its padding
      'M', 'I', 'B', '8', 'm', 't', 's', 'h', 0, 0, 0, 0, 8, 0, 0, 0,           // length 8 again
      0x81, 0x3E, 'a', 'b', 0, 0, 0, 0};                                        // 16001, "ab" and padding
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
}

}  // namespace
