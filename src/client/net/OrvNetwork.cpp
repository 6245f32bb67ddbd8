// SPDX-License-Identifier: MIT
#include "client/net/OrvNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "client/core/Settings.h"
#include "client/net/SocketError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace orv {

using engine::Log;

OrvNetwork::CommandSlot OrvNetwork::onCommand;
OrvNetwork::SocketNotify OrvNetwork::onSocketConnected;
OrvNetwork::SocketNotify OrvNetwork::onSocketDisconnected;
OrvNetwork::SocketErrorHandler OrvNetwork::onSocketError;

namespace {

constexpr int32_t kHeaderSize = 7;  // magic, length, main and sub kind
constexpr int32_t kMaxFrame = 0xFFFF;

// A decoded command waiting for the pump: its kinds and where its payload
// lies in the queue's received-bytes storage (nullptr when it has none).
struct Entry {
  uint8_t mainKind = 0;
  uint8_t subKind = 0;
  int32_t size = 0;
  const uint8_t* payload = nullptr;
};

// Received bytes that queued commands' payloads lie in. The receive handler
// copies the complete frames of each chunk here, one after the other; the
// pump hands each command a packet that borrows its payload from here (a
// handler that keeps the packet, or writes into it, makes it copy its bytes
// first), and gives the blocks back once every command in them is handled.
struct Block {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  size_t used = 0;
};
constexpr size_t kBlockSize = 256 * 1024;
constexpr size_t kMaxFreeBlocks = 4;

// The command queue and the lock it shares with the receive buffer and the
// received-bytes storage. The pump takes the whole queue at once (one lock per
// batch, not per command) into `batch`, and with it the blocks its payloads
// lie in; only the main thread touches those. Once the handler is done with a
// batch, the pump gives its blocks back under the same lock it takes for the
// next batch.
struct Queue {
  std::mutex lock;
  std::vector<Entry> commands;
  std::vector<Block> blocks;  // what `commands` refer to; the last one is being filled
  std::vector<Entry> batch;
  std::vector<Block> batchBlocks;
  std::vector<Block> freeBlocks;
  bool pumping = false;

  // Room for n more bytes at the end of the last block (under the lock); the
  // caller adds what it used to that block's `used`.
  uint8_t* Room(size_t n) {
    if (blocks.empty() || blocks.back().size - blocks.back().used < n) {
      Block b;
      while (!freeBlocks.empty() && !b.bytes) {
        if (freeBlocks.back().size >= n) b = std::move(freeBlocks.back());
        freeBlocks.pop_back();
      }
      if (!b.bytes) {
        b.size = std::max(kBlockSize, n);
        b.bytes = std::make_unique_for_overwrite<uint8_t[]>(b.size);
      }
      b.used = 0;
      blocks.push_back(std::move(b));
    }
    return blocks.back().bytes.get() + blocks.back().used;
  }
  void Release(std::vector<Block>& done) {
    for (auto& b : done)
      if (freeBlocks.size() < kMaxFreeBlocks) freeBlocks.push_back(std::move(b));
    done.clear();
  }
};

// Decodes one frame from `available` bytes at `head`: the bytes it takes
// (the frame, at least 7), or 0 when the frame has not wholly arrived
// (EDecodeResult::ERR_Length). Logs each magic byte that differs. The
// command's payload is left where it lies in `head`.
int32_t DecodeCommand(const uint8_t* head, int32_t available, Entry& command) {
  // The read index of the buffer only moves once a whole frame is there,
  // which is what reading the header and stepping back (DecReadIdx) on a
  // short frame amounts to.
  if (available < 3) return 0;
  const uint8_t* magic = OrvNetwork::COMMAND_HEADER_BYTE;
  if (((head[0] ^ magic[0]) | (head[1] ^ magic[1]) | (head[2] ^ magic[2])) != 0) [[unlikely]] {
    for (int i = 0; i < 3; ++i)
      if (head[i] != magic[i]) Log::Error("333333333333333333333333  Head Error!!");
  }
  if (available < 5) return 0;
  const int32_t length = head[3] | (head[4] << 8);
  // Both kind bytes must have arrived, even when the length field claims
  // fewer than 7 bytes: the frame is then decoded with no payload.
  const int32_t frame = std::max(length, kHeaderSize);
  if (available < frame) return 0;
  command.mainKind = head[5];
  command.subKind = head[6];
  if (length > kHeaderSize) {
    command.size = length - kHeaderSize;
    command.payload = head + kHeaderSize;
  }
  return frame;
}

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
  auto& q = Q();
  std::lock_guard lock(q.lock);
  q.commands.clear();
  q.blocks.clear();
  q.batch.clear();
  q.batchBlocks.clear();
  q.freeBlocks.clear();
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

void OrvNetwork::OnReceived(const uint8_t* data, int32_t count) {
  if (!data || count <= 0) return;
  const uint8_t key = COMMAND_XOR_BYTE();

  auto& q = Q();
  std::lock_guard lock(q.lock);
  int32_t at = 0;
  if (recPacket_.Length() > 0) {
    // A partial frame is waiting: add only the bytes it still lacks (all of
    // the chunk when its end is not in it), then decode it as decoding the
    // buffer with the whole chunk appended would.
    const auto lacking = [this] {
      const int32_t have = recPacket_.Length();
      if (have < 5) return 5 - have;
      const uint8_t* head = recPacket_.GetData() + recPacket_.ReadIndex();
      return std::max<int32_t>(head[3] | (head[4] << 8), kHeaderSize) - have;
    };
    const auto take = [&](int32_t n) {
      recPacket_.WriteBytes(data, count, at, n);
      recPacket_.XOR(key, n);
      at += n;
    };
    take(std::min(lacking(), count));
    if (at < count && recPacket_.Length() >= 5) take(std::min(lacking(), count - at));
    Entry command;
    const uint8_t* head = recPacket_.GetData() + recPacket_.ReadIndex();
    const int32_t used = DecodeCommand(head, recPacket_.Length(), command);
    if (used == 0) return;  // still partial: the chunk was all taken
    if (command.size > 0) {
      uint8_t* room = q.Room(static_cast<size_t>(command.size));
      std::memcpy(room, command.payload, static_cast<size_t>(command.size));
      q.blocks.back().used += static_cast<size_t>(command.size);
      command.payload = room;
    }
    q.commands.push_back(command);
    recPacket_.Clear();
    if (at == count) return;
  }
  // Nothing pending: un-scramble the rest of the chunk into the queue's
  // storage in one pass and cut the frames straight out of it; the whole
  // frames stay there, their payloads are handed out from there, and only a
  // trailing partial frame is kept in the buffer, which leaves it as
  // appending the chunk and decoding from it would.
  const int32_t n = count - at;
  uint8_t* const room = q.Room(static_cast<size_t>(n));
  const uint8_t* const in = data + at;
  for (int32_t i = 0; i < n; ++i) room[i] = in[i] ^ key;
  int32_t end = 0;
  while (end < n) {
    Entry command;
    const int32_t used = DecodeCommand(room + end, n - end, command);
    if (used == 0) break;
    q.commands.push_back(command);
    end += used;
  }
  q.blocks.back().used += static_cast<size_t>(end);
  recPacket_.Clear();
  recPacket_.WriteBytes(room, n, end, n - end);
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
      // The handler is done with the last batch: nothing refers to its
      // payloads any more (a packet it kept has copied its bytes).
      q.Release(q.batchBlocks);
      q.batch.clear();
      if (q.commands.empty()) return;
      q.commands.swap(q.batch);
      q.blocks.swap(q.batchBlocks);
    }
    // A copy, taken again whenever onCommand is set: the handler may replace
    // it while it runs.
    CommandHandler handler;
    uint64_t copied = 0;
    bool first = true;
    for (const Entry& command : q.batch) {
      if (first || onCommand.assignments() != copied) {
        handler = static_cast<const CommandHandler&>(onCommand);
        copied = onCommand.assignments();
        first = false;
      }
      if (!handler) continue;  // no handler: the command is dropped
      Packet packet;
      if (command.size > 0) packet.Borrow(command.payload, command.size);
      try {
        handler(command.mainKind, command.subKind, packet);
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
