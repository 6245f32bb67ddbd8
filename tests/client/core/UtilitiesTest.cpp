// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/CommonUtils.h"
#include "client/core/MultiKeyDictionary.h"
#include "client/core/TextChecker.h"
#include "support/TestEngine.h"

using namespace orv;
using orv::engine::Color;
using orv::engine::LogLevel;

namespace {

// Checks stateless helpers for bit flags, numbers, digests, text encodings and colour markup, then
// a two-level dictionary and a text checker that combines a weighted length with a regular
// expression. The tests share no objects: inputs and expected results are literals, so a failing
// line names its own case. Many cases sit at a limit, such as the top bit of a byte or the largest
// 32-bit integer, because the helpers answer bad input with a default value or unchanged data
// instead of an exception.
TEST(CommonUtilsTest, FlagsInAByteAndInAnArray) {
  // Positions count from 1 at the lowest bit: 0x05 is binary 101, so positions 1 and 3 are set and
  // 2 is not.
  EXPECT_TRUE(CommonUtils::GetFlag(uint8_t{0x05}, 1));
  EXPECT_FALSE(CommonUtils::GetFlag(uint8_t{0x05}, 2));
  EXPECT_TRUE(CommonUtils::GetFlag(uint8_t{0x05}, 3));
  // Outside 1 to 8 a read gives false even when all bits are set, and a write returns the byte as
  // it was.
  EXPECT_FALSE(CommonUtils::GetFlag(uint8_t{0xFF}, 9));
  EXPECT_FALSE(CommonUtils::GetFlag(uint8_t{0xFF}, 0));
  EXPECT_EQ(CommonUtils::SetFlag(uint8_t{0x00}, 8, true), 0x80);
  EXPECT_EQ(CommonUtils::SetFlag(uint8_t{0xFF}, 1, false), 0xFE);
  EXPECT_EQ(CommonUtils::SetFlag(uint8_t{0x12}, 9, true), 0x12);

  std::vector<uint8_t> a{0x00, 0x00};
  // Positions run on across the bytes: 9 is the lowest bit of the second byte. The call edits the
  // vector in place and returns a reference to it.
  std::vector<uint8_t>& same = CommonUtils::SetFlag(a, 9, true);
  EXPECT_EQ(&same, &a);
  EXPECT_EQ(a, (std::vector<uint8_t>{0x00, 0x01}));
  // Two bytes hold positions 1 to 16, so 17, 0 and -3 change nothing and do not grow the vector.
  CommonUtils::SetFlag(a, 17, true);
  CommonUtils::SetFlag(a, 0, true);
  CommonUtils::SetFlag(a, -3, true);
  EXPECT_EQ(a, (std::vector<uint8_t>{0x00, 0x01}));
  EXPECT_TRUE(CommonUtils::GetFlag(a, 9));
  EXPECT_FALSE(CommonUtils::GetFlag(a, 10));
  EXPECT_FALSE(CommonUtils::GetFlag(a, 17));
  EXPECT_FALSE(CommonUtils::GetFlag(std::vector<uint8_t>{}, 1));
  CommonUtils::SetFlag(a, 9, false);
  EXPECT_EQ(a, (std::vector<uint8_t>{0x00, 0x00}));
}

TEST(CommonUtilsTest, NumbersAndTheirTexts) {
  EXPECT_EQ(CommonUtils::ToMoneyString(uint64_t{0}), "0");
  EXPECT_EQ(CommonUtils::ToMoneyString(uint32_t{1000}), "1,000");
  EXPECT_EQ(CommonUtils::ToMoneyString(uint16_t{999}), "999");
  EXPECT_EQ(CommonUtils::ToMoneyString(uint16_t{65535}), "65,535");
  EXPECT_EQ(CommonUtils::ToMoneyString(uint32_t{1234567}), "1,234,567");
  EXPECT_EQ(CommonUtils::ToMoneyString(UINT64_MAX), "18,446,744,073,709,551,615");

  // Outer spaces and a single sign are accepted. Whatever does not parse gives 0, and so does
  // 2147483648, one past the 32-bit maximum, so a caller cannot tell a failure from a real "0".
  const std::pair<const char*, int32_t> ints[] = {{"123", 123},         {"-5", -5},     {" 42 ", 42}, {"+7", 7},
                                                  {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
                                                  {"2147483648", 0},    {"abc", 0},     {"", 0},      {"1.5", 0},
                                                  {"+-7", 0},           {"12a", 0},     {"-", 0}};
  for (auto [text, value] : ints) EXPECT_EQ(CommonUtils::ToInt(text), value) << text;

  // Empty text passes, so a caller that needs at least one digit must test for that separately.
  EXPECT_TRUE(CommonUtils::IsNumber(""));
  EXPECT_TRUE(CommonUtils::IsNumber("0123"));
  EXPECT_FALSE(CommonUtils::IsNumber("-1"));
  EXPECT_FALSE(CommonUtils::IsNumber("１"));  // a full-width digit
}

TEST(CommonUtilsTest, Md5IsUpperCaseHexWithLeadingZeros) {
  EXPECT_EQ(CommonUtils::MD5(std::string_view{}), "D41D8CD98F00B204E9800998ECF8427E");
  // The second byte of this digest is 0x01, so it goes wrong if a byte is written without its
  // leading zero.
  EXPECT_EQ(CommonUtils::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(CommonUtils::MD5(std::vector<uint8_t>{'a', 'b', 'c'}), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(CommonUtils::MD5("中文"), CommonUtils::MD5(CommonUtils::ToUTF8Bytes("中文")));
}

TEST(CommonUtilsTest, TextEncodingsAndCharacterSlices) {
  const std::string text = "Aé中😀";
  const std::vector<uint8_t> utf16 = CommonUtils::ToBytes(text);
  // Little-endian UTF-16: U+4E2D becomes 2D 4E, and the emoji U+1F600 takes the surrogate pair
  // D83D DE00.
  EXPECT_EQ(utf16, (std::vector<uint8_t>{0x41, 0x00, 0xE9, 0x00, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(CommonUtils::ToText(utf16), text);
  // A high surrogate without its partner and the odd byte at the end each become U+FFFD. The
  // literal is split because the "A" would otherwise be read as part of the hex escape before it.
  EXPECT_EQ(CommonUtils::ToText({0x00, 0xD8, 0x41, 0x00, 0x42}), "\xEF\xBF\xBD" "A\xEF\xBF\xBD");
  EXPECT_EQ(CommonUtils::ToDefaultText({'o', 'k', 0xFF}), "ok\xEF\xBF\xBD");

  // Slices count characters, not bytes: these ten characters take 30 bytes in UTF-8, and cutting
  // by bytes could split one.
  EXPECT_EQ(CommonUtils::Get8Char("一二三四五六七八九十"), "一二三四五六七八");
  EXPECT_EQ(CommonUtils::Get8Char("short"), "short");
  EXPECT_EQ(CommonUtils::GetLengthCharFromEnd("一二三abc", 4), "三abc");
  EXPECT_EQ(CommonUtils::GetLengthCharFromEnd("abc", 10), "abc");
  EXPECT_EQ(CommonUtils::GetLengthCharFromEnd("abc", 0), "");
}

TEST(CommonUtilsTest, ColourMarkup) {
  // Channels are scaled by 255 and truncated, so 0.5 gives 127.5 and then 7f. Alpha is not
  // written.
  EXPECT_EQ(CommonUtils::ToHex(Color{1.0f, 0.5f, 0.0f, 0.3f}), "ff7f00");
  // Values are clamped to 0 to 1 first; 0.999 gives 254.7, which truncates to fe.
  EXPECT_EQ(CommonUtils::ToHex(Color{2.0f, -1.0f, 0.999f, 1.0f}), "ff00fe");
  EXPECT_EQ(CommonUtils::WithColor("金幣", Color{0.0f, 1.0f, 0.0f, 1.0f}), "[00ff00]金幣[-]");
}

TEST(MultiKeyDictionaryTest, IndexingCreatesAndContainsKeyDoesNot) {
  MultiKeyDictionary<std::string, int, std::string> d;
  EXPECT_FALSE(d.ContainsKey("a", 1));
  EXPECT_EQ(d.Count(), 0u);
  d["a"][1] = "x";
  EXPECT_TRUE(d.ContainsKey("a", 1));
  EXPECT_FALSE(d.ContainsKey("a", 2));
  // Reading through the index operator inserts an empty inner map, so "b" now counts as a key
  // although it holds nothing.
  EXPECT_TRUE(d["b"].empty());
  EXPECT_EQ(d.Count(), 2u);
}

TEST(TextCheckerTest, WeightedLengthCountsWideCharactersTwice) {
  // Three wide characters at 2 each plus two narrow ones at 1 give 8.
  EXPECT_EQ(TextChecker::GetLength("中文字ab"), 8);
  EXPECT_EQ(TextChecker::GetLength("ÿ"), 1);  // U+00FF
  EXPECT_EQ(TextChecker::GetLength("Ā"), 2);  // U+0100
  EXPECT_EQ(TextChecker::GetLength("😀"), 4);  // two UTF-16 units
  EXPECT_EQ(TextChecker::GetLength(""), 0);
}

TEST(TextCheckerTest, DotNetPatternsMatchAsIsMatchWould) {
  struct Case {
    const char* input;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"abc", TextChecker::FullWidth, false},
      {"abcｘ", TextChecker::FullWidth, true},
      {"éü", TextChecker::FullWidth, false},
      {"Abc123", TextChecker::AlphaNumeric, true},
      {"Abc 123", TextChecker::AlphaNumeric, false},
      {"", TextChecker::AlphaNumeric, true},
      {"abc", TextChecker::Alphabetic, true},
      {"abc1", TextChecker::Alphabetic, false},
      {"0042", TextChecker::Digits, true},
      {"42\n", TextChecker::Digits, true},  // "$" also matches before a final line feed, as in .NET
      {"a.b-c@mail.example.com", TextChecker::Emails, true},
      {"a@b", TextChecker::Emails, false},
      {"192.168.0.1", TextChecker::IPAddress, true},
      {"256.1.1.1", TextChecker::IPAddress, false},
      {"x中y", TextChecker::Chinese, true},
      {"龥", TextChecker::Chinese, true},  // U+9FA5
      {"abc", TextChecker::Chinese, false},
      {"สวัสดี", TextChecker::Thai, true},
      {"user@home", TextChecker::Account, true},
      {"user#1", TextChecker::Account, false},
      {"pässwörd_9", TextChecker::Passwords, true},  // \w covers every script's letters
      {"密码123", TextChecker::Passwords, true},
      {"pass-word", TextChecker::Passwords, false},
      {"張三_abc9", TextChecker::Name, true},
      {"a b", TextChecker::Name, false},
      {"\\u0041", "^\\\\u0041$", true},  // an escaped backslash is not an escape
      {"A", "^\\u0041$", true},
  };
  // Zero for both limits switches the length check off, so the pattern alone decides; "abc" would
  // otherwise exceed a maximum of 0.
  for (const Case& c : cases) EXPECT_EQ(TextChecker::Check(c.input, c.pattern, 0, 0), c.match) << c.input << " ~ " << c.pattern;
}

TEST(TextCheckerTest, LengthLimitsComeBeforeThePattern) {
  // The limits apply to the weighted length: these two characters weigh 4, which fails a minimum
  // of 5 and a maximum of 3 but passes 4 to 4.
  EXPECT_FALSE(TextChecker::Check("中文", TextChecker::Name, 5, 0));
  EXPECT_TRUE(TextChecker::Check("中文", TextChecker::Name, 4, 4));
  EXPECT_FALSE(TextChecker::Check("中文", TextChecker::Name, 0, 3));
  EXPECT_FALSE(TextChecker::Check("abcd", TextChecker::Digits, 1, 10));
}

TEST(TextCheckerTest, APatternThatDoesNotCompileMatchesNothingAndIsLogged) {
  orv::test::ScopedLogCapture log;
  EXPECT_FALSE(TextChecker::Check("abc", "(abc", 0, 0));
  EXPECT_TRUE(log.sink().Contains(LogLevel::Error, "TextChecker"));
  EXPECT_EQ(TextChecker::TranslatePattern("[\\u4E00-\\u9FA5]"), "[\\x{4E00}-\\x{9FA5}]");
  EXPECT_EQ(TextChecker::TranslatePattern("\\u12"), "\\u12");
}

}  // namespace
