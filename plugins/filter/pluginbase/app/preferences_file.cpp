#include "app/preferences_file.h"

#include "app/preferences.h"
#include "app/values/xml_document.h"
#include "platform/os/temporary_files.h"
#include "platform/text/utf.h"

std::u16string CPreferencesFile::GetSettingsFolder() {
  CPreferencesFile file;
  if (!file.MakePath(u"Settings")) return {};
  return file.GetPath();
}

bool CPreferencesFile::Load(CPreferences& preferences, std::u16string* problem) {
  preferences.ResetPresetLocation();
  CPreferencesFile file;
  if (!file.LocatePath(u"Settings", u"Preferences", u"xml")) return false;
  // Read at every start: the temporary files that a run killed while writing a settings file left go first.
  vl::os::RemoveStaleTemporaryFiles(std::filesystem::path(vl::text::Utf16ToUtf8(file.GetPath())).parent_path());
  if (!file.Exists()) return false;
  std::u16string document;
  // A cut document is not read at all: half the preferences would look like choices the user made.
  if (file.ReadUnicodeText(document) && !IsDamagedDocument(document)) {
    preferences.ReadXml(document);
    return true;
  }
  const std::u16string aside = file.SetAsideAsDamaged();
  if (problem) {
    *problem =
        DamagedSettingsMessage(u"The preferences file", file.GetPath(), aside, u"The default preferences apply.");
  }
  return false;
}

bool CPreferencesFile::Save(const CPreferences& preferences) {
  CPreferencesFile file;
  if (!file.MakePath(u"Settings", u"Preferences", u"xml")) return false;
  std::u16string document;
  preferences.WriteXml(document);
  return file.Write(document);
}
