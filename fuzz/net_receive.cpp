// SPDX-License-Identifier: MIT
// The receive handler fed arbitrary chunk sequences. Input: repeated
// [chunk length byte][chunk bytes...] of plain (un-scrambled) stream bytes.
// Checks that every byte fed is either in a queued command (7 header bytes
// plus its payload) or still waiting in the receive buffer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "client/net/OrvNetwork.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  auto net = std::make_shared<orv::OrvNetwork>();
  int64_t inCommands = 0;
  int64_t commands = 0;
  orv::OrvNetwork::onCommand = [&](double, double, orv::Packet& p) {
    inCommands += 7 + p.Length();
    ++commands;
    // Payload readers on a fresh command packet; past the payload (inside
    // the capacity) it reads zeros, never the bytes of the next frame.
    const int32_t n = p.Length();
    p.ReadInt32();
    p.ReadString(orv::Packet::EncodingType::Utf8, p.Length(), 0);
    if (n > 0) {
      p.DecReadIdx(p.ReadIndex());
      if (!p.Skip(n) || p.ReadInt32() != 0) std::abort();
    }
  };
  const uint8_t key = orv::OrvNetwork::COMMAND_XOR_BYTE();
  int64_t fed = 0;
  std::vector<uint8_t> chunk;
  size_t at = 0;
  while (at < size) {
    const size_t want = data[at++] + 1u;
    const size_t n = std::min<size_t>(want, size - at);
    chunk.assign(data + at, data + at + n);
    at += n;
    for (auto& b : chunk) b ^= key;
    net->OnReceived(chunk.data(), static_cast<int32_t>(chunk.size()));
    fed += static_cast<int64_t>(n);
    orv::OrvNetwork::PumpCommands();
    if (fed != inCommands + net->ReceiveBufferLength()) std::abort();
  }
  // The buffer holds at most one partial frame.
  if (net->ReceiveBufferLength() > 0xFFFF + 7) std::abort();
  orv::OrvNetwork::onCommand = nullptr;
  return 0;
}
