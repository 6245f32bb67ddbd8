// SPDX-License-Identifier: MIT
// Validation of input texts (names, accounts, passwords, e-mail addresses) by
// regular expression and by weighted length.
//
// Patterns are written in .NET syntax, as scripts pass them, and run on PCRE2
// in UTF mode: "\uXXXX" becomes "\x{XXXX}", and Unicode properties are on, so
// "\w" and friends cover the letters and digits of every script as in .NET.
// Each distinct pattern is compiled once and kept.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

class TextChecker {
 public:
  static constexpr const char* FullWidth = "[^\\x00-\\xFF]";
  static constexpr const char* AlphaNumeric = "^[a-zA-Z0-9]*$";
  static constexpr const char* Alphabetic = "^[a-zA-Z]*$";
  static constexpr const char* Digits = "^[0-9]*$";
  static constexpr const char* Emails = "^([a-zA-Z0-9._%-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,4})*$";
  static constexpr const char* IPAddress =
      "^((?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?))*$";
  static constexpr const char* Chinese = "[\\u4E00-\\u9FA5]";
  static constexpr const char* Thai = "[\\u0E00-\\u0E7F]";
  static constexpr const char* Account = "^[a-zA-Z0-9@]*$";
  static constexpr const char* Passwords = "^\\w*$";
  static constexpr const char* Name = "^[\\u4E00-\\u9FA5a-zA-Z0-9_]*$";

  // The weighted length: one per UTF-16 unit, plus one more for each unit
  // outside U+0000..U+00FF (a Chinese character counts 2, a character beyond
  // U+FFFF, two units, counts 4).
  static int32_t GetLength(std::string_view text);

  // False when minLength > 0 and the weighted length is below it, or when
  // maxLength > 0 and it is above; otherwise whether `input` matches `pattern`
  // anywhere (as .NET's Regex.IsMatch). A pattern that does not compile is
  // logged and matches nothing.
  static bool Check(std::string_view input, std::string_view pattern, int32_t minLength, int32_t maxLength);

  // The pattern in PCRE2 syntax (exposed for tests and tools).
  static std::string TranslatePattern(std::string_view dotNetPattern);
};

}  // namespace orv
