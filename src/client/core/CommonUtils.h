// SPDX-License-Identifier: MIT
// Small helpers shared by the client and the scripts: bit flags packed in
// bytes, number and text conversions, MD5 digests, colour markup.
//
// Texts are UTF-8 std::strings. Where the helpers count "characters" they
// count code points (Get8Char, GetLengthCharFromEnd); invalid UTF-8 sequences
// count as one character each and decode to U+FFFD.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Color.h"

namespace orv {

class CommonUtils {
 public:
  // Mask of bit n for flag index n + 1, and the inverted masks.
  static constexpr std::array<uint8_t, 8> FlagTrueValue = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  static constexpr std::array<uint8_t, 8> FlagFalseValue = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};

  // Whether bit index-1 of `flag` is set. [Limit: index 1..8; false otherwise]
  static bool GetFlag(uint8_t flag, int32_t index);
  // Whether bit (index-1) mod 8 of byte (index-1) / 8 is set.
  // [Limit: index 1..8*size; false otherwise, and for an empty array]
  static bool GetFlag(const std::vector<uint8_t>& flagArray, int32_t index);
  // `flag` with bit index-1 set or cleared; unchanged for an index outside 1..8.
  static uint8_t SetFlag(uint8_t flag, int32_t index, bool value);
  // Sets or clears the bit in place and returns the same array; an index
  // outside 1..8*size leaves it unchanged.
  static std::vector<uint8_t>& SetFlag(std::vector<uint8_t>& flagArray, int32_t index, bool value);

  // "0" for 0, else the digits with "," between groups of three ("1,234,567").
  static std::string ToMoneyString(uint64_t value);
  static std::string ToMoneyString(uint32_t value);
  static std::string ToMoneyString(uint16_t value);

  // UTF-16 little-endian encoding of a UTF-8 text, and back. Unpaired
  // surrogates and a trailing odd byte decode to U+FFFD.
  static std::vector<uint8_t> ToBytes(std::string_view value);
  static std::string ToText(const std::vector<uint8_t>& bytes);
  static std::vector<uint8_t> ToUTF8Bytes(std::string_view value);
  // Decoding with the platform's default text encoding (UTF-8 here):
  // invalid sequences become U+FFFD.
  static std::string ToDefaultText(const std::vector<uint8_t>& bytes);

  // MD5 as 32 upper-case hexadecimal digits: of the text's UTF-8 bytes, or of the bytes.
  static std::string MD5(std::string_view value);
  static std::string MD5(const std::vector<uint8_t>& value);
  // The 16 digest bytes as 32 upper-case hexadecimal digits.
  static std::string ToHexUpper(const uint8_t* digest, size_t size);

  // The first 8 characters (the whole text when it is shorter).
  static std::string Get8Char(std::string_view value);
  // The last `length` characters, or the whole text when it is shorter;
  // empty for length <= 0.
  static std::string GetLengthCharFromEnd(std::string_view value, int32_t length);
  // The text as a 32-bit integer (surrounding white space and a sign allowed);
  // 0 when it is not one or does not fit.
  static int32_t ToInt(std::string_view value);
  // True when no character lies outside "0".."9" (also for the empty text).
  static bool IsNumber(std::string_view value);

  // "[" + ToHex(color) + "]" + context + "[-]": the rich-text colour markup.
  static std::string WithColor(std::string_view context, const engine::Color& color);
  // "rrggbb" in lower case: each channel times 255, capped at 255 (and at 0
  // below), truncated. Alpha is ignored.
  static std::string ToHex(const engine::Color& color);
};

// UTF-8 helpers shared by the text utilities.
namespace utf8 {
// Decodes one code point at `pos` and advances it; invalid sequences yield U+FFFD
// and advance by one byte.
char32_t Next(std::string_view text, size_t& pos);
void Append(std::string& out, char32_t cp);
// The text with every invalid sequence replaced by U+FFFD.
std::string Sanitize(std::string_view text);
bool IsValid(std::string_view text);
}  // namespace utf8

}  // namespace orv
