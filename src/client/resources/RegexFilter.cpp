// SPDX-License-Identifier: MIT
#define PCRE2_CODE_UNIT_WIDTH 8
#include "client/resources/RegexFilter.h"

#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace orv {

std::string RegexFilter::TranslatePattern(const std::string& p) {
  std::string out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '\\' && i + 1 < p.size()) {
      if (p[i + 1] == 'u' && i + 5 < p.size() + 0 &&
          std::all_of(p.begin() + static_cast<long>(i) + 2, p.begin() + static_cast<long>(i) + 6,
                      [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        out += "\\x{" + p.substr(i + 2, 4) + "}";
        i += 5;
        continue;
      }
      out += p[i];
      out += p[i + 1];
      ++i;
      continue;
    }
    out += p[i];
  }
  return out;
}

RegexFilter::RegexFilter(pcre2_code* code) : code_(code), match_(pcre2_match_data_create_from_pattern(code, nullptr)) {}
RegexFilter::RegexFilter(RegexFilter&& o) noexcept
    : code_(std::exchange(o.code_, nullptr)), match_(std::exchange(o.match_, nullptr)) {}
RegexFilter::~RegexFilter() {
  if (match_) pcre2_match_data_free(match_);
  if (code_) pcre2_code_free(code_);
}

std::optional<RegexFilter> RegexFilter::Compile(const std::string& pattern) {
  const std::string p = TranslatePattern(pattern);
  int err = 0;
  PCRE2_SIZE off = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), PCRE2_UTF, &err, &off, nullptr);
  if (!code) return std::nullopt;
  return RegexFilter(code);
}

bool RegexFilter::Matches(const std::string& s) const {
  return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, match_, nullptr) >= 0;
}

}  // namespace orv
