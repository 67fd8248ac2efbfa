// What a session asks of the application that runs it, beside what its last-used preset asks: a preset found by
// id, the function that applies a preset's values (null: the session assigns them itself), and where a damaged
// settings file is reported. The application implements it.
#pragma once

#include <cstdint>
#include <string>

#include "app/preset_owner.h"

class CApplicationFunction;

class CSessionOwner : public CPresetOwner {
 public:
  virtual CPreset* FindPresetById(int64_t id) = 0;
  virtual CApplicationFunction* GetFunction() = 0;
  virtual void ReportSettingsProblem(const std::u16string& message) = 0;
};
