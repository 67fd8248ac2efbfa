// The usage-statistics uploader as the application drives it: a session of event records in the local log, and
// the upload of the ready log on one background thread. The usage-statistics subsystem implements it.
#pragma once

#include <map>
#include <string>

// The parameters of one usage event: wide-string keys and values.
using UsageEventParams = std::map<std::u16string, std::u16string>;

class CUsageInfoUploaderBase {
 public:
  // Waits for the upload thread when it is still running.
  virtual ~CUsageInfoUploaderBase() = default;
  // Starts the upload of the ready log on the background thread when uploadAllowed (the user accepted data
  // collection), without waiting for it, then appends the session-start record.
  virtual void OnSessionOpen(bool uploadAllowed) = 0;
  // Appends the session-end record with the code.
  virtual void OnSessionClose(int code) = 0;
  virtual void LogEvent(const std::u16string& name, const UsageEventParams& params) = 0;
  // Waits for the upload thread and deletes both usage logs.
  virtual void Finish() = 0;
  // Returns once the upload thread has ended (at once when none runs).
  virtual void WaitForUploadThread() = 0;
  // The group number the usage server assigned, published by the upload thread; 0 at start.
  virtual int GetGroup() const = 0;
};
