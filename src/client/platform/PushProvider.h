// SPDX-License-Identifier: MIT
// What FirebaseMessage needs from a push-messaging service: a dependency
// check, a permission request, topic subscriptions, and two events (a new
// registration token, an incoming message). Operations complete
// asynchronously: the caller polls PushOperation::isDone() (FirebaseMessage
// does so once per frame on the main thread).
//
// Events may be raised on the provider's own thread.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orv {

struct PushNotification {
  std::string title;
  std::string body;
};

struct PushMessage {
  std::optional<PushNotification> notification;
  std::map<std::string, std::string> data;
};

// One asynchronous operation; thread-safe.
class PushOperation {
 public:
  bool isDone() const { return done_.load(); }
  // The operation's result text (a status, an error); read once done.
  std::string result() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
  }
  bool failed() const { return failed_.load(); }
  void Complete(std::string result, bool failed = false) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(result);
    }
    failed_ = failed;
    done_ = true;
  }

 private:
  mutable std::mutex mutex_;
  std::string result_;
  std::atomic<bool> done_{false}, failed_{false};
};

class PushProvider {
 public:
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;
  virtual ~PushProvider() = default;
  // Registers the handlers; with autoInit, a token is fetched when the service starts.
  virtual void SetHandlers(TokenHandler onToken, MessageHandler onMessage, bool autoInit) = 0;
  // The service's dependency check; its result is the status text ("Available" when usable).
  virtual std::shared_ptr<PushOperation> CheckAndFixDependencies() = 0;
  virtual std::shared_ptr<PushOperation> RequestPermission() = 0;
  virtual std::shared_ptr<PushOperation> Subscribe(const std::string& topic) = 0;
  virtual std::shared_ptr<PushOperation> Unsubscribe(const std::string& topic) = 0;
  // Stops any work of its own (threads); the provider may be destroyed afterwards.
  virtual void Stop() = 0;
};

}  // namespace orv
