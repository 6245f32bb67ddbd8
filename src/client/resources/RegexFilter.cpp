// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 8
#include "client/resources/RegexFilter.h"

#include <pcre2.h>

#include <utility>

#include "client/core/TextChecker.h"

namespace orv {

// Owns the pattern and a match block sized for it, which Matches writes on each call, so two
// threads must not share one object.
RegexFilter::RegexFilter(pcre2_code* code) : code_(code), match_(pcre2_match_data_create_from_pattern(code, nullptr)) {}
// Nulling the source leaves a single owner to free both.
RegexFilter::RegexFilter(RegexFilter&& o) noexcept
    : code_(std::exchange(o.code_, nullptr)), match_(std::exchange(o.match_, nullptr)) {}
RegexFilter::~RegexFilter() {
  if (match_) pcre2_match_data_free(match_);
  if (code_) pcre2_code_free(code_);
}

std::optional<RegexFilter> RegexFilter::Compile(const std::string& pattern) {
  // The patterns are .NET-style, as TextChecker's are: one translation for both.
  const std::string p = TextChecker::TranslatePattern(pattern);
  int err = 0;
  PCRE2_SIZE off = 0;
  // An invalid UTF-8 text is searched around its bad bytes instead of ending in an error.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &err, &off, nullptr);
  if (!code) return std::nullopt;
  return RegexFilter(code);
}

bool RegexFilter::Matches(const std::string& s) const {
  // No match and a match error are both negative and read as false.
  return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, match_, nullptr) >= 0;
}

}  // namespace orv
