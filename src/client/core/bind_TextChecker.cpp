// SPDX-License-Identifier: MIT
// TextChecker as scripts see it: creation of an instance, Check, GetLength
// and the eleven pattern constants.
#include "client/core/TextChecker.h"
#include "luabind/Class.h"

// Makes the text checker available to scripts as one class with two class-wide functions and a set
// of pattern constants. A script typically picks a constant and passes it to Check as the pattern,
// together with the text and its length limits. Both functions are bound directly to the C++ ones,
// so scripts and native code share the same rules.
ORV_LUA_BINDING(TextChecker) {
  using orv::TextChecker;
  // A Doc call describes the entry registered just before it, so the two must be moved together.
  // For Check and GetLength its list also names the parameters, in the order of the C++ signature.
  orv::lua::Class<TextChecker>("TextChecker")
      .Doc("Checks texts against the client's patterns (digits, e-mail addresses, account names, ...).")
      .Constructor<>()
      .Doc("A new checker (all its operations are class-wide).")
      .Static("Check", &TextChecker::Check)
      .Doc("Whether the text matches the pattern and its length (GetLength) lies in minLength..maxLength (0: no limit).", {"input", "pattern", "minLength", "maxLength"})
      .Static("GetLength", &TextChecker::GetLength)
      .Doc("The length of a text, full-width characters counting two.", {"text"})
      .Constant("FullWidth", TextChecker::FullWidth)
      .Doc("Pattern: full-width characters.")
      .Constant("AlphaNumeric", TextChecker::AlphaNumeric)
      .Doc("Pattern: letters and digits.")
      .Constant("Alphabetic", TextChecker::Alphabetic)
      .Doc("Pattern: letters.")
      .Constant("Digits", TextChecker::Digits)
      .Doc("Pattern: digits.")
      .Constant("Emails", TextChecker::Emails)
      .Doc("Pattern: an e-mail address.")
      .Constant("IPAddress", TextChecker::IPAddress)
      .Doc("Pattern: an IPv4 address.")
      .Constant("Chinese", TextChecker::Chinese)
      .Doc("Pattern: Chinese characters.")
      .Constant("Thai", TextChecker::Thai)
      .Doc("Pattern: Thai characters.")
      .Constant("Account", TextChecker::Account)
      .Doc("Pattern: an account name.")
      .Constant("Passwords", TextChecker::Passwords)
      .Doc("Pattern: a password.")
      .Constant("Name", TextChecker::Name)
      .Doc("Pattern: a player name.");
}
