// SPDX-License-Identifier: MIT
// The Packet readers over arbitrary bytes. Input: the first 16 bytes are ops
// (each picks one reader; its arguments come from the op byte), the rest is
// the packet's content.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/net/Packet.h"
#include "client/net/ServerData.h"
#include "engine/core/Log.h"

namespace engine = orv::engine;

namespace {

struct sFuzzRecord {
  uint8_t kind = 0;
  std::string name;
  std::optional<std::vector<int32_t>> values;
  orv::sGameDateTime clock;
  engine::DateTime when;
};

// Lists the record's fields for the packet reader in case 8; the order of the calls is the order
// in which they are visited.
void VisitFields(orv::PacketFields& f, sFuzzRecord& r) {
  f.Field(r.kind);
  f.Field(r.name);
  f.Field(r.values, orv::ArrayAttribute(3));
  f.Field(r.clock);
  f.Field(r.when);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  // Inputs shorter than 16 bytes are all ops and leave the packet empty; 20 bytes give 16 ops and
  // 4 bytes of content.
  const size_t nops = size < 16 ? size : 16;
  orv::Packet p;
  p.WriteBytes(data, static_cast<int32_t>(size), static_cast<int32_t>(nops), static_cast<int32_t>(size - nops));
  using ET = orv::Packet::EncodingType;
  for (size_t i = 0; i < nops; ++i) {
    const uint8_t op = data[i];
    // The low four bits pick the case and the high four give arg, 0 to 15. Op 0x65 runs case 5
    // with arg 6, so type is 2 and the last argument is 2.
    const int arg = op >> 4;
    const ET type = static_cast<ET>(arg & 3);
    try {
      switch (op & 15) {
        case 0: p.ReadByte(); p.ReadBoolean(); p.ReadSByte(); break;
        case 1: p.ReadInt16(); p.ReadChar(); p.ReadUInt16(); break;
        case 2: p.ReadInt32(); p.ReadSingle(); p.ReadUInt32(); break;
        case 3: p.ReadInt64(); p.ReadDouble(); p.ReadUInt64(); break;
        case 4: p.ReadBytes(); break;
        // The second argument is itself read from the packet, so content and op both shape the
        // call.
        case 5: p.ReadString(type, p.ReadByte(), arg - 4); break;
        case 6: p.ReadSystemString(); p.ReadUnicodeString(); break;
        case 7: p.ReadBase64String(); break;
        case 8: {
          sFuzzRecord r;
          p.Read(r);
          break;
        }
        case 9: {
          std::string s;
          p.Read(s);
          engine::DateTime t;
          p.Read(t);
          break;
        }
        // Subtracting makes small args negative: here the range is -2 to 13, and in case 11 it is
        // -4 to 11.
        case 10: p.DecReadIdx(arg - 2); break;
        case 11: p.MoveDataToHead(arg - 4); break;
        case 12: p.XOR(static_cast<uint8_t>(op), arg * 3 - 5); break;
        case 13: p.ReadBytes(arg * 7); break;
        case 14: {
          orv::Packet q;
          // Copies from p into a second packet with a count or index from -3 to 72, then reads it
          // back.
          q.WriteInt32(p, arg * 5 - 3);
          q.ReadInt32();
          break;
        }
        case 15: {
          orv::Packet::Value v{std::string()};
          p.Read(v);
          break;
        }
      }
    } catch (const std::length_error&) {
      // A negative byte count read from the data: raised to the caller by design.
    }
    // Runs after every op, including one that threw, because the next op carries on with the same
    // packet and its indices.
    if (p.ReadIndex() < 0 || p.WriteIndex() < 0 || p.WriteIndex() > p.Capacity()) std::abort();
  }
  return 0;
}
