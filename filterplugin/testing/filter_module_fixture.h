// For the filter module's tests: a host that has loaded nothing but the built Velourette3.8bf, a fresh settings
// tree, documents made in the test or from the test portrait, and descriptors of script parameters.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/testing/settings_root.h"
#include "host/document.h"
#include "host/formats/descriptor.h"
#include "host/formats/module_info.h"
#include "host/host.h"
#include "host/image_files.h"

namespace velourette::testing {

inline HostCode Key(const char (&code)[5]) { return HOST_CODE(code[0], code[1], code[2], code[3]); }

// A preset document as the console hands it over under 'pdRw' (one byte per text unit): the values given at the
// common index, the others left to their defaults.
inline std::vector<uint8_t> PresetDocument(const std::vector<std::pair<const char*, int32_t>>& values) {
  std::string text =
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n<rdf:Document rdf:about=\"\" "
      "xmlns:hwv=\"http://www.quillmoren.com/VL/2.0/filter/\">\n<hwv:ID>7</hwv:ID>\n"
      "<hwv:Name><![CDATA[Test]]></hwv:Name>\n<hwv:Group><![CDATA[]]></hwv:Group>\n"
      "<hwv:Description><![CDATA[]]></hwv:Description>\n";
  for (const auto& [code, value] : values) {
    const uint32_t number = Key(*reinterpret_cast<const char(*)[5]>(code));
    const std::string element = "hwv:VM_" + std::to_string(static_cast<int32_t>(number));
    text += "<" + element + ">\n<rdf:Seq>\n<rdf:_1>-1," + std::to_string(value) + "</rdf:_1>\n</rdf:Seq>\n</" +
            element + ">\n";
  }
  text += "</rdf:Document></rdf:RDF>\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::filesystem::path TestDataFile(const char* name) {
  return std::filesystem::path(VL_SOURCE_DIR) / "testdata" / name;
}

class FilterModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeHost({}); }

  void MakeHost(vl::host::HostOptions options) {
    host_.reset();
    host_ = std::make_unique<vl::host::Host>(std::move(options));
    AddModule(VL_FILTER_MODULE);
  }

  void AddModule(const std::filesystem::path& file) {
    std::string error;
    auto module = vl::host::ReadModuleInfo(file, error);
    ASSERT_TRUE(module.has_value()) << error;
    std::vector<std::string> errors;
    std::vector<vl::host::ModuleInfo> modules;
    modules.push_back(std::move(*module));
    host_->AddModules(std::move(modules), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
  }

  const vl::host::ModuleInfo& Filter() { return *host_->FindModule("Velourette 3..."); }

  // An automation module that listens to every event, started: the host then tells the filter that new layers
  // and documents are made (this one makes none of the filter's, and the host ends it with the test).
  void StartListeningModule() {
    AddModule(std::filesystem::path(VL_HOST_TEST_MODULES) / "TinyConsole.8li");
    std::vector<std::string> errors;
    ASSERT_TRUE(host_->StartAutomation(errors)) << errors.front();
    // It keeps its suites until it ends: the counts of the filter's runs start after it.
    host_->ResetCounters();
  }

  // Runs the filter on the current document; every suite it took is given back and the host saw no fault.
  int16_t Run(int16_t playInfo, const vl::host::Descriptor* played = nullptr, vl::host::Descriptor* recorded = nullptr) {
    const int16_t result = host_->RunFilter(Filter(), playInfo, played, recorded);
    EXPECT_TRUE(host_->Faults().empty()) << host_->Faults().front();
    EXPECT_EQ(host_->Counters().suitesAcquired, host_->Counters().suitesReleased);
    return result;
  }
  int16_t RunSilently(const vl::host::Descriptor* played = nullptr) { return Run(kPlayDialogSilent, played); }

  vl::host::Document& Add(vl::host::Document document) { return host_->AddDocument(std::move(document)); }
  vl::host::Document Load(const std::filesystem::path& file, vl::host::LoadOptions options = {}) {
    std::string error;
    auto document = vl::host::LoadDocument(file, options, error);
    EXPECT_TRUE(document.has_value()) << error;
    return document ? std::move(*document) : vl::host::Document("none", vl::host::ColorMode::kRgb, 8, 1, 1);
  }

  vl::testing::ScopedSettingsRoot settings_;
  std::unique_ptr<vl::host::Host> host_;
};

// The largest difference between the layers' planes, transparency included; -1 when their shapes differ.
inline int64_t LargestDifference(const vl::host::Layer& a, const vl::host::Layer& b) {
  if (a.channels.size() != b.channels.size() || a.transparency.has_value() != b.transparency.has_value()) return -1;
  std::vector<std::pair<const vl::host::Plane*, const vl::host::Plane*>> pairs;
  for (size_t i = 0; i < a.channels.size(); ++i) pairs.emplace_back(&a.channels[i], &b.channels[i]);
  if (a.transparency) pairs.emplace_back(&*a.transparency, &*b.transparency);
  int64_t largest = 0;
  for (const auto& [first, second] : pairs) {
    if (first->Width() != second->Width() || first->Height() != second->Height()) return -1;
    for (int y = 0; y < first->Height(); ++y) {
      for (int x = 0; x < first->Width(); ++x) {
        largest = std::max<int64_t>(largest, std::abs(int64_t{first->At(x, y)} - int64_t{second->At(x, y)}));
      }
    }
  }
  return largest;
}

}  // namespace velourette::testing
