// SPDX-License-Identifier: MIT
// A text encoding of the wire and data formats (ASCII, UTF-8, UTF-16LE, Big5,
// GB2312), converting between its bytes and the client's own text form,
// UTF-8 in a std::string.
//
// Built on glibc iconv. The Big5 and GB2312 names map to the code pages that
// the server side uses for them (iconv "CP950" and "CP936"), which are
// supersets of the strict standards. Conversions never fail: a byte sequence
// that cannot be decoded becomes U+FFFD, a character that cannot be encoded
// becomes "?". Thread-safe (each encoding serialises its converters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class TextEncoding {
 public:
  // name: the name the client looks the encoding up by ("UTF-8", "big5",
  // "gb2312", "utf-16le", "ascii"; case-insensitive). nullptr when unknown.
  static const TextEncoding* Find(std::string_view name);

  static const TextEncoding& ASCII();
  static const TextEncoding& UTF8();
  static const TextEncoding& Unicode();  // UTF-16 little-endian, no byte-order mark
  static const TextEncoding& Big5();
  static const TextEncoding& GB2312();

  ~TextEncoding();
  TextEncoding(const TextEncoding&) = delete;
  TextEncoding& operator=(const TextEncoding&) = delete;

  const std::string& name() const { return name_; }

  // Encodes UTF-8 text (invalid UTF-8 in `text` is taken as U+FFFD first).
  std::vector<uint8_t> GetBytes(std::string_view text) const;
  // Appends the encoded bytes of `text` to `out`; returns the count appended.
  size_t AppendBytes(std::string_view text, std::vector<uint8_t>& out) const;
  // Decodes `size` bytes to UTF-8.
  std::string GetString(const uint8_t* data, size_t size) const;
  std::string GetString(const std::vector<uint8_t>& bytes) const { return GetString(bytes.data(), bytes.size()); }

  // Number of UTF-16 code units of UTF-8 text (the length of the text as the
  // wire's UTF-16 strings count it).
  static size_t Utf16Length(std::string_view text);

 private:
  struct Converters;
  TextEncoding(std::string name, const char* iconvName, bool ascii);
  std::string name_;
  bool ascii_;  // bytes above 0x7F are not ASCII: decoded as "?", as .NET does
  std::unique_ptr<Converters> conv_;
};

}  // namespace orv
