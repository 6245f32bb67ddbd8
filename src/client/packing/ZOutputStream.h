// SPDX-License-Identifier: MIT
// A zlib (RFC 1950) stream on the writing side: bytes written to it are
// compressed (Mode::Compress) or decompressed (Mode::Decompress) and the
// result goes to an engine::ByteSink. It is a std::ostream, so CopyStream can feed it.
//
// Errors (corrupt data, a write error of the sink) are thrown from the write
// that met them: the stream's exception mask has badbit set, and the standard
// stream rethrows the original exception. Finish() ends the stream: the
// compressor writes the end of the zlib stream; the decompressor throws when
// the data stopped before the end of the zlib stream.
//
// Work buffer: 2048 bytes, inside the object.
#pragma once

#include <zlib.h>

#include <array>
#include <ostream>
#include <streambuf>

#include "engine/io/ByteSink.h"

namespace orv {

class ZOutputStream final : public std::ostream {
 public:
  enum class Mode { Compress, Decompress };

  // [in] level: 0..9 for Compress (Z_DEFAULT_COMPRESSION = -1 allowed).
  ZOutputStream(engine::ByteSink& sink, Mode mode, int level = 9);
  ~ZOutputStream() override;

  // Ends the stream (once; later calls do nothing). Throws on failure.
  void Finish();
  // True once the decompressor has seen the end of the zlib stream.
  bool streamEnded() const { return buf_.ended; }

 private:
  struct Buf final : std::streambuf {
    Buf(engine::ByteSink& sink, Mode mode, int level);
    ~Buf() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;
    int sync() override;
    void Feed(const uint8_t* data, size_t n, int flush);
    void Finish();

    engine::ByteSink& sink;
    Mode mode;
    z_stream zs{};
    std::array<uint8_t, 2048> out{};
    bool ended = false;
    bool finished = false;
  };
  Buf buf_;
};

}  // namespace orv
