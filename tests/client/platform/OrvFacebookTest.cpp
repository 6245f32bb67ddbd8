// SPDX-License-Identifier: MIT
// OrvFacebook against the harness's HTTPS server as the token endpoint and
// graph host. The browser is a test opener that follows the redirect itself:
// a plain GET to the loopback listener the client opened.
#include "client/platform/OrvFacebook.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/core/Settings.h"
#include "client/platform/LoopbackRedirectListener.h"
#include "engine/platform/DesktopShare.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"
#include "support/ScriptTests.h"

using namespace orv;

namespace {

// A distinctive text, which the login test looks for in each log record.
const char* kToken = "tok-SECRET-4711";

// A plain GET from outside; the status code, 0 when nobody answered.
long Visit(const std::string& url) {
  // `SendBlocking` waits here without frames being pumped; the time-out bounds that wait to five
  // seconds.
  auto r = engine::WebRequest::Get(url);
  r->setTimeout(5);
  r->SendBlocking();
  return r->responseCode();
}

std::map<std::string, std::string> QueryOf(const std::string& url) {
  const auto q = url.find('?');
  // The test for npos comes first because npos + 1 wraps to 0, which would parse the whole address
  // as a query.
  return LoopbackRedirectListener::ParseQuery(q == std::string::npos ? "" : url.substr(q + 1));
}

// A login runs through the fixture like this: `Login` opens the dialog address, the opener records
// it and asks `answer` for a query, `Visit` takes that query to the client's listener, and the
// client then posts the code to the token address and reads `/me`. `statuses` keeps what the
// listener replied, in the order of the visits.
class OrvFacebookTest : public test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    server_ = test::HttpTestServer::StartTrusted(certDir_.path(), certs_);
    Settings::Set("project.facebookId", "123456789012345");
    // All three hosts lead to one server, so its request list shows the token exchange and the
    // graph calls together.
    for (const char* key : {"social.authHost", "social.tokenHost", "social.graphHost"})
      Settings::Set(key, server_->hostPort());
    // The first piece ends with the opening quote of the token's value and the last one begins
    // with its closing quote.
    server_->SetFile("/oauth/access_token", std::string(R"({"access_token":")") + kToken +
                                                R"(","token_type":"bearer","expires_in":3600})");
    server_->SetFile("/me", R"({"id":"1001"})");
    // The browser: the redirect back is given by `answer` (the query after the redirect address).
    engine::DesktopShare::SetOpener([this](const std::string& url) {
      // Recorded before `answer` is looked at, so an address is kept even when nothing is sent
      // back.
      opened.push_back(url);
      auto q = QueryOf(url);
      // Without an `answer` the page counts as opened, but no redirect follows.
      if (!answer) return true;
      const std::string back = q["redirect_uri"] + "?" + answer(q);
      statuses.push_back(Visit(back));
      return true;
    });
  }
  void TearDown() override {
    // The opener captures `this`, so it is taken out while the fixture still exists.
    engine::DesktopShare::Reset();
    LuaStateTest::TearDown();
  }
  std::string LoginAndWait(const std::string& permissions = "public_profile,user_friends") {
    std::optional<std::string> result;
    OrvFacebook::Login([&](const std::string& r) { result = r; }, permissions);
    EXPECT_TRUE(pump([&] { return result.has_value(); }));
    return result.value_or("<none>");
  }
  test::TempDir certDir_;
  test::TestCertificates certs_;
  std::unique_ptr<test::HttpTestServer> server_;
  std::function<std::string(std::map<std::string, std::string>&)> answer;
  std::vector<std::string> opened;
  std::vector<long> statuses;
};

TEST_F(OrvFacebookTest, LoginIsAnAuthorisationCodeFlowWithPkceAndTheListenerTakesOneRequest) {
  std::string redirect;
  answer = [&](std::map<std::string, std::string>& q) {
    redirect = q["redirect_uri"];
    // Wrong path, wrong state and no state are refused and leave the listener waiting.
    const std::string origin = redirect.substr(0, redirect.rfind('/'));
    // The state is right and only the path differs, so the refusal must come from the path.
    statuses.push_back(Visit(origin + "/elsewhere?code=c&state=" + q["state"]));
    statuses.push_back(Visit(redirect + "?code=evil&state=not-the-state"));
    statuses.push_back(Visit(redirect + "?code=evil"));
    return "code=the-code&state=" + q["state"];
  };
  EXPECT_EQ(LoginAndWait(), "");
  // A second request finds nobody listening.
  statuses.push_back(Visit(redirect + "?code=again&state=x"));
  // The three refusals happen inside `answer`, before it returns; the opener then adds the 200 for
  // the real redirect. The final 0 is the visit after the login, when the listener is gone.
  EXPECT_EQ(statuses, (std::vector<long>{400, 400, 400, 200, 0}));

  ASSERT_EQ(opened.size(), 1u);
  auto q = QueryOf(opened[0]);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // address begins with this text.
  EXPECT_EQ(opened[0].rfind(server_->origin() + "/dialog/oauth?", 0), 0u);
  EXPECT_EQ(q["client_id"], "123456789012345");
  EXPECT_EQ(q["response_type"], "code");
  EXPECT_EQ(q["scope"], "public_profile,user_friends");
  EXPECT_EQ(q["code_challenge_method"], "S256");
  EXPECT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_GE(q["state"].size(), 32u);

  // The exchange proves the verifier behind the challenge.
  std::map<std::string, std::string> form;
  for (const auto& r : server_->Requests())
    if (r.path == "/oauth/access_token") {
      EXPECT_EQ(r.method, "POST");
      // The posted form has the same encoding as a query, so the listener's parser reads it too.
      form = LoopbackRedirectListener::ParseQuery(r.body);
    }
  EXPECT_EQ(form["grant_type"], "authorization_code");
  EXPECT_EQ(form["code"], "the-code");
  EXPECT_EQ(form["redirect_uri"], redirect);
  EXPECT_EQ(form["client_id"], "123456789012345");
  // 43 characters is the shortest verifier PKCE permits, the length of 32 bytes in unpadded
  // base64url.
  EXPECT_GE(form["code_verifier"].size(), 43u);
  // The challenge went out in the browser address and the verifier in the later POST. Hashing the
  // verifier again must give the same challenge, or a real token endpoint would refuse the code.
  EXPECT_EQ(OrvFacebook::CodeChallengeS256(form["code_verifier"]), q["code_challenge"]);

  EXPECT_TRUE(OrvFacebook::isInitialized());
  EXPECT_TRUE(OrvFacebook::isLoggedIn());
  EXPECT_EQ(OrvFacebook::accessToken(), kToken);
  EXPECT_EQ(OrvFacebook::userId(), "1001");
  for (const auto& r : server_->Requests()) {
    if (r.path == "/me") {
      // The token travels in the header of the graph call.
      EXPECT_EQ(r.Header("Authorization"), std::string("Bearer ") + kToken);
    }
  }
  for (const auto& rec : log().Records()) EXPECT_EQ(rec.message.find(kToken), std::string::npos) << rec.message;

  OrvFacebook::Logout();
  EXPECT_FALSE(OrvFacebook::isLoggedIn());
  EXPECT_EQ(OrvFacebook::accessToken(), "");
}

TEST_F(OrvFacebookTest, EveryFailedLoginGivesItsResultText) {
  struct Case {
    std::string back;  // the redirect's query (state added)
    std::string tokenAnswer;
    // 0 leaves the token address alone, for cases that end at the redirect; another value is the
    // status it answers with.
    int tokenStatus;
    std::string expected;
  };
  // The first three cases end at the redirect: the user's refusal, an error whose `Try+later` is
  // decoded to "Try later", and neither code nor error. The last three hand over a code and fail
  // on the token answer: an error object, an empty body, and JSON without an access token.
  const std::vector<Case> cases = {
      {"error=access_denied&error_reason=user_denied", "", 0, "Cancelled !!"},
      {"error=server_error&error_description=Try+later", "", 0, "Error !! Try later"},
      {"", "", 0, "Empty Response !!"},
      {"code=c", R"({"error":{"message":"Code was used"}})", 400, "Error !! Code was used"},
      {"code=c", "", 200, "Empty Response !!"},
      {"code=c", R"({"token_type":"bearer"})", 200, "Error !! the token answer carries no access token"},
  };
  for (const auto& c : cases) {
    answer = [&](std::map<std::string, std::string>& q) { return c.back + "&state=" + q["state"]; };
    test::HttpTestServer::Fault f;
    f.status = c.tokenStatus;
    f.body = c.tokenAnswer;
    // A status of 200 is placed as a fault too, because `SetUp` has put a good token answer there
    // that must be replaced.
    if (c.tokenStatus) server_->SetFault("/oauth/access_token", f);
    EXPECT_EQ(LoginAndWait(), c.expected) << c.back << " " << c.tokenAnswer;
    EXPECT_FALSE(OrvFacebook::isLoggedIn());
    // Removed before the next case, so that one does not inherit this answer.
    server_->ClearFault("/oauth/access_token");
  }
  // Without an application id nothing is set up and the login fails.
  OrvFacebook::ResetClassStateForTests();
  // The logins above ran with the id from `SetUp`, so the class state is reset before `Init` meets
  // an empty one.
  Settings::Set("project.facebookId", "");
  OrvFacebook::Init();
  EXPECT_FALSE(OrvFacebook::isInitialized());
  EXPECT_EQ(LoginAndWait(), "Error !! no application id is set");
}

TEST_F(OrvFacebookTest, ScriptsLogInAndReadTheGraph) {
  answer = [](std::map<std::string, std::string>& q) { return "code=c&state=" + q["state"]; };
  // One id is a string and one a number; the script must get both, as "11" and "22".
  server_->SetFile("/me/friends", R"({"data":[{"id":"11","name":"A"},{"id":22}],"paging":{}})");
  server_->SetFile("/me/apprequests", R"({"data":[{"id":"r1","from":{"id":"7"}},{"id":"r2","from":{"id":"8"}}]})");
  server_->SetFile("/me/empty", "");
  // The script expects 11 entries: one each for early, login, api, empty and missing, then two
  // friends with their closing call, and two senders with theirs. The first call comes before the
  // login and must be answered with an error. Paths are given both with and without a leading
  // slash, and `me/missing` has no file on the server.
  Run(R"(
    Out = {}
    local function put(s) table.insert(Out, s) end
    OrvFacebook.API('me', function(r) put('early:' .. r) end)
    OrvFacebook.Login(function(r)
      put('login:' .. r .. ':' .. tostring(OrvFacebook.isLoggedIn) .. ':' .. OrvFacebook.userId)
      OrvFacebook.API('/me?fields=id', function(r) put('api:' .. r) end)
      OrvFacebook.API('me/empty', function(r) put('empty:' .. r) end)
      OrvFacebook.API('me/missing', function(r) put('missing:' .. r) end)
      OrvFacebook.APIFriends(function(id) put('friend:' .. id) end, function(r) put('friends:' .. r) end)
      OrvFacebook.APIAppRequests(function(id) put('from:' .. id) end, function(r) put('requests:' .. r) end)
    end, 'public_profile')
    function Done() return #Out == 11 end
  )");
  ASSERT_TRUE(pump([&] {
    auto r = state->CallResults("Done");
    return r && !r->empty() && (*r)[0].asBool();
  }));
  // The answers may arrive in any order, so they are sorted before being compared by position. In
  // 'login::true:1001' the gap between the first two colons is the empty result of a successful
  // login.
  Run(R"(
    table.sort(Out)
    assert(Out[1] == 'api:{"id":"1001"}', Out[1])
    assert(Out[2] == 'early:Error !! not logged in', Out[2])
    assert(Out[3] == 'empty:Empty Response !!', Out[3])
    assert(Out[4] == 'friend:11' and Out[5] == 'friend:22' and Out[6] == 'friends:', Out[6])
    assert(Out[7] == 'from:7' and Out[8] == 'from:8', Out[8])
    assert(Out[9] == 'login::true:1001', Out[9])
    assert(Out[10]:find('^missing:Error !! ') ~= nil, Out[10])
    assert(Out[11] == 'requests:', Out[11])
    assert(OrvFacebook.PCIsLoggedIn == false and OrvFacebook.PCaccessToken == '')
  )");
  for (const auto& r : server_->Requests()) {
    // The prefix takes in `/me` and all paths below it. A graph request sent before the login
    // would have no token and fail here.
    if (r.path.rfind("/me", 0) == 0) {
      EXPECT_EQ(r.Header("Authorization"), std::string("Bearer ") + kToken) << r.path;
    }
  }
}

TEST_F(OrvFacebookTest, InvitationsAndSharesGoThroughTheBrowser) {
  // One redirect query for each dialog, in the order they are opened. Code 4201 must come out as
  // "Cancelled !!", whereas code 100 passes its message on as an error.
  std::vector<std::string> backs = {"request=555&to%5B0%5D=a", "error_code=4201&error_message=User+canceled",
                                    "post_id=9", "error_code=100&error_message=Bad+link"};
  size_t n = 0;
  // `n` picks the answer and also tells the test that a dialog was opened. The test waits for each
  // dialog before starting the next, which keeps `backs`, `opened` and `Out` in step.
  answer = [&](std::map<std::string, std::string>&) { return backs[n++]; };
  Run(R"(
    Out = {}
    OrvFacebook.AppRequest('Come play', 'a, b', '', '5', 'd1', 'Invite', function(r) Out[1] = r end)
  )");
  ASSERT_TRUE(pump([&] { return n == 1; }));
  Run(R"(
    OrvFacebook.AppRequest('Come play', '', 'x,y', 'many', '', '', function(r) Out[2] = r end)
  )");
  ASSERT_TRUE(pump([&] { return n == 2; }));
  Run(R"(
    OrvFacebook.Share('https://orv.example/s', 'T', 'D', 'https://orv.example/p.png', function(r) Out[3] = r end)
  )");
  ASSERT_TRUE(pump([&] { return n == 3; }));
  Run("OrvFacebook.Share('https://orv.example/s', '', '', '', function(r) Out[4] = r end)");
  ASSERT_TRUE(pump([&] { return n == 4; }));
  // `n` counts dialogs opened and not callbacks finished, so the results need a wait of their own.
  Run("function Done() return Out[4] ~= nil and Out[1] ~= nil and Out[2] ~= nil and Out[3] ~= nil end");
  ASSERT_TRUE(pump([&] {
    auto r = state->CallResults("Done");
    return r && !r->empty() && (*r)[0].asBool();
  }));
  Run(R"(assert(Out[1] == '' and Out[2] == 'Cancelled !!' and Out[3] == '' and Out[4] == 'Error !! Bad link',
             table.concat(Out, '|')))");
  EXPECT_EQ(statuses, (std::vector<long>{200, 200, 200, 200}));
  ASSERT_EQ(opened.size(), 4u);
  auto invite = QueryOf(opened[0]);
  EXPECT_EQ(opened[0].rfind(server_->origin() + "/dialog/apprequests?", 0), 0u);
  EXPECT_EQ(invite["message"], "Come play");
  // The script passed 'a, b'; the blank after the comma is dropped.
  EXPECT_EQ(invite["to"], "a,b");
  // The script names no filter, yet the address must carry this one.
  EXPECT_EQ(invite["filters"], "app_non_users");
  EXPECT_EQ(invite["max_recipients"], "5");
  EXPECT_EQ(invite["data"], "d1");
  EXPECT_EQ(invite["title"], "Invite");
  auto second = QueryOf(opened[1]);
  // The third argument holds the ids to leave out; the second was empty, so `to` must be missing
  // altogether and not just blank.
  EXPECT_EQ(second["exclude_ids"], "x,y");
  EXPECT_EQ(second.count("max_recipients"), 0u);  // not a number: 0
  EXPECT_EQ(second.count("to"), 0u);
  auto share = QueryOf(opened[2]);
  EXPECT_EQ(opened[2].rfind(server_->origin() + "/dialog/share?", 0), 0u);
  EXPECT_EQ(share["href"], "https://orv.example/s");
  EXPECT_EQ(share["picture"], "https://orv.example/p.png");
  // Each dialog comes back to an address of its own.
  EXPECT_NE(share["redirect_uri"], second["redirect_uri"]);
}

}  // namespace
