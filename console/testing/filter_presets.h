// For the console's tests: the filter's side of the settings tree, an application with the filter's parameter
// table that saves presets where the filter keeps them, and the bytes the console sends for a preset.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/application_meta.h"
#include "app/generic_file.h"
#include "app/values/four_char_code.h"
#include "console/console_outputs.h"
#include "retouch/table/filter_parameter_table.h"

namespace console_testing {

inline void DefineFilterTable(CApplication& application) {
  CSDKValueList table;
  DefineFilterParameterTable(table);
  for (const CSDKValue& definition : table.Items()) application.AddParameter(definition);
}

class FilterPresets {
 public:
  FilterPresets() {
    application_.AttachFunction(std::make_unique<CVLApplicationMeta>(&application_, DefineFilterTable));
    application_.LoadPreferences();
  }
  CApplication& Application() { return application_; }
  // A preset saved into the filter's committed preset folder (never null: a failure fails the test).
  CPreset& Save(const std::u16string& name, const std::u16string& group, int32_t fineDetail = 12) {
    CSDKValueDataList values;
    values.Append(CSDKValueData(FourCC("stvN"), fineDetail));
    CPreset* preset = application_.SavePreset(name, group, u"", values);
    if (!preset) {
      ADD_FAILURE() << "the preset could not be saved";
      static CPreset none(nullptr);
      return none;
    }
    return *preset;
  }
  // The preset's file as the console sends it to the filter: one byte per UTF-16 unit.
  static std::string DocumentOf(const CPreset& preset) {
    std::u16string text;
    EXPECT_TRUE(CGenericFile(preset.GetFilePath()).ReadUnicodeText(text));
    return NarrowPresetText(text);
  }

 private:
  CApplication application_;
};

}  // namespace console_testing
