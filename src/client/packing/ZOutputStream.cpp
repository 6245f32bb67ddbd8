// SPDX-License-Identifier: MIT
#include "client/packing/ZOutputStream.h"

#include <climits>
#include <stdexcept>
#include <string>

namespace orv {

namespace {
// zlib sets msg only for some errors; otherwise the general text for the code is used.
std::runtime_error ZError(const char* what, const z_stream& zs, int code) {
  std::string m = what;
  m += ": ";
  m += zs.msg ? zs.msg : zError(code);
  return std::runtime_error(m);
}
}  // namespace

ZOutputStream::Buf::Buf(engine::ByteSink& s, Mode m, int level) : sink(s), mode(m) {
  const int rc = mode == Mode::Compress ? deflateInit(&zs, level) : inflateInit(&zs);
  if (rc != Z_OK) throw ZError("zlib initialisation failed", zs, rc);
}

ZOutputStream::Buf::~Buf() {
  if (mode == Mode::Compress)
    deflateEnd(&zs);
  else
    inflateEnd(&zs);
}

// Runs zlib over the input and passes each filled piece of the work buffer to the sink until the
// input is used up.
void ZOutputStream::Buf::Feed(const uint8_t* data, size_t n, int flush) {
  if (finished) throw std::runtime_error("write to a finished zlib stream");
  // zlib does not write to its input; the cast only satisfies its pointer type.
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(n);
  for (;;) {
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc;
    if (mode == Mode::Compress) {
      rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) throw ZError("zlib compression failed", zs, rc);
    } else {
      if (ended) {
        // Bytes after the end of the zlib stream are ignored.
        zs.avail_in = 0;
        return;
      }
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
        throw ZError("zlib data is corrupt", zs, rc);
      // Must be noted before the output is written, as this last call can still have produced
      // bytes.
      if (rc == Z_STREAM_END) ended = true;
    }
    const size_t produced = out.size() - zs.avail_out;
    if (produced > 0) sink.Write(out.data(), produced);
    if (mode == Mode::Compress) {
      // Finishing may take several rounds of the 2048-byte buffer; only Z_STREAM_END says that all
      // is out.
      if (flush == Z_FINISH) {
        if (rc == Z_STREAM_END) return;
        continue;
      }
      // A full buffer may mean that more output is waiting, so the loop returns only when space
      // was left over.
      if (zs.avail_in == 0 && zs.avail_out != 0) return;
    } else {
      if (ended) {
        zs.avail_in = 0;
        return;
      }
      if (zs.avail_in == 0 && zs.avail_out != 0) return;
      if (rc == Z_BUF_ERROR && produced == 0) return;  // no progress possible
    }
  }
}

std::streamsize ZOutputStream::Buf::xsputn(const char* s, std::streamsize n) {
  // Large writes are fed in pieces: zlib's avail_in is 32 bits wide.
  std::streamsize left = n;
  while (left > 0) {
    const auto piece = static_cast<size_t>(std::min<std::streamsize>(left, INT_MAX));
    Feed(reinterpret_cast<const uint8_t*>(s), piece, Z_NO_FLUSH);
    s += piece;
    left -= static_cast<std::streamsize>(piece);
  }
  return n;
}

// Receives single characters, since no put area is set up; each goes to zlib at once.
ZOutputStream::Buf::int_type ZOutputStream::Buf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const auto b = static_cast<uint8_t>(traits_type::to_char_type(c));
  Feed(&b, 1, Z_NO_FLUSH);
  return c;
}

// Flushing forces nothing out: zlib may hold data back until Finish().
int ZOutputStream::Buf::sync() { return 0; }

void ZOutputStream::Buf::Finish() {
  if (finished) return;
  if (mode == Mode::Compress) Feed(nullptr, 0, Z_FINISH);
  // Set after the last Feed, which refuses a finished stream, and before the check below, so a
  // second call returns quietly even after that throw.
  finished = true;
  if (mode == Mode::Decompress && !ended) throw std::runtime_error("zlib data is truncated: the stream has no end");
}

ZOutputStream::ZOutputStream(engine::ByteSink& sink, Mode mode, int level) : std::ostream(nullptr), buf_(sink, mode, level) {
  // The base is built first, without a buffer, which sets badbit. rdbuf() clears it, so it must
  // come before exceptions(), which would throw at once otherwise.
  rdbuf(&buf_);
  exceptions(std::ios::badbit);
}

ZOutputStream::~ZOutputStream() = default;

void ZOutputStream::Finish() {
  flush();
  buf_.Finish();
}

}  // namespace orv
