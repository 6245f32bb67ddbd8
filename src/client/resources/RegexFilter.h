// SPDX-License-Identifier: MIT
// One compiled filter of the update and index refresh operations: a .NET-style
// regular expression (\uXXXX escapes) on PCRE2 in UTF mode, matched anywhere
// in a text.
#pragma once

#include <optional>
#include <string>

typedef struct pcre2_real_code_8 pcre2_code_8;
typedef struct pcre2_real_match_data_8 pcre2_match_data_8;

namespace orv {

class RegexFilter {
 public:
  RegexFilter(RegexFilter&& o) noexcept;
  RegexFilter(const RegexFilter&) = delete;
  RegexFilter& operator=(const RegexFilter&) = delete;
  ~RegexFilter();

  // nothing when the pattern does not compile.
  static std::optional<RegexFilter> Compile(const std::string& pattern);
  bool Matches(const std::string& s) const;

 private:
  explicit RegexFilter(pcre2_code_8* code);
  pcre2_code_8* code_;
  pcre2_match_data_8* match_;
};

}  // namespace orv
