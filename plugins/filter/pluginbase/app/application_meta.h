// The function object that knows the filter's definitions and nothing of its image processing: the parameter
// table, the preference table and the built-in presets. The filter's own function object derives from it; the
// automation console attaches it alone, with no filter window and no image engine.
#pragma once

#include <string>
#include <string_view>

#include "app/application_function.h"
#include "app/values/sdk_value.h"

class CVLApplicationMeta : public CApplicationFunction {
 public:
  // Appends a parameter table to the application's session.
  using ParameterTableDefinition = void (*)(CApplication& application);

  // The product hands in its parameter table when it makes the object: the application knows no table of its own.
  CVLApplicationMeta(CApplication* owner, ParameterTableDefinition defineParameters)
      : CApplicationFunction(owner), defineParameters_(defineParameters) {}

  // The parameter table handed in, without preparing an engine's tables.
  void DefineParameters() override;
  void DefinePreferences() override;
  CApplicationDialog* CreateFilterPanel() override { return nullptr; }
  CGenericImageFilter* CreateImageFilter() override { return nullptr; }
  void DefineBuiltInPresets(std::u16string_view group) override;
  void Start() override {}
  std::u16string GetErrorMessage() const override { return {}; }
  void SetErrorMessage(std::u16string_view /*message*/) override {}
  void ApplyValues(const CSDKValueDataList& /*values*/) override {}
  void ShowAbout() override {}
  void OpenHelp() override {}
  void ShowPreferences() override {}

  // The first definition with the code in the owner's session parameters, or null.
  CSDKValue* FindParameter(FourCharCode code) const;

 private:
  ParameterTableDefinition defineParameters_;
};
