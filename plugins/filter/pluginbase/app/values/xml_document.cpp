#include "app/values/xml_document.h"

#include <algorithm>
#include <cstddef>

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

// The first needle at or after from that is not inside a CDATA section: user texts are written as CDATA and may
// hold anything, tags included. A section start without an end is plain text, as it always was.
size_t FindOutsideCData(std::u16string_view text, std::u16string_view needle, size_t from) {
  // Every character is looked at a bounded number of times, so a long document costs linear time however often a
  // running position asks again.
  constexpr size_t npos = std::u16string_view::npos;
  size_t position = from;
  size_t found = text.find(needle, position);
  while (found != npos) {
    const size_t cdataBefore = text.substr(position, found - position).find(kCDataStart);
    if (cdataBefore == npos) return found;
    const size_t cdataAt = position + cdataBefore;
    const size_t cdataEnd = text.find(kCDataEnd, cdataAt + kCDataStart.size());
    if (cdataEnd == npos) return found;
    position = cdataEnd + kCDataEnd.size();
    if (position > found) found = text.find(needle, position);
  }
  return npos;
}

// The content between an opening tag at or after from and the first closing tag after it, both outside CDATA.
bool FindElement(std::u16string_view document, std::u16string_view prefix, std::u16string_view name, size_t from,
                 bool closingAfterOpening, std::u16string_view& content, size_t& end) {
  std::u16string open, close;
  AppendTag(open, prefix, name, false);
  AppendTag(close, prefix, name, true);
  const size_t openAt = FindOutsideCData(document, open, from);
  if (openAt == std::u16string_view::npos) return false;
  const size_t contentStart = openAt + open.size();
  const size_t closeAt = FindOutsideCData(document, close, closingAfterOpening ? contentStart : from);
  if (closeAt == std::u16string_view::npos || closeAt < contentStart) return false;
  content = document.substr(contentStart, closeAt - contentStart);
  end = closeAt + close.size();
  return true;
}

void AssignElementText(std::u16string& out, std::u16string_view content) {
  const size_t cdataAt = content.find(kCDataStart);
  const size_t cdataEnd = content.find(kCDataEnd);
  if (cdataAt != std::u16string_view::npos && cdataEnd != std::u16string_view::npos &&
      cdataEnd >= cdataAt + kCDataStart.size()) {
    const size_t textStart = cdataAt + kCDataStart.size();
    out.assign(content.substr(textStart, cdataEnd - textStart));
  } else {
    out.assign(content);
  }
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

bool IsDamagedDocument(std::u16string_view document) {
  if (document.find(u"<hwv:") == std::u16string_view::npos) return true;
  return document.find(u"<rdf:RDF") != std::u16string_view::npos &&
         document.find(u"</rdf:RDF>") == std::u16string_view::npos;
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
  // A U+0000 would end the document when it is read back as text. It goes first: leaving it out can join a
  // "]]>" that the section must not hold.
  std::u16string kept(text);
  kept.erase(std::remove(kept.begin(), kept.end(), u'\0'), kept.end());
  const std::u16string_view rest = kept;
  for (size_t start = 0;;) {
    const size_t end = rest.find(kCDataEnd, start);
    if (end == std::u16string_view::npos) {
      out += rest.substr(start);
      break;
    }
    out += rest.substr(start, end - start);
    out += u"]] >";
    start = end + kCDataEnd.size();
  }
  out += kCDataEnd;
  AppendTag(out, kValuePrefix, name, true);
  out += kLineEnd;
}

bool XmlExtractElement(std::u16string& out, std::u16string_view document, std::u16string_view prefix,
                       std::u16string_view name) {
  std::u16string_view content;
  size_t end = 0;
  if (!FindElement(document, prefix, name, 0, false, content, end)) return false;
  AssignElementText(out, content);
  return true;
}

bool XmlExtractNextElement(std::u16string& out, std::u16string_view document, std::u16string_view prefix,
                           std::u16string_view name, size_t& position) {
  std::u16string_view content;
  size_t end = 0;
  if (!FindElement(document, prefix, name, position, true, content, end)) return false;
  AssignElementText(out, content);
  position = end;
  return true;
}
