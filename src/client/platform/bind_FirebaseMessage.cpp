// SPDX-License-Identifier: MIT
// FirebaseMessage as scripts see it: start, topics, the token and the three
// handlers (functions). OnMessageReceived gets (title, body) of the
// notification; OnTokenReceived the token.
#include "client/platform/FirebaseMessage.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {
using orv::FirebaseMessage;
using orv::lua::Callback;

// The script functions last installed, for reading them back.
Callback& Installed(int which) {
  // Slot 0 belongs to OnInitialized, 1 to OnMessageReceived and 2 to OnTokenReceived. Getter and
  // setter must use the same index, and a further handler needs a larger array.
  static Callback slots[3];
  return slots[which];
}
FirebaseMessage::Action AsAction(Callback cb) {
  // An empty callback becomes a null Action, not a lambda around nothing, so a test of the Action
  // still tells whether a handler is set.
  if (!cb) return nullptr;
  // The capture is a copy, so this Action keeps its own callback when the slot is later
  // overwritten.
  return [cb] { cb.Invoke({}); };
}
}  // namespace

// DependencyStatus, Initialized and Token are bound with a getter alone; each read fetches the
// current static value.
ORV_LUA_BINDING(FirebaseMessage) {
  using namespace orv;
  lua::Class<FirebaseMessage>("FirebaseMessage")
      .Doc("Push messages: registration token, topics and incoming notifications.")
      .Base<engine::Component>()
      .Static("InitializeFirebase", &FirebaseMessage::InitializeFirebase)
      .Doc("Starts the push service once (later calls do nothing).")
      .Static("SubscribueAsync", +[](std::string topic, Callback cb) { FirebaseMessage::SubscribueAsync(topic, AsAction(cb)); })
      .Doc("Subscribes to a topic; callBackAction() when done.", {"topic", "callBackAction"})
      .Static("UnsubscribueAsync", +[](std::string topic, Callback cb) { FirebaseMessage::UnsubscribueAsync(topic, AsAction(cb)); })
      .Doc("Unsubscribes from a topic; callBackAction() when done.", {"topic", "callBackAction"})
      .StaticProperty(
          "OnInitialized", +[] { return Installed(0); },
          +[](Callback cb) {
            // The script function cannot be recovered from the wrapped Action, so it is stored
            // here as well; update both together or scripts read back a stale handler.
            Installed(0) = cb;
            FirebaseMessage::OnInitialized = AsAction(cb);
          })
      .Doc("Called once after the service started.")
      .StaticProperty(
          "OnMessageReceived", +[] { return Installed(1); },
          +[](Callback cb) {
            Installed(1) = cb;
            // Naming MessageAction gives both branches of the conditional a common type, which a
            // capturing lambda and nullptr lack.
            FirebaseMessage::OnMessageReceived = cb ? FirebaseMessage::MessageAction([cb](const PushNotification& n) {
              cb.Invoke({lua::Value(n.title), lua::Value(n.body)});
            })
                                                    : nullptr;
          })
      .Doc("Called with (title, body) for every incoming notification.")
      .StaticProperty(
          "OnTokenReceived", +[] { return Installed(2); },
          +[](Callback cb) {
            Installed(2) = cb;
            // Assigning an empty callback leaves slot 2 empty and this handler null, which removes
            // the earlier one.
            FirebaseMessage::OnTokenReceived =
                cb ? FirebaseMessage::TokenAction([cb](const std::string& t) { cb.Invoke({lua::Value(t)}); }) : nullptr;
          })
      .Doc("Called with every new registration token.")
      .StaticProperty("DependencyStatus", +[] { return FirebaseMessage::DependencyStatus; })
      .Doc("The service's dependency status (\"Available\" when usable).")
      .StaticProperty("Initialized", +[] { return FirebaseMessage::Initialized; })
      .Doc("True once the service started.")
      .StaticProperty("Token", +[] { return FirebaseMessage::Token; })
      .Doc("The last registration token.");
}
