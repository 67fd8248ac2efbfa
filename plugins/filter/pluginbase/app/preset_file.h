// Preset files: one preset document per file in the preset folder, named after the preset's group and name,
// and the last-used values, "LastUsed.xml" in the Settings folder. Presets are written as UTF-16; older files in
// 8-bit text are read as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/generic_file.h"

class CPreset;
class CPresetOwner;

class CPresetFile : public CGenericFile {
 public:
  // The preset files of the owner's preset folder: extension "xml", then "hwv", without the last-used
  // files and the preferences file, sorted by path without letter case.
  static void ListPresetFiles(CPresetOwner& owner, std::vector<std::u16string>& paths);
  // Reads the preset from its file path, or from "LastUsed.xml" with lastUsed. False when the file cannot be
  // read or, for a preset, when neither encoding yields one. A last-used file that exists but is damaged
  // (unreadable, cut short or without a value) is set aside, and `problem` (when given) says so.
  bool Load(CPreset& preset, bool lastUsed, std::u16string* problem = nullptr);
  // Writes the preset into the preset folder under "<Group>_<Name>.xml" (characters a file name cannot hold
  // become "_"; a name taken by another loaded preset gets a number), or into "LastUsed.xml" with lastUsed.
  // False when overwrite is off and the file exists, or when the file cannot be written.
  bool Save(CPreset& preset, bool lastUsed, bool overwrite);
  // Writes the preset document to exactly that path, replacing what is there, and stores the path in the
  // preset. False, with the preset's path unchanged, when the file cannot be written.
  bool SaveAs(CPreset& preset, std::u16string_view path);
  // Fills the preset from a preset file's bytes in either encoding, as Load does; false when they hold none.
  static bool ReadPreset(CPreset& preset, std::string_view bytes, bool lastUsed);

 private:
  bool WriteDocument(CPreset& preset, bool lastUsed);
};

// The file name of a preset without extension: group, "_", name, with " * / : < > ? \ | replaced by "_".
std::u16string PresetFileName(std::u16string_view group, std::u16string_view name);
