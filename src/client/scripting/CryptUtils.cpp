// SPDX-License-Identifier: MIT
#include "client/scripting/CryptUtils.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace orv {

namespace {

// Runs the script cipher in both directions through one helper, Run, which checks sizes, drives
// OpenSSL's init, update and final steps, and logs each failure with this prefix. DeCrypt adds
// only the removal of a byte-order mark; EnCrypt passes its input straight through.
constexpr const char* kCryptoError = "A Cryptographic error occurred : ";

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::string OpenSslError(const char* fallback) {
  // Takes the oldest queued error and drops the rest, so none leaks into a later report.
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

std::optional<CryptUtils::Bytes> Run(const CryptUtils::Bytes& data, const CryptUtils::Bytes& key,
                                     const CryptUtils::Bytes& iv, bool encrypt) {
  // OpenSSL gets bare pointers and reads 16 bytes from each, so a shorter vector would be read
  // past its end.
  if (key.size() != 16 || iv.size() != 16) {
    engine::Log::Error(std::string(kCryptoError) + "Specified key or IV is not a valid size for this algorithm.");
    return std::nullopt;
  }
  if (!encrypt && (data.empty() || data.size() % 16 != 0)) {
    engine::Log::Error(std::string(kCryptoError) + "The input data is not a complete block.");
    return std::nullopt;
  }
  // Errors left by earlier OpenSSL calls on this thread would otherwise be reported as this run's.
  ERR_clear_error();
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  // Padding can add up to one whole block: 32 bytes encipher to 48, 20 bytes to 32. The buffer is
  // cut to the real length at the end.
  CryptUtils::Bytes out(data.size() + 16);
  int n1 = 0, n2 = 0;
  bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1 &&
            EVP_CipherUpdate(ctx.get(), out.data(), &n1, data.data(), static_cast<int>(data.size())) == 1 &&
            EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) == 1;
  if (!ok) {
    engine::Log::Error(std::string(kCryptoError) + OpenSslError(encrypt ? "encryption failed" : "Padding is invalid and cannot be removed."));
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

}  // namespace

std::optional<CryptUtils::Bytes> CryptUtils::DeCrypt(const Bytes& data, const Bytes& key, const Bytes& iv) {
  auto plain = Run(data, key, iv, false);
  if (plain && plain->size() >= 3 && (*plain)[0] == 0xEF && (*plain)[1] == 0xBB && (*plain)[2] == 0xBF)
    plain->erase(plain->begin(), plain->begin() + 3);
  return plain;
}

std::optional<CryptUtils::Bytes> CryptUtils::EnCrypt(const Bytes& data, const Bytes& key, const Bytes& iv) {
  return Run(data, key, iv, true);
}

}  // namespace orv
