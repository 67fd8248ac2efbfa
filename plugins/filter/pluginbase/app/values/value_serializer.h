// One value between its in-memory form and its document element: hwv:VM_<code> holding an RDF sequence of
// "index,value" items, the common value (index -1) first. Reading also accepts the single-value element
// hwv:V_<code> and, failing that, an element named by the definition's XML key; values are clamped to the range.
#pragma once

#include <string>

#include "app/values/sdk_value.h"
#include "app/values/sdk_value_data.h"

class CValueSerializer {
 public:
  CValueSerializer() = default;
  virtual ~CValueSerializer() = default;

  virtual CSDKValueData* GetValueData() const { return valueData_; }
  virtual void SetValueData(CSDKValueData* value) { valueData_ = value; }
  virtual const CSDKValue* GetDefinition() const { return definition_; }
  virtual void SetDefinition(const CSDKValue* definition) { definition_ = definition; }

  // Appends the value element; nothing for a value without any entry. False without value data.
  virtual bool Write(std::u16string& out) const;
  // Takes the value from the document; true when at least one value was read. False without value data or
  // definition. Leaves the current index at -1.
  virtual bool Read(const std::u16string& document);

 private:
  CSDKValueData* valueData_ = nullptr;
  const CSDKValue* definition_ = nullptr;
};
