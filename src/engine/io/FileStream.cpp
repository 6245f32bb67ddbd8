// SPDX-License-Identifier: MIT
#include "engine/io/FileStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace orv::engine {

namespace fs = std::filesystem;

namespace {
// Implements a stream that either reads a file through FileSource or writes one through a C FILE,
// the choice being fixed by writing_ at construction. Written bytes go to a temporary file, which
// DoClose renames over the target once fclose has succeeded. If out_ is still set when the stream
// is destroyed, the temporary file is discarded instead.
std::runtime_error Failure(const std::string& what, const std::string& path, int err) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(err));
}
}  // namespace

FileStream::~FileStream() {
  if (!out_) return;
  std::fclose(out_);
  std::remove((path_ + kTempSuffix).c_str());
}

std::shared_ptr<FileStream> FileStream::OpenRead(const std::string& path) {
  std::shared_ptr<FileStream> s(new FileStream(path, false));
  s->in_.Open(path);
  return s;
}

std::shared_ptr<FileStream> FileStream::Create(const std::string& path) {
  std::shared_ptr<FileStream> s(new FileStream(path, true));
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw std::runtime_error("cannot create " + path + ": it is a folder");
  // The error code is not looked at: if a folder is still missing, the fopen below fails and
  // reports it.
  if (const fs::path parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
  const std::string temp = path + kTempSuffix;
  s->out_ = std::fopen(temp.c_str(), "wb");
  if (!s->out_) throw Failure("cannot create", temp, errno);
  return s;
}

int32_t FileStream::Read(uint8_t* data, int32_t count) {
  CheckOpen();
  if (writing_) Unsupported("reading");
  if (count <= 0) return 0;
  return static_cast<int32_t>(in_.Read(data, static_cast<size_t>(count)));
}

void FileStream::Write(const uint8_t* data, int32_t count) {
  CheckOpen();
  if (!writing_) Unsupported("writing");
  if (count <= 0) return;
  if (std::fwrite(data, 1, static_cast<size_t>(count), out_) != static_cast<size_t>(count))
    throw Failure("cannot write", path_ + kTempSuffix, errno);
  written_ += count;
}

void FileStream::Flush() {
  CheckOpen();
  if (out_ && std::fflush(out_) != 0) throw Failure("cannot write", path_ + kTempSuffix, errno);
}

int64_t FileStream::Length() const {
  CheckOpen();
  // written_ counts the bytes fwrite has accepted, including those still in the C library's
  // buffer.
  return writing_ ? written_ : static_cast<int64_t>(in_.Size());
}

int64_t FileStream::Position() const {
  CheckOpen();
  return writing_ ? written_ : static_cast<int64_t>(in_.position());
}

void FileStream::DoClose() {
  in_.Close();
  if (!out_) return;
  const std::string temp = path_ + kTempSuffix;
  // fclose writes out what is still buffered, so a write error may first show here.
  const bool closed = std::fclose(out_) == 0;
  const int err = errno;
  // The FILE is gone even when fclose fails; clearing out_ before the throws keeps the destructor
  // from closing it again.
  out_ = nullptr;
  if (!closed) {
    std::remove(temp.c_str());
    throw Failure("cannot write", temp, err);
  }
  if (std::rename(temp.c_str(), path_.c_str()) != 0) {
    const int renameErr = errno;
    std::remove(temp.c_str());
    throw Failure("cannot replace", path_, renameErr);
  }
}

}  // namespace orv::engine
