// SPDX-License-Identifier: MIT
#include "client/platform/OrvFacebook.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <memory>
#include <vector>

#include "client/core/Coroutines.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/platform/LoopbackRedirectListener.h"
#include "engine/core/Routine.h"
#include "engine/platform/DesktopShare.h"
#include "engine/web/WebRequest.h"

namespace orv {

namespace {

using engine::WebRequest;

// What the provider's side keeps: read on each access by the properties.
struct SdkState {
  bool initialized = false;
  bool activated = false;
  std::string token;  // never logged
  std::string userId;
  int generation = 0;  // a new login or a logout supersedes a running login
};
// One process-wide record, built on first use. Tasks call this again after each wait instead of
// keeping copies, because a Logout or a newer Login may have changed the state while they were
// suspended.
SdkState& Sdk() {
  static SdkState s;
  return s;
}

std::string AppId() { return ProjectSetting::FacebookId(); }
std::string Host(const char* key, const char* fallback) { return Settings::GetString(key, fallback); }
std::string AuthOrigin() { return "https://" + Host("social.authHost", "www.facebook.com"); }
std::string TokenOrigin() { return "https://" + Host("social.tokenHost", "graph.facebook.com"); }
std::string GraphOrigin() { return "https://" + Host("social.graphHost", "graph.facebook.com"); }
// Seconds a browser round trip may take, for logins and dialogs alike. A setting of 0 or below is
// raised to 1, so the wait can't expire before the browser has had any chance to answer.
double LoginTimeout() {
  return static_cast<double>(std::max<int64_t>(1, Settings::GetInt("social.loginTimeoutSeconds", 300)));
}

// Splits at commas, trims spaces and tabs and drops empty parts: "a, b,,c" gives a, b and c. Empty
// text gives an empty list.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The test is <= because start may equal size() after a trailing comma; substr still accepts
  // that position and yields an empty part, which is dropped. The last pass sets start to size() +
  // 1 and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    const auto b = part.find_first_not_of(" \t");
    const auto e = part.find_last_not_of(" \t");
    if (b != std::string::npos) out.push_back(part.substr(b, e - b + 1));
    start = end + 1;
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

// Base64 with the URL alphabet ('-' and '_') and no '=' padding, so the result can go into a URL
// or form body without percent-encoding. Three bytes become four characters; one or two left over
// become two or three.
std::string Base64Url(const unsigned char* bytes, size_t n) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < n rather than i < n - 2, since n is unsigned and the subtraction would wrap
  // for inputs shorter than two bytes.
  for (; i + 2 < n; i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += abc[v & 63];
  }
  // One byte left: its 8 bits fill one character and the top 2 bits of the next, the rest being
  // zero. For example 0xFF gives indices 63 and 48, which is "_w".
  if (n - i == 1) {
    const unsigned v = bytes[i] << 16;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
  } else if (n - i == 2) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
  }
  return out;
}

// Takes a count of random bytes, not of characters: 24 bytes give 32 characters, 32 bytes give 43.
// An empty result means the random source failed, and callers must test for it before using the
// text.
std::string RandomText(size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) return {};
  return Base64Url(buf.data(), buf.size());
}

void Report(const OrvFacebook::ResultAction& cb, const std::string& text) {
  if (cb) cb(text);
}

// The error text of an answer: the provider's message when its body says
// one ({"error":{"message":..}} or {"error":..,"error_description":..}),
// else the transfer's own.
std::string ErrorText(const WebRequest& req) {
  // With exceptions turned off, a body that isn't JSON parses to a discarded value. That is no
  // object, so the function falls through to the transfer's own error.
  auto j = nlohmann::json::parse(req.text(), nullptr, false);
  if (j.is_object() && j.contains("error")) {
    const auto& e = j["error"];
    if (e.is_object() && e.contains("message") && e["message"].is_string()) return e["message"].get<std::string>();
    if (j.contains("error_description") && j["error_description"].is_string())
      return j["error_description"].get<std::string>();
    if (e.is_string()) return e.get<std::string>();
  }
  return req.error();
}

// The outcome of a browser round trip (the redirect's parameters), by the
// order of the result texts: error, cancelled, empty, success ("").
std::string DialogOutcome(const std::map<std::string, std::string>& p) {
  auto get = [&](const char* k) {
    auto it = p.find(k);
    return it == p.end() ? std::string() : it->second;
  };
  // A missing parameter and an empty one look the same from here on, as get returns "" for both.
  const std::string error = get("error");
  const std::string code = get("error_code");
  // Tested ahead of the general error case, because a refusal by the user also arrives as an error
  // and would otherwise be reported as a failure.
  if (error == "access_denied" || code == "4201") return OrvFacebook::kCancelled;
  if (!error.empty() || !code.empty()) {
    // The most descriptive non-empty text wins. The line after the loop is reached only when
    // error_code came alone: error_code=100 gives the prefix followed by "100".
    for (const char* k : {"error_description", "error_message", "error"})
      if (!get(k).empty()) return OrvFacebook::kErrorPrefix + get(k);
    return OrvFacebook::kErrorPrefix + code;
  }
  if (p.empty()) return OrvFacebook::kEmptyResponse;
  return {};
}

// Refuses characters that would break the request line or cut the URL short: control characters,
// space, DEL and '#'. A '?' or '&' passes, so a graph path may carry its own query, as in
// "me?fields=name". Reading the bytes as unsigned keeps those above 0x7F from comparing as
// negative and being refused.
bool SafePathPart(const std::string& s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F || c == '#') return false;
  return true;
}

// Waits for the browser's way back; an empty optional on time-out or when superseded.
engine::Routine WaitForRedirect(std::shared_ptr<LoopbackRedirectListener> listener, int generation, bool* superseded) {
  // The steady clock keeps the time-out right when the system time is changed during the wait.
  const auto start = std::chrono::steady_clock::now();
  const double limit = LoginTimeout();
  while (!listener->done()) {
    // A negative generation turns this check off, which is how dialogs keep waiting through a
    // login or logout. The flag belongs to the waiting caller's coroutine frame, so that frame
    // must stay alive until this routine ends.
    if (generation >= 0 && generation != Sdk().generation) {
      *superseded = true;
      break;
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limit) break;
    co_yield nullptr;
  }
  // Reached on all three ways out, so no listener stays open after the wait. The caller learns the
  // outcome from its superseded flag and from done(), and has to look at the flag first.
  listener->Stop();
}

// An authorization-code login with PKCE: open the browser, wait for the redirect, trade the code
// for a token, look up the user if needed, then store both. Each way out reports once. The
// arguments are taken by value because the coroutine outlives the call that started it.
engine::Routine LoginTask(OrvFacebook::ResultAction callback, std::vector<std::string> permissions, int generation) {
  if (AppId().empty()) {
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "no application id is set");
    co_return;
  }
  const std::string verifier = OrvFacebook::NewCodeVerifier();
  const std::string state = RandomText(24);
  auto listener = std::make_shared<LoopbackRedirectListener>();
  // The listener must be running before the URL is built, since its port is part of the redirect
  // address. The state given to it makes it refuse redirects that don't belong to this login.
  if (verifier.empty() || state.empty() || !listener->Start("/callback", state)) {
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "the login could not be started");
    co_return;
  }
  // Kept for the token request further down, because OAuth requires the same redirect address
  // there as in the dialog URL.
  const std::string redirect = listener->redirectUri();
  // Only the hash of the verifier goes through the browser; the verifier itself is first sent with
  // the token request. State and challenge need no encoding because Base64Url yields only URL-safe
  // characters.
  const std::string url = AuthOrigin() + "/dialog/oauth?client_id=" + WebRequest::UrlEncode(AppId()) +
                          "&redirect_uri=" + WebRequest::UrlEncode(redirect) + "&response_type=code" +
                          "&scope=" + WebRequest::UrlEncode(Join(permissions)) + "&state=" + state +
                          "&code_challenge=" + OrvFacebook::CodeChallengeS256(verifier) +
                          "&code_challenge_method=S256";
  if (!engine::DesktopShare::OpenUrl(url)) {
    listener->Stop();
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "the browser could not be opened");
    co_return;
  }
  bool superseded = false;
  co_yield WaitForRedirect(listener, generation, &superseded);
  if (superseded) {
    Report(callback, OrvFacebook::kCancelled);
    co_return;
  }
  if (!listener->done()) {
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "the login timed out");
    co_return;
  }
  const auto params = listener->params();
  // Errors are handled before looking for the code, so DialogOutcome is called here only with an
  // error present and doesn't return its success value "".
  if (params.count("error") || params.count("error_code")) {
    Report(callback, DialogOutcome(params));
    co_return;
  }
  const auto code = params.find("code");
  if (code == params.end() || code->second.empty()) {
    Report(callback, OrvFacebook::kEmptyResponse);
    co_return;
  }
  auto req = WebRequest::PostUrlEncoded(
      TokenOrigin() + "/oauth/access_token",
      "grant_type=authorization_code&client_id=" + WebRequest::UrlEncode(AppId()) +
          "&redirect_uri=" + WebRequest::UrlEncode(redirect) + "&code=" + WebRequest::UrlEncode(code->second) +
          "&code_verifier=" + verifier);
  req->setTimeout(60);
  co_yield req->Send();
  // The generation is compared again after the transfer, as a Logout or new Login may have come
  // during it. This also catches a change in the very frame the redirect arrived, when the wait
  // loop ends on done() without looking at the generation.
  if (generation != Sdk().generation) {
    Report(callback, OrvFacebook::kCancelled);
    co_return;
  }
  // Checked ahead of the empty-body test, so a failed transfer without a body is reported with its
  // own error and not as an empty response.
  if (req->isNetworkError() || req->isHttpError()) {
    Report(callback, OrvFacebook::kErrorPrefix + ErrorText(*req));
    co_return;
  }
  if (req->data().empty()) {
    Report(callback, OrvFacebook::kEmptyResponse);
    co_return;
  }
  auto answer = nlohmann::json::parse(req->text(), nullptr, false);
  if (!answer.is_object() || !answer.contains("access_token") || !answer["access_token"].is_string() ||
      answer["access_token"].get<std::string>().empty()) {
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "the token answer carries no access token");
    co_return;
  }
  std::string token = answer["access_token"].get<std::string>();
  std::string user;
  if (answer.contains("user_id") && answer["user_id"].is_string()) user = answer["user_id"].get<std::string>();
  if (user.empty()) {
    // The token answer may not name the user: ask the graph who it is.
    auto me = WebRequest::Get(GraphOrigin() + "/me?fields=id");
    me->SetRequestHeader("Authorization", "Bearer " + token);
    me->setTimeout(60);
    co_yield me->Send();
    auto j = nlohmann::json::parse(me->text(), nullptr, false);
    // A numeric id is turned into its digits, so 12345 becomes "12345". If the lookup fails, user
    // stays empty and the login still completes with its token.
    if (!me->isNetworkError() && !me->isHttpError() && j.is_object() && j.contains("id"))
      user = j["id"].is_string() ? j["id"].get<std::string>() : j["id"].dump();
  }
  // Needed once more because the user lookup may have waited too. Nothing suspends between this
  // test and the two writes, so token and user id are stored together and only for the current
  // login.
  if (generation != Sdk().generation) {
    Report(callback, OrvFacebook::kCancelled);
    co_return;
  }
  Sdk().token = std::move(token);
  Sdk().userId = std::move(user);
  Report(callback, "");
}

// One graph GET; `done` gets the request, or nullptr with the failure text.
engine::Routine GraphTask(std::string api, std::function<void(const std::string& failure, const std::string& raw)> done) {
  // One leading slash is dropped, since the URL below adds its own: "/me/friends" and "me/friends"
  // request the same address.
  if (!api.empty() && api[0] == '/') api.erase(0, 1);
  // done is called once on each path. Its first argument is the failure text, and when that is
  // empty the second holds the non-empty body of the answer.
  if (Sdk().token.empty()) {
    done(std::string(OrvFacebook::kErrorPrefix) + "not logged in", "");
    co_return;
  }
  if (!SafePathPart(api)) {
    done(std::string(OrvFacebook::kErrorPrefix) + "bad graph path", "");
    co_return;
  }
  auto req = WebRequest::Get(GraphOrigin() + "/" + api);
  req->SetRequestHeader("Authorization", "Bearer " + Sdk().token);
  req->setTimeout(60);
  co_yield req->Send();
  if (req->isNetworkError() || req->isHttpError()) {
    done(OrvFacebook::kErrorPrefix + ErrorText(*req), "");
  } else if (req->data().empty()) {
    done(OrvFacebook::kEmptyResponse, "");
  } else {
    done("", req->text());
  }
}

// The ids of a graph list: element[key] (or element[key]["id"] when `from`).
void ListIds(const std::string& raw, bool from, const OrvFacebook::IdAction& each, const OrvFacebook::ResultAction& cb) {
  // Calls each for every id found and then reports "". A body without a data array is an error; an
  // empty array is a success without any ids.
  auto j = nlohmann::json::parse(raw, nullptr, false);
  if (!j.is_object() || !j.contains("data") || !j["data"].is_array()) {
    Report(cb, std::string(OrvFacebook::kErrorPrefix) + "the answer carries no data list");
    return;
  }
  std::vector<std::string> ids;
  for (const auto& el : j["data"]) {
    const nlohmann::json* id = nullptr;
    // With from set, the id is that of the sender and not of the entry itself, so a sender with
    // two entries is passed on twice. Entries lacking the wanted id are skipped without an error.
    if (from) {
      if (el.is_object() && el.contains("from") && el["from"].is_object() && el["from"].contains("id"))
        id = &el["from"]["id"];
    } else if (el.is_object() && el.contains("id")) {
      id = &el["id"];
    }
    if (id) ids.push_back(id->is_string() ? id->get<std::string>() : id->dump());
  }
  // The handlers run only after the whole list has been read, so the parsing is finished before
  // outside code gets control.
  for (const auto& id : ids)
    if (each) each(id);
  Report(cb, "");
}

// A provider dialog in the browser that sends it back to a listener on a path of its own.
engine::Routine DialogTask(std::string dialog, std::string query, OrvFacebook::ResultAction callback) {
  auto listener = std::make_shared<LoopbackRedirectListener>();
  const std::string nonce = RandomText(24);
  // A dialog has no state parameter to match. The random path takes that role, since the listener
  // accepts only a GET of exactly the path it was given.
  if (nonce.empty() || !listener->Start("/dialog/" + nonce, "")) {
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "the dialog could not be started");
    co_return;
  }
  // query is appended as it stands, so it must be empty or start with '&' and have its values
  // already encoded, as Param makes them.
  const std::string url = AuthOrigin() + "/dialog/" + dialog + "?app_id=" + WebRequest::UrlEncode(AppId()) +
                          "&display=page&redirect_uri=" + WebRequest::UrlEncode(listener->redirectUri()) + query;
  if (!engine::DesktopShare::OpenUrl(url)) {
    listener->Stop();
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "the browser could not be opened");
    co_return;
  }
  bool superseded = false;
  // With -1 the flag is never set, which leaves a taken redirect or the time-out as the only
  // outcomes to tell apart.
  co_yield WaitForRedirect(listener, -1, &superseded);
  if (!listener->done()) {
    Report(callback, std::string(OrvFacebook::kErrorPrefix) + "the dialog timed out");
    co_return;
  }
  Report(callback, DialogOutcome(listener->params()));
}

// An empty value leaves the parameter out entirely; title "Hi" gives "&title=Hi". The name is not
// encoded, so it has to be a plain literal.
std::string Param(const char* name, const std::string& value) {
  return value.empty() ? std::string() : std::string("&") + name + "=" + WebRequest::UrlEncode(value);
}

}  // namespace

bool OrvFacebook::isInitialized() { return Sdk().initialized; }
// The token alone decides this. The user id may be empty during a valid login, when the lookup for
// it failed.
bool OrvFacebook::isLoggedIn() { return !Sdk().token.empty(); }
std::string OrvFacebook::accessToken() { return Sdk().token; }
std::string OrvFacebook::userId() { return Sdk().userId; }

void OrvFacebook::Init() {
  // Without an application id this returns with initialized still false, so a later call can
  // succeed once an id is set. Repeated calls change nothing.
  if (AppId().empty() || Sdk().initialized) return;
  // Nothing to load on the desktop: the provider is reached through the
  // browser and HTTPS. Activation and the native share mode are the state
  // the other calls start from.
  Sdk().initialized = true;
  Sdk().activated = true;
}

void OrvFacebook::Login(ResultAction callback, const std::string& permissions) {
  if (!isInitialized()) Init();
  // Logout must come before the generation is read in the next statement. It raises the number, so
  // older logins no longer match and end as cancelled, while the new task starts with the current
  // one. The previous token is gone even if this login fails.
  Logout();
  Coroutines::Start(LoginTask(std::move(callback), Split(permissions), Sdk().generation));
}

void OrvFacebook::AppRequest(const std::string& message, const std::string& to, const std::string& excludeIds,
                             const std::string& maxRecipients, const std::string& data, const std::string& title,
                             ResultAction callback) {
  int max = 0;
  if (!maxRecipients.empty()) {
    auto [p, ec] = std::from_chars(maxRecipients.data(), maxRecipients.data() + maxRecipients.size(), max);
    // The whole text must be a non-negative number. "12x" stores 12 and stops at the x, so max has
    // to be reset; an overflow or "-3" also ends as 0, which leaves the limit out of the query.
    if (ec != std::errc() || p != maxRecipients.data() + maxRecipients.size() || max < 0) max = 0;
  }
  // Splitting and joining again tidies the id lists: " 1, 2," is sent as "1,2", and a list of
  // nothing but commas and blanks drops the parameter.
  std::string query = Param("message", message) + Param("to", Join(Split(to))) + "&filters=app_non_users" +
                      Param("exclude_ids", Join(Split(excludeIds))) +
                      (max > 0 ? "&max_recipients=" + std::to_string(max) : std::string()) + Param("data", data) +
                      Param("title", title);
  Coroutines::Start(DialogTask("apprequests", std::move(query), std::move(callback)));
}

void OrvFacebook::Share(const std::string& link, const std::string& title, const std::string& description,
                        const std::string& Image, ResultAction callback) {
  std::string query = Param("href", link) + Param("title", title) + Param("description", description) +
                      Param("picture", Image);
  Coroutines::Start(DialogTask("share", std::move(query), std::move(callback)));
}

void OrvFacebook::API(const std::string& api, ResultAction callback) {
  // The callback has a single string for both outcomes, either the raw body or the failure text.
  Coroutines::Start(GraphTask(api, [callback = std::move(callback)](const std::string& failure, const std::string& raw) {
    Report(callback, failure.empty() ? raw : failure);
  }));
}

void OrvFacebook::APIFriends(IdAction creatluatable, ResultAction callback) {
  Coroutines::Start(GraphTask("me/friends", [each = std::move(creatluatable), callback = std::move(callback)](
                                                const std::string& failure, const std::string& raw) {
    // On failure only callback runs and no id is passed on. On success ListIds makes the closing
    // report itself, so callback is still called once.
    if (!failure.empty()) return Report(callback, failure);
    ListIds(raw, false, each, callback);
  }));
}

void OrvFacebook::APIAppRequests(IdAction creatluatable, ResultAction callback) {
  Coroutines::Start(GraphTask("me/apprequests", [each = std::move(creatluatable), callback = std::move(callback)](
                                                    const std::string& failure, const std::string& raw) {
    if (!failure.empty()) return Report(callback, failure);
    ListIds(raw, true, each, callback);
  }));
}

// Clears the local state only and sends nothing to the provider. Raising the generation even when
// nobody is logged in is what stops a login still under way from storing its token later.
void OrvFacebook::Logout() {
  Sdk().token.clear();
  Sdk().userId.clear();
  ++Sdk().generation;
}

// 32 random bytes become 43 characters, the shortest verifier PKCE allows, so the byte count must
// not be lowered. Empty when no random bytes could be had.
std::string OrvFacebook::NewCodeVerifier() { return RandomText(32); }

// Hashes the verifier's characters as sent, not the random bytes behind them, because the server
// repeats the same calculation on the text it receives. The 32-byte digest gives 43 characters.
std::string OrvFacebook::CodeChallengeS256(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return Base64Url(digest, sizeof digest);
}

// The generation returns to 0 as well, so later logins reuse earlier numbers; a login still
// running from before should have ended by then.
void OrvFacebook::ResetClassStateForTests() { Sdk() = SdkState{}; }

}  // namespace orv
