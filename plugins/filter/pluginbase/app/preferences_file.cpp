#include "app/preferences_file.h"

#include "app/preferences.h"

std::u16string CPreferencesFile::GetSettingsFolder() {
  CPreferencesFile file;
  if (!file.MakePath(u"Settings")) return {};
  return file.GetPath();
}

bool CPreferencesFile::Load(CPreferences& preferences) {
  preferences.ResetPresetLocation();
  CPreferencesFile file;
  std::u16string document;
  if (!file.LocatePath(u"Settings", u"Preferences", u"xml") || !file.ReadUnicodeText(document)) return false;
  preferences.ReadXml(document);
  return true;
}

bool CPreferencesFile::Save(const CPreferences& preferences) {
  CPreferencesFile file;
  if (!file.MakePath(u"Settings", u"Preferences", u"xml")) return false;
  std::u16string document;
  preferences.WriteXml(document);
  return file.Write(document);
}
