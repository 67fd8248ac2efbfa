#include "app/preset_file.h"

#include <algorithm>

#include "app/preferences_file.h"
#include "app/preset.h"
#include "app/values/text_helpers.h"
#include "app/values/xml_document.h"
#include "platform/text/ascii.h"

namespace {

const CSDKValueList* Definitions(const CPreset& preset) {
  CPresetOwner* owner = preset.GetOwner();
  return owner ? owner->GetPresetDefinitions() : nullptr;
}

std::u16string PresetFolder(CPresetOwner* owner) {
  std::u16string folder = owner ? owner->GetPresetFolder() : std::u16string();
  // Never fall back to the working folder: an unset preset folder means the Settings folder.
  if (folder.empty()) folder = CPreferencesFile::GetSettingsFolder();
  return folder;
}

bool TakenByAnotherPreset(CPresetOwner* owner, const CPreset& preset, const std::u16string& path) {
  if (!owner) return false;
  const std::vector<CPreset>& presets = *owner->GetPresets();
  return std::any_of(presets.begin(), presets.end(), [&](const CPreset& other) {
    return &other != &preset && other.GetFilePath() == path;
  });
}

}  // namespace

std::u16string PresetFileName(std::u16string_view group, std::u16string_view name) {
  std::u16string fileName = ConcatString(ConcatString(group, u"_"), name);
  for (char16_t& character : fileName) {
    // Control characters too: U+0000 would end the path early, so the file would land under another name.
    if (character < 0x20 || std::u16string_view(u"\"*/:<>?\\|").find(character) != std::u16string_view::npos) {
      character = u'_';
    }
  }
  return fileName;
}

void CPresetFile::ListPresetFiles(CPresetOwner& owner, std::vector<std::u16string>& paths) {
  CPresetFile folder;
  folder.SetPath(PresetFolder(&owner));
  std::vector<std::u16string> found;
  folder.ListFiles(found, u"xml");
  folder.ListFiles(found, u"hwv");
  // The preferences share the Settings folder, the default preset folder: they are no preset either.
  std::erase_if(found, [](const std::u16string& path) {
    return WStringEndsWith(path, u"Last Used.hwv") || WStringEndsWith(path, u"LastUsed.xml") ||
           WStringEndsWith(path, u"/Preferences.xml");
  });
  std::stable_sort(found.begin(), found.end(), [](const std::u16string& a, const std::u16string& b) {
    return vl::text::CompareIgnoreAsciiCase(a, b) < 0;
  });
  paths.insert(paths.end(), found.begin(), found.end());
}

bool CPresetFile::Load(CPreset& preset, bool lastUsed, std::u16string* problem) {
  if (!lastUsed) {
    SetPath(preset.GetFilePath());
    std::string bytes;
    return ReadBytes(bytes) && ReadPreset(preset, bytes, false);
  }
  if (!LocatePath(u"Settings", u"LastUsed", u"xml") || !Exists()) return false;
  std::string bytes;
  // The last-used values are written over at the end of every run: a damaged file is set aside before that, and
  // a cut one is not read at all.
  if (ReadBytes(bytes) &&
      (!IsDamagedDocument(DecodeUnicodeText(bytes)) || !IsDamagedDocument(DecodeByteText(bytes)))) {
    ReadPreset(preset, bytes, true);
    return true;
  }
  const std::u16string aside = SetAsideAsDamaged();
  if (problem) {
    *problem = DamagedSettingsMessage(u"The last used settings file", GetPath(), aside,
                                      u"The default settings apply.");
  }
  return false;
}

bool CPresetFile::ReadPreset(CPreset& preset, std::string_view bytes, bool lastUsed) {
  const CSDKValueList* definitions = Definitions(preset);
  if (preset.ReadXml(DecodeUnicodeText(bytes), definitions) && !lastUsed) return true;
  // Older presets were written in 8-bit text.
  return preset.ReadXml(DecodeByteText(bytes), definitions) || lastUsed;
}

bool CPresetFile::Save(CPreset& preset, bool lastUsed, bool overwrite) {
  CPresetOwner* owner = preset.GetOwner();
  if (lastUsed) {
    if (!MakePath(u"Settings", u"LastUsed", u"xml")) return false;
  } else {
    const std::u16string folder = PresetFolder(owner);
    if (folder.empty()) return false;
    const std::u16string baseName = PresetFileName(preset.GetGroup(), preset.GetName());
    // Two names that clean to the same file must not overwrite each other's file; nor may a new preset overwrite a
    // file that is no preset of the list (one that could not be read stays the user's, to mend or keep).
    for (int number = 1;; ++number) {
      std::u16string fileName = baseName;
      if (number > 1) {
        fileName += u'_';
        AppendNumber(fileName, number);
      }
      SetPath(folder);
      AppendToPath(fileName);
      AppendExtension(u"xml");
      if (TakenByAnotherPreset(owner, preset, GetPath())) continue;
      if (!overwrite || preset.GetFilePath() == GetPath() || !Exists()) break;
    }
  }
  if (!overwrite && Exists()) return false;
  return WriteDocument(preset, lastUsed);
}

bool CPresetFile::SaveAs(CPreset& preset, std::u16string_view path) {
  SetPath(path);
  return WriteDocument(preset, false);
}

bool CPresetFile::WriteDocument(CPreset& preset, bool lastUsed) {
  std::u16string document;
  preset.WriteXml(document, Definitions(preset), lastUsed ? kGroupLastUsed : kGroupPresets);
  if (!Write(document)) return false;
  preset.SetFilePath(GetPath());
  return true;
}
