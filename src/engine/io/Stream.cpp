// SPDX-License-Identifier: MIT
#include "engine/io/Stream.h"

#include <stdexcept>

namespace orv::engine {

// Gives the base class its defaults: position and length setters that throw, and a Close that runs
// DoClose at most once.
void Stream::SetPosition(int64_t) { Unsupported("seeking"); }
void Stream::SetLength(int64_t) { Unsupported("setting the length"); }

void Stream::Close() {
  if (closed_) return;
  // Set first, so a DoClose that throws is not repeated.
  closed_ = true;
  DoClose();
}

void Stream::CheckOpen() const {
  if (closed_) throw std::runtime_error(Describe() + ": the stream is closed");
}

void Stream::Unsupported(const char* what) const {
  CheckOpen();
  throw std::runtime_error(Describe() + ": " + what + " is not supported");
}

}  // namespace orv::engine
