// SPDX-License-Identifier: MIT
#include "client/platform/HttpPushProvider.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "client/core/Coroutines.h"
#include "client/core/Settings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

namespace orv {

using engine::Log;
using engine::WebRequest;

// Keeps one push session going over web requests. SetHandlers stores the callbacks and starts Run,
// which registers until it has a token and then polls, passing answers through ParsePoll and the
// resulting messages to the handler. Topic calls are separate posts that complete their
// PushOperation when the transfer ends. Provider and routine hold this block by shared_ptr, so it
// stays valid for the routine after the provider is gone; Stop ends the session through the stop
// flag, which nothing sets back.
struct HttpPushProvider::Shared {
  std::mutex mutex;
  TokenHandler onToken;
  MessageHandler onMessage;
  std::string token;
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::string endpoint;
  std::shared_ptr<WebRequest> current;  // the transfer running now
  int intervalMs = 1000;
};

namespace {

bool Failed(const WebRequest& r) { return r.isNetworkError() || r.isHttpError(); }

}  // namespace

// Registers, then long-polls; every transfer runs on the web layer's own
// thread and this routine only looks at it once per frame.
engine::Routine HttpPushProvider::Run(std::shared_ptr<Shared> s) {
  std::string token;
  while (!s->stop) {
    // Built anew for each attempt, since Post takes the form by move.
    engine::MultipartForm form;
    form.AddField("client", "orv");
    auto reg = WebRequest::Post(s->endpoint + "/register", std::move(form));
    reg->setTimeout(30);
    // Published so that Stop can abort the transfer while the routine is waiting for it.
    s->current = reg;
    reg->Send();
    co_yield reg;
    if (s->stop) co_return;
    // An empty answer counts as a failed registration, because the body is the token; the loop
    // then waits and tries again.
    if (!Failed(*reg) && !reg->text().empty()) {
      token = reg->text();
      break;
    }
    Log::Warning("Push: registration failed: " + reg->error());
    co_yield engine::WaitForSecondsRealtime{s->intervalMs / 1000.0};
  }
  if (s->stop) co_return;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->token = token;
  }
  if (s->onToken) s->onToken(token);
  int64_t after = 0;
  while (!s->stop) {
    auto poll =
        WebRequest::Get(s->endpoint + "/poll?token=" + WebRequest::UrlEncode(token) + "&after=" + std::to_string(after));
    // Twice the registration limit, which leaves room for a server that holds the poll open until
    // it has messages.
    poll->setTimeout(60);
    s->current = poll;
    poll->Send();
    co_yield poll;
    if (s->stop) co_return;
    if (!Failed(*poll)) {
      if (auto parsed = ParsePoll(poll->text(), after)) {
        // Moves the cursor before the messages are delivered, so the next poll asks for ids above
        // this batch. An answer without new messages leaves it where it was.
        after = std::max(after, parsed->lastId);
        for (const auto& m : parsed->messages)
          if (!s->stop && s->onMessage) s->onMessage(m);
      } else {
        Log::Warning("Push: the poll answer is no message list");
      }
    }
    // Also reached after a failed or unreadable poll, so errors are retried at the same pace with
    // the cursor unchanged.
    co_yield engine::WaitForSecondsRealtime{s->intervalMs / 1000.0};
  }
}

HttpPushProvider::HttpPushProvider() : shared_(std::make_shared<Shared>()) {
  shared_->endpoint = Settings::GetString("push.endpoint", "");
  // Kept between 10 ms and ten minutes: a setting of 0 becomes 10, so the loops in Run still pause
  // between requests. Run divides by 1000.0, so 250 waits 0.25 seconds.
  shared_->intervalMs = static_cast<int>(std::clamp<int64_t>(Settings::GetInt("push.pollIntervalMs", 1000), 10, 600000));
}

HttpPushProvider::~HttpPushProvider() { Stop(); }

void HttpPushProvider::SetHandlers(TokenHandler onToken, MessageHandler onMessage, bool autoInit) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->onToken = std::move(onToken);
    shared_->onMessage = std::move(onMessage);
  }
  // The exchange comes last, so a call without autoInit or without an endpoint does not mark the
  // routine as started. Once it has started, further calls replace the handlers but start no
  // second routine.
  if (autoInit && !shared_->endpoint.empty() && !shared_->started.exchange(true))
    Coroutines::Start(Run(shared_));
}

// Looks at the endpoint setting without any network traffic, so the operation is already complete
// when it is returned.
std::shared_ptr<PushOperation> HttpPushProvider::CheckAndFixDependencies() {
  auto op = std::make_shared<PushOperation>();
  if (shared_->endpoint.empty())
    op->Complete("UnavailableOther", true);
  else
    op->Complete("Available");
  return op;
}

std::shared_ptr<PushOperation> HttpPushProvider::RequestPermission() {
  // The desktop asks nobody: notifications are allowed.
  auto op = std::make_shared<PushOperation>();
  op->Complete("Granted");
  return op;
}

std::shared_ptr<PushOperation> HttpPushProvider::TopicCall(const std::string& what, const std::string& topic) {
  auto op = std::make_shared<PushOperation>();
  engine::MultipartForm form;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    form.AddField("token", shared_->token);
  }
  form.AddField("topic", topic);
  auto req = WebRequest::Post(shared_->endpoint + "/" + what, std::move(form));
  req->setTimeout(30);
  req->Send();
  // The lambda captures nothing and gets both pointers as parameters, which are copied into the
  // coroutine's frame. Captures would live in the temporary lambda object, which is gone by the
  // time the routine resumes.
  Coroutines::Start([](std::shared_ptr<WebRequest> r, std::shared_ptr<PushOperation> o) -> engine::Routine {
    co_yield r;
    if (Failed(*r))
      o->Complete(r->error().empty() ? "failed" : r->error(), true);
    else
      o->Complete(r->text());
  }(req, op));
  return op;
}

std::shared_ptr<PushOperation> HttpPushProvider::Subscribe(const std::string& topic) { return TopicCall("subscribe", topic); }
std::shared_ptr<PushOperation> HttpPushProvider::Unsubscribe(const std::string& topic) {
  return TopicCall("unsubscribe", topic);
}

void HttpPushProvider::Stop() {
  // Set before the abort, so that Run, resuming from the aborted transfer, returns instead of
  // logging a failure and trying again. The exchange below leaves current null, so a repeated
  // Stop, such as the destructor's, does not abort the same transfer twice.
  shared_->stop = true;
  if (auto r = std::exchange(shared_->current, nullptr); r && !r->isDone() && engine::Engine::Exists()) r->Abort();
}

std::optional<HttpPushProvider::Parsed> HttpPushProvider::ParsePoll(const std::string& body, int64_t after) {
  // The false argument turns parse errors into a discarded value instead of an exception.
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("messages") || !j["messages"].is_array()) return std::nullopt;
  Parsed out;
  out.lastId = after;
  for (const auto& m : j["messages"]) {
    if (!m.is_object() || !m.contains("id") || !m["id"].is_number_integer()) continue;
    const int64_t id = m["id"].get<int64_t>();
    // Ids must rise within the answer as well. With after = 5, the ids 4, 6, 6, 9, 7 yield the
    // messages 6 and 9 and lastId 9; the 7 is dropped because 9 came before it.
    if (id <= after || id <= out.lastId) continue;
    out.lastId = id;
    PushMessage msg;
    if (m.contains("notification") && m["notification"].is_object()) {
      const auto& n = m["notification"];
      PushNotification note;
      if (n.contains("title") && n["title"].is_string()) note.title = n["title"].get<std::string>();
      if (n.contains("body") && n["body"].is_string()) note.body = n["body"].get<std::string>();
      msg.notification = note;
    }
    if (m.contains("data") && m["data"].is_object())
      for (const auto& [k, v] : m["data"].items())
        if (v.is_string()) msg.data[k] = v.get<std::string>();
    out.messages.push_back(std::move(msg));
  }
  return out;
}

}  // namespace orv
