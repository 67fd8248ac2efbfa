// A value together with its definition: range, engine scale, default, control kind, labels, the XML key that
// documents may use for it, its place in the parameter tree and the flags word of its group memberships.
// Parameters, preferences, window-state values and the engine's internal settings are all of this kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/values/sdk_value_data.h"

// Control kinds, as the filter window's value formatter and the controls read them.
enum ValueKind : int32_t {
  kValueKindNumber = 0,      // plain number; with the range 0..1 an on/off switch
  kValueKindPercent = 1,     // shown with a "%" suffix
  kValueKindSigned = 2,      // centred on 0, positive values shown with a "+"
  kValueKindPercentAlt = 3,  // like 1; no table uses it
  kValueKindChoice = 4,      // the value is an index into the choice labels
};

// Levels in the parameter tree.
enum ValueLevel : int32_t {
  kValueLevelRoot = 0,   // the preset selector and every preference
  kValueLevelGroup = 1,  // group headers and values outside any group
  kValueLevelParameter = 2,
};

// Group masks for CSDKValue::IsInGroups. The low 16 bits of a flags word are memberships, bit 16+k excludes
// the value from group 2^k.
enum ValueGroup : int32_t {
  kGroupPresets = 0x1,
  kGroupLastUsed = 0x2,
  kGroupScript = 0x4,
  kGroupUndo = 0x10,
  kGroupRefresh = 0x40,
  kGroupBracketing = 0x80,
  // Values outside the undo group that the history keeps equal to their live value in every state.
  kExcludeKeepInAllStates = 0x100000,
};

constexpr FourCharCode kNoParentGroup = -1;

class CSDKValue : public CSDKValueData {
 public:
  // Code 0, common value 0, integers 0, empty texts, level -1, parent group -1, reserved -1.
  CSDKValue();
  // The definition constructor every table uses; the default becomes the common value, even outside the range.
  CSDKValue(FourCharCode code, std::u16string_view name, std::u16string_view displayName,
            std::u16string_view description, int32_t min, int32_t max, int32_t defaultValue, int32_t step,
            int32_t scale, int32_t kind, int32_t level, FourCharCode parentGroup, int64_t reserved,
            std::u16string_view xmlKey, bool perIndex);
  CSDKValue(const CSDKValue&) = default;
  CSDKValue(CSDKValue&&) noexcept = default;
  CSDKValue& operator=(const CSDKValue&) = default;
  CSDKValue& operator=(CSDKValue&&) noexcept = default;
  ~CSDKValue() override = default;

  virtual int32_t GetMin() const { return min_; }
  virtual void SetMin(int32_t value) { min_ = value; }
  virtual int32_t GetMax() const { return max_; }
  virtual void SetMax(int32_t value) { max_ = value; }
  virtual int32_t GetStep() const { return step_; }
  virtual void SetStep(int32_t value) { step_ = value; }
  virtual int32_t GetScale() const { return scale_; }
  virtual void SetScale(int32_t value) { scale_ = value; }
  virtual int32_t GetDefault() const { return default_; }
  virtual void SetDefault(int32_t value) { default_ = value; }
  virtual int32_t GetKind() const { return kind_; }
  virtual void SetKind(int32_t value) { kind_ = value; }

  virtual const std::u16string& GetName() const { return name_; }
  virtual void SetName(std::u16string_view text) { name_ = text; }
  virtual const std::u16string& GetXmlKey() const { return xmlKey_; }
  virtual void SetXmlKey(std::u16string_view text) { xmlKey_ = text; }
  virtual const std::u16string& GetDisplayName() const { return displayName_; }
  virtual void SetDisplayName(std::u16string_view text) { displayName_ = text; }
  virtual const std::u16string& GetDescription() const { return description_; }
  virtual void SetDescription(std::u16string_view text) { description_ = text; }

  virtual int32_t GetLevel() const { return level_; }
  virtual void SetLevel(int32_t value) { level_ = value; }
  virtual FourCharCode GetParentGroup() const { return parentGroup_; }
  virtual void SetParentGroup(FourCharCode value) { parentGroup_ = value; }
  virtual int64_t GetReserved() const { return reserved_; }
  virtual void SetReserved(int64_t value) { reserved_ = value; }
  virtual int32_t GetFlags() const { return flags_; }
  // Replaces the whole word: the last call wins.
  virtual void SetFlags(int32_t value) { flags_ = value; }
  virtual bool GetPerIndexFlag() const { return perIndex_; }
  virtual void SetPerIndexFlag(bool value) { perIndex_ = value; }

  // External storage: while set, GetValue and SetValue use only that int (not owned), so that a control can
  // edit a plain int through the definition's range and texts.
  virtual int32_t* GetValueStorage() const { return storage_; }
  virtual void SetValueStorage(int32_t* storage) { storage_ = storage; }
  int32_t GetValue() const override { return storage_ ? *storage_ : CSDKValueData::GetValue(); }
  void SetValue(int32_t value) override {
    if (storage_) {
      *storage_ = value;
    } else {
      CSDKValueData::SetValue(value);
    }
  }

  // Sets the current-index value and the common value to the default.
  virtual void ResetToDefault() { SetValue(GetDefault()); }
  using CSDKValueData::Assign;
  // The value data, then every definition field.
  virtual void Assign(const CSDKValue& other);

  void AddChoice(std::u16string_view label) { choices_.emplace_back(label); }
  void AddLinkedCode(FourCharCode code) { linkedCodes_.push_back(code); }
  const std::vector<std::u16string>& GetChoices() const { return choices_; }
  const std::vector<FourCharCode>& GetLinkedCodes() const { return linkedCodes_; }

  // Whether the flags word puts the value into any of the asked groups; a mask of exclusion bits
  // (0x10000 and above) asks whether those bits are set.
  bool IsInGroups(int32_t mask) const;

 private:
  int32_t min_ = 0;
  int32_t max_ = 0;
  int32_t step_ = 0;
  int32_t scale_ = 0;
  int32_t default_ = 0;
  int32_t kind_ = 0;
  std::u16string name_;
  std::u16string xmlKey_;
  std::u16string displayName_;
  std::u16string description_;
  int32_t level_ = -1;
  FourCharCode parentGroup_ = kNoParentGroup;
  int64_t reserved_ = -1;
  int32_t flags_ = 0;
  bool perIndex_ = false;
  int32_t* storage_ = nullptr;
  std::vector<FourCharCode> linkedCodes_;
  std::vector<std::u16string> choices_;
};
