// SPDX-License-Identifier: MIT
// Stream as scripts see it: the common face of FileStream and MemoryStream.
// Bytes travel as Lua strings; Read gives what it read (an empty string at
// the end). A closed stream raises "... the stream is closed" from every
// member but Close and the Can* flags.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/io/Stream.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::Stream;

ORV_ENGINE_BINDING(Stream) {
  Class<Stream>("Stream")
      .Doc("A stream of bytes read and written in pieces: a FileStream or a MemoryStream.")
      .Method("Read", +[](Stream& s, int32_t count) {
        if (count < 0) throw std::invalid_argument(s.Describe() + ": Read of a negative count");
        // Never more than the stream holds: a large count costs nothing.
        const int64_t left = std::max<int64_t>(0, s.Length() - s.Position());
        std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, left)));
        const int32_t n = buf.empty() ? 0 : s.Read(buf.data(), static_cast<int32_t>(buf.size()));
        buf.resize(static_cast<size_t>(std::max(0, n)));
        return buf;
      })
      .Doc("Reads up to count bytes; the bytes read, empty at the end.", {"count"})
      .Method("Write", +[](Stream& s, std::vector<uint8_t> bytes) {
        if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw std::invalid_argument(s.Describe() + ": Write of too many bytes");
        s.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
      })
      .Doc("Writes the bytes at the position.", {"bytes"})
      .Method("Flush", &Stream::Flush)
      .Doc("Hands what was written on (a file's bytes to the system).")
      .Method("Close", &Stream::Close)
      .Doc("Ends the stream (a created file is put in place); later calls do nothing.")
      .Method("SetLength", &Stream::SetLength)
      .Doc("Makes the stream that long (a memory stream grows with zero bytes).", {"length"})
      .Property("Length", &Stream::Length)
      .Doc("The length in bytes.")
      .Property("Position", &Stream::Position, &Stream::SetPosition)
      .Doc("The position in bytes (a memory stream may be moved past the end).")
      .Property("CanRead", &Stream::CanRead)
      .Doc("Open and readable.")
      .Property("CanWrite", &Stream::CanWrite)
      .Doc("Open and writable.")
      .Property("CanSeek", &Stream::CanSeek)
      .Doc("Open and with a settable position.");
}

}  // namespace orv::lua
