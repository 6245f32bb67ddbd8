// SPDX-License-Identifier: MIT
// A file that appears complete or not at all.
//
// Open(target) creates "<target>.orvtmp" beside the target; Write appends to
// it; Commit closes it and renames it over the target. Abort (and the
// destructor, when Commit was not reached) closes and removes the temporary
// file, so a failure leaves the previous target untouched and no torn file.
//
// The object can be reused for one file after another; its path buffers keep
// their capacity, so a warm writer does not allocate per file.
#pragma once

#include <string>
#include <string_view>

#include "engine/io/ByteSink.h"

namespace orv {

class AtomicFile final : public engine::ByteSink {
 public:
  AtomicFile() = default;
  // Opens at once; throws like Open.
  explicit AtomicFile(std::string_view target);
  ~AtomicFile() override;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  static constexpr std::string_view kTempSuffix = ".orvtmp";

  // Starts a new file (an open one is aborted first). The target's folder
  // must exist. Throws std::runtime_error naming the file when it cannot be
  // created.
  void Open(std::string_view target);
  // Throws std::runtime_error on a write error (disk full, ...).
  void Write(const uint8_t* data, size_t n) override;
  // Closes and renames over the target. Throws on failure (the temporary file
  // is removed then).
  void Commit();
  // Closes and removes the temporary file; nothing when no file is open.
  void Abort() noexcept;

  bool isOpen() const { return fd_ >= 0; }
  const std::string& target() const { return target_; }
  const std::string& tempPath() const { return temp_; }

 private:
  int fd_ = -1;
  std::string target_;
  std::string temp_;
};

}  // namespace orv
