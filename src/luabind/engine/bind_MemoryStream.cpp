// SPDX-License-Identifier: MIT
// MemoryStream as scripts see it: MemoryStream() or MemoryStream(bytes), and
// ToArray for its bytes.
#include "engine/io/MemoryStream.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::MemoryStream;

ORV_ENGINE_BINDING(MemoryStream) {
  Class<MemoryStream>("MemoryStream")
      .Doc("A stream over bytes in memory that grows as it is written (at most 1 GiB).")
      .Base<engine::Stream>()
      .Constructor<>()
      .Doc("An empty stream.")
      .Constructor<std::vector<uint8_t>>()
      .Doc("A stream over a copy of the bytes, at position 0.", {"bytes"})
      .Method("ToArray", +[](MemoryStream& s) { return s.bytes(); })
      .Doc("Every byte of the stream, whatever the position.");
}

}  // namespace orv::lua
