// SPDX-License-Identifier: MIT
// Push messages: starts the push service once, keeps the device's
// registration token, subscribes to and unsubscribes from topics, and passes
// incoming notifications and new tokens to the handlers scripts install.
//
// The service sits behind PushProvider; on the desktop it is
// HttpPushProvider (a long-polled HTTPS endpoint). Every completion of an
// operation is handed to the main thread by a task on the client's
// scheduler that checks once per frame whether it is done (ToMainThread).
// Token and message events may come from the provider's thread; they are
// posted to the main thread before any handler runs, since script handlers
// touch the script state. A notification that arrives while the game window
// is not focused is also shown through the desktop notifier.
//
// Class-wide; main thread only. The component (on a kept scene object named
// "FirebaseMessage", made by InitializeFirebase) only follows the window's focus.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/platform/PushProvider.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace orv {

class FirebaseMessage final : public engine::Component {
  ORV_COMPONENT(FirebaseMessage)

 public:
  using Action = std::function<void()>;
  using MessageAction = std::function<void(const PushNotification&)>;
  using TokenAction = std::function<void(const std::string&)>;

  static std::string DependencyStatus;
  static bool Initialized;
  static bool initializing;
  static std::string Token;
  static Action OnInitialized;
  static MessageAction OnMessageReceived;
  static TokenAction OnTokenReceived;

  static void InitializeFirebase();
  static void SubscribueAsync(const std::string& topic, Action callBackAction);
  static void UnsubscribueAsync(const std::string& topic, Action callBackAction);

  // The provider in use (the desktop one unless a test installed another).
  static PushProvider& provider();
  static void SetProvider(std::unique_ptr<PushProvider> provider);

  // Calls action(result) in the first frame in which op is done.
  static void ToMainThread(std::shared_ptr<PushOperation> op, std::function<void(const PushOperation&)> action);

  // Event handlers (the provider's events arrive here, on the main thread).
  static void HandleMessage(const PushMessage& message);
  static void HandleToken(const std::string& token);

  // False while the game window is not focused.
  static bool focused;
  void OnApplicationFocus(bool isFocused) override { focused = isFocused; }

  static void ResetClassStateForTests();

 private:
  static std::unique_ptr<PushProvider> provider_;
  static engine::Routine WaitTask(std::shared_ptr<PushOperation> op, std::function<void(const PushOperation&)> action);
};

}  // namespace orv
