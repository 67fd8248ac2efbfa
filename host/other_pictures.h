// Whether an image file holds pictures beside the one a document opens from it: the further pages of a TIFF, the
// further frames of an animated PNG. A layer saved over such a file would take them all with it.
#pragma once

#include <filesystem>

namespace vl::host {

bool HoldsOtherPictures(const std::filesystem::path& file);

}  // namespace vl::host
