// SPDX-License-Identifier: MIT
#include "client/platform/FirebaseMessage.h"

#include "client/core/Coroutines.h"
#include "client/platform/HttpPushProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/LocalNotifications.h"

namespace orv {

using engine::Log;

// Runs push messaging as class-wide state around one provider that is made on first use.
// InitializeFirebase sets up the focus component when an engine exists, installs the event
// handlers and starts the dependency check, whose completion sets Initialized, runs OnInitialized
// and then asks for permission. Operations come back through ToMainThread, while tokens and
// messages are posted to the main thread and reach HandleToken and HandleMessage there.
std::string FirebaseMessage::DependencyStatus;
bool FirebaseMessage::Initialized = false;
bool FirebaseMessage::initializing = false;
std::string FirebaseMessage::Token;
FirebaseMessage::Action FirebaseMessage::OnInitialized;
FirebaseMessage::MessageAction FirebaseMessage::OnMessageReceived;
FirebaseMessage::TokenAction FirebaseMessage::OnTokenReceived;
std::unique_ptr<PushProvider> FirebaseMessage::provider_;
// Starts true, so no desktop notification is tried until a focus event has reported the window as
// unfocused.
bool FirebaseMessage::focused = true;

PushProvider& FirebaseMessage::provider() {
  if (!provider_) provider_ = std::make_unique<HttpPushProvider>();
  return *provider_;
}

// The old provider is stopped before it is replaced. Passing null leaves the slot empty, and the
// next provider() call then makes an HttpPushProvider.
void FirebaseMessage::SetProvider(std::unique_ptr<PushProvider> p) {
  if (provider_) provider_->Stop();
  provider_ = std::move(p);
}

// Both parameters are taken by value because the routine lives on across frames, after the
// caller's own copies are gone. An operation that is already done runs the action without yielding
// first.
engine::Routine FirebaseMessage::WaitTask(std::shared_ptr<PushOperation> op,
                                          std::function<void(const PushOperation&)> action) {
  while (!op->isDone()) co_yield nullptr;
  if (action) action(*op);
}

void FirebaseMessage::ToMainThread(std::shared_ptr<PushOperation> op, std::function<void(const PushOperation&)> action) {
  Coroutines::Start(WaitTask(std::move(op), std::move(action)));
}

void FirebaseMessage::InitializeFirebase() {
  if (Initialized || initializing) return;
  initializing = true;
  try {
    if (engine::Engine::Exists()) {
      auto* go = engine::GameObject::Create("FirebaseMessage");
      engine::Engine::Get().DontDestroyOnLoad(go);
      go->AddComponent<FirebaseMessage>();
    }
    // The provider's events are posted to the main thread before anything runs.
    provider().SetHandlers(
        [](const std::string& token) { engine::MainThreadQueue::Post([token] { HandleToken(token); }); },
        [](const PushMessage& m) { engine::MainThreadQueue::Post([m] { HandleMessage(m); }); }, true);
    // Initialized is set before OnInitialized runs, so a handler that reads it sees true. It means
    // that the check has ended; whether push is available is told by DependencyStatus.
    ToMainThread(provider().CheckAndFixDependencies(), [](const PushOperation& op) {
      DependencyStatus = op.result();
      Log::Info("Firebase dependencies: " + DependencyStatus);
      Initialized = true;
      if (OnInitialized) OnInitialized();
      ToMainThread(provider().RequestPermission(), [](const PushOperation&) { Log::Info("RequestPermissionAsync"); });
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("InitializeFirebase: ") + e.what());
  }
}

// The callback runs after a failure too and gets no result; the failure shows up in the log alone.
// An empty callback is allowed.
void FirebaseMessage::SubscribueAsync(const std::string& topic, Action callBackAction) {
  ToMainThread(provider().Subscribe(topic), [cb = std::move(callBackAction)](const PushOperation& op) {
    if (op.failed()) Log::Warning("SubscribeAsync: " + op.result());
    Log::Info("SubscribeAsync finished");
    if (cb) cb();
  });
}

void FirebaseMessage::UnsubscribueAsync(const std::string& topic, Action callBackAction) {
  ToMainThread(provider().Unsubscribe(topic), [cb = std::move(callBackAction)](const PushOperation& op) {
    if (op.failed()) Log::Warning("UnsubscribeAsync: " + op.result());
    Log::Info("UnsubscribeAsync finished");
    if (cb) cb();
  });
}

// A message that carries just data ends here. With a notification, OnMessageReceived runs whether
// or not the window is focused, and the desktop notice comes on top of it.
void FirebaseMessage::HandleMessage(const PushMessage& message) {
  if (!message.notification) return;
  if (!focused) {
    engine::LocalNotification n;
    n.title = message.notification->title;
    n.message = message.notification->body;
    if (!engine::LocalNotifications::ShowOnDesktop(n))
      Log::Info("Notification: " + n.title + " | " + n.message);
  }
  if (OnMessageReceived) OnMessageReceived(*message.notification);
}

void FirebaseMessage::HandleToken(const std::string& token) {
  Log::Warning("Token Received: ");
  // Stored before the handler runs, so code called from it can already read Token.
  Token = token;
  if (OnTokenReceived) OnTokenReceived(token);
}

void FirebaseMessage::ResetClassStateForTests() {
  if (provider_) provider_->Stop();
  provider_.reset();
  DependencyStatus.clear();
  Initialized = initializing = false;
  focused = true;
  Token.clear();
  OnInitialized = nullptr;
  OnMessageReceived = nullptr;
  OnTokenReceived = nullptr;
}

ORV_TYPE(FirebaseMessage, engine::Component) {}

}  // namespace orv
