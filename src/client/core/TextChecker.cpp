// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 8
#include "client/core/TextChecker.h"

#include <pcre2.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "client/core/CommonUtils.h"
#include "engine/core/Log.h"

namespace orv {

namespace {

// Checks a text by weighted length first and by regular expression second. Check measures the
// input with GetLength, then asks Compile for the pattern, which is translated to PCRE2 syntax and
// compiled only when the cache does not hold it. The cache is shared by all threads under one
// mutex, while matching runs outside that lock with match data of its own for each call. Compiled
// code is reference counted, so emptying the cache cannot free a pattern that is still matching.
struct CodeDeleter {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;

// Compiled patterns by their .NET text. Scripts pass a handful of constant
// patterns; the cap only guards against a script building patterns in a loop.
constexpr size_t kCacheLimit = 256;

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<pcre2_code>> codes;
};
Cache& TheCache() {
  static Cache* c = new Cache();  // never destroyed: usable from static destructors
  return *c;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The lock is held through the compilation, so two threads asking for the same new pattern compile
// it once. The result is null for a pattern that does not compile.
std::shared_ptr<pcre2_code> Compile(std::string_view pattern) {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  const std::string key(pattern);
  if (auto it = cache.codes.find(key); it != cache.codes.end()) return it->second;
  const std::string translated = TextChecker::TranslatePattern(pattern);
  int err = 0;
  PCRE2_SIZE offset = 0;
  // PCRE2_MATCH_INVALID_UTF lets an input with broken UTF-8 be searched, where plain UTF mode
  // would end the match with an error.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &err, &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR msg[256];
    pcre2_get_error_message(err, msg, sizeof msg);
    engine::Log::Error("TextChecker: pattern does not compile at " + std::to_string(offset) + ": " +
                       reinterpret_cast<const char*>(msg));
    // Failures are not cached, so a bad pattern is compiled and logged again at each use.
    return nullptr;
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // optional speed-up; interpretation works without it
  // Drops everything at once instead of tracking use; patterns still needed are simply compiled
  // again.
  if (cache.codes.size() >= kCacheLimit) cache.codes.clear();
  std::shared_ptr<pcre2_code> shared(code, CodeDeleter{});
  cache.codes.emplace(key, shared);
  return shared;
}

}  // namespace

std::string TextChecker::TranslatePattern(std::string_view p) {
  std::string out;
  out.reserve(p.size() + 8);
  for (size_t i = 0; i < p.size(); ++i) {
    // A lone backslash at the very end has no partner and is copied as it is.
    if (p[i] != '\\' || i + 1 >= p.size()) {
      out += p[i];
      continue;
    }
    // An escape: "\uXXXX" becomes "\x{XXXX}"; anything else (including "\\")
    // is copied as a pair, so an escaped backslash never starts an escape.
    if (p[i + 1] == 'u' && i + 5 < p.size() && IsHex(p[i + 2]) && IsHex(p[i + 3]) && IsHex(p[i + 4]) &&
        IsHex(p[i + 5])) {
      out += "\\x{";
      out.append(p.substr(i + 2, 4));
      out += '}';
      i += 5;
    } else {
      out += p[i];
      out += p[i + 1];
      ++i;
    }
  }
  return out;
}

// "aé中" gives 1 + 1 + 2 = 4, since é is U+00E9 and still within the one-unit range.
int32_t TextChecker::GetLength(std::string_view text) {
  int32_t n = 0;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = utf8::Next(text, pos);
    if (cp <= 0xFF)
      n += 1;
    else if (cp <= 0xFFFF)
      n += 2;
    else
      n += 4;
  }
  return n;
}

bool TextChecker::Check(std::string_view input, std::string_view pattern, int32_t minLength, int32_t maxLength) {
  const int32_t length = GetLength(input);
  // A limit of zero or less is switched off. Both limits come before Compile, so an input of the
  // wrong length costs no regex work.
  if (minLength > 0 && length < minLength) return false;
  if (maxLength > 0 && length > maxLength) return false;
  std::shared_ptr<pcre2_code> code = Compile(pattern);
  if (!code) return false;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  if (!md) return false;
  const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0, 0, md.get(),
                             nullptr);
  // PCRE2 reports "no match" and its errors as negative numbers, so a match that fails with an
  // error counts as no match.
  return rc >= 0;
}

}  // namespace orv
