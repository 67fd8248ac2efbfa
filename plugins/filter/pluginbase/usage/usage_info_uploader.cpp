/*
 * Keeps two usage logs of one-line JSON records and uploads one of them. Records go to the pending
 * log. At a session opening, the ready log's text is copied and sent from the module's single
 * upload thread: first it fetches a challenge, then it posts a report with the enciphered
 * challenge and the log. The thread's only output is the atomic group id: 0 means no answer yet, 1
 * a failed upload or an unusable group, and any other value the reported group. On the first
 * record written after that value leaves 0, the pending records move into the ready log, and
 * currentLogPath_ is repointed so that later records go straight there.
 */
#include "usage/usage_info_uploader.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "app/generic_file.h"
#include "app/json_object.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "usage/send_info_data.h"
#include "usage/usage_log_file.h"

namespace {

using util::json::object;

// The module's one upload thread: there is never more than one upload in flight, whichever uploader started it.
struct ModuleUploadThread {
  // Held while the thread object is assigned in StartUpload and while it is joined, so a join
  // never meets a half-assigned thread.
  std::mutex mutex;
  std::thread thread;
  // Joined when the static is destroyed, because destroying a joinable std::thread calls
  // std::terminate.
  ~ModuleUploadThread() { Join(); }
  void Join() {
    std::lock_guard lock(mutex);
    if (thread.joinable()) thread.join();
  }
};

// Made on first use and shared by every uploader in the module, so StartUpload first joins an
// upload that any uploader started.
ModuleUploadThread& UploadThread() {
  static ModuleUploadThread instance;
  return instance;
}

// Yields name.vls in the deliverable's System folder under 3.0 (for example
// .../PSVL/3.0/System/rtdcl.vls); empty when LocatePath fails.
std::u16string MakeLogPath(const UsageDeliverable& deliverable, const char16_t* name) {
  CGenericFile file;
  // The folder is made when a log is first written.
  if (!file.LocatePath(u"System", name, u"vls", kDefaultMaker, deliverable.productFolder, u"3.0")) return {};
  return file.GetPath();
}

// The time of writing in UTC as 14 digits, year to second; empty outside the years that 4 digits can hold.
std::u16string UtcStamp() {
  using namespace std::chrono;
  // For example, 1'700'000'000 seconds splits into the day 2023-11-14 and a remainder of 22:13:20,
  // stamped 20231114221320.
  const sys_seconds now{seconds{GetCurrentTimeSeconds()}};
  const sys_days day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  const int yearNumber = static_cast<int>(date.year());
  if (yearNumber < 0 || yearNumber > 9999) return {};
  const long long digits[] = {yearNumber, static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                              time.hours().count(), time.minutes().count(), time.seconds().count()};
  std::u16string stamp;
  for (size_t i = 0; i < std::size(digits); ++i) {
    std::u16string part = vl::text::FormatInteger(digits[i]);
    // Pads the year to 4 digits and the rest to 2, so month 3 becomes 03. The year check above
    // keeps the unsigned pad count from wrapping.
    part.insert(0, (i == 0 ? 4 : 2) - part.size(), u'0');
    stamp += part;
  }
  return stamp;
}

// A JSON leaf that writes as a string, also for the texts "true" and "false" (which plain assignment keeps bare).
object StringLeaf(std::u16string_view text) {
  object leaf;
  if (text != util::json::kTrue && text != util::json::kFalse) {
    leaf.Assign(text);
    return leaf;
  }
  util::json::ParseStatus status;
  // Builds a document with the text quoted and parses it back, so the leaf is a string. Only
  // "true" or "false" reach here, so no escaping is needed.
  return object::Parse(u"{\"v\":\"" + std::u16string(text) + u"\"}", status).at(u"v");
}

// A JSON leaf that writes as a bare number.
object NumberLeaf(int64_t value) {
  util::json::ParseStatus status;
  // Parsed from decimal text so the leaf is a number: close code 1 writes as "ss_cl":1.
  return object::Parse(u"{\"v\":" + vl::text::FormatInteger(value) + u"}", status).at(u"v");
}

// A record begins with its time of writing.
object NewRecord() {
  object record;
  record[u"utc"] = StringLeaf(UtcStamp());
  return record;
}

// The record's line: its JSON in UTF-8 (the logs are 8-bit text), then the comma, carriage return and line feed.
std::string RecordBytes(const object& record) {
  std::string bytes = vl::text::Utf16ToUtf8(record.ToString());
  bytes += CUsageLogFile::kRecordEnd;
  return bytes;
}

void WriteRecord(const std::u16string& path, const object& record, bool truncateFirst) {
  // With truncateFirst the file's whole content becomes this one record.
  if (truncateFirst) CUsageLogFile::Replace(path, RecordBytes(record));
  else CUsageLogFile::Append(path, RecordBytes(record));
}

// A member's text; empty when the parser found none.
std::u16string MemberText(const object& answer, std::u16string_view key) {
  // Counting first lets a missing member give empty text instead of going through at().
  if (answer.CountChildren(key) == 0) return {};
  return answer.at(key).ToString();
}

std::u16string ReadLatin1(const std::u16string& path) {
  std::string bytes;
  if (!CUsageLogFile::Read(path, bytes)) return {};
  std::u16string text;
  text.reserve(bytes.size());
  // Each byte becomes one UTF-16 unit of equal value, so the UTF-8 bytes of the log travel
  // unchanged. A log that cannot be read gives empty text, which the report sends as "[]".
  for (const char byte : bytes) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  return text;
}

}  // namespace

// Traced for " 7ab": the blank is skipped, 7 is read, the parse stops at 'a', and the result is 7.
// For "-4" it is -4.
std::optional<int32_t> ParseUsageGroup(std::u16string_view text) {
  size_t position = 0;
  // Blanks are the space and the characters tab through carriage return.
  while (position < text.size() && (text[position] == u' ' || (text[position] >= u'\t' && text[position] <= u'\r')))
    ++position;
  bool negative = false;
  if (position < text.size() && (text[position] == u'+' || text[position] == u'-'))
    negative = text[position++] == u'-';
  int64_t value = 0;
  size_t digits = 0;
  for (; position < text.size() && text[position] >= u'0' && text[position] <= u'9'; ++position, ++digits) {
    value = value * 10 + (text[position] - u'0');
    // Stopping once the magnitude passes 2147483648 keeps long digit runs from overflowing int64;
    // 2147483648 itself passes, because -2147483648 fits.
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  if (negative) value = -value;
  // Only here is a positive 2147483648 rejected.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

CUsageInfoUploader::CUsageInfoUploader(const UsageDeliverable& deliverable)
    : CUsageInfoUploader(deliverable, LoadUsageServiceSettings()) {}

CUsageInfoUploader::CUsageInfoUploader(const UsageDeliverable& deliverable, UsageServiceSettings service)
    : service_(std::move(service)), productCode_(deliverable.productCode) {
  groupId_.store(0);
  readyLogPath_ = MakeLogPath(deliverable, u"rtdcl");
  // The upload reads this log, and the hand-over moves pending records into it.
  uploadSourcePath_ = readyLogPath_;
  pendingLogPath_ = MakeLogPath(deliverable, u"ofdcl");
  // Checked before any record is written; any module upload is joined before both logs are
  // deleted.
  if (IsLogTooLarge(kUsageLogLimitBytes)) {
    UploadThread().Join();
    CUsageLogFile::Delete(readyLogPath_);
    CUsageLogFile::Delete(pendingLogPath_);
  }
  // Records start in the pending log until the hand-over repoints this string at the ready log.
  currentLogPath_ = std::make_unique<std::u16string>(pendingLogPath_);
}

CUsageInfoUploader::~CUsageInfoUploader() { UploadThread().Join(); }

void CUsageInfoUploader::OnSessionOpen(bool uploadAllowed) {
  // Nothing leaves the machine without the user's consent and the service's settings.
  if (uploadAllowed && service_.CanUpload()) StartUpload(false);
  // The hand-over runs first, so this record lands in whichever log is current afterwards.
  HandOverWhenAnswered();
  // Only the uploader's first session drops what an earlier run left in the pending log (its upload never got an
  // answer); a later session of the same uploader must not drop the records of the sessions before it.
  LogSessionOpen(*currentLogPath_, notYetSynced_ && !sessionOpened_);
  sessionOpened_ = true;
}

void CUsageInfoUploader::OnSessionClose(int code) {
  // Same order as at opening: hand over, then write to the current log.
  HandOverWhenAnswered();
  LogSessionClose(*currentLogPath_, code);
}

void CUsageInfoUploader::LogEvent(const std::u16string& name, const UsageEventParams& params) {
  if (params.empty()) return;
  HandOverWhenAnswered();
  LogEventRecord(*currentLogPath_, name, params);
}

void CUsageInfoUploader::Finish() {
  // The thread is ended before either log is removed.
  UploadThread().Join();
  CUsageLogFile::Delete(readyLogPath_);
  CUsageLogFile::Delete(pendingLogPath_);
}

void CUsageInfoUploader::WaitForUploadThread() { UploadThread().Join(); }

bool CUsageInfoUploader::IsLogTooLarge(int64_t limit) const {
  // The comparison is inclusive: a log of exactly the limit counts as too large, while one byte
  // less does not.
  return CUsageLogFile::Size(readyLogPath_) >= limit || CUsageLogFile::Size(pendingLogPath_) >= limit;
}

void CUsageInfoUploader::StartUpload(bool wait) {
  ModuleUploadThread& upload = UploadThread();
  // A second StartUpload waits for the first before it checks the settings and reads the log
  // again.
  upload.Join();
  if (!service_.CanUpload()) return;
  uploadText_ = ReadLatin1(uploadSourcePath_);
  // The strings are copied into the job, but groupIdPointer_ points into this uploader, which must
  // outlive the thread; the destructor's join keeps that.
  UploadJob job{service_,    apiPath_,          challengeEndpoint_, reportEndpoint_,
                uploadText_, GetInstallationId(), productCode_,     groupIdPointer_};
  {
    std::lock_guard lock(upload.mutex);
    try {
      upload.thread = std::thread([job = std::move(job)] { UploadThreadMain(job); });
    } catch (...) {
      // No thread to be had: the upload counts as failed, like one that found no network.
      groupIdPointer_->exchange(1);
      return;
    }
  }
  // With wait the caller sees the final group on return.
  if (wait) upload.Join();
}

void CUsageInfoUploader::UploadThreadMain(const UploadJob& job) noexcept {
  std::atomic<int32_t>& groupId = *job.groupId;
  try {
    // Each record already ends with a comma and CR LF, so the list keeps a trailing comma; an
    // empty log gives "[]".
    const std::u16string log = u"[" + job.uploadText + u"]";
    std::u16string response;
    int error = kSendInfoOk;
    // The challenge is requested with an empty body. A send failure or an error code stores 1.
    if (!SendInfoData(job.service, job.apiPath, job.challengeEndpoint, std::u16string(), response, error, false) ||
        error != kSendInfoOk) {
      groupId.exchange(1);
      return;
    }
    // An empty answer leaves the group at 0, so this uploader hands nothing over until a later
    // upload stores another value.
    if (response.empty()) return;
    util::json::ParseStatus status;
    // A body that does not parse has no "ds" member, so it also ends here with the group still 0.
    const std::u16string challenge = MemberText(object::Parse(response, status), u"ds");
    if (challenge.empty()) return;

    std::string challengeBytes;
    challengeBytes.reserve(challenge.size());
    // Only the low byte of each unit is kept: "a1b2c3d4e" gives 9 bytes, hence two blocks and 32
    // hex digits.
    for (const char16_t unit : challenge) challengeBytes.push_back(static_cast<char>(unit & 0xFF));
    object report;
    report[u"ds"] = StringLeaf(EncipherToHex(challengeBytes, *job.service.key));
    report[u"iid"] = StringLeaf(job.installationId);
    report[u"name"] = StringLeaf(job.productCode);
    report[u"log"] = StringLeaf(log);
    if (!SendInfoData(job.service, job.apiPath, job.reportEndpoint, report.ToString(), response, error, true) ||
        error != kSendInfoOk) {
      groupId.exchange(1);
      return;
    }
    if (response.empty()) return;
    // A missing member or an unparsable group stores 1: "a3" gives nothing and so 1, " 7ab" gives
    // 7.
    const std::optional<int32_t> group = ParseUsageGroup(MemberText(object::Parse(response, status), u"group"));
    groupId.exchange(group ? *group : 1);
  } catch (...) {
    groupId.exchange(1);
  }
}

void CUsageInfoUploader::HandOverWhenAnswered() {
  // After the first hand-over this flag is false, so later records skip the check.
  if (!notYetSynced_) return;
  const int32_t group = groupId_.load();
  // 1 appends the pending records after the unsent ones; any other non-zero value replaces the
  // sent records.
  if (group != 0) LogGroupSynced(group != 1);
}

void CUsageInfoUploader::LogGroupSynced(bool answeredWithGroup) {
  // RewriteEventLog repoints *currentLogPath_ at the ready log, so the vl_synced record lands
  // there.
  RewriteEventLog(*currentLogPath_, uploadSourcePath_, answeredWithGroup);
  notYetSynced_ = false;
  // Records the stored group, for example "vl_synced gid=5", or gid=1 after a failure.
  LogEventRecord(*currentLogPath_, u"vl_synced", {{u"gid", vl::text::FormatInteger(groupId_.load())}});
}

void CUsageInfoUploader::LogSessionOpen(const std::u16string& path, bool truncateFirst) {
  object record = NewRecord();
  // A fresh UUID text marks each opening.
  record[u"ss_op"] = StringLeaf(MakeUuidText());
  WriteRecord(path, record, truncateFirst);
}

void CUsageInfoUploader::LogSessionClose(const std::u16string& path, int32_t code) {
  object record = NewRecord();
  record[u"ss_cl"] = NumberLeaf(code);
  WriteRecord(path, record, false);
}

void CUsageInfoUploader::LogEventRecord(const std::u16string& path, const std::u16string& name,
                                        const UsageEventParams& params) {
  object record = NewRecord();
  record[u"evn"] = StringLeaf(name);
  object parameters;
  for (const auto& [key, value] : params) parameters[key] = StringLeaf(value);
  record[u"prm"] = std::move(parameters);
  WriteRecord(path, record, false);
}

void CUsageInfoUploader::RewriteEventLog(std::u16string& path, const std::u16string& target, bool answeredWithGroup) {
  std::string records;
  // An unreadable source leaves records empty; with a group, the target is then replaced by
  // nothing. The source file itself is left in place.
  CUsageLogFile::Read(path, records);
  // The path is repointed before writing, so it names the target whether or not the write
  // succeeds.
  path = target;
  if (answeredWithGroup) CUsageLogFile::Replace(target, records);
  else if (!records.empty()) CUsageLogFile::Append(target, records);
}
