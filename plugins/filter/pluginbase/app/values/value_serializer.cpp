/*
 * Carries values between their value maps and the hwv elements of a settings document, and does
 * the same for whole lists. CValueSerializer works on one value at a time through the two pointers
 * set before each call: Write needs only the value data, while Read also needs the definition for
 * the range, the XML key and the per-index flag. The list methods reuse one serializer and repoint
 * it for every item, so nothing carries over from one value to the next.
 */
#include "app/values/value_serializer.h"

#include <optional>

#include "app/values/sdk_value_list.h"
#include "app/values/text_helpers.h"
#include "app/values/xml_document.h"
#include "platform/text/decimal.h"

namespace {

// The kind is followed by the code's document number in decimal, so u"VM_" with the code "prBl"
// gives "VM_1886536300", as the writer test expects.
std::u16string ElementName(std::u16string_view kind, FourCharCode code) {
  std::u16string name(kind);
  AppendNumber(name, FourCCDocumentNumber(code));
  return name;
}

// Above the maximum becomes the maximum, then below the minimum the minimum: the minimum wins when the range is
// empty.
int32_t Clamp(int32_t value, const CSDKValue& definition) {
  // Example with minimum 0 and maximum -1: a value of 77 first drops to -1, then rises to 0.
  if (value > definition.GetMax()) value = definition.GetMax();
  if (value < definition.GetMin()) value = definition.GetMin();
  return value;
}

}  // namespace

bool CValueSerializer::Write(std::u16string& out) const {
  if (!valueData_) return false;
  const CSDKValueData::ValueMap& values = valueData_->GetValueMap();
  if (values.empty()) return true;
  const std::u16string element = ElementName(u"VM_", valueData_->GetCode());
  out += u"<hwv:" + element + u">";
  out += kLineEnd;
  out += u"<rdf:Seq>";
  out += kLineEnd;
  // Items are numbered from 1 in the map's order, not by index, so indices -1, 0 and 3 become _1,
  // _2 and _3. Read depends on these numbers having no gaps.
  int itemNumber = 1;
  for (const auto& [index, value] : values) {
    std::u16string item = u"_";
    AppendNumber(item, itemNumber++);
    out += u"<rdf:" + item + u">";
    AppendNumber(out, static_cast<int32_t>(index));
    out += u',';
    AppendNumber(out, value);
    out += u"</rdf:" + item + u">";
    out += kLineEnd;
  }
  out += u"</rdf:Seq>";
  out += kLineEnd;
  out += u"</hwv:" + element + u">";
  out += kLineEnd;
  return true;
}

bool CValueSerializer::Read(const std::u16string& document) {
  if (!valueData_ || !definition_) return false;
  const FourCharCode code = valueData_->GetCode();
  bool read = false;

  std::u16string text;
  bool found = XmlExtractElement(text, document, kValuePrefix, ElementName(u"V_", code));
  if (!found && !definition_->GetXmlKey().empty())
    found = XmlExtractElement(text, document, kValuePrefix, definition_->GetXmlKey());
  if (found) {
    valueData_->SetIndex(CSDKValueData::kCommonIndex);
    valueData_->SetValue(Clamp(vl::text::ParseDecimal(text), *definition_));
    read = true;
  }

  std::u16string sequence;
  if (XmlExtractElement(sequence, document, kValuePrefix, ElementName(u"VM_", code))) {
    std::optional<int32_t> commonItem;
    // Items are numbered in document order; each is looked for after the one before, so a long sequence is read in
    // one pass.
    size_t position = 0;
    for (int itemNumber = 1;; ++itemNumber) {
      std::u16string item, name = u"_";
      AppendNumber(name, itemNumber);
      // Reading stops at the first missing number, so a gap ends the sequence and any later items
      // are ignored.
      if (!XmlExtractNextElement(item, sequence, kRdfPrefix, name, position)) break;
      const size_t comma = item.find(u',');
      // An item without a comma is skipped but still uses up its number, so reading goes on with
      // the next one.
      if (comma == std::u16string::npos) continue;
      const int32_t index = vl::text::ParseDecimal(std::u16string_view(item).substr(0, comma));
      const int32_t value = Clamp(vl::text::ParseDecimal(std::u16string_view(item).substr(comma + 1)), *definition_);
      valueData_->SetIndex(index);
      valueData_->SetValue(value);
      // If several items have index -1, the last of them is kept.
      if (index == CSDKValueData::kCommonIndex) commonItem = value;
      read = true;
    }
    // Every item also moves the common value; the item written for index -1 is the common value that was saved.
    if (commonItem) valueData_->SetCommonValue(*commonItem);
  }

  // Without the per-index flag, everything read for indices other than the common one is dropped
  // here.
  if (!definition_->GetPerIndexFlag()) valueData_->KeepOnlyIndex(CSDKValueData::kCommonIndex);
  valueData_->SetIndex(CSDKValueData::kCommonIndex);
  return read;
}

bool CSDKValueDataList::WriteXml(std::u16string& out, const CSDKValueList* definitions, int32_t groupMask) {
  CValueSerializer serializer;
  for (CSDKValueData& value : items_) {
    // With a zero mask or no definitions, every value is written. A value is skipped only when its
    // definition is found and lies outside the mask, so a value without a definition is always
    // written.
    if (groupMask != 0 && definitions) {
      const CSDKValue* definition = definitions->FindByKey(value.GetCode());
      if (definition && !definition->IsInGroups(groupMask)) continue;
    }
    serializer.SetValueData(&value);
    serializer.Write(out);
  }
  return true;
}

bool CSDKValueDataList::ReadXml(const std::u16string& document, const CSDKValueList* definitions) {
  if (!definitions || definitions->empty()) return false;
  CValueSerializer serializer;
  bool read = false;
  for (const CSDKValue& definition : *definitions) {
    // The copy starts from the definition's own value data, so the entries read are laid over it
    // and the definition itself stays unchanged.
    CSDKValueData value(static_cast<const CSDKValueData&>(definition));
    serializer.SetValueData(&value);
    serializer.SetDefinition(&definition);
    if (serializer.Read(document)) {
      // Only values that the document holds are appended, after the items already in the list; no
      // existing item is replaced.
      items_.push_back(std::move(value));
      read = true;
    }
  }
  return read;
}

bool CSDKValueList::WriteXml(std::u16string& out) const {
  CValueSerializer serializer;
  for (const CSDKValue& value : items_) {
    serializer.SetValueData(const_cast<CSDKValue*>(&value));
    serializer.Write(out);
  }
  return true;
}

bool CSDKValueList::ReadXml(const std::u16string& document) {
  CValueSerializer serializer;
  bool read = false;
  for (CSDKValue& value : items_) {
    serializer.SetValueData(&value);
    serializer.SetDefinition(&value);
    // Read comes first in the expression so that every value is read even after an earlier one
    // succeeded; with read first, the short-circuit would skip the rest.
    read = serializer.Read(document) || read;
  }
  return read;
}
