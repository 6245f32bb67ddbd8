// SPDX-License-Identifier: MIT
// OrvNetwork as scripts see it: the component (instance), Connect, Reset,
// SendPacket, the status, and the four handlers a script sets (functions;
// nil clears): onCommand(mainKind, subKind, packet), onSocketConnected(),
// onSocketDisconnected(), onSocketError(code). Also the socket error codes
// and ENetStatus, the values those handlers and Status() give.
//
// Every handler runs on the main thread, from the network component's frame
// step. The packet handed to onCommand is the script's to keep: the command's
// packet is moved into a script object, so the native storage it came from
// is not reused underneath it. An error the handler raises is logged (with
// its traceback) and the next command is still handed over.
#include "client/net/OrvNetwork.h"
#include "client/net/SocketError.h"
#include "luabind/Class.h"

namespace {

using orv::OrvNetwork;
using orv::Packet;
using orv::lua::Callback;
using orv::lua::Value;

// Connects the network component's static handler hooks to functions set by scripts, and publishes
// the component with its status and error enumerations. One process-wide Handlers object remembers
// each script function as set, so that the properties can give it back. Assigning a property runs
// a setter that checks and stores the function through Keep, then installs a native wrapper in the
// matching OrvNetwork hook, or clears the hook for nil. When the component fires a hook, the
// wrapper turns the native arguments into Lua values and invokes the function. Slot and hook must
// change together, or a script would read back a different handler from the one that runs.
struct Handlers {
  Value command, connected, disconnected, error;  // the script functions, as set
};
Handlers& H() {
  // A function-local static is built on first use, so the slots exist however early a setter or
  // getter runs.
  static Handlers h;
  return h;
}

// Keeps a script function (or nil) in `slot`; anything else is refused.
Callback Keep(Value& slot, Value fn, const char* name) {
  // Checked before the slot is touched, so a refused value, such as a table, leaves the previous
  // handler stored and its hook installed.
  if (!fn.isNil() && fn.kind() != Value::Kind::Function)
    throw std::invalid_argument(std::string("OrvNetwork.") + name + " takes a function or nil, got " + fn.Describe());
  slot = std::move(fn);
  // An empty Callback tests false, which is how the setters tell that nil was given and the hook
  // must be cleared.
  return slot.isNil() ? Callback() : Callback(slot.ref());
}

void SetOnCommand(Value fn) {
  Callback cb = Keep(H().command, std::move(fn), "onCommand");
  if (!cb) {
    OrvNetwork::onCommand = nullptr;
    return;
  }
  // The wrapper holds its own copy of the callback, since the local cb is gone by the time a
  // command arrives. Assigning a new handler replaces the whole wrapper.
  OrvNetwork::onCommand = [cb](double mainKind, double subKind, Packet& packet) {
    // The Lua state is looked up through the stored slot for each command instead of being
    // captured, so that a state that has gone away can be noticed here.
    lua_State* L = H().command.ref().state();
    if (!L) return;  // the state is gone: the command is dropped, as with no handler
    // Moving takes the contents out of the caller's packet, so native code must not expect to read
    // the payload after the handler has run. Shared ownership lets the script keep the packet
    // beyond this call.
    auto owned = std::make_shared<Packet>(std::move(packet));
    orv::lua::Stack<std::shared_ptr<Packet>>::Push(L, owned);
    // The Value is taken while the object is still on the Lua stack, because an object that is
    // popped with no other reference may be collected. The push and the pop cancel out, so the
    // stack is left at its earlier height.
    Value script = orv::lua::ToValue(L, -1);
    lua_pop(L, 1);
    cb.Invoke({Value(mainKind), Value(subKind), script});
  };
}

// Serves both argument-less events. The slot and the native hook come in by reference and must
// belong to the same event; name is used only in the error message.
void SetNotify(Value& slot, OrvNetwork::SocketNotify& target, Value fn, const char* name) {
  Callback cb = Keep(slot, std::move(fn), name);
  // SocketNotify is spelled out because a lambda and nullptr have no common type for the
  // conditional operator.
  target = cb ? OrvNetwork::SocketNotify([cb] { cb.Invoke(); }) : nullptr;
}

// Separate from SetNotify because this hook carries a value. The script receives the code as a
// plain number, for example 10061 for a refused connection, or -1 when the failure had no code.
void SetOnError(Value fn) {
  Callback cb = Keep(H().error, std::move(fn), "onSocketError");
  OrvNetwork::onSocketError = cb ? OrvNetwork::SocketErrorHandler([cb](int32_t code) { cb.Invoke({Value(code)}); })
                                 : nullptr;
}

}  // namespace

ORV_LUA_BINDING(OrvNetwork) {
  using orv::ENetStatus;
  using orv::lua::Class;
  orv::lua::Enum<ENetStatus>("ENetStatus",
                             {{"None", ENetStatus::None}, {"Connecting", ENetStatus::Connecting},
                              {"Connected", ENetStatus::Connected}, {"CanLogin", ENetStatus::CanLogin},
                              {"Disconnecting", ENetStatus::Disconnecting}, {"Disconnected", ENetStatus::Disconnected},
                              {"Error", ENetStatus::Error}},
                             "States of the game-server connection (OrvNetwork.instance:Status()).");
  // The names are listed by hand, so an enumerator added to SocketError.h stays unknown to scripts
  // until it is added here too.
  orv::lua::Enum<orv::SocketError>("SocketError", {
      {"SocketError", orv::SocketError::SocketError}, {"Success", orv::SocketError::Success},
      {"OperationAborted", orv::SocketError::OperationAborted}, {"IOPending", orv::SocketError::IOPending},
      {"Interrupted", orv::SocketError::Interrupted}, {"AccessDenied", orv::SocketError::AccessDenied},
      {"Fault", orv::SocketError::Fault}, {"InvalidArgument", orv::SocketError::InvalidArgument},
      {"TooManyOpenSockets", orv::SocketError::TooManyOpenSockets}, {"WouldBlock", orv::SocketError::WouldBlock},
      {"InProgress", orv::SocketError::InProgress}, {"AlreadyInProgress", orv::SocketError::AlreadyInProgress},
      {"NotSocket", orv::SocketError::NotSocket},
      {"DestinationAddressRequired", orv::SocketError::DestinationAddressRequired},
      {"MessageSize", orv::SocketError::MessageSize}, {"ProtocolType", orv::SocketError::ProtocolType},
      {"ProtocolOption", orv::SocketError::ProtocolOption},
      {"ProtocolNotSupported", orv::SocketError::ProtocolNotSupported},
      {"SocketNotSupported", orv::SocketError::SocketNotSupported},
      {"OperationNotSupported", orv::SocketError::OperationNotSupported},
      {"ProtocolFamilyNotSupported", orv::SocketError::ProtocolFamilyNotSupported},
      {"AddressFamilyNotSupported", orv::SocketError::AddressFamilyNotSupported},
      {"AddressAlreadyInUse", orv::SocketError::AddressAlreadyInUse},
      {"AddressNotAvailable", orv::SocketError::AddressNotAvailable}, {"NetworkDown", orv::SocketError::NetworkDown},
      {"NetworkUnreachable", orv::SocketError::NetworkUnreachable}, {"NetworkReset", orv::SocketError::NetworkReset},
      {"ConnectionAborted", orv::SocketError::ConnectionAborted},
      {"ConnectionReset", orv::SocketError::ConnectionReset},
      {"NoBufferSpaceAvailable", orv::SocketError::NoBufferSpaceAvailable},
      {"IsConnected", orv::SocketError::IsConnected}, {"NotConnected", orv::SocketError::NotConnected},
      {"Shutdown", orv::SocketError::Shutdown}, {"TimedOut", orv::SocketError::TimedOut},
      {"ConnectionRefused", orv::SocketError::ConnectionRefused}, {"HostDown", orv::SocketError::HostDown},
      {"HostUnreachable", orv::SocketError::HostUnreachable}, {"ProcessLimit", orv::SocketError::ProcessLimit},
      {"SystemNotReady", orv::SocketError::SystemNotReady},
      {"VersionNotSupported", orv::SocketError::VersionNotSupported},
      {"NotInitialized", orv::SocketError::NotInitialized}, {"Disconnecting", orv::SocketError::Disconnecting},
      {"TypeNotFound", orv::SocketError::TypeNotFound}, {"HostNotFound", orv::SocketError::HostNotFound},
      {"TryAgain", orv::SocketError::TryAgain}, {"NoRecovery", orv::SocketError::NoRecovery},
      {"NoData", orv::SocketError::NoData}},
      "Socket error codes as onSocketError receives them (Windows Sockets numbering; -1 without a code).");

  Class<OrvNetwork>("OrvNetwork")
      .Doc("The game-server connection: framing, scrambling, and the command handler of the scripts.")
      .Base<orv::engine::Component>()
      .StaticProperty("instance", &OrvNetwork::instance)
      .Doc("The network component; created (on a kept scene object \"OrvNetwork\") on first use.")
      .Static("Connect", &OrvNetwork::Connect)
      .Doc("Disconnects, then connects to address:port; the outcome arrives as onSocketConnected or onSocketError.",
           {"address", "port"})
      .Static("Reset", &OrvNetwork::Reset)
      .Doc("Disconnects and clears the receive and send buffers.")
      .Static("SendPacket", +[](uint8_t mainKind, uint8_t subKind, Packet* packet) {
        // The packet pointer is passed on as it is, so nil from a script reaches SendPacket as a
        // null pointer and means a command without payload.
        OrvNetwork::SendPacket(mainKind, subKind, packet);
      })
      .Doc("Frames and sends one command with the unread bytes of packet (nil: no payload), which are consumed; "
           "nothing is sent while not connected.",
           {"mainKind", "subKind", "packet"})
      .Static("NetworkAvailible", &OrvNetwork::NetworkAvailible)
      .Doc("True unless the device's own network address is 0.0.0.0.")
      .Method("Status", &OrvNetwork::Status)
      .Doc("The connection's current status (ENetStatus).")
      .Property("SocketConnected", &OrvNetwork::SocketConnected)
      .Doc("True while the socket is connected (a server that closed the connection is seen here).")
      .Method("OnApplicationPause", +[](OrvNetwork& n, bool pause) { n.OnApplicationPause(pause); })
      .Doc("The pause check: resets a missing or dead connection (the flag is not consulted).", {"pause"})
      .StaticProperty(
          "onCommand", +[] { return H().command; }, &SetOnCommand)
      .Doc("function(mainKind, subKind, packet): called for every server command on the main thread; the packet "
           "holds the payload from index 0 and is the script's.")
      .StaticProperty(
          "onSocketConnected", +[] { return H().connected; },
          +[](Value fn) { SetNotify(H().connected, OrvNetwork::onSocketConnected, std::move(fn), "onSocketConnected"); })
      .Doc("function(): called when the connection is up.")
      .StaticProperty(
          "onSocketDisconnected", +[] { return H().disconnected; },
          +[](Value fn) {
            // Slot, hook and name must all refer to the disconnect event; pairing this slot with
            // another hook would make the property report a function that runs for something else.
            SetNotify(H().disconnected, OrvNetwork::onSocketDisconnected, std::move(fn), "onSocketDisconnected");
          })
      .Doc("function(): called after a disconnect the client made.")
      .StaticProperty(
          "onSocketError", +[] { return H().error; }, &SetOnError)
      .Doc("function(code): called with the socket error code (SocketError) when connecting or the connection fails.");
}
