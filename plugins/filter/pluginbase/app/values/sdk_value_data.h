// The bare value of one four-character code: a current index and a value per index. Index -1 holds the common
// value; any other index reads the common value until it gets an entry of its own. Presets, undo states, the
// engine and the host adaptors all exchange values in this form.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/values/four_char_code.h"

using ValueIndex = int64_t;
// Opaque 64-bit entries kept per index. Nothing in the system fills them; they are carried along whole.
using ValueEntryList = std::vector<int64_t>;

class CSDKValueData {
 public:
  using ValueMap = std::map<ValueIndex, int32_t>;
  using EntryMap = std::map<ValueIndex, ValueEntryList>;

  static constexpr ValueIndex kCommonIndex = -1;

  // Code 0, current index -1, the common value 0.
  CSDKValueData();
  // Code, current index -1, the common value.
  CSDKValueData(FourCharCode code, int32_t commonValue);
  CSDKValueData(const CSDKValueData&) = default;
  // Takes over both maps: the source keeps its code and index but is left without any entry, not even -1.
  CSDKValueData(CSDKValueData&& other) noexcept;
  CSDKValueData& operator=(const CSDKValueData&) = default;
  CSDKValueData& operator=(CSDKValueData&&) noexcept = default;
  virtual ~CSDKValueData() = default;

  virtual FourCharCode GetCode() const { return code_; }
  virtual void SetCode(FourCharCode code) { code_ = code; }
  virtual ValueIndex GetIndex() const { return index_; }
  virtual void SetIndex(ValueIndex index) { index_ = index; }

  // Copies code, current index and both maps.
  virtual void Assign(const CSDKValueData& other);
  // Same values, same current index, same entry lists; the codes are not compared.
  virtual bool Equals(const CSDKValueData& other) const;

  virtual ValueIndex GetDefaultIndex() const { return kCommonIndex; }
  virtual bool IsDefaultIndex(ValueIndex index) const { return index == kCommonIndex; }

  virtual int32_t GetValue() const { return GetValueAt(index_); }
  // Sets the entry of the current index (when it is not -1) and always the common value.
  virtual void SetValue(int32_t value);
  virtual ValueMap& ValueMapRef() { return values_; }
  // Appends every index that has an entry, ascending.
  virtual void CollectIndices(std::vector<ValueIndex>& indices) const;
  virtual int32_t GetCommonValue() const { return GetValueAt(kCommonIndex); }
  virtual void SetCommonValue(int32_t value) { SetValueAt(kCommonIndex, value); }
  // The entry of the index; without one: 0 for -1, else the common value.
  virtual int32_t GetValueAt(ValueIndex index) const;
  // Gives the index an entry (from the common value; 0 for -1) when it has none, then reads it.
  virtual int32_t GetOrCreateValueAt(ValueIndex index);
  virtual void SetValueAt(ValueIndex index, int32_t value) { values_[index] = value; }
  // Gives an index other than -1 an entry holding the common value, when it has none.
  virtual void EnsureIndex(ValueIndex index);
  virtual void MaterializeIndex(ValueIndex index) { SetValueAt(index, GetOrCreateValueAt(index)); }
  virtual void EraseValueAt(ValueIndex index) { values_.erase(index); }
  // Leaves only the index, holding what it read before.
  virtual void KeepOnlyIndex(ValueIndex index);

  virtual const ValueEntryList* GetCurrentEntries() const { return GetEntriesAt(index_); }
  virtual const ValueEntryList* GetCommonEntries() const { return GetEntriesAt(kCommonIndex); }
  // The list of the index; without one: null for -1, else the common list.
  virtual const ValueEntryList* GetEntriesAt(ValueIndex index) const;
  virtual void AddEntry(int64_t entry) { AddEntryAt(index_, entry); }
  virtual void AddCommonEntry(int64_t entry) { AddEntryAt(kCommonIndex, entry); }
  virtual void AddEntryAt(ValueIndex index, int64_t entry) { entries_[index].push_back(entry); }
  virtual void RemoveEntry(int64_t entry) { RemoveEntryAt(index_, entry); }
  virtual void RemoveCommonEntry(int64_t entry) { RemoveEntryAt(kCommonIndex, entry); }
  // Removes the first equal element from the list of exactly that index; an emptied list stays.
  virtual void RemoveEntryAt(ValueIndex index, int64_t entry);
  virtual void EraseEntriesAt(ValueIndex index) { entries_.erase(index); }
  virtual void EraseIndex(ValueIndex index);

  const ValueMap& GetValueMap() const { return values_; }
  const EntryMap& GetEntryMap() const { return entries_; }

 private:
  FourCharCode code_ = 0;
  ValueIndex index_ = kCommonIndex;
  ValueMap values_;
  EntryMap entries_;
};
