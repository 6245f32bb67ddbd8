// SPDX-License-Identifier: MIT
// The script cipher: AES-128 in CBC mode with PKCS#7 padding (OpenSSL EVP).
// Script files on disk and in the package are enciphered with it; the key
// and IV are ProjectSetting::Project_EnCrypt_Key / _IV (16 bytes each).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

class CryptUtils {
 public:
  using Bytes = std::vector<uint8_t>;

  // Deciphers script bytes. A leading UTF-8 byte-order mark of the plain
  // text is dropped; the rest is returned as it is. On a cipher failure
  // (wrong key, bad padding, truncated input, a key or IV not 16 bytes) logs
  // "A Cryptographic error occurred : " + the reason and returns nothing.
  static std::optional<Bytes> DeCrypt(const Bytes& data, const Bytes& key, const Bytes& iv);
  // Enciphers script bytes (written without a byte-order mark). Nothing
  // (and the same log line) when the key or IV is not 16 bytes.
  static std::optional<Bytes> EnCrypt(const Bytes& data, const Bytes& key, const Bytes& iv);
};

}  // namespace orv
