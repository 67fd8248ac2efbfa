#include "app/values/xml_document.h"

#include "app/values/text_helpers.h"
#include "controls/base/text_tables.h"

namespace {

constexpr std::u16string_view kCDataStart = u"<![CDATA[";
constexpr std::u16string_view kCDataEnd = u"]]>";

// The description element is named by the text table ("Document"), so that it reads rdf:Document.
std::u16string_view DescriptionElement() { return T8[Text8::kDocument]; }

void AppendTag(std::u16string& out, std::u16string_view prefix, std::u16string_view name, bool closing) {
  out += closing ? u"</" : u"<";
  if (!prefix.empty()) {
    out += prefix;
    out += u':';
  }
  out += name;
  out += u'>';
}

}  // namespace

void AppendDocumentStart(std::u16string& out, std::u16string_view valueNamespace) {
  out += u"<rdf:RDF xmlns:rdf=\"";
  out += kRdfNamespace;
  out += u"\">";
  out += kLineEnd;
  out += u"<rdf:";
  out += DescriptionElement();
  out += u" rdf:about=\"\" xmlns:hwv=\"";
  out += valueNamespace;
  out += u"\">";
  out += kLineEnd;
}

void AppendDocumentEnd(std::u16string& out) {
  AppendTag(out, kRdfPrefix, DescriptionElement(), true);
  AppendTag(out, kRdfPrefix, u"RDF", true);
}

void AppendNumberElement(std::u16string& out, std::u16string_view name, int32_t value) {
  AppendTag(out, kValuePrefix, name, false);
  AppendNumber(out, value);
  AppendTag(out, kValuePrefix, name, true);
  out += kLineEnd;
}

void AppendTextElement(std::u16string& out, std::u16string_view name, std::u16string_view text) {
  AppendTag(out, kValuePrefix, name, false);
  out += kCDataStart;
  for (size_t start = 0;;) {
    const size_t end = text.find(kCDataEnd, start);
    if (end == std::u16string_view::npos) {
      out += text.substr(start);
      break;
    }
    out += text.substr(start, end - start);
    out += u"]] >";
    start = end + kCDataEnd.size();
  }
  out += kCDataEnd;
  AppendTag(out, kValuePrefix, name, true);
  out += kLineEnd;
}

bool XmlExtractElement(std::u16string& out, std::u16string_view document, std::u16string_view prefix,
                       std::u16string_view name) {
  std::u16string open, close;
  AppendTag(open, prefix, name, false);
  AppendTag(close, prefix, name, true);
  const size_t openAt = document.find(open);
  const size_t closeAt = document.find(close);
  if (openAt == std::u16string_view::npos || closeAt == std::u16string_view::npos) return false;
  const size_t contentStart = openAt + open.size();
  if (closeAt < contentStart) return false;
  const std::u16string_view content = document.substr(contentStart, closeAt - contentStart);
  const size_t cdataAt = content.find(kCDataStart);
  const size_t cdataEnd = content.find(kCDataEnd);
  if (cdataAt != std::u16string_view::npos && cdataEnd != std::u16string_view::npos &&
      cdataEnd >= cdataAt + kCDataStart.size()) {
    const size_t textStart = cdataAt + kCDataStart.size();
    out.assign(content.substr(textStart, cdataEnd - textStart));
  } else {
    out.assign(content);
  }
  return true;
}
