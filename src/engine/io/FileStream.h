// SPDX-License-Identifier: MIT
// A file as a stream, opened for reading or created for writing (neither
// seeks). A created file is written to "<path>.orvtmp" beside it and put in
// place by Close, so a reader never sees half of it; a stream dropped
// without Close leaves the previous file as it was and removes the
// temporary one.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/FileSource.h"
#include "engine/io/Stream.h"

namespace orv::engine {

class FileStream final : public Stream {
 public:
  static constexpr const char* kTempSuffix = ".orvtmp";

  ~FileStream() override;
  // Throw std::runtime_error naming the file when it cannot be opened or
  // created (Create makes the missing folders above it).
  static std::shared_ptr<FileStream> OpenRead(const std::string& path);
  static std::shared_ptr<FileStream> Create(const std::string& path);

  bool CanRead() const override { return !isClosed() && !writing_; }
  bool CanWrite() const override { return !isClosed() && writing_; }
  bool CanSeek() const override { return false; }
  int32_t Read(uint8_t* data, int32_t count) override;
  void Write(const uint8_t* data, int32_t count) override;
  void Flush() override;
  int64_t Length() const override;
  int64_t Position() const override;
  std::string Describe() const override { return "FileStream " + path_; }

  const std::string& path() const { return path_; }

 protected:
  // Puts a created file in place; throws when that fails (the temporary
  // file is removed then).
  void DoClose() override;

 private:
  FileStream(std::string path, bool writing) : path_(std::move(path)), writing_(writing) {}

  std::string path_;
  bool writing_;
  FileSource in_;
  std::FILE* out_ = nullptr;
  int64_t written_ = 0;
};

}  // namespace orv::engine
