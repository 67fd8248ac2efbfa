// One undo state: the values that changed to reach it (each with the value before the change and the names the
// history list shows), the time of its last change and the complete value list of that moment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/values/sdk_value_data.h"
#include "app/values/sdk_value_list.h"

class CHistoryValueData : public CSDKValueData {
 public:
  CHistoryValueData() = default;
  // A changed value: a copy of the new value, the value before the change, the parameter's and its group's names.
  CHistoryValueData(const CSDKValueData& newValue, int32_t previousValue, std::u16string_view name,
                    std::u16string_view groupName)
      : CSDKValueData(newValue), previousValue_(previousValue), name_(name), groupName_(groupName) {}

  virtual int32_t GetPreviousValue() const { return previousValue_; }
  virtual void SetPreviousValue(int32_t value) { previousValue_ = value; }
  virtual const std::u16string& GetName() const { return name_; }
  virtual void SetName(std::u16string_view text) { name_ = text; }
  virtual const std::u16string& GetGroupName() const { return groupName_; }
  virtual void SetGroupName(std::u16string_view text) { groupName_ = text; }

 private:
  int32_t previousValue_ = 0;
  std::u16string name_;
  std::u16string groupName_;
};

struct CHistoryEntry {
  std::vector<CHistoryValueData> changedValues;
  // Wall-clock milliseconds of the last change merged into this state.
  int64_t timeStamp = 0;
  CSDKValueDataList values;
};
