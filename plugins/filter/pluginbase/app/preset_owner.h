// What a preset, its file and the built-in presets ask of the application that lists them: the selector whose
// value is the id of the preset in use, the parameter definitions that say how values are written and read, the
// preset folder, and the presets listed (a new file must not take one of theirs). The application implements it,
// so presets need no application code and can be tested with a small fake.
#pragma once

#include <string>
#include <vector>

#include "app/values/four_char_code.h"

class CPreset;
class CSDKValueList;

class CPresetOwner {
 public:
  virtual ~CPresetOwner() = default;
  virtual FourCharCode GetPresetSelectorCode() const = 0;
  virtual std::vector<CPreset>* GetPresets() = 0;
  // Null without definitions: the values are then written and read without them.
  virtual const CSDKValueList* GetPresetDefinitions() = 0;
  // Empty when none is set (the Settings folder then holds the presets).
  virtual std::u16string GetPresetFolder() = 0;
};
