// SPDX-License-Identifier: MIT
#include "client/net/OrvNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <vector>
#include <mutex>

#include "client/core/Settings.h"
#include "client/net/PacketPool.h"
#include "client/net/SocketError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace orv {

using engine::Log;

OrvNetwork::CommandHandler OrvNetwork::onCommand;
OrvNetwork::SocketNotify OrvNetwork::onSocketConnected;
OrvNetwork::SocketNotify OrvNetwork::onSocketDisconnected;
OrvNetwork::SocketErrorHandler OrvNetwork::onSocketError;

namespace {

constexpr int32_t kHeaderSize = 7;  // magic, length, main and sub kind
constexpr int32_t kMaxFrame = 0xFFFF;

// The command queue and the lock it shares with the receive buffer and the
// pool of packet storage. The pump takes the whole queue at once (one lock
// per batch, not per command) into `batch`, which only the main thread
// touches; once the handler is done with a batch, the pump gives the storage
// of its packets back to the pool under the same lock it takes for the next
// batch, and the receive handler fills new commands' packets from the pool.
struct Queue {
  std::mutex lock;
  std::vector<Command> commands;
  std::vector<Command> batch;
  PacketPool pool;
  bool pumping = false;
};

Queue& Q() {
  static Queue q;
  return q;
}

engine::Handle<OrvNetwork>& Instance() {
  static engine::Handle<OrvNetwork> h;
  return h;
}

// The device's own IPv4 address: the first interface that is up and not the
// loopback; "0.0.0.0" when there is none.
std::string DeviceAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "0.0.0.0";
  std::string address = "0.0.0.0";
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    address = text;
    break;
  }
  freeifaddrs(list);
  return address;
}

}  // namespace

// The key byte once read from the settings; -1 before. Atomic: the receive
// thread reads it too.
namespace {
std::atomic<int> g_xorByte{-1};
}  // namespace

uint8_t OrvNetwork::COMMAND_XOR_BYTE() {
  const int known = g_xorByte.load(std::memory_order_acquire);
  if (known >= 0) return static_cast<uint8_t>(known);
  int key = kDefaultCommandXorByte;
  const int64_t v = Settings::GetInt("net.commandXorByte", kDefaultCommandXorByte);
  if (v < 0 || v > 255)
    Log::Error("net.commandXorByte is not a byte (0 to 255); the default key is used");
  else
    key = static_cast<int>(v);
  g_xorByte.store(key, std::memory_order_release);
  return static_cast<uint8_t>(key);
}

void OrvNetwork::ResetClassStateForTests() {
  g_xorByte.store(-1, std::memory_order_release);
  onCommand = nullptr;
  onSocketConnected = nullptr;
  onSocketDisconnected = nullptr;
  onSocketError = nullptr;
  std::lock_guard lock(Q().lock);
  Q().commands.clear();
}

OrvNetwork::OrvNetwork() : asyncClient_(std::make_unique<AsyncClientSocket>()) {
  COMMAND_XOR_BYTE();  // read the setting here, on the main thread
  // Subscribed at creation rather than before the first frame: a connect
  // started in the creating frame could otherwise deliver bytes to nobody.
  asyncClient_->OnConnected.Add([this](AsyncClientSocket&) { HandleConnected(); });
  asyncClient_->OnDisconnected.Add([this](AsyncClientSocket&) { HandleDisconnected(); });
  asyncClient_->OnReceived.Add([this](AsyncClientSocket&, uint8_t* data, int32_t size) { OnReceived(data, size); });
  asyncClient_->OnError.Add([this](AsyncClientSocket&, int32_t code) { HandleError(code); });
  asyncClient_->CommandHandler.Add([](AsyncClientSocket&) { PumpCommands(); });
}

OrvNetwork::~OrvNetwork() {
  // The socket's thread must be gone before the buffers it writes.
  asyncClient_.reset();
}

OrvNetwork* OrvNetwork::instance() {
  if (auto* p = Instance().get()) return p;
  auto& engine = engine::Engine::Get();
  for (const auto& go : engine.objects()) {
    if (go->IsDestroyPending()) continue;
    if (auto* c = go->GetComponent<OrvNetwork>()) {
      Instance() = c;
      return c;
    }
  }
  auto* go = engine.CreateGameObject("OrvNetwork");
  engine.DontDestroyOnLoad(go);
  auto* c = go->AddComponent<OrvNetwork>();
  Instance() = c;
  return c;
}

void OrvNetwork::Awake() { Instance() = this; }

void OrvNetwork::Update() { asyncClient_->Update(); }

void OrvNetwork::OnApplicationPause(bool /*pause*/) {
  if (!asyncClient_ || !asyncClient_->SocketConnected()) {
    asyncClient_->Disconnect();
    ResetBuffers();
  }
}

void OrvNetwork::OnDestroy() { asyncClient_->Disconnect(); }

void OrvNetwork::Connect(const std::string& address, int32_t port) {
  auto* self = instance();
  self->asyncClient_->Disconnect();
  self->asyncClient_->Connect(address, port);
}

void OrvNetwork::Reset() {
  auto* self = instance();
  self->asyncClient_->Disconnect();
  self->ResetBuffers();
}

void OrvNetwork::ResetBuffers() {
  {
    std::lock_guard lock(Q().lock);
    recPacket_.Clear();
  }
  sendPacket_.Clear();
}

void OrvNetwork::SendPacket(uint8_t mainKind, uint8_t subKind, Packet* packet) {
  auto* self = instance();
  const int32_t n = packet ? packet->Length() : 0;
  const bool noSubKind = (mainKind & 0xFD) == 1;  // main kinds 1 and 3
  const int32_t length = n + (noSubKind ? kHeaderSize - 1 : kHeaderSize);
  if (length > kMaxFrame) {
    Log::Error("SendPacket payload too large for one frame: " + std::to_string(n) + " bytes");
    return;
  }
  Packet& frame = self->sendPacket_;
  frame.Clear();
  frame.WriteBytes(COMMAND_HEADER_BYTE, 3, 0, 3);
  frame.WriteUInt16(static_cast<uint16_t>(length));
  frame.WriteByte(mainKind);
  if (!noSubKind) frame.WriteByte(subKind);
  if (n > 0) frame.WriteInt32(*packet, n);
  frame.XOR(COMMAND_XOR_BYTE());
  self->asyncClient_->Send(frame.GetData(), frame.Capacity(), frame.ReadIndex(), frame.Length());
}

bool OrvNetwork::NetworkAvailible() { return DeviceAddress() != "0.0.0.0"; }

// ---- status notifications (main thread)

void OrvNetwork::HandleConnected() {
  Log::Warning("Socket Connected");
  if (onSocketConnected) onSocketConnected();
}

void OrvNetwork::HandleDisconnected() {
  Log::Warning("Socket Disconnected");
  if (onSocketDisconnected) onSocketDisconnected();
}

void OrvNetwork::HandleError(int32_t errorCode) {
  Log::Warning("Socket Error " + SocketErrorName(errorCode));
  ResetBuffers();
  if (onSocketError) onSocketError(errorCode);
}

// ---- receive path (receive thread)

void OrvNetwork::OnReceived(uint8_t* data, int32_t count) {
  if (!data || count <= 0) return;
  const uint8_t key = COMMAND_XOR_BYTE();
  for (int32_t i = 0; i < count; ++i) data[i] ^= key;

  auto& q = Q();
  std::lock_guard lock(q.lock);
  // Decodes one frame straight into a new entry at the end of the queue
  // (no command is moved); the entry goes again when no frame is complete
  // or decoding fails.
  auto queueOne = [&q](const uint8_t* head, int32_t available) {
    Command& command = q.commands.emplace_back();
    int32_t used = 0;
    try {
      used = DecodeCommand(head, available, command, q.pool);
    } catch (...) {
      q.commands.pop_back();
      throw;
    }
    if (used == 0) q.commands.pop_back();
    return used;
  };
  if (recPacket_.Length() == 0) {
    // Nothing pending: cut the frames straight out of the chunk and keep only
    // a trailing partial frame, which leaves the buffer exactly as appending
    // the chunk and decoding from it would, without copying every byte twice.
    int32_t at = 0;
    while (at < count) {
      const int32_t used = queueOne(data + at, count - at);
      if (used == 0) break;
      at += used;
    }
    recPacket_.Clear();
    recPacket_.WriteBytes(data, count, at, count - at);
    return;
  }
  recPacket_.WriteBytes(data, count, 0, count);
  EDecodeResult result = EDecodeResult::Success;
  while (recPacket_.Length() > 0) {
    const int32_t used = queueOne(recPacket_.GetData() + recPacket_.ReadIndex(), recPacket_.Length());
    if (used == 0) {
      result = EDecodeResult::ERR_Length;
      break;
    }
    recPacket_.Skip(used);
  }
  // A partial frame always ends up at the start of the buffer.
  if (recPacket_.ReadIndex() > 0 && recPacket_.Length() > 0) recPacket_.MoveDataToHead();
  else if (result != EDecodeResult::ERR_Length) recPacket_.Clear();
}

int32_t OrvNetwork::DecodeCommand(const uint8_t* head, int32_t available, Command& command, PacketPool& pool) {
  // The read index of the buffer only moves once a whole frame is there,
  // which is what reading the header and stepping back (DecReadIdx) on a
  // short frame amounts to.
  if (available < 3) return 0;
  for (int i = 0; i < 3; ++i)
    if (head[i] != COMMAND_HEADER_BYTE[i]) Log::Error("333333333333333333333333  Head Error!!");
  if (available < 5) return 0;
  const int32_t length = head[3] | (head[4] << 8);
  // Both kind bytes must have arrived, even when the length field claims
  // fewer than 7 bytes: the frame is then decoded with no payload.
  const int32_t frame = std::max(length, kHeaderSize);
  if (available < frame) return 0;
  command.mainKind = head[5];
  command.subKind = head[6];
  if (length > kHeaderSize) pool.Fill(command.packet, head + kHeaderSize, length - kHeaderSize);
  return frame;
}

// ---- command pump (main thread)

void OrvNetwork::PumpCommands() {
  auto& q = Q();
  if (q.pumping) return;  // a handler that pumps again: the outer pump goes on
  q.pumping = true;
  struct Done {
    Queue& q;
    ~Done() {
      q.batch.clear();
      q.pumping = false;
    }
  } done{q};
  for (;;) {
    {
      std::lock_guard lock(q.lock);
      // The handler is done with the last batch: whatever storage its
      // packets still hold is referenced by nothing else (a handler that
      // keeps a packet moves it out, taking the storage along).
      for (auto& command : q.batch) q.pool.Recycle(command.packet);
      q.batch.clear();
      if (q.commands.empty()) return;
      q.commands.swap(q.batch);
    }
    for (auto& command : q.batch) {
      // A copy: the handler may replace onCommand while it runs.
      CommandHandler handler = onCommand;
      if (!handler) continue;  // no handler: the command is dropped
      try {
        handler(command.mainKind, command.subKind, command.packet);
      } catch (const std::exception& e) {
        Log::Exception(e);
      } catch (...) {
        Log::Exception("the command handler raised a non-standard exception");
      }
    }
  }
}

size_t OrvNetwork::PendingCommands() {
  std::lock_guard lock(Q().lock);
  return Q().commands.size();
}

int32_t OrvNetwork::ReceiveBufferLength() const {
  std::lock_guard lock(Q().lock);
  return recPacket_.Length();
}

}  // namespace orv
