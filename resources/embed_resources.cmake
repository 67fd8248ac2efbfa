# Writes the C++ source of the resource table from a manifest of lines "type|id or name|file|hotspot x|hotspot y".
# Run with -DMANIFEST=<file> -DOUTPUT=<file>.
file(STRINGS "${MANIFEST}" entries)
set(arrays "")
set(rows "")
set(index 0)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 type)
  list(GET fields 1 key)
  list(GET fields 2 path)
  list(GET fields 3 hotspot_x)
  list(GET fields 4 hotspot_y)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # A zero-length array is not C++; an empty file gets one unused byte and size 0.
  if(size EQUAL 0)
    set(bytes "0")
  endif()
  string(APPEND arrays "alignas(8) const std::uint8_t kData${index}[] = {${bytes}};\n")
  if(key MATCHES "^[0-9]+$")
    set(id ${key})
    set(name "")
  else()
    set(id -1)
    set(name "${key}")
  endif()
  string(APPEND rows "    {\"${type}\", ${id}, \"${name}\", {kData${index}, ${size}}, ${hotspot_x}, ${hotspot_y}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(rows "    {},\n")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from the resource manifest by embed_resources.cmake; do not edit.
#include <cstddef>
#include <cstdint>

#include \"resources/resource_table.h\"

namespace vl::resources::detail {

namespace {
${arrays}}  // namespace

extern const Resource kResourceTable[];
extern const std::size_t kResourceCount;
const Resource kResourceTable[] = {
${rows}};
const std::size_t kResourceCount = ${index};

}  // namespace vl::resources::detail
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
