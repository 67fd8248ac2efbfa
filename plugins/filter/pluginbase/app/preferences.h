// The user's preferences: a list of values with pr.. codes (window state, theme, thread count, bracketing,
// consent to usage statistics, ...) and the folder that holds the presets, stored together as one document,
// "Preferences.xml" in the Settings folder. Readers look a preference up by code and take 0 when it is absent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/preferences_owner.h"
#include "app/values/sdk_value_list.h"

class CPreferences : public CSDKValueList {
 public:
  CPreferences() = default;
  explicit CPreferences(CPreferencesOwner* owner) : owner_(owner) {}

  // Appends the whole preferences document.
  bool WriteXml(std::u16string& out) const override;
  // Updates the values and the preset folder from a document; true.
  bool ReadXml(const std::u16string& document) override;
  virtual CPreferencesOwner* GetOwner() const { return owner_; }
  virtual void SetOwner(CPreferencesOwner* owner) { owner_ = owner; }

  const std::u16string& GetPresetFolder() const { return presetFolder_; }
  void SetPresetFolder(std::u16string_view folder) { presetFolder_ = folder; }
  // The preset folder becomes the Settings folder.
  void ResetPresetLocation();
  // The Settings folder through the owner (or directly without one); empty when it cannot be made.
  std::u16string GetSettingsFolder() const;

  // The plain value of a preference; 0 when it is not defined.
  int32_t GetPreference(FourCharCode code) const;
  // prDc: -1 not asked yet, 0 declined, 1 accepted.
  int32_t GetDataCollection() const;
  int32_t GetBracketReplacePreviews() const;
  // The worker-thread count prTc asks for on a machine with that many hardware threads: 0 ("Auto") means the
  // hardware's count but at most 8; a value outside 1..8 means 2.
  int32_t GetThreadCount(int hardwareThreads) const;

 private:
  CPreferencesOwner* owner_ = nullptr;
  std::u16string presetFolder_;
};
