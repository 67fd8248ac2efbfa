// What the preferences ask of the application that holds them: the Settings folder, the default preset folder,
// which a host may place elsewhere. The application implements it.
#pragma once

#include <string>

class CPreferencesOwner {
 public:
  virtual ~CPreferencesOwner() = default;
  // Empty when it cannot be made.
  virtual void GetSettingsFolder(std::u16string& out) = 0;
};
