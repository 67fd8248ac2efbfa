/*
 * Writes and reads a preset as one XML document: ID, Name, Group and Description elements around
 * the value list that the base class writes and reads. Writing first takes the id from the preset
 * selector's value when the preset holds one. Reading fills the values first, then the texts, and
 * replaces an id of 0.
 */
#include "app/preset.h"

#include "app/unique_counter.h"
#include "app/values/xml_document.h"
#include "platform/text/ascii.h"
#include "platform/text/decimal.h"

CPreset::CPreset(CPresetOwner* owner, std::u16string_view name, std::u16string_view group,
                 std::u16string_view description, const CSDKValueDataList* values)
    : owner_(owner), name_(name), group_(group), description_(description) {
  if (values) AssignValues(*values);
}

bool CPreset::WriteXml(std::u16string& out, const CSDKValueList* definitions, int32_t groupMask) {
  if (owner_) {
    // The value stored under the selector code in this preset's own values replaces whatever id
    // the preset had.
    if (const CSDKValueData* selector = FindByKey(owner_->GetPresetSelectorCode())) SetId(selector->GetValue());
  }
  AppendDocumentStart(out, kPresetNamespace);
  AppendNumberElement(out, u"ID", static_cast<int32_t>(GetId()));
  AppendTextElement(out, u"Name", name_);
  AppendTextElement(out, u"Group", group_);
  AppendTextElement(out, u"Description", description_);
  CSDKValueDataList::WriteXml(out, definitions, groupMask);
  AppendDocumentEnd(out);
  return true;
}

bool CPreset::ReadXml(const std::u16string& document, const CSDKValueList* definitions) {
  if (!CSDKValueDataList::ReadXml(document, definitions)) return false;
  std::u16string id;
  XmlExtractElement(id, document, kValuePrefix, u"ID");
  XmlExtractElement(name_, document, kValuePrefix, u"Name");
  XmlExtractElement(group_, document, kValuePrefix, u"Group");
  XmlExtractElement(description_, document, kValuePrefix, u"Description");
  SetId(vl::text::ParseDecimal(id));
  // An id of 0 counts as none; a file such as Soft12.hwv then gets 12.
  if (GetId() == 0) SetId(IdFromFileName());
  // The writer leaves U+0000 out of texts (a file ends at it): a name of nothing else would be written empty and
  // the preset never read again, so it counts as no name.
  return name_.find_first_not_of(u'\0') != std::u16string::npos;
}

int64_t CPreset::IdFromFileName() const {
  const std::u16string_view path = filePath_;
  if (path.size() >= 4 && vl::text::EqualsIgnoreAsciiCase(path.substr(path.size() - 4), u".hwv")) {
    size_t digitsStart = path.size() - 4;
    while (digitsStart > 0 && path[digitsStart - 1] >= u'0' && path[digitsStart - 1] <= u'9') --digitsStart;
    // With no digit before the extension, digitsStart stays at size - 4 and the counter supplies
    // the id.
    if (digitsStart < path.size() - 4)
      return vl::text::ParseDecimal(path.substr(digitsStart, path.size() - 4 - digitsStart));
  }
  return NextUniqueCounter();
}
