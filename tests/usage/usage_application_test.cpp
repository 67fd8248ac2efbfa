// The application's run with the real usage uploader and a statistics service on the loopback interface: what the
// data-collection preference lets through, from the session records to the upload.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include "app/application.h"
#include "app/testing/settings_root.h"
#include "platform/net/local_http_server.h"
#include "tests/application/application_doubles.h"
#include "usage/usage_info_uploader.h"

namespace {

using namespace vl::testing;
using vl::net::testing::LocalHttpServer;
using vl::net::testing::RecordedRequest;
using vl::net::testing::ScriptedAnswer;

// The services of a host whose uploader talks to the loopback service.
class LoopbackUsageServices final : public CApplicationServices {
 public:
  explicit LoopbackUsageServices(uint16_t port) : port_(port) { SetApplicationServices(this); }
  ~LoopbackUsageServices() override { SetApplicationServices(nullptr); }
  void ShowInformationMessage(const std::u16string&, const std::u16string&) override {}
  CApplicationDialog* CreateMainAboutDialog(CApplication&) override { return nullptr; }
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override {
    UsageServiceSettings service;
    service.host = u"127.0.0.1";
    service.key = UsageKey{1, 2, 3, 4};
    service.port = port_;
    return new CUsageInfoUploader(kStandaloneUsage, service);
  }

 private:
  uint16_t port_;
};

TEST(UsageApplication, OnlyAcceptedDataCollectionUploads) {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  struct Case {
    int dataCollection;
    size_t requests;
    bool pendingLog;
    bool readyLog;
    int group;
  };
  const Case cases[] = {
      {1, 2, true, true, 5},
      {-1, 0, true, false, 0},  // not asked yet: recorded locally, never sent
      {0, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    ScopedSettingsRoot root;
    // The service answers only once the window runs, after the session was opened.
    std::promise<void> windowRuns;
    std::shared_future<void> answerAllowed = windowRuns.get_future().share();
    LocalHttpServer server([answerAllowed](const RecordedRequest& request) {
      answerAllowed.wait_for(std::chrono::seconds(5));
      return ScriptedAnswer{ScriptedAnswer::Kind::kAnswer, 200,
                            request.path.ends_with("/ds") ? "{\"ds\":\"challenge\"}" : "{\"group\":5}"};
    });
    ASSERT_TRUE(server.IsListening());
    LoopbackUsageServices services(server.Port());
    std::u16string document = u"<hwv:V_1886538093>1</hwv:V_1886538093><hwv:V_1886536803>";
    document += vl::text::Utf8ToUtf16(std::to_string(c.dataCollection)) + u"</hwv:V_1886536803>";
    WriteFileBytes(root.SettingsFolder() / "Preferences.xml", Utf16LeBytes(document));

    EventLog log;
    auto* application = new TestApplication(log);
    auto owned = std::make_unique<FakeFunction>(application, log);
    FakeFunction* function = owned.get();
    application->AttachFunction(std::move(owned));
    // The event is logged before the service may answer, so that the records' order is fixed.
    function->onModal = [&] {
      application->SendUsageEvent(u"vl_abt", {{u"btn", u"info"}});
      windowRuns.set_value();
    };
    EXPECT_TRUE(application->Run());
    EXPECT_EQ(application->GetUsageGroup(), c.group) << c.dataCollection;
    delete application;

    EXPECT_EQ(server.Requests().size(), c.requests) << c.dataCollection;
    const std::filesystem::path folder = root.Folder("LRVL", "3.0", "System");
    EXPECT_EQ(std::filesystem::exists(folder / "ofdcl.vls"), c.pendingLog) << c.dataCollection;
    EXPECT_EQ(std::filesystem::exists(folder / "rtdcl.vls"), c.readyLog) << c.dataCollection;
    if (c.readyLog) {
      // Handed over at the session's end: the session's records, the group, the end.
      const std::string ready = ReadFileBytes(folder / "rtdcl.vls");
      const size_t open = ready.find("\"ss_op\"");
      const size_t event = ready.find("\"evn\":\"vl_abt\"");
      const size_t synced = ready.find("\"evn\":\"vl_synced\",\"prm\":{\"gid\":\"5\"}");
      const size_t close = ready.find("\"ss_cl\":1");
      EXPECT_LT(open, event);
      EXPECT_LT(event, synced);
      EXPECT_LT(synced, close);
      EXPECT_NE(close, std::string::npos);
    }
    if (c.pendingLog && !c.readyLog) {
      const std::string pending = ReadFileBytes(folder / "ofdcl.vls");
      EXPECT_NE(pending.find("\"evn\":\"vl_abt\""), std::string::npos);
      EXPECT_NE(pending.find("\"ss_cl\":1"), std::string::npos);
    }
  }
}

}  // namespace
