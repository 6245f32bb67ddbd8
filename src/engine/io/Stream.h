// SPDX-License-Identifier: MIT
// A stream of bytes that scripts and the copy helpers read and write in
// pieces: a file (FileStream) or bytes in memory (MemoryStream).
//
// Read gives up to `count` bytes and 0 at the end; Write takes every byte or
// throws. Every operation on a closed stream throws std::runtime_error("the
// stream is closed"); one the stream cannot do (Write on a stream opened for
// reading, SetLength on a file) throws std::runtime_error naming it.
#pragma once

#include <cstdint>
#include <string>

namespace orv::engine {

class Stream {
 public:
  Stream() = default;
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // False once closed.
  virtual bool CanRead() const = 0;
  virtual bool CanWrite() const = 0;
  virtual bool CanSeek() const = 0;

  // Reads up to count bytes into data; the number read, 0 at the end.
  virtual int32_t Read(uint8_t* data, int32_t count) = 0;
  virtual void Write(const uint8_t* data, int32_t count) = 0;
  virtual void Flush() { CheckOpen(); }

  // [Unit: bytes]
  virtual int64_t Length() const = 0;
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t position);
  virtual void SetLength(int64_t length);

  // Ends the stream; later calls do nothing. What it does with the bytes is
  // the stream's own (a file being written is put in place).
  void Close();
  bool isClosed() const { return closed_; }

  // The stream's kind and what it is over, for messages ("FileStream
  // save/a.bin").
  virtual std::string Describe() const = 0;

 protected:
  virtual void DoClose() {}
  // Throws when the stream is closed.
  void CheckOpen() const;
  // Throws "<Describe()>: <what> is not supported".
  [[noreturn]] void Unsupported(const char* what) const;

 private:
  bool closed_ = false;
};

}  // namespace orv::engine
