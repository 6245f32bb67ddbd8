// SPDX-License-Identifier: MIT
#include "client/net/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace orv {

namespace {

// Converts text between UTF-8 strings and the bytes of a fixed set of encodings, through iconv
// descriptors or, for ASCII, plain byte loops. Callers get a shared instance from a named accessor
// or from Find. Outside ASCII, encoding and decoding both run through Convert, which hands
// unconvertible input to a callback that appends a substitute and says how far to skip. The
// descriptors carry conversion state, so one mutex per instance covers both directions.
// Utf8SequenceLength measures characters for skipping and counting.
constexpr uint8_t kReplacementUtf8[] = {0xEF, 0xBF, 0xBD};  // U+FFFD

// Length of the valid UTF-8 sequence at p (0 when it is not one).
size_t Utf8SequenceLength(const uint8_t* p, size_t n) {
  if (n == 0) return 0;
  const uint8_t c = p[0];
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
  else return 0;
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E4 B8 AD starts with cp 4, becomes 0x138, then 0x4E2D.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Rejects overlong forms, so each character has one accepted spelling: C0 80 would decode to 0,
  // which fits in one byte.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Runs one iconv conversion of the whole input into `out`. onBadInput is
// called with the position of input that cannot be converted and returns how
// many input bytes to skip after it has appended its replacement.
template <class OnBad>
void Convert(iconv_t cd, const uint8_t* data, size_t size, std::string& out, OnBad onBad) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
  size_t inLeft = size;
  size_t used = out.size();
  // A first guess only: 10 input bytes reserve 36. Longer output is handled by the E2BIG branch.
  out.resize(used + size * 2 + 16);
  while (inLeft > 0) {
    char* o = out.data() + used;
    size_t oLeft = out.size() - used;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    used = out.size() - oLeft;
    if (r != static_cast<size_t>(-1)) break;
    // iconv has already moved in and inLeft past what it converted, so the loop goes on from there
    // with a larger buffer and repeats nothing.
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    // Cuts off the unused tail so that the callback's append lands directly behind the converted
    // bytes.
    out.resize(used);
    const size_t skip = onBad(reinterpret_cast<const uint8_t*>(in), inLeft, errno == EINVAL, out);
    used = out.size();
    if (skip >= inLeft) {
      inLeft = 0;
      break;
    }
    in += skip;
    inLeft -= skip;
    if (out.size() - used < inLeft * 2 + 16) out.resize(used + inLeft * 2 + 16);
  }
  out.resize(used);
}

}  // namespace

// The state of one encoding. The value -1 is what iconv_open returns on failure, so it also marks
// a descriptor that was never opened, as both are for ASCII.
struct TextEncoding::Converters {
  std::mutex mutex;
  iconv_t decode = reinterpret_cast<iconv_t>(-1);  // this encoding -> UTF-8
  iconv_t encode = reinterpret_cast<iconv_t>(-1);  // UTF-8 -> this encoding
  std::string question;                            // "?" in this encoding
  size_t unit = 1;                                 // smallest code unit in bytes
};

TextEncoding::TextEncoding(std::string name, const char* iconvName, bool ascii)
    : name_(std::move(name)), ascii_(ascii), conv_(std::make_unique<Converters>()) {
  if (ascii_) return;
  conv_->decode = iconv_open("UTF-8", iconvName);
  conv_->encode = iconv_open(iconvName, "UTF-8");
  if (conv_->decode == reinterpret_cast<iconv_t>(-1) || conv_->encode == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("iconv has no converter for " + name_);
  conv_->unit = std::strcmp(iconvName, "UTF-16LE") == 0 ? 2 : 1;
  // The explicit length keeps the zero byte of the UTF-16LE question mark; built from a plain C
  // string, it would end after one byte.
  conv_->question = conv_->unit == 2 ? std::string("?\0", 2) : std::string("?");
}

TextEncoding::~TextEncoding() {
  if (conv_->decode != reinterpret_cast<iconv_t>(-1)) iconv_close(conv_->decode);
  if (conv_->encode != reinterpret_cast<iconv_t>(-1)) iconv_close(conv_->encode);
}

const TextEncoding& TextEncoding::ASCII() {
  // Built on the first call and shared from then on, so references and the pointers from Find stay
  // valid until program exit.
  static const TextEncoding e("us-ascii", nullptr, true);
  return e;
}
const TextEncoding& TextEncoding::UTF8() {
  static const TextEncoding e("utf-8", "UTF-8", false);
  return e;
}
const TextEncoding& TextEncoding::Unicode() {
  static const TextEncoding e("utf-16", "UTF-16LE", false);
  return e;
}
const TextEncoding& TextEncoding::Big5() {
  static const TextEncoding e("big5", "CP950", false);
  return e;
}
const TextEncoding& TextEncoding::GB2312() {
  static const TextEncoding e("gb2312", "CP936", false);
  return e;
}

const TextEncoding* TextEncoding::Find(std::string_view name) {
  std::string n(name);
  for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "utf-8" || n == "utf8") return &UTF8();
  if (n == "big5" || n == "cp950") return &Big5();
  if (n == "gb2312" || n == "gbk" || n == "cp936") return &GB2312();
  if (n == "utf-16" || n == "utf-16le" || n == "unicode") return &Unicode();
  if (n == "ascii" || n == "us-ascii") return &ASCII();
  return nullptr;
}

size_t TextEncoding::AppendBytes(std::string_view text, std::vector<uint8_t>& out) const {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t before = out.size();
  if (ascii_) {
    for (size_t i = 0; i < text.size();) {
      const size_t len = Utf8SequenceLength(p + i, text.size() - i);
      out.push_back(len == 1 ? p[i] : '?');
      // A valid character of several bytes gives one "?", while invalid input advances by a single
      // byte and gives one "?" for each.
      i += len == 0 ? 1 : len;
    }
    return out.size() - before;
  }
  std::string tmp;
  {
    std::lock_guard lock(conv_->mutex);
    Convert(conv_->encode, p, text.size(), tmp,
            [&](const uint8_t* at, size_t left, bool, std::string& o) -> size_t {
              o += conv_->question;
              // Skipping the whole character gives one substitute for it. A truncated E4 B8
              // measures 0, so its two bytes are replaced one at a time.
              const size_t len = Utf8SequenceLength(at, left);
              return len == 0 ? 1 : len;
            });
  }
  out.insert(out.end(), tmp.begin(), tmp.end());
  return out.size() - before;
}

std::vector<uint8_t> TextEncoding::GetBytes(std::string_view text) const {
  std::vector<uint8_t> out;
  AppendBytes(text, out);
  return out;
}

std::string TextEncoding::GetString(const uint8_t* data, size_t size) const {
  std::string out;
  if (size == 0) return out;
  if (ascii_) {
    out.resize(size);
    for (size_t i = 0; i < size; ++i) out[i] = data[i] < 0x80 ? static_cast<char>(data[i]) : '?';
    return out;
  }
  std::lock_guard lock(conv_->mutex);
  Convert(conv_->decode, data, size, out, [&](const uint8_t*, size_t left, bool incomplete, std::string& o) -> size_t {
    o.append(reinterpret_cast<const char*>(kReplacementUtf8), sizeof kReplacementUtf8);
    if (incomplete) return left;  // a truncated sequence at the end
    // Skips a full code unit, two bytes for UTF-16LE, so that the units after a bad one stay
    // aligned.
    return std::min(left, conv_->unit);
  });
  return out;
}

size_t TextEncoding::Utf16Length(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t len = Utf8SequenceLength(p + i, text.size() - i);
    // Four-byte sequences lie above U+FFFF and need a surrogate pair: "a" followed by U+1F600 is
    // five bytes and counts 3. An invalid byte counts 1.
    units += len == 4 ? 2 : 1;
    i += len == 0 ? 1 : len;
  }
  return units;
}

}  // namespace orv
