// SPDX-License-Identifier: MIT
// A file opened for reading, read front to back in pieces (the input of the
// file-to-file compression operations).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::engine {

class FileSource {
 public:
  FileSource() = default;
  // Opens at once; throws like Open.
  explicit FileSource(std::string_view path);
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Throws std::runtime_error naming the file when it cannot be opened.
  void Open(std::string_view path);
  void Close() noexcept;
  // Reads up to n bytes; 0 at the end of the file. Throws on a read error.
  size_t Read(uint8_t* data, size_t n);
  // Reads exactly n bytes; false when the file ends first (what was there
  // has been read). Throws on a read error.
  bool ReadFull(uint8_t* data, size_t n);
  // [Unit: bytes] Size of the open file.
  uint64_t Size() const;
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // [Unit: bytes] read since Open.
  uint64_t position() const { return read_; }

 private:
  int fd_ = -1;
  uint64_t read_ = 0;
  std::string path_;
};

}  // namespace orv::engine
