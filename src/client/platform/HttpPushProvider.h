// SPDX-License-Identifier: MIT
// The desktop push provider: a push endpoint over HTTPS (setting
// push.endpoint, e.g. "https://push.example/push").
//
//   POST <endpoint>/register                 -> the registration token (text)
//   GET  <endpoint>/poll?token=T&after=N     -> {"messages":[{"id":N+1,
//        "notification":{"title":..,"body":..}, "data":{..}}, ...]}
//   POST <endpoint>/subscribe   token, topic -> any 2xx answer
//   POST <endpoint>/unsubscribe token, topic -> any 2xx answer
//
// A task on the client's scheduler registers once and then long-polls; the server may hold a
// poll until it has messages. Messages are taken once each by their
// increasing id (ids not above the last one seen are dropped, so a server
// that repeats its list does no harm). Between two polls the task waits
// push.pollIntervalMs (1000 by default). Answers that are not such JSON are
// a log line and no message.
#pragma once

#include <memory>
#include <string>

#include "client/platform/PushProvider.h"
#include "engine/core/Routine.h"

namespace orv {

class HttpPushProvider final : public PushProvider {
 public:
  HttpPushProvider();
  ~HttpPushProvider() override;
  void SetHandlers(TokenHandler onToken, MessageHandler onMessage, bool autoInit) override;
  std::shared_ptr<PushOperation> CheckAndFixDependencies() override;
  std::shared_ptr<PushOperation> RequestPermission() override;
  std::shared_ptr<PushOperation> Subscribe(const std::string& topic) override;
  std::shared_ptr<PushOperation> Unsubscribe(const std::string& topic) override;
  void Stop() override;

  // The messages of one poll answer with an id above `after` (in order);
  // nullopt when the answer is no poll answer. `lastId` gets the highest id.
  struct Parsed {
    std::vector<PushMessage> messages;
    int64_t lastId = 0;
  };
  static std::optional<Parsed> ParsePoll(const std::string& body, int64_t after);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  static engine::Routine Run(std::shared_ptr<Shared> s);
  std::shared_ptr<PushOperation> TopicCall(const std::string& what, const std::string& topic);
};

}  // namespace orv
