// SPDX-License-Identifier: MIT
// Where the packing code writes bytes: a file being written (AtomicFile), a
// growing in-memory buffer (VectorSink) or a std::ostream (OstreamSink).
// Write either takes every byte or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace orv::engine {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends n bytes; throws std::runtime_error when they cannot be written.
  virtual void Write(const uint8_t* data, size_t n) = 0;
};

// Appends to a vector the caller owns (its capacity is kept between uses).
class VectorSink final : public ByteSink {
 public:
  explicit VectorSink(std::vector<uint8_t>& out) : out_(&out) {}
  void Write(const uint8_t* data, size_t n) override { out_->insert(out_->end(), data, data + n); }

 private:
  std::vector<uint8_t>* out_;
};

// Writes to a standard stream.
class OstreamSink final : public ByteSink {
 public:
  explicit OstreamSink(std::ostream& out) : out_(&out) {}
  void Write(const uint8_t* data, size_t n) override {
    out_->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (!*out_) throw std::runtime_error("write to the output stream failed");
  }

 private:
  std::ostream* out_;
};

}  // namespace orv::engine
