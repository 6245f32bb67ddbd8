// SPDX-License-Identifier: MIT
// UTF-8 to and from code points, for editors that count characters
// (an input field's caret, a character limit). Invalid bytes decode as
// U+FFFD; encoding writes code points above U+10FFFF and surrogates as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace orv::engine {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t c);

}  // namespace orv::engine
