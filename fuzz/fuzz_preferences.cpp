// Preferences documents read into the preference table as the application reads Preferences.xml. What is written
// must read back, from its file, into the same values and write the same document again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/preferences.h"
#include "fuzz/fuzz_input.h"

namespace {

// The preset folder defaults to the settings folder, which reading creates: keep it out of the user's tree.
CApplication& Application() {
  static CApplication* application = [] {
    const auto root = std::filesystem::temp_directory_path() / "vl_fuzz_preferences";
    std::filesystem::create_directories(root);
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    auto* made = new CApplication;
    DefinePreferenceTable(*made->GetPreferences());
    return made;
  }();
  return *application;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  CPreferences& preferences = *Application().GetPreferences();
  static const CPreferences defaults = preferences;
  preferences = defaults;
  preferences.ReadXml(vl::fuzz::Utf16LeUnits(data, size));
  const CPreferences read = preferences;
  std::u16string written;
  preferences.WriteXml(written);

  preferences = defaults;
  preferences.ReadXml(vl::fuzz::UpToFirstZero(written));
  vl::fuzz::Require(preferences.size() == read.size(), "the table keeps its size");
  for (size_t i = 0; i < read.size(); ++i) {
    vl::fuzz::Require(preferences.Items()[i].Equals(read.Items()[i]), "each preference reads back equal");
  }
  std::u16string again;
  preferences.WriteXml(again);
  vl::fuzz::Require(again == written, "the document is written again byte for byte");
  return 0;
}
