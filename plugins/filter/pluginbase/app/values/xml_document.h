// The fixed layout of the system's settings documents (presets, last-used values, preferences): an RDF root, a
// description element, header elements and value elements, one per line, CR LF line ends, no indentation. Reading
// does not parse XML: it searches for tag strings in plain text, which keeps it tolerant of anything around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::u16string_view kRdfNamespace = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::u16string_view kPresetNamespace = u"http://www.quillmoren.com/VL/2.0/filter/";
inline constexpr std::u16string_view kPreferencesNamespace = u"http://www.quillmoren.com/VL/2.0/prefs/";
inline constexpr std::u16string_view kRdfPrefix = u"rdf";
inline constexpr std::u16string_view kValuePrefix = u"hwv";
inline constexpr std::u16string_view kLineEnd = u"\r\n";

// The root and description opening tags, each on its own line, with the namespace of the hwv elements.
void AppendDocumentStart(std::u16string& out, std::u16string_view valueNamespace);
// The two closing tags, with no line break between or after them.
void AppendDocumentEnd(std::u16string& out);
// <hwv:name>value</hwv:name> and CR LF.
void AppendNumberElement(std::u16string& out, std::u16string_view name, int32_t value);
// <hwv:name><![CDATA[text]]></hwv:name> and CR LF. A "]]>" inside the text would end the section early, so it is
// written as "]] >"; U+0000 is left out.
void AppendTextElement(std::u16string& out, std::u16string_view name, std::u16string_view text);

// True for text that is no settings document: one without any value element, or one that opens the RDF root but
// never closes it (written by the system and cut short). Value elements without the root around them are a
// document, read as they stand.
bool IsDamagedDocument(std::u16string_view document);

// The text of the first element prefix:name of the document (name alone with an empty prefix): the first opening
// and the first closing tag, the content between them, and of that the first CDATA section when there is one. Tags
// inside CDATA sections are text, never tags. Entities are not decoded. False, and out unchanged, when either tag is
// missing or the closing tag comes first.
bool XmlExtractElement(std::u16string& out, std::u16string_view document, std::u16string_view prefix,
                       std::u16string_view name);

// The same for the first element at or after position whose closing tag follows its opening tag; position moves past
// the closing tag, so that a sequence of elements is read in one pass.
bool XmlExtractNextElement(std::u16string& out, std::u16string_view document, std::u16string_view prefix,
                           std::u16string_view name, size_t& position);
