// SPDX-License-Identifier: MIT
// A socket failure raised to the caller (a host name that does not resolve),
// with its code in the Windows Sockets numbering (SocketError.h).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orv {

class SocketException : public std::runtime_error {
 public:
  SocketException(int32_t errorCode, const std::string& message)
      : std::runtime_error(message), errorCode_(errorCode) {}
  int32_t ErrorCode() const { return errorCode_; }

 private:
  int32_t errorCode_;
};

}  // namespace orv
