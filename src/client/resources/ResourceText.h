// SPDX-License-Identifier: MIT
// Small text helpers of the resource lists and their files: trimming as the
// lists compare keys and digests (ASCII white space), blank-line tests and
// field splitting, and list keys as address paths.
#pragma once

#include <string>
#include <vector>

namespace orv::restext {

std::string Trim(const std::string& s);
bool IsBlank(const std::string& s);
// Every field, empty ones included ("a||b" gives three).
std::vector<std::string> Split(const std::string& s, char sep);
// A list key as the path of an address: every byte of each "/"-separated
// segment outside the unreserved set of RFC 3986 (letters, digits, "-", ".",
// "_", "~") becomes "%XX" with upper-case hex digits; "/" stays. So a space,
// "#", "?", "%", "+" and UTF-8 letters reach the server as the file's name.
std::string EscapePath(const std::string& key);

}  // namespace orv::restext
