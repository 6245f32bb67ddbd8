// SPDX-License-Identifier: MIT
// TextChecker as scripts see it: creation of an instance, Check, GetLength
// and the eleven pattern constants.
#include "client/core/TextChecker.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(TextChecker) {
  using orv::TextChecker;
  orv::lua::Class<TextChecker>("TextChecker")
      .Constructor<>()
      .Static("Check", &TextChecker::Check)
      .Static("GetLength", &TextChecker::GetLength)
      .Constant("FullWidth", TextChecker::FullWidth)
      .Constant("AlphaNumeric", TextChecker::AlphaNumeric)
      .Constant("Alphabetic", TextChecker::Alphabetic)
      .Constant("Digits", TextChecker::Digits)
      .Constant("Emails", TextChecker::Emails)
      .Constant("IPAddress", TextChecker::IPAddress)
      .Constant("Chinese", TextChecker::Chinese)
      .Constant("Thai", TextChecker::Thai)
      .Constant("Account", TextChecker::Account)
      .Constant("Passwords", TextChecker::Passwords)
      .Constant("Name", TextChecker::Name);
}
