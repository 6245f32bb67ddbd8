// SPDX-License-Identifier: MIT
// The game-server connection as the scripts see it: frames outgoing commands,
// scrambles every byte on the wire with one XOR key byte in both directions,
// cuts the received stream into commands on the socket's receive thread, and
// hands them one by one to the command handler on the main thread.
//
// Frame (before scrambling; little-endian):
//   0  3  magic "$%^" (24 25 5E)
//   3  2  uint16 total frame length, magic and this field included
//   5  1  main kind
//   6  1  sub kind; not sent by the client for main kinds 1 and 3
//   7     payload (length - 7 bytes; length - 6 for client frames of main kind 1 or 3)
// A received frame always carries both kind bytes. The key is the setting
// net.commandXorByte (docs/SETTINGS.md) and must match the server's.
//
// Threads: the receive handler (OnReceived) runs on the receive thread; the
// command queue and the receive buffer recPacket are shared with the main
// thread under one lock. Everything else, and every handler call below, runs
// on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/net/AsyncClientSocket.h"
#include "client/net/Command.h"
#include "client/net/Packet.h"
#include "engine/core/Component.h"

namespace orv {

class OrvNetwork : public engine::Component {
  ORV_COMPONENT(OrvNetwork)

 public:
  enum class EDecodeResult : int32_t { Success = 0, ERR_HeaderCode = 1, ERR_Length = 2 };

  static constexpr uint8_t COMMAND_HEADER_BYTE[3] = {0x24, 0x25, 0x5E};
  // The scrambling key (setting net.commandXorByte, read once).
  static uint8_t COMMAND_XOR_BYTE();
  static constexpr uint8_t kDefaultCommandXorByte = 0x5A;

  // The scripts' handlers (the binding layer connects Lua functions here).
  // The command handler owns the packet for the call and may move it out (or
  // copy it) to keep it: the kept packet has storage of its own. The packet
  // itself, and pointers into its storage, are only valid during the call:
  // the bytes it reads are reused for later commands.
  using CommandHandler = std::function<void(double mainKind, double subKind, Packet& packet)>;
  using SocketNotify = std::function<void()>;
  using SocketErrorHandler = std::function<void(int32_t errorCode)>;
  // onCommand's type: a CommandHandler that counts the times it is set, so
  // that the pump calls one copy of it for a whole batch and still hands the
  // next command to a handler set meanwhile (set it by assignment).
  class CommandSlot : public CommandHandler {
   public:
    CommandSlot() = default;
    CommandSlot(const CommandSlot&) = default;
    CommandSlot& operator=(CommandHandler handler) {
      CommandHandler::operator=(std::move(handler));
      ++assignments_;
      return *this;
    }
    CommandSlot& operator=(const CommandSlot& other) { return *this = static_cast<const CommandHandler&>(other); }
    uint64_t assignments() const { return assignments_; }

   private:
    uint64_t assignments_ = 0;
  };
  static CommandSlot onCommand;
  static SocketNotify onSocketConnected;
  static SocketNotify onSocketDisconnected;
  static SocketErrorHandler onSocketError;

  OrvNetwork();
  ~OrvNetwork() override;

  // The component: the registered one, else one found in the scene, else a
  // new scene object "OrvNetwork" (kept across scene changes) with it.
  static OrvNetwork* instance();

  // Disconnect, then connect to address:port. A host name that does not
  // resolve throws SocketException.
  static void Connect(const std::string& address, int32_t port);
  // Disconnect, then clear the receive and send buffers.
  static void Reset();
  // Frames and sends one command; the unread bytes of `packet` (nullptr: no
  // payload) are consumed. Nothing is sent while not connected. A payload
  // that does not fit the 16-bit frame length (over 65528 bytes, 65529 for
  // main kinds 1 and 3) is refused with an error line and left unread.
  static void SendPacket(uint8_t mainKind, uint8_t subKind, Packet* packet);
  static void SendPacket(uint8_t mainKind, uint8_t subKind, Packet& packet) { SendPacket(mainKind, subKind, &packet); }
  // True unless the device's own network address is "0.0.0.0".
  static bool NetworkAvailible();
  // Only the test harness calls this (tests/support): forgets the key byte
  // read from the settings, the script handlers and queued commands, so
  // cases can share one process.
  static void ResetClassStateForTests();

  ENetStatus Status() const { return asyncClient_->currentStatus(); }
  bool SocketConnected() const { return asyncClient_ && asyncClient_->SocketConnected(); }
  AsyncClientSocket& asyncClient() { return *asyncClient_; }

  // ---- engine calls
  void Awake() override;
  void Update() override;
  // The pause check: a missing or dead connection is Reset (the flag is not consulted).
  void OnApplicationPause(bool pause) override;
  void OnDestroy() override;

  // ---- the receive path, public so that tests, fuzzers and benchmarks can
  // feed bytes without a socket.
  // The receive handler: un-scrambles data[0 .. count) (into its own
  // storage: the caller's buffer is left as it is), queues every whole frame
  // and keeps a trailing partial one in recPacket.
  void OnReceived(const uint8_t* data, int32_t count);
  // The command pump: hands every queued command to onCommand (dropped when
  // none is set); an exception from the handler is logged and the pump goes on.
  static void PumpCommands();
  static size_t PendingCommands();
  // Unread bytes of the receive buffer (a partial frame).
  int32_t ReceiveBufferLength() const;

 private:
  void ResetBuffers();
  void HandleConnected();
  void HandleDisconnected();
  void HandleError(int32_t errorCode);

  std::unique_ptr<AsyncClientSocket> asyncClient_;
  Packet recPacket_;   // receive thread, under the queue lock
  Packet sendPacket_;  // main thread
};

}  // namespace orv
