// SPDX-License-Identifier: MIT
#include "engine/io/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orv::engine {

// Wraps a POSIX file descriptor that is read forward only. Open, Close and the destructor share
// fd_, where a negative value means closed, and Read is the one place that advances the byte
// count, so ReadFull is counted through it.
FileSource::FileSource(std::string_view path) { Open(path); }

FileSource::~FileSource() { Close(); }

void FileSource::Open(std::string_view path) {
  Close();
  read_ = 0;
  path_.assign(path);
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path_ + ": " + std::strerror(errno));
  struct stat st {};
  // open() succeeds on a folder when it is opened for reading only, so a folder has to be caught
  // here.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    Close();
    throw std::runtime_error("cannot open " + path_ + ": it is a folder");
  }
}

void FileSource::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

size_t FileSource::Read(uint8_t* data, size_t n) {
  if (fd_ < 0) throw std::runtime_error("read from a file that is not open");
  for (;;) {
    const ssize_t r = ::read(fd_, data, n);
    if (r >= 0) {
      read_ += static_cast<uint64_t>(r);
      return static_cast<size_t>(r);
    }
    // EINTR means a signal came before any byte was read, so the loop tries again.
    if (errno != EINTR) throw std::runtime_error("cannot read " + path_ + ": " + std::strerror(errno));
  }
}

bool FileSource::ReadFull(uint8_t* data, size_t n) {
  while (n > 0) {
    const size_t r = Read(data, n);
    if (r == 0) return false;
    data += r;
    n -= r;
  }
  return true;
}

uint64_t FileSource::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace orv::engine
