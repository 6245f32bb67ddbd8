// SPDX-License-Identifier: MIT
#include "client/core/CommonUtils.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"

namespace orv {

// ---- UTF-8 -----------------------------------------------------------------

namespace utf8 {

// Needs pos < s.size(), since s[pos] is read unchecked. The lead byte fixes the length, its
// payload bits and the smallest value that length may encode; the continuation bytes then add six
// bits apiece. For E4 B8 AD, cp goes 0x4, 0x138, 0x4E2D, and pos moves by 3.
char32_t Next(std::string_view s, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte (0x80..0xBF) or a lead from 0xF8 up ends here.
    ++pos;
    return 0xFFFD;
  }
  // Tested before the loop so that a sequence cut off at the end of the text is not read past its
  // last byte.
  if (pos + static_cast<size_t>(len) > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      // Stepping over the lead alone lets the byte that broke the sequence be decoded afresh: E4
      // 41 yields U+FFFD, then 'A'.
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past the Unicode limit and
  // encoded surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<size_t>(len);
  return cp;
}

void Append(std::string& out, char32_t cp) {
  // Surrogates and out-of-range values have no UTF-8 form, so the output stays valid whatever cp
  // is passed.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValid(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    // Next returns U+FFFD both for an error and for a real U+FFFD in the text, so only the
    // distance moved tells them apart.
    if (Next(text, pos) == 0xFFFD) {
      // U+FFFD written out validly is three bytes; a replacement is one.
      if (pos - at != 3) return false;
    }
  }
  return true;
}

std::string Sanitize(std::string_view text) {
  if (IsValid(text)) return std::string(text);
  std::string out;
  // An estimate only: an invalid byte grows to the three bytes of U+FFFD, so the string may still
  // reallocate.
  out.reserve(text.size() + 8);
  for (size_t pos = 0; pos < text.size();) Append(out, Next(text, pos));
  return out;
}

}  // namespace utf8

namespace {
// Byte offsets of the code points of a text.
std::vector<size_t> CharStarts(std::string_view s) {
  // Next moves at least one byte, so the loop ends, and starts.size() is the character count with
  // each rejected byte counted as one.
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < s.size();) {
    starts.push_back(pos);
    utf8::Next(s, pos);
  }
  return starts;
}
}  // namespace

// ---- Flags -----------------------------------------------------------------

bool CommonUtils::GetFlag(uint8_t flag, int32_t index) {
  if (index < 1 || index > 8) return false;
  return (flag & FlagTrueValue[static_cast<size_t>(index - 1)]) != 0;
}

bool CommonUtils::GetFlag(const std::vector<uint8_t>& flagArray, int32_t index) {
  // Index is tested for < 1 first, because a negative value cast to size_t would become huge.
  if (index < 1 || static_cast<size_t>(index) > flagArray.size() * 8) return false;
  const auto i = static_cast<size_t>(index - 1);
  return (flagArray[i / 8] & FlagTrueValue[i % 8]) != 0;
}

uint8_t CommonUtils::SetFlag(uint8_t flag, int32_t index, bool value) {
  if (index < 1 || index > 8) return flag;
  const auto i = static_cast<size_t>(index - 1);
  return value ? static_cast<uint8_t>(flag | FlagTrueValue[i]) : static_cast<uint8_t>(flag & FlagFalseValue[i]);
}

std::vector<uint8_t>& CommonUtils::SetFlag(std::vector<uint8_t>& flagArray, int32_t index, bool value) {
  if (index < 1 || static_cast<size_t>(index) > flagArray.size() * 8) return flagArray;
  const auto i = static_cast<size_t>(index - 1);
  // The single-byte overload takes a 1-based index, hence the + 1. Index 10 gives i = 9: byte 1,
  // index 2, mask 0x02.
  flagArray[i / 8] = SetFlag(flagArray[i / 8], static_cast<int32_t>(i % 8) + 1, value);
  return flagArray;
}

// ---- Numbers ---------------------------------------------------------------

std::string CommonUtils::ToMoneyString(uint64_t value) {
  if (value == 0) return "0";
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to write are a multiple of three: "1234567" gets
    // one at i = 1 (six left) and i = 4 (three left). The i > 0 test prevents a leading comma in
    // "123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
std::string CommonUtils::ToMoneyString(uint32_t value) { return ToMoneyString(static_cast<uint64_t>(value)); }
std::string CommonUtils::ToMoneyString(uint16_t value) { return ToMoneyString(static_cast<uint64_t>(value)); }

int32_t CommonUtils::ToInt(std::string_view value) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!value.empty() && isSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
  bool plus = false;
  // std::from_chars accepts a minus sign but no plus, so the plus is stripped by hand.
  if (!value.empty() && value.front() == '+') {
    value.remove_prefix(1);
    plus = true;
  }
  // Without the check on plus, "+-5" would parse as -5.
  if (value.empty() || value.front() == '+' || (plus && value.front() == '-')) return 0;
  int32_t out = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, out);
  // The ptr test rejects trailing characters such as "12a"; ec reports text without digits and
  // values outside int32_t.
  if (ec != std::errc() || ptr != end) return 0;
  return out;
}

// Stricter than ToInt on signs and spaces but without a range limit: "99999999999" passes here,
// yet ToInt returns 0 for it.
bool CommonUtils::IsNumber(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- Text ------------------------------------------------------------------

std::vector<uint8_t> CommonUtils::ToBytes(std::string_view value) {
  std::vector<uint8_t> out;
  out.reserve(value.size() * 2);
  auto unit = [&out](uint32_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  for (size_t pos = 0; pos < value.size();) {
    const char32_t cp = utf8::Next(value, pos);
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair of ten bits each. U+1F600 gives v = 0xF600,
      // units D83D and DE00, bytes 3D D8 00 DE.
      const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
      unit(0xD800 | (v >> 10));
      unit(0xDC00 | (v & 0x3FF));
    } else {
      unit(static_cast<uint32_t>(cp));
    }
  }
  return out;
}

std::string CommonUtils::ToText(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    const char32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
    // The bound on i + 1 keeps a high surrogate in the last unit from reading past the array.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char32_t lo = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        utf8::Append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        // The low half is consumed here as well. When no low half follows, only the high one is
        // replaced and the next unit is decoded on its own.
        ++i;
        continue;
      }
    }
    utf8::Append(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  if (bytes.size() % 2) utf8::Append(out, 0xFFFD);
  return out;
}

std::vector<uint8_t> CommonUtils::ToUTF8Bytes(std::string_view value) {
  // Invalid input is replaced before the copy, so the result can be longer than the text.
  const std::string s = utf8::Sanitize(value);
  return {s.begin(), s.end()};
}

std::string CommonUtils::ToDefaultText(const std::vector<uint8_t>& bytes) {
  return utf8::Sanitize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string CommonUtils::ToHexUpper(const uint8_t* digest, size_t size) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return out;
}

namespace {
std::string Md5Hex(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // On failure the caller gets an empty string instead of 32 digits.
  if (EVP_Digest(data, size, digest, &len, EVP_md5(), nullptr) != 1) {
    engine::Log::Error("MD5 digest failed");
    return {};
  }
  return CommonUtils::ToHexUpper(digest, len);
}
}  // namespace

// The bytes are hashed as they stand, without Sanitize, so for invalid UTF-8 this differs from
// hashing the result of ToUTF8Bytes.
std::string CommonUtils::MD5(std::string_view value) { return Md5Hex(value.data(), value.size()); }
std::string CommonUtils::MD5(const std::vector<uint8_t>& value) { return Md5Hex(value.data(), value.size()); }

std::string CommonUtils::Get8Char(std::string_view value) {
  const auto starts = CharStarts(value);
  if (starts.size() <= 8) return std::string(value);
  // starts[8] is the byte offset of the ninth character, so the cut never splits a sequence.
  return std::string(value.substr(0, starts[8]));
}

std::string CommonUtils::GetLengthCharFromEnd(std::string_view value, int32_t length) {
  if (length <= 0) return {};
  const auto starts = CharStarts(value);
  if (starts.size() <= static_cast<size_t>(length)) return std::string(value);
  // With ten characters and length 3 the copy begins at starts[7], the eighth character.
  return std::string(value.substr(starts[starts.size() - static_cast<size_t>(length)]));
}

std::string CommonUtils::ToHex(const engine::Color& color) {
  auto byte = [](float v) {
    float x = v * 255.0f;
    // Written as a negated comparison because NaN fails x > 0 too, and converting NaN or a
    // negative float to unsigned is undefined.
    if (!(x > 0)) return 0u;  // also NaN
    if (x > 255) x = 255;
    // Truncates: 0.5 gives 127.5, then 127, written as "7f".
    return static_cast<unsigned>(x);
  };
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned b : {byte(color.r), byte(color.g), byte(color.b)}) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

std::string CommonUtils::WithColor(std::string_view context, const engine::Color& color) {
  std::string out;
  // The markup adds 11 bytes: eight for "[rrggbb]" and three for "[-]".
  out.reserve(context.size() + 11);
  out += '[';
  out += ToHex(color);
  out += ']';
  out += context;
  out += "[-]";
  return out;
}

}  // namespace orv
