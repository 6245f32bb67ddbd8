// SPDX-License-Identifier: MIT
// Small text helpers of the resource lists and their files: trimming as the
// lists compare keys and digests (ASCII white space), blank-line tests and
// field splitting.
#pragma once

#include <string>
#include <vector>

namespace orv::restext {

std::string Trim(const std::string& s);
bool IsBlank(const std::string& s);
// Every field, empty ones included ("a||b" gives three).
std::vector<std::string> Split(const std::string& s, char sep);

}  // namespace orv::restext
