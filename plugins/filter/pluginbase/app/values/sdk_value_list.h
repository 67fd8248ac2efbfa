// Lists of values: bare values with an id (the base of presets and undo states) and definitions with their
// values (the session's parameters, the preferences, the engine's internal table). Lists own their elements by
// value; copying a list copies every element. Searches by code take the first match from the front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/values/sdk_value.h"
#include "app/values/sdk_value_data.h"

template <typename T>
class TSDKValueList {
 public:
  std::vector<T>& Items() { return items_; }
  const std::vector<T>& Items() const { return items_; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  // The first element whose code equals, or null. Pointers stay valid until the list changes.
  T* FindByKey(FourCharCode code) {
    for (T& item : items_)
      if (item.GetCode() == code) return &item;
    return nullptr;
  }
  const T* FindByKey(FourCharCode code) const { return const_cast<TSDKValueList*>(this)->FindByKey(code); }

 protected:
  std::vector<T> items_;
};

class CSDKValueList;

class CSDKValueDataList : public TSDKValueList<CSDKValueData> {
 public:
  CSDKValueDataList() = default;
  CSDKValueDataList(const CSDKValueDataList&) = default;
  CSDKValueDataList(CSDKValueDataList&&) noexcept = default;
  CSDKValueDataList& operator=(const CSDKValueDataList&) = default;
  CSDKValueDataList& operator=(CSDKValueDataList&&) noexcept = default;
  virtual ~CSDKValueDataList() = default;

  virtual int64_t GetId() const { return id_; }
  virtual void SetId(int64_t id) { id_ = id; }
  // Appends one value element per value that the group mask selects (mask 0: all). A value whose code has no
  // definition is always written. Always true.
  virtual bool WriteXml(std::u16string& out, const CSDKValueList* definitions, int32_t groupMask);
  // Appends, for each definition in order, the value the document holds for it (indices the document lacks keep
  // the definition's values). False when nothing was read, or without definitions; the list is not cleared.
  virtual bool ReadXml(const std::u16string& document, const CSDKValueList* definitions);

  // Copies the other list's values and its id.
  void Assign(const CSDKValueDataList& other) { *this = other; }
  // Copies the other list's values; the id stays.
  void AssignValues(const CSDKValueDataList& other) { items_ = other.items_; }
  // Replaces the values by the bare values of the definitions, in order; the id stays.
  void AssignFromValues(const CSDKValueList& definitions);
  void Append(const CSDKValueData& value) { items_.push_back(value); }
  void Clear() { items_.clear(); }

 private:
  int64_t id_ = 0;
};

class CSDKValueList : public TSDKValueList<CSDKValue> {
 public:
  CSDKValueList() = default;
  CSDKValueList(const CSDKValueList&) = default;
  CSDKValueList(CSDKValueList&&) noexcept = default;
  CSDKValueList& operator=(const CSDKValueList&) = default;
  CSDKValueList& operator=(CSDKValueList&&) noexcept = default;
  virtual ~CSDKValueList() = default;

  // Every element in order, without mask. Always true.
  virtual bool WriteXml(std::u16string& out) const;
  // Reads every element in place; elements the document lacks keep their values. True when one was read.
  virtual bool ReadXml(const std::u16string& document);

  void Clear() { items_.clear(); }
  void Assign(const CSDKValueList& other) { items_ = other.items_; }
  void Append(const CSDKValue& definition) { items_.push_back(definition); }

  // The plain value of the first element with the code; INT32_MAX when absent.
  int32_t GetValueById(FourCharCode code) const;
  // The value at the index, giving the index an entry first; INT32_MAX when absent.
  int32_t GetValueByIdAt(ValueIndex index, FourCharCode code);
  // value x step x scale / 100 in single precision, truncated; 0 when the code is absent.
  int32_t GetScaledValueAt(ValueIndex index, FourCharCode code);
  // Sets the plain value when it lies within [min, max]; otherwise, or for an absent code, nothing changes.
  void SetValueById(FourCharCode code, int32_t value);
};

// Engine units: scale x step x value / 100 in 32-bit integer arithmetic, truncating toward zero. The value is the
// current one when useCurrent is set, else the one at the index.
int32_t GetScaledValue(const CSDKValueData& value, const CSDKValue& definition, bool useCurrent, ValueIndex index);
// GetScaledValue of the code found in both lists; 0 when either lacks it.
int32_t GetScaledParameterValue(FourCharCode code, const CSDKValueDataList& values, const CSDKValueList& definitions,
                                bool useCurrent, ValueIndex index);
// The engine value moved onto the 16-bit hue circle: t - 4608, plus 65535 when negative.
int32_t GetScaledHueValue(const CSDKValueData& value, const CSDKValue& definition, ValueIndex index);
