// The eight built-in presets of the filter: a default, three smoothing strengths and four enhancement looks. They
// are recreated at every preset load that includes them and never written to a file.
#pragma once

#include <string_view>

class CPresetOwner;

// Appends the built-in presets, listed under the group, to the owner's presets.
void DefineBuiltInPresetTable(CPresetOwner& owner, std::u16string_view group);
