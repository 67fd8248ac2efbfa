/*
 * Runs CUsageInfoUploader against a scratch settings tree, a clock fixed at kStamp's instant, and
 * a local HTTP server that answers the challenge and report requests from scripts and records
 * every request. Uploaders are made with settings that point at 127.0.0.1. Records splits a log
 * into its parsed JSON records, and Summary turns each into a short line for comparison. The tests
 * cover the record format, the first-session truncation, the hand-over after success and failure,
 * the report's content, group parsing, consent and settings gating, the size limit and Finish.
 */
#include "usage/usage_info_uploader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

#include "app/json_object.h"
#include "app/testing/settings_root.h"
#include "platform/net/local_http_server.h"
#include "platform/os/clock.h"
#include "platform/text/utf.h"

namespace {

using util::json::object;
using vl::net::testing::LocalHttpServer;
using vl::net::testing::RecordedRequest;
using vl::net::testing::RefusingLocalPort;
using vl::net::testing::ScriptedAnswer;
using vl::testing::ReadFileBytes;
using vl::testing::WriteFileBytes;
using Kind = ScriptedAnswer::Kind;

// The key of the cipher vectors; the report's "ds" is checked against EncipherToHex under it.
constexpr UsageKey kKey{0x01234567, 0x12345678, 0x23456789, 0x3456789A};
// 1'700'000'000 s after 1970: 2023-11-14 22:13:20 UTC.
constexpr char kStamp[] = "20231114221320";
// A complete record with its line ending; Summary shows it as "old k=v".
const std::string kOldRecord = "{\"utc\":\"20200101000000\",\"evn\":\"old\",\"prm\":{\"k\":\"v\"}},\r\n";

ScriptedAnswer Answer(std::string body, int status = 200) { return ScriptedAnswer{Kind::kAnswer, status, body}; }

// Holds the server's answers back until the test has seen the session open, so that the upload's answer cannot
// overtake the session-opening record. Bounded, so that a failing test cannot hang the server.
class AnswerGate {
 public:
  void Open() { promise_.set_value(); }
  // wait_for rather than wait: if a test fails before Open, each handler call still returns after
  // 5 seconds.
  void Wait() const { future_.wait_for(std::chrono::seconds(5)); }

 private:
  std::promise<void> promise_;
  // Shared, so the handler can wait through a const pointer as many times as requests arrive.
  std::shared_future<void> future_ = promise_.get_future().share();
};

// The server of the statistics service: the challenge at ".../ds", the report at ".../sr".
LocalHttpServer::Handler Service(ScriptedAnswer challenge, ScriptedAnswer report, const AnswerGate* gate = nullptr) {
  // The answers are copied into the handler, but the gate is held by pointer, so each test
  // declares the gate before the server and it outlives the server.
  return [=](const RecordedRequest& request) {
    if (gate) gate->Wait();
    // Any path other than the challenge's gets the report answer.
    return request.path == "/agreementinfoapi/api/ds" ? challenge : report;
  };
}

// Each record of a log, parsed; the log's bytes must be exactly the records, each with its line ending.
std::vector<object> Records(const std::filesystem::path& log) {
  const std::string bytes = ReadFileBytes(log);
  std::vector<object> records;
  size_t start = 0;
  while (start < bytes.size()) {
    // A fragment without the separator fails the test and ends the split.
    const size_t end = bytes.find(",\r\n", start);
    EXPECT_NE(end, std::string::npos) << bytes;
    if (end == std::string::npos) break;
    util::json::ParseStatus status;
    records.push_back(object::Parse(vl::text::Utf8ToUtf16(bytes.substr(start, end - start)), status));
    EXPECT_EQ(status.error, 0) << bytes.substr(start, end - start);
    // Skips the three separator bytes.
    start = end + 3;
  }
  return records;
}

std::string Text(const std::u16string& text) { return vl::text::Utf16ToUtf8(text); }

// A record in short: "open", "close 1", or the event name with its parameters ("vl_synced gid=5").
std::vector<std::string> Summary(const std::filesystem::path& log) {
  std::vector<std::string> summary;
  for (const object& record : Records(log)) {
    // The kind is told by member, so {"ss_cl":1} becomes "close 1".
    if (record.CountChildren(u"ss_op")) {
      summary.push_back("open");
    } else if (record.CountChildren(u"ss_cl")) {
      summary.push_back("close " + Text(record.at(u"ss_cl").GetValue()));
    } else {
      std::string line = Text(record.at(u"evn").ToString());
      const object parameters = record.at(u"prm");
      for (const auto& [key, value] : parameters.GetChildren()) {
        line += " " + Text(std::u16string(key)) + "=" + Text(value->ToString());
      }
      summary.push_back(line);
    }
  }
  return summary;
}

class UsageInfoUploaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the proxy variables from the environment before each test, so no run depends on them.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  }

  // The folder MakeLogPath yields for kStandaloneUsage.
  std::filesystem::path Folder() const { return settings_.Folder("LRVL", "3.0", "System"); }
  std::filesystem::path Ready() const { return Folder() / "rtdcl.vls"; }
  std::filesystem::path Pending() const { return Folder() / "ofdcl.vls"; }

  // An exchange the server answers never waits for its phase's time-out, so the service's own time-out keeps a loaded
  // machine from failing it; a server that does not answer is waited for only briefly.
  static constexpr int kPatientMilliseconds = 10000;
  static constexpr int kBriefMilliseconds = 300;
  // Scripted silence gets 300 ms per phase, so those cases end quickly.
  static int TimeoutFor(const ScriptedAnswer& answer) {
    return answer.kind == Kind::kNoAnswer ? kBriefMilliseconds : kPatientMilliseconds;
  }

  static UsageServiceSettings LocalService(uint16_t port, int phaseTimeoutMilliseconds = kPatientMilliseconds) {
    UsageServiceSettings service;
    service.host = u"127.0.0.1";
    service.key = kKey;
    service.port = port;
    service.phaseTimeoutMilliseconds = phaseTimeoutMilliseconds;
    return service;
  }

  // Runs one whole upload against the server and returns the group it stored.
  static int UploadOnce(uint16_t port, int phaseTimeoutMilliseconds = kPatientMilliseconds) {
    // A new uploader per call starts its group at 0; leaving scope joins its thread.
    CUsageInfoUploader uploader(kStandaloneUsage, LocalService(port, phaseTimeoutMilliseconds));
    uploader.StartUpload(true);
    return uploader.GetGroup();
  }

  vl::testing::ScopedSettingsRoot settings_;
  // The fixed clock makes every record's stamp equal kStamp.
  vl::os::ManualClock clock_{1'700'000'000'000};
  vl::os::ScopedClock scopedClock_{clock_};
};

TEST_F(UsageInfoUploaderTest, RecordsAreJsonObjectsWithTheirTimeOfWriting) {
  {
    // Empty settings have no host or key, so nothing is uploaded and only the logs change.
    CUsageInfoUploader uploader(kStandaloneUsage, UsageServiceSettings{});
    // Before any hand-over, records go to the pending log.
    EXPECT_EQ(uploader.GetCurrentLogPath(), uploader.GetPendingLogPath());
    uploader.OnSessionOpen(true);
    uploader.LogEvent(u"vl_abt", {{u"btn", u"info"}});
    uploader.LogEvent(u"vl_un_re", {});  // no parameters: nothing is written
    uploader.LogEvent(u"vl_x", {{u"b", u"true"}, {u"a", u"caf\u00e9 \"q\"\n"}});
    uploader.OnSessionClose(1);
    // 0: no upload ever answered.
    EXPECT_EQ(uploader.GetGroup(), 0);
  }
  const std::string bytes = ReadFileBytes(Pending());
  const std::string stamp = std::string("{\"utc\":\"") + kStamp + "\"";
  const std::vector<object> records = Records(Pending());
  ASSERT_EQ(records.size(), 4u) << bytes;
  // Only the prefix is compared, because the UUID varies; the 9 extra characters are ,"ss_op":.
  EXPECT_EQ(Text(records[0].ToString()).substr(0, stamp.size() + 9), stamp + ",\"ss_op\":");
  EXPECT_TRUE(IsUuidText(records[0].at(u"ss_op").ToString()));
  EXPECT_NE(bytes.find(stamp + ",\"evn\":\"vl_abt\",\"prm\":{\"btn\":\"info\"}},\r\n"), std::string::npos);
  // Parameters are strings whatever they hold; text beyond ASCII is written as UTF-8, control characters escaped.
  EXPECT_NE(bytes.find(stamp + ",\"evn\":\"vl_x\",\"prm\":{\"a\":\"caf\xC3\xA9 \\\"q\\\"\\n\",\"b\":\"true\"}},\r\n"),
            std::string::npos);
  EXPECT_TRUE(bytes.ends_with(stamp + ",\"ss_cl\":1},\r\n"));
  // Without a hand-over the ready log is never created.
  EXPECT_FALSE(std::filesystem::exists(Ready()));
}

TEST_F(UsageInfoUploaderTest, FirstSessionOfAnUploaderStartsThePendingLogAfresh) {
  // Left over from an earlier run.
  WriteFileBytes(Pending(), kOldRecord);
  {
    CUsageInfoUploader uploader(kStandaloneUsage, UsageServiceSettings{});
    uploader.OnSessionOpen(true);
    // The first opening truncated the old record away.
    EXPECT_EQ(Summary(Pending()), (std::vector<std::string>{"open"}));
    uploader.OnSessionClose(1);
    uploader.OnSessionOpen(true);
    // The same uploader's second opening appends instead.
    EXPECT_EQ(Summary(Pending()), (std::vector<std::string>{"open", "close 1", "open"}));
  }
  // A new uploader's first session truncates once more.
  CUsageInfoUploader next(kStandaloneUsage, UsageServiceSettings{});
  next.OnSessionOpen(true);
  EXPECT_EQ(Summary(Pending()), (std::vector<std::string>{"open"}));
}

TEST_F(UsageInfoUploaderTest, AnsweredGroupHandsPendingRecordsOverToTheReadyLog) {
  // Records an earlier run sent.
  WriteFileBytes(Ready(), kOldRecord);
  AnswerGate gate;
  // The gate keeps the group answer from arriving before the opening record is in the pending log.
  LocalHttpServer server(Service(Answer("{\"ds\":\"challenge\"}"), Answer("{\"group\":5}"), &gate));
  ASSERT_TRUE(server.IsListening());
  CUsageInfoUploader uploader(kStandaloneUsage, LocalService(server.Port()));
  uploader.OnSessionOpen(true);
  gate.Open();
  // The group is known, but the logs change only when the next record triggers the hand-over.
  uploader.WaitForUploadThread();
  EXPECT_EQ(uploader.GetGroup(), 5);
  // Nothing moves until the next record.
  EXPECT_EQ(ReadFileBytes(Ready()), kOldRecord);

  uploader.LogEvent(u"vl_abt", {{u"btn", u"pref"}});
  // The hand-over repointed the current log.
  EXPECT_EQ(uploader.GetCurrentLogPath(), uploader.GetReadyLogPath());
  // The sent records are replaced by the session's records.
  EXPECT_EQ(Summary(Ready()), (std::vector<std::string>{"open", "vl_synced gid=5", "vl_abt btn=pref"}));
  // The hand-over copies the pending log but does not clear it.
  EXPECT_EQ(Summary(Pending()), (std::vector<std::string>{"open"}));
  uploader.OnSessionClose(1);
  // This opening also starts a second upload, which sends all five ready records.
  uploader.OnSessionOpen(true);  // no consent needed to record; one hand-over only
  EXPECT_EQ(Summary(Ready()),
            (std::vector<std::string>{"open", "vl_synced gid=5", "vl_abt btn=pref", "close 1", "open"}));
  // The second session uploads again in the background.
  uploader.WaitForUploadThread();
  // Two requests per upload.
  EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(UsageInfoUploaderTest, FailedUploadKeepsUnsentRecordsAndAddsThePendingOnes) {
  struct Case {
    const char* what;
    std::string readyBefore;
    std::vector<std::string> readyAfter;
  };
  const Case cases[] = {
      {"ready log kept", kOldRecord, {"old k=v", "open", "vl_synced gid=1", "vl_hst zm=3"}},
      // A damaged ready log is set aside, not extended.
      {"damaged ready log", kOldRecord + "{\"utc\":", {"open", "vl_synced gid=1", "vl_hst zm=3"}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(Ready(), c.readyBefore);
    AnswerGate gate;
    // A 503 challenge answer stores 1, and the report answer is never requested.
    LocalHttpServer server(Service(Answer("", 503), Answer(""), &gate));
    CUsageInfoUploader uploader(kStandaloneUsage, LocalService(server.Port()));
    uploader.OnSessionOpen(true);
    gate.Open();
    uploader.WaitForUploadThread();
    EXPECT_EQ(uploader.GetGroup(), 1) << c.what;
    uploader.LogEvent(u"vl_hst", {{u"zm", u"3"}});
    EXPECT_EQ(Summary(Ready()), c.readyAfter) << c.what;
    EXPECT_EQ(server.Requests().size(), 1u) << c.what;
  }
  EXPECT_EQ(ReadFileBytes(Folder() / "rtdcl.vls.damaged"), kOldRecord + "{\"utc\":");
}

TEST_F(UsageInfoUploaderTest, ReportAnswersTheChallengeAndCarriesTheReadyLog) {
  // Two complete records, sent in brackets with the trailing comma kept.
  const std::string readyLog = kOldRecord + "{\"utc\":\"20200101000001\",\"ss_cl\":1},\r\n";
  WriteFileBytes(Ready(), readyLog);
  // The 9-character challenge gives 32 digits; the group comes as text "2".
  LocalHttpServer server(Service(Answer("{\"ds\":\"a1b2c3d4e\"}"), Answer("{\"group\":\"2\"}")));
  EXPECT_EQ(UploadOnce(server.Port()), 2);
  // A second run checks that the installation id persists.
  EXPECT_EQ(UploadOnce(server.Port()), 2);
  const std::vector<RecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/agreementinfoapi/api/ds");
  // The challenge is a GET with an empty body.
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/agreementinfoapi/api/sr");
  EXPECT_EQ(requests[1].Header("User-Agent"), "SEND INFO");

  util::json::ParseStatus status;
  object report = object::Parse(vl::text::Utf8ToUtf16(requests[1].body), status);
  ASSERT_EQ(status.error, 0) << requests[1].body;
  // Exactly ds, iid, name and log.
  EXPECT_EQ(report.GetChildren().size(), 4u);
  EXPECT_EQ(report.at(u"ds").ToString(), EncipherToHex("a1b2c3d4e", kKey));
  EXPECT_EQ(report.at(u"ds").ToString().size(), 32u);
  EXPECT_EQ(report.at(u"name").ToString(), u"VL3LR-01");
  EXPECT_EQ(Text(report.at(u"log").ToString()), "[" + readyLog + "]");
  // The installation keeps its identifier from one upload to the next.
  const std::u16string id = report.at(u"iid").ToString();
  EXPECT_TRUE(IsUuidText(id));
  EXPECT_EQ(object::Parse(vl::text::Utf8ToUtf16(requests[3].body), status).at(u"iid").ToString(), id);
  // The id is stored under the VL3 folder of the settings tree, not the deliverable's.
  EXPECT_EQ(ReadFileBytes(settings_.Folder("VL3", "3.0", "System") / "Installation.id"), Text(id));
  // Uploading changes no log.
  EXPECT_EQ(ReadFileBytes(Ready()), readyLog);
}

TEST_F(UsageInfoUploaderTest, MissingReadyLogIsSentAsAnEmptyListAndThePlugInNamesItself) {
  LocalHttpServer server(Service(Answer("{\"ds\":\"x\"}"), Answer("{\"group\":4}")));
  // The filter plug-in deliverable, with its own folder and name.
  CUsageInfoUploader uploader(kFilterPluginUsage, LocalService(server.Port()));
  EXPECT_NE(Text(uploader.GetReadyLogPath()).find("/Quillmoren/PSVL/3.0/System/rtdcl.vls"), std::string::npos);
  uploader.StartUpload(true);
  EXPECT_EQ(uploader.GetGroup(), 4);
  ASSERT_EQ(server.Requests().size(), 2u);
  util::json::ParseStatus status;
  const object report = object::Parse(vl::text::Utf8ToUtf16(server.Requests()[1].body), status);
  // A missing ready log reads as empty text and is sent as "[]".
  EXPECT_EQ(report.at(u"log").ToString(), u"[]");
  EXPECT_EQ(report.at(u"name").ToString(), u"VL3PS-01");
}

TEST_F(UsageInfoUploaderTest, GroupFollowsTheReportAnswer) {
  struct Case {
    const char* what;
    ScriptedAnswer report;
    int group;
  };
  // A usable group is kept, including negatives and a leading number before letters. A send
  // failure or an unusable group gives 1; only an empty answer leaves 0.
  const Case cases[] = {
      {"text", Answer("{\"group\":\"3\"}"), 3},
      {"number", Answer("{\"group\":3}"), 3},
      {"blank, digit, letters", Answer("{\"group\":\" 7ab\"}"), 7},
      {"signed", Answer("{\"group\":\"-4\"}"), -4},
      {"letter first", Answer("{\"group\":\"a3\"}"), 1},
      {"empty text", Answer("{\"group\":\"\"}"), 1},
      {"no group", Answer("{\"other\":3}"), 1},
      {"out of range", Answer("{\"group\":\"2147483648\"}"), 1},
      {"malformed body", Answer("group=3"), 1},
      {"not UTF-8", Answer("{\"group\":\"3\xFF\"}"), 1},
      {"wrong status", Answer("{\"group\":3}", 500), 1},
      {"closed without a word", ScriptedAnswer{Kind::kCloseWithoutWord, 0, ""}, 1},
      {"slow answer", ScriptedAnswer{Kind::kNoAnswer, 0, ""}, 1},
      {"body cut short", ScriptedAnswer{Kind::kBodyCutShort, 200, "{\"group\":"}, 1},
      {"empty answer", Answer(""), 0},
  };
  for (const Case& c : cases) {
    LocalHttpServer server(Service(Answer("{\"ds\":\"abc\"}"), c.report));
    // Silent servers get the brief per-phase time-out.
    EXPECT_EQ(UploadOnce(server.Port(), TimeoutFor(c.report)), c.group) << c.what;
    // The challenge succeeded each time, so the report was always asked.
    EXPECT_EQ(server.Requests().size(), 2u) << c.what;
  }
}

TEST_F(UsageInfoUploaderTest, ChallengeWithoutUsableAnswerSendsNoReport) {
  struct Case {
    const char* what;
    ScriptedAnswer challenge;
    int group;
  };
  // An answer without a usable "ds" ends the upload with 0, while a send failure gives 1; neither
  // sends a report.
  const Case cases[] = {
      {"no ds", Answer("{\"other\":\"abc\"}"), 0},
      {"empty ds", Answer("{\"ds\":\"\"}"), 0},
      {"empty answer", Answer(""), 0},
      {"malformed body", Answer("<html>busy</html>"), 0},
      {"not UTF-8", Answer("{\"ds\":\"\xC3\"}"), 1},
      {"wrong status", Answer("{\"ds\":\"abc\"}", 404), 1},
      {"slow answer", ScriptedAnswer{Kind::kNoAnswer, 0, ""}, 1},
      {"closed without a word", ScriptedAnswer{Kind::kCloseWithoutWord, 0, ""}, 1},
  };
  for (const Case& c : cases) {
    LocalHttpServer server(Service(c.challenge, Answer("{\"group\":3}")));
    EXPECT_EQ(UploadOnce(server.Port(), TimeoutFor(c.challenge)), c.group) << c.what;
    EXPECT_EQ(server.Requests().size(), 1u) << c.what;
  }
  // A refused connection counts as a failure.
  RefusingLocalPort refusing;
  EXPECT_EQ(UploadOnce(refusing.Port()), 1);
}

TEST_F(UsageInfoUploaderTest, NothingIsSentWithoutConsentOrWithoutTheServiceSettings) {
  LocalHttpServer server(Service(Answer("{\"ds\":\"abc\"}"), Answer("{\"group\":3}")));
  struct Case {
    const char* what;
    bool uploadAllowed;
    bool withHost;
    bool withKey;
  };
  const Case cases[] = {
      {"no consent", false, true, true},
      {"no key", true, true, false},
      {"no host", true, false, true},
  };
  for (const Case& c : cases) {
    UsageServiceSettings service = LocalService(server.Port());
    if (!c.withHost) service.host.clear();
    if (!c.withKey) service.key.reset();
    CUsageInfoUploader uploader(kStandaloneUsage, service);
    uploader.OnSessionOpen(c.uploadAllowed);
    // StartUpload checks the settings itself, so even a direct call sends nothing.
    if (c.uploadAllowed) uploader.StartUpload(true);  // not even when asked directly
    uploader.WaitForUploadThread();
    uploader.LogEvent(u"vl_abt", {{u"btn", u"upd"}});
    EXPECT_EQ(uploader.GetGroup(), 0) << c.what;
    // The local log is kept all the same: the application decides whether records are made at all.
    EXPECT_EQ(Summary(Pending()), (std::vector<std::string>{"open", "vl_abt btn=upd"})) << c.what;
  }
  EXPECT_TRUE(server.Requests().empty());
  // GetInstallationId is reached only after the settings check, so no id file is made.
  EXPECT_FALSE(std::filesystem::exists(settings_.Folder("VL3", "3.0", "System") / "Installation.id"));

  // The settings tree without its service files: the uploader the application makes sends nothing either.
  CUsageInfoUploader fromSettings(kStandaloneUsage);
  fromSettings.OnSessionOpen(true);
  fromSettings.WaitForUploadThread();
  EXPECT_EQ(fromSettings.GetGroup(), 0);
}

TEST_F(UsageInfoUploaderTest, LogsAtTheSizeLimitAreDeletedWhenAnUploaderIsMade) {
  struct Case {
    const char* what;
    size_t readySize;
    size_t pendingSize;
    bool deleted;
  };
  const Case cases[] = {
      {"ready log at the limit", 0x300000, 10, true},
      {"pending log at the limit", 10, 0x300000, true},
      {"both below", 0x300000 - 1, 0x300000 - 1, false},
  };
  for (const Case& c : cases) {
    WriteFileBytes(Ready(), std::string(c.readySize, 'r'));
    WriteFileBytes(Pending(), std::string(c.pendingSize, 'p'));
    CUsageInfoUploader uploader(kStandaloneUsage, UsageServiceSettings{});
    // Deleted logs no longer reach the limit, and logs one byte below it never do.
    EXPECT_FALSE(uploader.IsLogTooLarge(0x300000)) << c.what;
    EXPECT_EQ(std::filesystem::exists(Ready()), !c.deleted) << c.what;
    EXPECT_EQ(std::filesystem::exists(Pending()), !c.deleted) << c.what;
    // At one byte less, only the kept logs of size limit-1 reach it.
    EXPECT_EQ(uploader.IsLogTooLarge(0x300000 - 1), !c.deleted) << c.what;
  }
}

TEST_F(UsageInfoUploaderTest, FinishDeletesBothLogsAndTheirDamagedCopies) {
  // Text that is not a record, so the next write finds the log damaged.
  WriteFileBytes(Ready(), "damaged");
  CUsageInfoUploader uploader(kStandaloneUsage, UsageServiceSettings{});
  uploader.OnSessionOpen(true);
  // Writing to the damaged ready log moves it aside before the record is written.
  CUsageInfoUploader::LogSessionClose(uploader.GetReadyLogPath(), 1);  // sets the damaged ready log aside
  ASSERT_TRUE(std::filesystem::exists(Folder() / "rtdcl.vls.damaged"));
  uploader.Finish();
  EXPECT_FALSE(std::filesystem::exists(Ready()));
  EXPECT_FALSE(std::filesystem::exists(Pending()));
  // Finish removes the set-aside copy as well.
  EXPECT_FALSE(std::filesystem::exists(Folder() / "rtdcl.vls.damaged"));
}

TEST(UsageGroup, DecimalPrefixWithinThirtyTwoBits) {
  struct Case {
    std::u16string_view text;
    std::optional<int32_t> group;
  };
  // Boundaries: both 32-bit extremes pass, 2147483648 fails, a 20-digit run fails during the digit
  // loop, and a sign or blank alone has no digit.
  const Case cases[] = {
      {u"3", 3},           {u" 7ab", 7},          {u"\t+12", 12},           {u"-4", -4},
      {u"2147483647", 2147483647}, {u"-2147483648", INT32_MIN}, {u"2147483648", std::nullopt},
      {u"99999999999999999999", std::nullopt}, {u"", std::nullopt}, {u"a3", std::nullopt}, {u"-", std::nullopt},
      {u" ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUsageGroup(c.text), c.group) << Text(std::u16string(c.text));
}

}  // namespace
