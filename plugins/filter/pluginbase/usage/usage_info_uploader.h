// The usage uploader of an application: it keeps the two local logs of usage records (the ready log, sent at the
// next session opening, and the pending log, written since the current session opened until the service has
// answered), writes the session markers and the events, hands the pending records over to the ready log once the
// upload's answer is known, and runs the upload of the ready log on one background thread per module.
//
// Every log operation runs on the user-interface thread. The upload thread reads only what was copied for it before
// it started and writes only the group id, atomically.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/usage_info_uploader_base.h"
#include "usage/usage_service_settings.h"

// What tells the deliverables' logs apart: their folder in the settings tree and the product code they report.
struct UsageDeliverable {
  const char16_t* productFolder;
  const char16_t* productCode;
};
inline constexpr UsageDeliverable kStandaloneUsage{u"LRVL", u"VL3LR-01"};
inline constexpr UsageDeliverable kFilterPluginUsage{u"PSVL", u"VL3PS-01"};

// Logs at or beyond this size are deleted when an uploader is made.
inline constexpr int64_t kUsageLogLimitBytes = 0x300000;

class CUsageInfoUploader final : public CUsageInfoUploaderBase {
 public:
  // The service's host and key come from the settings tree.
  explicit CUsageInfoUploader(const UsageDeliverable& deliverable);
  CUsageInfoUploader(const UsageDeliverable& deliverable, UsageServiceSettings service);
  // Joins the upload thread; the logs stay.
  ~CUsageInfoUploader() override;
  CUsageInfoUploader(const CUsageInfoUploader&) = delete;
  CUsageInfoUploader& operator=(const CUsageInfoUploader&) = delete;

  // Starts the upload of the ready log without waiting (only when uploadAllowed and the service's host and key are
  // known), then records the session opening.
  void OnSessionOpen(bool uploadAllowed) override;
  void OnSessionClose(int code) override;
  // Nothing for an event without parameters.
  void LogEvent(const std::u16string& name, const UsageEventParams& params) override;
  void Finish() override;
  void WaitForUploadThread() override;
  int GetGroup() const override { return groupId_.load(); }

  // True when either log has reached the limit.
  bool IsLogTooLarge(int64_t limit) const;
  // Joins the running upload, reads the ready log into the upload text and starts the upload thread (not without
  // the service's host and key); with wait, joins it before returning.
  void StartUpload(bool wait);

  const std::u16string& GetReadyLogPath() const { return readyLogPath_; }
  const std::u16string& GetPendingLogPath() const { return pendingLogPath_; }
  const std::u16string& GetCurrentLogPath() const { return *currentLogPath_; }

  // The record writers: each opens the log, writes one record (or the handed-over records) and closes it again.
  static void LogSessionOpen(const std::u16string& path, bool truncateFirst);
  static void LogSessionClose(const std::u16string& path, int32_t code);
  static void LogEventRecord(const std::u16string& path, const std::u16string& name, const UsageEventParams& params);
  // Moves the records of the log at path into the target (replacing the target's content when the service
  // answered with a group, else after it); path then names the target.
  static void RewriteEventLog(std::u16string& path, const std::u16string& target, bool answeredWithGroup);

 private:
  // What the upload thread works with, copied before it starts.
  struct UploadJob {
    UsageServiceSettings service;
    std::u16string apiPath;
    std::u16string challengeEndpoint;
    std::u16string reportEndpoint;
    std::u16string uploadText;
    std::u16string installationId;
    std::u16string productCode;
    std::atomic<int32_t>* groupId;
  };

  static void UploadThreadMain(const UploadJob& job) noexcept;
  // The hand-over, once per uploader, at the first record after the upload's answer.
  void HandOverWhenAnswered();
  void LogGroupSynced(bool answeredWithGroup);

  UsageServiceSettings service_;
  std::u16string apiPath_ = u"/agreementinfoapi/api/";
  std::u16string challengeEndpoint_ = u"ds";
  std::u16string reportEndpoint_ = u"sr";
  std::u16string uploadText_;
  std::u16string productCode_;
  std::atomic<int32_t> groupId_{0};
  std::atomic<int32_t>* groupIdPointer_ = &groupId_;
  std::unique_ptr<std::u16string> currentLogPath_;
  std::u16string readyLogPath_;
  std::u16string pendingLogPath_;
  std::u16string uploadSourcePath_;
  bool notYetSynced_ = true;
  bool sessionOpened_ = false;
};

// The group text of the service's report answer as a 32-bit integer: leading blanks and a sign accepted, digits up
// to the first other character. Nothing when there is no digit or the value is out of range.
std::optional<int32_t> ParseUsageGroup(std::u16string_view text);
