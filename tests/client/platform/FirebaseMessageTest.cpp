// SPDX-License-Identifier: MIT
// FirebaseMessage on the desktop provider, against the harness's HTTPS
// server as the push endpoint.
#include "client/platform/FirebaseMessage.h"

#include <gtest/gtest.h>

#include "client/core/Settings.h"
#include "client/platform/HttpPushProvider.h"
#include "engine/core/Engine.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;
using engine::LogLevel;

namespace {

// Ids 1 and 3 carry a notification, id 2 only data. The server gives this same body to each poll,
// whatever `after` the query names, so dropping the ids already seen is left to the client.
const char* kPoll = R"({"messages":[
  {"id":1,"notification":{"title":"Hi","body":"there"},"data":{"k":"v"}},
  {"id":2,"data":{"only":"data"}},
  {"id":3,"notification":{"title":"Second","body":"one"}}]})";

// Each test gets a fresh Lua state and its own HTTPS server holding the four push addresses:
// register, poll, subscribe and unsubscribe. The handlers under test run from the frames that
// `pump` and `runFrames` drive.
class FirebaseMessageTest : public test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    server_ = test::HttpTestServer::StartTrusted(certDir_.path(), certs_);
    Settings::Set("push.endpoint", server_->origin() + "/push");
    // A 20 ms interval lets several polls go by within one `pump`.
    Settings::Set("push.pollIntervalMs", 20);
    server_->SetFile("/push/register", "device-token-77");
    server_->SetFile("/push/poll", kPoll);
    server_->SetFile("/push/subscribe", "ok");
    server_->SetFile("/push/unsubscribe", "ok");
  }
  void TearDown() override {
    // The handlers and the token sit in static members that outlive a test, while the handlers
    // capture test locals or belong to the Lua state. The class is therefore reset before the base
    // fixture is torn down.
    FirebaseMessage::ResetClassStateForTests();
    LuaStateTest::TearDown();
  }
  test::TempDir certDir_;
  test::TestCertificates certs_;
  std::unique_ptr<test::HttpTestServer> server_;
};

TEST_F(FirebaseMessageTest, StartsOnceGetsTheTokenAndForwardsOnlyNotificationsOnce) {
  int initialized = 0;
  std::vector<std::string> got;
  std::string token;
  FirebaseMessage::OnInitialized = [&] { ++initialized; };
  FirebaseMessage::OnMessageReceived = [&](const PushNotification& n) { got.push_back(n.title + "/" + n.body); };
  FirebaseMessage::OnTokenReceived = [&](const std::string& t) { token = t; };
  FirebaseMessage::InitializeFirebase();
  // This call comes while the first start may still be under way, the one further down after it is
  // complete. Neither may register again or raise `OnInitialized` a second time.
  FirebaseMessage::InitializeFirebase();
  // Both notifications already come with the first poll. Waiting for a third poll request gives
  // the repeated answer a chance to be delivered again, which the check on `got` would show.
  ASSERT_TRUE(pump([&] { return got.size() == 2 && server_->RequestCount("/push/poll") >= 3; }));
  FirebaseMessage::InitializeFirebase();
  runFrames(3);
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(server_->RequestCount("/push/register"), 1);
  EXPECT_TRUE(FirebaseMessage::Initialized);
  EXPECT_EQ(FirebaseMessage::DependencyStatus, "Available");
  EXPECT_TRUE(log().Contains(LogLevel::Log, "Firebase dependencies: Available"));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "RequestPermissionAsync"));
  EXPECT_EQ(token, "device-token-77");
  EXPECT_EQ(FirebaseMessage::Token, "device-token-77");
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Token Received: "));
  // The warning announces the token but must leave its value out.
  EXPECT_FALSE(log().Contains(LogLevel::Warning, "device-token-77"));
  // The data-only message reaches no handler; repeated poll answers are not delivered twice.
  EXPECT_EQ(got, (std::vector<std::string>{"Hi/there", "Second/one"}));
  // The poll names the token and the last id seen.
  bool sawAfter = false;
  for (const auto& q : server_->Requests())
    if (q.path == "/push/poll" && q.query.find("token=device-token-77&after=3") != std::string::npos) sawAfter = true;
  EXPECT_TRUE(sawAfter);
}

TEST_F(FirebaseMessageTest, TopicsLogTheirCompletionWithOrWithoutACallback) {
  FirebaseMessage::InitializeFirebase();
  // The topic forms carry the device token, so registration has to be finished first.
  ASSERT_TRUE(pump([] { return !FirebaseMessage::Token.empty(); }));
  // Without a callback the log line is the sign of completion.
  FirebaseMessage::SubscribueAsync("news", nullptr);
  ASSERT_TRUE(pump([&] { return log().Contains(LogLevel::Log, "SubscribeAsync finished"); }));
  bool called = false;
  FirebaseMessage::UnsubscribueAsync("news", [&] { called = true; });
  ASSERT_TRUE(pump([&] { return called; }));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "UnsubscribeAsync finished"));
  for (const char* path : {"/push/subscribe", "/push/unsubscribe"}) {
    bool seen = false;
    for (const auto& q : server_->Requests())
      if (q.path == path) {
        seen = true;
        // In the multipart body a blank line precedes the value and CRLF ends it, so the match
        // covers the whole value and not just its beginning.
        EXPECT_NE(q.body.find("name=\"topic\"\r\n\r\nnews\r\n"), std::string::npos);
        EXPECT_NE(q.body.find("name=\"token\"\r\n\r\ndevice-token-77\r\n"), std::string::npos);
      }
    EXPECT_TRUE(seen) << path;
  }
  // A failing topic call still completes, with a warning.
  test::HttpTestServer::Fault f;
  f.status = 503;
  server_->SetFault("/push/subscribe", f);
  // Still true from the unsubscribe call; left so, the next `pump` would return at once.
  called = false;
  FirebaseMessage::SubscribueAsync("news", [&] { called = true; });
  ASSERT_TRUE(pump([&] { return called; }));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "SubscribeAsync: "));
}

TEST_F(FirebaseMessageTest, PollAnswersThatAreNoMessageListCarryNoMessage) {
  struct Case {
    const char* body;
    size_t messages;
  };
  // Bodies of the wrong shape count 0. In the fifth, the string id and the entry without an id are
  // skipped, while id 7 counts although its title is a number. In the last, 4 is not past the
  // given id 4 and 8 comes after the higher 9, which leaves one.
  for (const Case& c : {Case{"", 0}, Case{"<html>", 0}, Case{"[]", 0}, Case{R"({"messages":{}})", 0},
                        Case{R"({"messages":[{"id":"1"},{"notification":{}},{"id":7,"notification":{"title":3}}]})", 1},
                        Case{R"({"messages":[{"id":4},{"id":9},{"id":8}]})", 1}}) {
    auto p = HttpPushProvider::ParsePoll(c.body, 4);
    // An empty result and a list without messages both count as 0 here.
    EXPECT_EQ(p ? p->messages.size() : 0, c.messages) << c.body;
  }
  EXPECT_FALSE(HttpPushProvider::ParsePoll("nonsense", 0));
  EXPECT_EQ(HttpPushProvider::ParsePoll(R"({"messages":[{"id":9}]})", 4)->lastId, 9);
}

TEST_F(FirebaseMessageTest, ScriptsInstallHandlersAndUnfocusedNotificationsReachTheDesktopNotifier) {
  // `Started` copies `Initialized` inside the handler, so it ends up true only if the flag is set
  // before `OnInitialized` runs.
  Run(R"(
    Got = {}
    FirebaseMessage.OnMessageReceived = function(title, body) table.insert(Got, title .. ':' .. body) end
    FirebaseMessage.OnTokenReceived = function(t) TokenSeen = t end
    FirebaseMessage.OnInitialized = function() Started = FirebaseMessage.Initialized end
    assert(FirebaseMessage.OnTokenReceived ~= nil)
    FirebaseMessage.InitializeFirebase()
    FirebaseMessage.SubscribueAsync('all')
  )");
  // Focus is taken away before the pump below, so the application is already in the background
  // when the notifications are handled.
  engine::Engine::Get().SetFocused(false);
  Run("function Done() return #Got == 2 and TokenSeen == FirebaseMessage.Token and Started == true end");
  ASSERT_TRUE(pump([&] {
    auto r = state->CallResults("Done");
    return r && !r->empty() && (*r)[0].asBool();
  }));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "Notification: Hi | there"));
}

}  // namespace
