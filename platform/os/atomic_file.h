// Writing a whole file so that it is never seen half-written: the bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the target. A crash or a full disk leaves the old file; a
// run killed half-way leaves a temporary file marked as the program's, which the next run removes.
#pragma once

#include <filesystem>
#include <string_view>

namespace vl::os {

// True when every byte reached the disk and the rename succeeded; on failure the target is unchanged and the
// temporary file removed.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The same for a file that must not exist yet: the finished temporary file is linked to the target name, which
// fails when the name is taken, so that no file appearing in between is ever overwritten. False, with the folder
// as it was, when the target exists or anything fails.
bool WriteNewFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vl::os
