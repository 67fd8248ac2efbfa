// The function object that an application attaches: it defines the parameters, preferences and built-in
// presets, creates the filter window and the image engine, starts on a document and applies value lists. The
// application owns it and deletes it through its virtual destructor.
#pragma once

#include <string>
#include <string_view>

class CApplication;
class CApplicationDialog;
class CGenericImageFilter;
class CSDKValueDataList;

class CApplicationFunction {
 public:
  explicit CApplicationFunction(CApplication* owner) : owner_(owner) {}
  CApplicationFunction(const CApplicationFunction&) = delete;
  CApplicationFunction& operator=(const CApplicationFunction&) = delete;

  virtual CApplication* GetOwner() const { return owner_; }
  virtual void SetOwner(CApplication* owner) { owner_ = owner; }
  virtual ~CApplicationFunction() = default;
  // Appends the parameter table through CApplication::AddParameter.
  virtual void DefineParameters() = 0;
  // Appends the preference table through CApplication::AddPreference.
  virtual void DefinePreferences() = 0;
  // A new filter window for the owner (null when there is none); the caller owns it.
  virtual CApplicationDialog* CreateFilterPanel() = 0;
  // A new image engine for the owner (null when there is none); the caller owns it.
  virtual CGenericImageFilter* CreateImageFilter() = 0;
  // Appends the built-in presets, listed under the group, to the owner's presets.
  virtual void DefineBuiltInPresets(std::u16string_view group) = 0;
  // Prepares the document: images, faces, skin tone, thread count. May leave an error message.
  virtual void Start() = 0;
  virtual std::u16string GetErrorMessage() const = 0;
  virtual void SetErrorMessage(std::u16string_view message) = 0;
  // Applies a preset's or a script's values.
  virtual void ApplyValues(const CSDKValueDataList& values) = 0;
  virtual void ShowAbout() = 0;
  virtual void OpenHelp() = 0;
  virtual void ShowPreferences() = 0;

 private:
  CApplication* owner_;
};
