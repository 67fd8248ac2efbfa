// For tests: a usage uploader that keeps every logged event in memory and answers a usage group the test sets,
// and application services that hand it out, so that a test reads what a window reported and when.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/application_dialog.h"
#include "app/usage_info_uploader_base.h"

namespace vl::testing {

class RecordingUsageUploader final : public CUsageInfoUploaderBase {
 public:
  explicit RecordingUsageUploader(int startGroup) : group(startGroup) {}
  void OnSessionOpen(bool) override {}
  void OnSessionClose(int) override {}
  void LogEvent(const std::u16string& name, const UsageEventParams& params) override {
    events.emplace_back(name, params);
  }
  void Finish() override {}
  void WaitForUploadThread() override {}
  int GetGroup() const override { return group; }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const auto& event : events) names.push_back(event.first);
    return names;
  }

  int group;
  std::vector<std::pair<std::u16string, UsageEventParams>> events;
};

// No message boxes, no About dialog; uploaders that record, starting in the given usage group.
class RecordingApplicationServices final : public CApplicationServices {
 public:
  explicit RecordingApplicationServices(int startGroup) : startGroup_(startGroup) {}
  void ShowInformationMessage(const std::u16string&, const std::u16string&) override {}
  CApplicationDialog* CreateMainAboutDialog(CApplication&) override { return nullptr; }
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override { return new RecordingUsageUploader(startGroup_); }

 private:
  int startGroup_;
};

// Installs the services for its lifetime; a fixture declares it before the application it makes, because
// attaching the function creates the uploader through them.
class ScopedApplicationServices {
 public:
  explicit ScopedApplicationServices(CApplicationServices* services) { SetApplicationServices(services); }
  ~ScopedApplicationServices() { SetApplicationServices(nullptr); }
  ScopedApplicationServices(const ScopedApplicationServices&) = delete;
  ScopedApplicationServices& operator=(const ScopedApplicationServices&) = delete;
};

}  // namespace vl::testing
