// Rich text (RTF) read as plain text: the text of the document's body with paragraph and line breaks as line
// feeds and tabs as tabs; font, colour, style and picture groups and every "\*" destination are left out;
// escaped characters (\\, \{, \}, \'hh in code page 1252, \uN with its \ucN fallback characters) become the
// characters they name. Malformed input never fails: what can be read is returned.
#pragma once

#include <string>
#include <string_view>

namespace vl::ui {

std::u16string RtfToPlainText(std::string_view rtf);
// Whether the bytes start like a rich-text document ("{\rtf").
bool LooksLikeRtf(std::string_view text);

}  // namespace vl::ui
