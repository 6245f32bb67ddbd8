// SPDX-License-Identifier: MIT
#include "client/net/SocketError.h"

#include <asio/error.hpp>
#include <cerrno>
#include <netdb.h>

namespace orv {

namespace {

// Turns a std::error_code into one numeric socket code, and such a code into a name. Both
// directions scan the same table: ToSocketErrorCode matches a row by errno, SocketErrorName by
// code. Several errno values may share a code, so the way back to an errno is not unique. Rows
// with errno 0 serve the name lookup, and some of their codes are produced by the resolver
// comparisons instead.
struct Entry {
  SocketError code;
  const char* name;
  int platformErrno;  // 0: no errno maps to it
};

// The one table: each code, its name, and the errno it comes from.
constexpr Entry kTable[] = {
    {SocketError::SocketError, "SocketError", 0},
    {SocketError::Success, "Success", 0},
    {SocketError::OperationAborted, "OperationAborted", ECANCELED},
    {SocketError::IOPending, "IOPending", 0},
    {SocketError::Interrupted, "Interrupted", EINTR},
    {SocketError::AccessDenied, "AccessDenied", EACCES},
    {SocketError::AccessDenied, "AccessDenied", EPERM},
    {SocketError::Fault, "Fault", EFAULT},
    {SocketError::InvalidArgument, "InvalidArgument", EINVAL},
    {SocketError::TooManyOpenSockets, "TooManyOpenSockets", EMFILE},
    {SocketError::TooManyOpenSockets, "TooManyOpenSockets", ENFILE},
    {SocketError::WouldBlock, "WouldBlock", EWOULDBLOCK},
    {SocketError::InProgress, "InProgress", EINPROGRESS},
    {SocketError::AlreadyInProgress, "AlreadyInProgress", EALREADY},
    {SocketError::NotSocket, "NotSocket", ENOTSOCK},
    {SocketError::NotSocket, "NotSocket", EBADF},
    {SocketError::DestinationAddressRequired, "DestinationAddressRequired", EDESTADDRREQ},
    {SocketError::MessageSize, "MessageSize", EMSGSIZE},
    {SocketError::ProtocolType, "ProtocolType", EPROTOTYPE},
    {SocketError::ProtocolOption, "ProtocolOption", ENOPROTOOPT},
    {SocketError::ProtocolNotSupported, "ProtocolNotSupported", EPROTONOSUPPORT},
    {SocketError::SocketNotSupported, "SocketNotSupported", ESOCKTNOSUPPORT},
    {SocketError::OperationNotSupported, "OperationNotSupported", EOPNOTSUPP},
    {SocketError::ProtocolFamilyNotSupported, "ProtocolFamilyNotSupported", EPFNOSUPPORT},
    {SocketError::AddressFamilyNotSupported, "AddressFamilyNotSupported", EAFNOSUPPORT},
    {SocketError::AddressAlreadyInUse, "AddressAlreadyInUse", EADDRINUSE},
    {SocketError::AddressNotAvailable, "AddressNotAvailable", EADDRNOTAVAIL},
    {SocketError::NetworkDown, "NetworkDown", ENETDOWN},
    {SocketError::NetworkUnreachable, "NetworkUnreachable", ENETUNREACH},
    {SocketError::NetworkReset, "NetworkReset", ENETRESET},
    {SocketError::ConnectionAborted, "ConnectionAborted", ECONNABORTED},
    {SocketError::ConnectionReset, "ConnectionReset", ECONNRESET},
    {SocketError::NoBufferSpaceAvailable, "NoBufferSpaceAvailable", ENOBUFS},
    {SocketError::NoBufferSpaceAvailable, "NoBufferSpaceAvailable", ENOMEM},
    {SocketError::IsConnected, "IsConnected", EISCONN},
    {SocketError::NotConnected, "NotConnected", ENOTCONN},
    {SocketError::Shutdown, "Shutdown", EPIPE},
    {SocketError::Shutdown, "Shutdown", ESHUTDOWN},
    {SocketError::TimedOut, "TimedOut", ETIMEDOUT},
    {SocketError::ConnectionRefused, "ConnectionRefused", ECONNREFUSED},
    {SocketError::HostDown, "HostDown", EHOSTDOWN},
    {SocketError::HostUnreachable, "HostUnreachable", EHOSTUNREACH},
    {SocketError::ProcessLimit, "ProcessLimit", 0},
    {SocketError::SystemNotReady, "SystemNotReady", 0},
    {SocketError::VersionNotSupported, "VersionNotSupported", 0},
    {SocketError::NotInitialized, "NotInitialized", 0},
    {SocketError::Disconnecting, "Disconnecting", 0},
    {SocketError::TypeNotFound, "TypeNotFound", 0},
    {SocketError::HostNotFound, "HostNotFound", 0},
    {SocketError::TryAgain, "TryAgain", 0},
    {SocketError::NoRecovery, "NoRecovery", 0},
    {SocketError::NoData, "NoData", 0},
};

}  // namespace

// The category is checked before the value because numbers repeat between categories. On Linux the
// netdb value for host not found is 1, and so is EPERM; matched by value alone, a failed lookup
// would come out as AccessDenied.
int32_t ToSocketErrorCode(const std::error_code& error) {
  if (!error) return 0;
  // errno values: ours, the standard library's and Asio's own system category.
  if (error.category() == std::system_category() || error.category() == std::generic_category() ||
      error.category() == asio::error::get_system_category()) {
    // The first row with the errno wins. EPERM passes the EACCES row and stops at the second
    // AccessDenied row, giving the same code as EACCES would. A new errno for an existing code
    // only needs another row with the same name.
    for (const auto& e : kTable)
      if (e.platformErrno != 0 && e.platformErrno == error.value()) return static_cast<int32_t>(e.code);
    // An errno without a row, such as ENOENT, becomes the general code here, and its number is
    // lost to the caller.
    return static_cast<int32_t>(SocketError::SocketError);
  }
  // Resolver failures: the netdb and getaddrinfo categories.
  if (error == asio::error::host_not_found) return static_cast<int32_t>(SocketError::HostNotFound);
  // Each comparison tests value and category together, so these branches cannot catch an errno
  // that happens to have the same number.
  if (error == asio::error::host_not_found_try_again) return static_cast<int32_t>(SocketError::TryAgain);
  if (error == asio::error::no_recovery) return static_cast<int32_t>(SocketError::NoRecovery);
  if (error == asio::error::no_data) return static_cast<int32_t>(SocketError::NoData);
  // This condition and the next come from getaddrinfo's own error numbers, while the ones before
  // them are netdb values.
  if (error == asio::error::service_not_found) return static_cast<int32_t>(SocketError::TypeNotFound);
  if (error == asio::error::socket_type_not_supported)
    return static_cast<int32_t>(SocketError::SocketNotSupported);
  if (error == asio::error::operation_aborted) return static_cast<int32_t>(SocketError::OperationAborted);
  // End of stream and other library conditions carry no socket code.
  return static_cast<int32_t>(SocketError::SocketError);
}

// Accepts any integer, including one that ToSocketErrorCode never returns.
std::string SocketErrorName(int32_t code) {
  // Codes with several rows stop at the first one, so those rows must carry the same name: both
  // NotSocket rows yield "NotSocket".
  for (const auto& e : kTable)
    if (static_cast<int32_t>(e.code) == code) return e.name;
  // A code without a row comes back as decimal text, so the result is never empty and the number
  // stays visible.
  return std::to_string(code);
}

}  // namespace orv
