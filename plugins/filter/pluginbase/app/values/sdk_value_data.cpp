/*
 * Stores one code's integer value per index, with index -1 as the common value, plus a list of
 * 64-bit entries per index. Reads of an index without an entry fall back to the common value, or
 * to 0 or null for -1 itself. Writes and EnsureIndex give an index its own entry, and from then on
 * it no longer follows the common value. SetValue writes both the current index and the common
 * value, and EraseIndex drops an index from both maps.
 */
#include "app/values/sdk_value_data.h"

#include <algorithm>
#include <utility>

// Seeding -1 with 0 means a freshly built value always holds a common entry.
CSDKValueData::CSDKValueData() : values_{{kCommonIndex, 0}} {}

CSDKValueData::CSDKValueData(FourCharCode code, int32_t commonValue)
    : code_(code), values_{{kCommonIndex, commonValue}} {}

// std::exchange leaves both source maps empty, so a later read of -1 on the source falls back to
// 0.
CSDKValueData::CSDKValueData(CSDKValueData&& other) noexcept
    : code_(other.code_),
      index_(other.index_),
      values_(std::exchange(other.values_, {})),
      entries_(std::exchange(other.entries_, {})) {}

void CSDKValueData::Assign(const CSDKValueData& other) {
  if (this == &other) return;
  code_ = other.code_;
  index_ = other.index_;
  values_ = other.values_;
  entries_ = other.entries_;
}

bool CSDKValueData::Equals(const CSDKValueData& other) const {
  // The ordered maps compare pairwise in ascending index order, which is the comparison the model defines.
  return values_ == other.values_ && index_ == other.index_ && entries_ == other.entries_;
}

void CSDKValueData::SetValue(int32_t value) {
  // With current index 2 and {-1:30}, SetValue(7) gives {-1:7, 2:7}; with index -1 only the common
  // entry is written.
  if (index_ != kCommonIndex) SetValueAt(index_, value);
  SetValueAt(kCommonIndex, value);
}

void CSDKValueData::CollectIndices(std::vector<ValueIndex>& indices) const {
  // Appends without clearing the vector; std::map iteration makes the order ascending.
  for (const auto& entry : values_) indices.push_back(entry.first);
}

int32_t CSDKValueData::GetValueAt(ValueIndex index) const {
  if (const auto found = values_.find(index); found != values_.end()) return found->second;
  if (index == kCommonIndex) return 0;
  // GetCommonValue reads -1 through this same method, and that branch ends at the 0 above. So
  // {-1:30} reads 30 at index 5, and an empty map reads 0 everywhere.
  return GetCommonValue();
}

int32_t CSDKValueData::GetOrCreateValueAt(ValueIndex index) {
  EnsureIndex(index);
  // try_emplace inserts 0 only when -1 is missing, so an existing common value is not overwritten.
  if (index == kCommonIndex) return values_.try_emplace(kCommonIndex, 0).first->second;
  // EnsureIndex has just created the entry, so operator[] finds it rather than inserting 0.
  return values_[index];
}

void CSDKValueData::EnsureIndex(ValueIndex index) {
  if (index == kCommonIndex || values_.contains(index)) return;
  values_[index] = GetCommonValue();
}

void CSDKValueData::KeepOnlyIndex(ValueIndex index) {
  // The read must come before clear(), because after clear() the fallback to the common value is
  // gone.
  const int32_t value = GetOrCreateValueAt(index);
  values_.clear();
  values_[index] = value;
}

const ValueEntryList* CSDKValueData::GetEntriesAt(ValueIndex index) const {
  // The pointer refers into the std::map and stays valid until that index's list is erased.
  if (const auto found = entries_.find(index); found != entries_.end()) return &found->second;
  if (index == kCommonIndex) return nullptr;
  return GetCommonEntries();
}

void CSDKValueData::RemoveEntryAt(ValueIndex index, int64_t entry) {
  const auto found = entries_.find(index);
  if (found == entries_.end()) return;
  ValueEntryList& list = found->second;
  // Only the first equal element goes. Unlike GetEntriesAt, there is no fallback to the common
  // list.
  if (const auto element = std::find(list.begin(), list.end(), entry); element != list.end()) list.erase(element);
}

void CSDKValueData::EraseIndex(ValueIndex index) {
  // Erasing -1 this way makes later reads of -1 return 0 and its list null.
  EraseValueAt(index);
  EraseEntriesAt(index);
}
