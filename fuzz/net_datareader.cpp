// SPDX-License-Identifier: MIT
// The DataReader string readers (and the integer reads between them) over
// arbitrary bytes. Input: the first 8 bytes are ops, the rest the stream.
// End-of-data and format failures are raised to the caller by design and
// caught here; anything else (a crash, a sanitizer report) is a fault.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "client/net/DataReader.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t nops = size < 8 ? size : 8;
  orv::DataReader r(data + nops, size - nops, data[0], static_cast<uint16_t>(nops > 1 ? data[1] * 257 : 0),
                    0x01020304u, nops > 2 ? data[2] : 0);
  for (size_t i = 0; i < nops; ++i) {
    const uint8_t op = data[i];
    const int arg = op >> 3;
    try {
      switch (op & 7) {
        case 0: r.ReadString(); break;
        case 1: r.ReadString(arg, (op & 0x80) != 0); break;
        case 2: r.ReadCharString(arg, (op & 0x80) != 0); break;
        case 3: r.ReadBig5String((op & 0x80) != 0); break;
        case 4: r.ReadUString(); break;
        case 5: r.ReadCharString(arg); r.ReadString(arg); break;
        case 6: r.ReadInt16(static_cast<uint8_t>(op)); r.ReadUInt32(true, false); r.ReadSByte(); break;
        case 7: r.SetPosition(arg); r.ReadBytes(arg * 3); r.ReadDouble(); break;
      }
    } catch (const orv::DataReader::EndOfStream&) {
    } catch (const std::runtime_error&) {
    }
    if (r.Position() < 0) std::abort();
  }
  return 0;
}
