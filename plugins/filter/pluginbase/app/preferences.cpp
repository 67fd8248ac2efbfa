/*
 * Stores the preferences as one XML document: a PresetLocation element followed by the value
 * list's own elements, and reads both back from such a document. The preset folder is written as
 * empty text when it equals the Settings folder, and an empty folder after reading is reset to
 * that folder. The Settings folder comes from the owner when there is one, otherwise from
 * CPreferencesFile. Lookups by code return 0 for undefined codes.
 */
#include "app/preferences.h"

#include <algorithm>

#include "app/preference_codes.h"
#include "app/preferences_file.h"
#include "app/values/xml_document.h"

bool CPreferences::WriteXml(std::u16string& out) const {
  AppendDocumentStart(out, kPreferencesNamespace);
  // The default folder is stored as the empty text, so that the document follows the Settings folder around.
  const std::u16string settingsFolder = GetSettingsFolder();
  // The comparison is exact text, so a path that differs only in letter case is written out in
  // full.
  AppendTextElement(out, u"PresetLocation", presetFolder_ == settingsFolder ? std::u16string() : presetFolder_);
  CSDKValueList::WriteXml(out);
  AppendDocumentEnd(out);
  return true;
}

bool CPreferences::ReadXml(const std::u16string& document) {
  CSDKValueList::ReadXml(document);
  XmlExtractElement(presetFolder_, document, kValuePrefix, u"PresetLocation");
  if (presetFolder_.empty()) ResetPresetLocation();
  return true;
}

void CPreferences::ResetPresetLocation() { presetFolder_ = GetSettingsFolder(); }

std::u16string CPreferences::GetSettingsFolder() const {
  std::u16string folder;
  if (owner_) owner_->GetSettingsFolder(folder);
  else folder = CPreferencesFile::GetSettingsFolder();
  return folder;
}

int32_t CPreferences::GetPreference(FourCharCode code) const {
  const CSDKValue* preference = FindByKey(code);
  return preference ? preference->GetValue() : 0;
}

int32_t CPreferences::GetDataCollection() const { return GetPreference(PreferenceCode::kDataCollectionAccepted); }

int32_t CPreferences::GetBracketReplacePreviews() const {
  return GetPreference(PreferenceCode::kBracketingReplacePreviews);
}

int32_t CPreferences::GetThreadCount(int hardwareThreads) const {
  int32_t count = GetPreference(PreferenceCode::kThreadCount);
  // Example: 0 ("Auto") on 12 hardware threads gives 8, and on 4 gives 4.
  if (count == 0) count = std::min(hardwareThreads, 8);
  // A hardware count of 0 or less under "Auto" also ends up below 1 and falls back to 2.
  return (count < 1 || count > 8) ? 2 : count;
}
