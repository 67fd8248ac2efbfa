// The compiled-in resources of the program: control images, icons, cursors and data files, looked up by type and
// numeric id or by type and name. Types are upper-case words: "PNG", "BITMAP", "ICON", "CURSOR", "XML".
// The entries are listed in resources/CMakeLists.txt (the artwork in artwork.cmake) and embedded at build time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vl::resources {

struct Resource {
  std::string_view type;
  int id = -1;            // -1 for a resource known by name
  std::string_view name;  // empty for a resource known by id
  std::span<const std::uint8_t> bytes;
  // The point of a cursor image that is the pointer position; 0, 0 for other resources.
  int hotspotX = 0;
  int hotspotY = 0;
};

// The resource, or null when there is none.
const Resource* FindResource(std::string_view type, int id);
const Resource* FindResource(std::string_view type, std::string_view name);
// Every resource, in the order listed.
std::span<const Resource> AllResources();

}  // namespace vl::resources
