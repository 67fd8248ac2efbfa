/*
 * Tests `SendHttpRequest` against `LocalHttpServer`, a loopback server that records each request
 * and answers as a handler scripts. The first test checks that method, path, agent, headers and
 * body reach the server as sent. The second checks how each failure maps to 4000 or 4016 and that
 * the body stays empty. The third checks that a refused connection fails, and that hosts or paths
 * which would change the URL never reach the server.
 */
#include "platform/net/http_request.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/local_http_server.h"

namespace vl::net {
namespace {

using testing::LocalHttpServer;
using testing::RecordedRequest;
using testing::ScriptedAnswer;

class HttpRequestTest : public ::testing::Test {
 protected:
  // Requests to the loopback server must not be routed through a proxy named by the environment.
  void SetUp() override {
    // curl honours these variables, so a proxy set in the environment would catch the loopback
    // requests.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  }

  static HttpRequest LocalRequest(uint16_t port, bool post, std::string body = {}) {
    HttpRequest request;
    request.host = "127.0.0.1";
    request.port = port;
    request.path = "/agreementinfoapi/api/ds";
    request.post = post;
    request.body = std::move(body);
    request.agent = "SEND INFO";
    request.headers = {"Content-Type:application/json", "Accept:application/json"};
    // Long enough for a loaded machine to answer; the exchanges meant to stall set a short one.
    request.phaseTimeoutMilliseconds = 20000;
    return request;
  }
};

TEST_F(HttpRequestTest, GetAndPostCarryAgentHeadersAndBody) {
  // The answer echoes the method, so each case's body shows which request the server actually saw.
  LocalHttpServer server([](const RecordedRequest& request) {
    return ScriptedAnswer{ScriptedAnswer::Kind::kAnswer, 200, "{\"echo\":\"" + request.method + "\"}"};
  });
  ASSERT_TRUE(server.IsListening());
  struct Case {
    bool post;
    std::string body;
    std::string method;
  };
  // The 5000-byte body is large enough that curl would otherwise send "Expect: 100-continue" and
  // wait before sending it.
  const Case cases[] = {{false, "", "GET"}, {true, "{\"ds\":\"AB\"}", "POST"}, {true, std::string(5000, 'x'), "POST"}};
  for (const Case& c : cases) {
    const HttpAnswer answer = SendHttpRequest(LocalRequest(server.Port(), c.post, c.body));
    EXPECT_EQ(answer.error, kHttpOk) << c.method;
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "{\"echo\":\"" + c.method + "\"}");
  }
  const std::vector<RecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, cases[i].method);
    EXPECT_EQ(requests[i].path, "/agreementinfoapi/api/ds");
    EXPECT_EQ(requests[i].body, cases[i].body);
    EXPECT_EQ(requests[i].Header("User-Agent"), "SEND INFO");
    EXPECT_EQ(requests[i].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[i].Header("Accept"), "application/json");
    // The body goes at once: no 100-continue handshake, even for a large one.
    EXPECT_EQ(requests[i].Header("Expect"), "");
  }
}

TEST_F(HttpRequestTest, FailuresMapToTheTransportCodes) {
  struct Case {
    const char* what;
    ScriptedAnswer answer;
    int error;
    int status;
    bool stalls = false;
  };
  // Status 0 shows no head arrived, so a stall there gives 4000. The cut-short body comes after a
  // 200 head and gives 4016. A 302 counts as failure because redirections are not followed.
  const Case cases[] = {
      {"wrong status", {ScriptedAnswer::Kind::kAnswer, 500, "{\"group\":3}"}, kHttpFailed, 500},
      {"not found", {ScriptedAnswer::Kind::kAnswer, 404, ""}, kHttpFailed, 404},
      {"redirection not followed", {ScriptedAnswer::Kind::kAnswer, 302, ""}, kHttpFailed, 302},
      {"closed without a word", {ScriptedAnswer::Kind::kCloseWithoutWord, 0, ""}, kHttpFailed, 0},
      {"no answer before the time-out", {ScriptedAnswer::Kind::kNoAnswer, 0, ""}, kHttpFailed, 0, true},
      {"body cut short by a stall", {ScriptedAnswer::Kind::kBodyCutShort, 200, "{\"ds\":"}, kHttpReadTimedOut, 200,
       true},
      {"answer too large", {ScriptedAnswer::Kind::kAnswer, 200, std::string(kMaxAnswerBytes + 1, ' ')}, kHttpFailed,
       200},
  };
  for (const Case& c : cases) {
    LocalHttpServer server([&c](const RecordedRequest&) { return c.answer; });
    ASSERT_TRUE(server.IsListening());
    HttpRequest request = LocalRequest(server.Port(), false);
    // Short, so that the stalled exchanges end soon, yet long enough for a loaded machine to send the head first.
    if (c.stalls) request.phaseTimeoutMilliseconds = 1500;
    const HttpAnswer answer = SendHttpRequest(request);
    EXPECT_EQ(answer.error, c.error) << c.what;
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_TRUE(answer.body.empty()) << c.what;
    // Each failure happens after the server has read one full request, so exactly one is recorded
    // per server.
    EXPECT_EQ(server.Requests().size(), 1u) << c.what;
  }
}

TEST_F(HttpRequestTest, RefusedConnectionAndUnusableRequestsFail) {
  // The port is bound but never listened on, so a connection to it is refused.
  testing::RefusingLocalPort refusing;
  ASSERT_NE(refusing.Port(), 0);
  EXPECT_EQ(SendHttpRequest(LocalRequest(refusing.Port(), false)).error, kHttpFailed);

  LocalHttpServer server([](const RecordedRequest&) { return ScriptedAnswer{}; });
  struct Case {
    std::string host;
    std::string path;
  };
  // Nothing of these may reach the network: they would change what the URL means.
  const Case cases[] = {{"", "/a"},         {"127.0.0.1/x", "/a"}, {"user@127.0.0.1", "/a"},
                        {"127.0.0.1", "a"}, {"127.0.0.1", "/a b"}, {"127.0.0.1", "/a\r\nX: y"}};
  for (const Case& c : cases) {
    HttpRequest request = LocalRequest(server.Port(), false);
    request.host = c.host;
    request.path = c.path;
    EXPECT_EQ(SendHttpRequest(request).error, kHttpFailed) << c.host << " " << c.path;
  }
  // None of the six requests may have reached the listening server.
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace vl::net
