// A preset: a list of parameter values with an id, a name, the group it is listed under, a description and the
// file it lives in. User presets take their ids from the unique counter, built-in presets carry fixed
// four-character ids, and preset files of the older version give theirs in their file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/preset_owner.h"
#include "app/values/sdk_value_list.h"

class CPreset : public CSDKValueDataList {
 public:
  explicit CPreset(CPresetOwner* owner = nullptr) : owner_(owner) {}
  CPreset(CPresetOwner* owner, std::u16string_view name, std::u16string_view group, std::u16string_view description,
          const CSDKValueDataList* values = nullptr);

  // Appends the whole preset document; the id written is the value of the preset selector when the preset holds
  // one (the id is set from it first). The definitions and the group mask choose the values written.
  bool WriteXml(std::u16string& out, const CSDKValueList* definitions, int32_t groupMask) override;
  // Fills the preset from a document: true when the document gave at least one value and a name. Without an
  // id in the document the preset takes one from its file name or a new unique id.
  bool ReadXml(const std::u16string& document, const CSDKValueList* definitions) override;

  virtual CPresetOwner* GetOwner() const { return owner_; }
  virtual void SetOwner(CPresetOwner* owner) { owner_ = owner; }
  virtual const std::u16string& GetName() const { return name_; }
  virtual void SetName(std::u16string_view name) { name_ = name; }
  virtual const std::u16string& GetGroup() const { return group_; }
  virtual void SetGroup(std::u16string_view group) { group_ = group; }
  virtual const std::u16string& GetDescription() const { return description_; }
  virtual void SetDescription(std::u16string_view description) { description_ = description; }
  virtual const std::u16string& GetFilePath() const { return filePath_; }
  virtual void SetFilePath(std::u16string_view path) { filePath_ = path; }
  virtual bool IsBuiltIn() const { return builtIn_; }
  virtual void SetBuiltIn(bool builtIn) { builtIn_ = builtIn; }

  // For a file of the older version (extension "hwv"), the digits right before the extension (Soft12.hwv: 12);
  // otherwise, or without digits, a new unique id.
  int64_t IdFromFileName() const;

 private:
  CPresetOwner* owner_ = nullptr;
  std::u16string name_;
  std::u16string group_;
  std::u16string description_;
  std::u16string filePath_;
  bool builtIn_ = false;
};
