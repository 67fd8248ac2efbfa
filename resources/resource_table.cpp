// Lookup in the embedded table. The table is small (tens of entries), so a linear search is enough.
#include "resources/resource_table.h"

namespace vl::resources {

namespace detail {
extern const Resource kResourceTable[];
extern const std::size_t kResourceCount;
}  // namespace detail

std::span<const Resource> AllResources() { return {detail::kResourceTable, detail::kResourceCount}; }

const Resource* FindResource(std::string_view type, int id) {
  for (const Resource& resource : AllResources()) {
    if (resource.id == id && resource.id >= 0 && resource.type == type) return &resource;
  }
  return nullptr;
}

const Resource* FindResource(std::string_view type, std::string_view name) {
  if (name.empty()) return nullptr;
  for (const Resource& resource : AllResources()) {
    if (resource.name == name && resource.type == type) return &resource;
  }
  return nullptr;
}

}  // namespace vl::resources
