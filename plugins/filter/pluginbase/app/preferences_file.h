// The preferences file, "Preferences.xml" in the Settings folder, read as UTF-16 and written whole.
#pragma once

#include <string>

#include "app/generic_file.h"

class CPreferences;

class CPreferencesFile : public CGenericFile {
 public:
  // The Settings folder of the settings tree (created on the way); empty when it cannot be made.
  static std::u16string GetSettingsFolder();
  // Resets the preset folder, then reads the file over the preferences. False, with the values unchanged, when
  // there is no file or it is damaged: unreadable, cut short or holding no value. A damaged file is set aside
  // (never deleted: the next save would write over it), and `problem` (when given) says so.
  static bool Load(CPreferences& preferences, std::u16string* problem = nullptr);
  // Writes the whole document. False when the folder cannot be made or the write fails.
  static bool Save(const CPreferences& preferences);
};
