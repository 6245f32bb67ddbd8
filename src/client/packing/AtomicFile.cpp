// SPDX-License-Identifier: MIT
#include "client/packing/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace orv {

namespace {
// Writes a file by way of a temporary one, with fd_ as the sign that a file is open: Open sets it,
// Write and Commit refuse to run without it, and Commit and Abort set it back to -1.
std::string Failure(const char* what, const std::string& path, int err) {
  std::string m = what;
  m += ' ';
  m += path;
  m += ": ";
  m += std::strerror(err);
  return m;
}
}  // namespace

AtomicFile::AtomicFile(std::string_view target) { Open(target); }

AtomicFile::~AtomicFile() { Abort(); }

void AtomicFile::Open(std::string_view target) {
  Abort();
  target_.assign(target);
  temp_.assign(target);
  temp_.append(kTempSuffix);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::runtime_error(Failure("cannot create", temp_, errno));
}

void AtomicFile::Write(const uint8_t* data, size_t n) {
  if (fd_ < 0) throw std::runtime_error("write to a file that is not open");
  // One call may take fewer bytes than asked: if 60 of 100 are written, data moves on by 60 and
  // the next pass writes 40.
  while (n > 0) {
    const ssize_t w = ::write(fd_, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(Failure("cannot write", temp_, errno));
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
}

void AtomicFile::Commit() {
  if (fd_ < 0) throw std::runtime_error("commit of a file that is not open");
  const int fd = fd_;
  // Given up before close, so a later Abort or the destructor cannot close the same descriptor
  // number again.
  fd_ = -1;
  if (::close(fd) != 0) {
    // Saved first, as unlink may overwrite errno.
    const int err = errno;
    ::unlink(temp_.c_str());
    throw std::runtime_error(Failure("cannot write", temp_, err));
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_.c_str());
    throw std::runtime_error(Failure("cannot replace", target_, err));
  }
}

void AtomicFile::Abort() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

}  // namespace orv
