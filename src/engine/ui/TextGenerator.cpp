// SPDX-License-Identifier: MIT
#include "engine/ui/TextGenerator.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/VertexHelper.h"

namespace orv::engine {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Decodes the code point at `i` of valid UTF-8 and moves `i` past it.
uint32_t Next(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

// Punctuation that must not begin a line (the usual CJK line-breaking rule).
bool NoLineStart(uint32_t cp) {
  static constexpr uint32_t kClosing[] = {
      0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01, 0xFF09, 0x300D, 0x300F, 0x3011, 0x3009,
      0x300B, 0x2019, 0x201D, 0x30FC, ',',    '.',    ';',    ':',    '?',    '!',    ')',    ']',    '}',
  };
  return std::find(std::begin(kClosing), std::end(kClosing), cp) != std::end(kClosing);
}

// Scripts that break between any two characters: CJK ideographs, kana,
// hangul, CJK punctuation and full-width forms.
bool IsCjk(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Greedy breaking of the paragraph [b, e) into ranges of characters of at
// most maxWidth pixels. Spaces at a break belong to neither line.
void BreakParagraph(const std::vector<uint32_t>& cp, const std::vector<int>& adv, int b, int e, int maxWidth,
                    std::vector<std::pair<int, int>>& out) {
  auto width = [&](int from, int to) {
    int w = 0;
    for (int i = from; i < to; ++i) w += adv[static_cast<size_t>(i)];
    return w;
  };
  if (maxWidth <= 0 || width(b, e) <= maxWidth) {
    out.emplace_back(b, e);
    return;
  }
  while (b < e) {
    if (width(b, e) <= maxWidth) {
      out.emplace_back(b, e);
      return;
    }
    // The longest prefix that fits; at least one character, so every line makes progress.
    int lo = 1, acc = adv[static_cast<size_t>(b)];
    while (b + lo < e && acc + adv[static_cast<size_t>(b + lo)] <= maxWidth) acc += adv[static_cast<size_t>(b + lo++)];
    // Break before the last character k <= lo where breaking is allowed: at
    // a space, or next to a CJK character (but not before closing
    // punctuation). A single word longer than the line breaks where it must.
    int k = lo;
    for (; k >= 1; --k) {
      const int at = b + k;
      if (at < e && NoLineStart(cp[static_cast<size_t>(at)])) continue;
      const uint32_t before = cp[static_cast<size_t>(at - 1)];
      const uint32_t after = at < e ? cp[static_cast<size_t>(at)] : ' ';
      if (after == ' ' || before == ' ' || IsCjk(before) || IsCjk(after)) break;
    }
    if (k < 1) k = lo;
    int lineEnd = b + k, rest = b + k;
    while (lineEnd > b && cp[static_cast<size_t>(lineEnd - 1)] == ' ') --lineEnd;
    while (rest < e && cp[static_cast<size_t>(rest)] == ' ') ++rest;
    out.emplace_back(b, lineEnd);
    b = rest;
  }
}

bool IsCenter(TextAnchor a) {
  return a == TextAnchor::UpperCenter || a == TextAnchor::MiddleCenter || a == TextAnchor::LowerCenter;
}
bool IsRight(TextAnchor a) {
  return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight;
}

}  // namespace

std::string TextGenerator::SanitizeUtf8(std::string_view s) {
  // Each maximal ill-formed subpart becomes one U+FFFD (the Unicode
  // recommendation): a byte that cannot start a sequence, or the valid start
  // of a sequence cut short by a byte that cannot continue it.
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      if (b == 0xE0) lo = 0xA0;  // no overlong forms
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    }
    if (n == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    int k = 1;
    for (; k < n && i + k < s.size(); ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
      if (c < min || c > max) break;
    }
    if (k == n) {
      out.append(s.substr(i, n));
    } else {
      out += kReplacement;
    }
    i += k;
  }
  return out;
}

TextLayout TextGenerator::Layout(std::string_view text, const TextGenerationSettings& s) {
  TextLayout layout;
  if (!s.font) return layout;
  GlyphAtlas& atlas = s.font->Atlas(s.pixelSize, s.fontStyle);
  if (!atlas.ok()) return layout;
  layout.ok = true;
  layout.lineHeight = atlas.ascent() + atlas.descent();
  const float skip = static_cast<float>(atlas.lineSkip()) * std::max(0.0f, s.lineSpacing);

  const std::string clean = SanitizeUtf8(text);
  std::vector<uint32_t> cps;
  std::vector<size_t> offsets;  // byte offset of each character, plus the end
  for (size_t i = 0; i < clean.size();) {
    offsets.push_back(i);
    cps.push_back(Next(clean, i));
  }
  offsets.push_back(clean.size());
  const int n = static_cast<int>(cps.size());
  std::vector<int> adv(cps.size());
  layout.characters.resize(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    layout.characters[i].codepoint = cps[i];
    // Control characters (line feeds, returns, tabs) take no room.
    adv[i] = cps[i] < 0x20 ? 0 : atlas.Get(cps[i]).advance;
  }

  const int wrapWidth =
      s.horizontalOverflow == HorizontalWrapMode::Wrap ? static_cast<int>(std::floor(s.boxWidth + 0.5f)) : 0;
  if (s.horizontalOverflow == HorizontalWrapMode::Wrap && wrapWidth <= 0) return layout;
  std::vector<std::pair<int, int>> ranges;
  for (int b = 0;;) {
    int e = b;
    while (e < n && cps[static_cast<size_t>(e)] != '\n') ++e;
    BreakParagraph(cps, adv, b, e, wrapWidth, ranges);
    if (e >= n) break;
    b = e + 1;
  }

  for (size_t i = 0; i < ranges.size(); ++i) {
    const int top = static_cast<int>(std::lround(static_cast<float>(i) * skip));
    if (s.verticalOverflow == VerticalWrapMode::Truncate &&
        static_cast<float>(top + layout.lineHeight) > s.boxHeight + 0.5f)
      break;
    const auto [b, e] = ranges[i];
    TextLine line;
    line.y = top;
    line.firstChar = b;
    line.charCount = e - b;
    int pen = 0;
    for (int c = b; c < e; ++c) {
      auto& ch = layout.characters[static_cast<size_t>(c)];
      ch.line = static_cast<int>(i);
      ch.x = pen;
      ch.advance = adv[static_cast<size_t>(c)];
      ch.shown = true;
      pen += ch.advance;
    }
    line.width = pen;
    // Returns take no room and were never drawn: leave them out of the line's text.
    for (size_t k = offsets[static_cast<size_t>(b)]; k < offsets[static_cast<size_t>(e)]; ++k)
      if (clean[k] != '\r') line.text += clean[k];
    layout.width = std::max(layout.width, line.width);
    layout.height = top + layout.lineHeight;
    layout.lines.push_back(std::move(line));
  }
  for (auto& line : layout.lines) {
    if (IsCenter(s.alignment))
      line.x = (layout.width - line.width) / 2;
    else if (IsRight(s.alignment))
      line.x = layout.width - line.width;
  }
  // Characters not drawn on a line sit where the text before them ends.
  int line = -1, x = 0;
  for (auto& ch : layout.characters) {
    if (ch.shown) {
      line = ch.line;
      x = ch.x + ch.advance;
    } else {
      ch.line = line;
      ch.x = x;
      ch.advance = 0;
    }
  }
  return layout;
}

void TextGenerator::PopulateMesh(const TextLayout& layout, const TextGenerationSettings& s, GlyphAtlas& atlas,
                                 const Rect& box, float upp, glm::u8vec4 color, VertexHelper& out) {
  if (!layout.ok || !atlas.ok()) return;
  // Ink first, so that the page has its final size before any texture
  // coordinate is worked out. Should the page start over meanwhile, the
  // glyphs put in before are gone: once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int resets = atlas.resets();
    for (const auto& ch : layout.characters)
      if (ch.shown && ch.codepoint >= 0x20) atlas.Rasterized(ch.codepoint);
    if (atlas.resets() == resets) break;
  }
  const float bw = static_cast<float>(layout.width) * upp;
  const float bh = static_cast<float>(layout.height) * upp;
  const int ha = static_cast<int>(s.alignment) % 3, va = static_cast<int>(s.alignment) / 3;
  const float left = ha == 0 ? box.xMin() : ha == 1 ? box.center().x - bw * 0.5f : box.xMax() - bw;
  const float top = va == 0 ? box.yMax() : va == 1 ? box.center().y + bh * 0.5f : box.yMin() + bh;
  const float iw = atlas.width() > 0 ? 1.0f / static_cast<float>(atlas.width()) : 0.0f;
  const float ih = atlas.height() > 0 ? 1.0f / static_cast<float>(atlas.height()) : 0.0f;
  const glm::u8vec4 none{color.r, color.g, color.b, 0};
  out.vertices().reserve(out.vertices().size() + layout.characters.size() * 4);
  out.indices().reserve(out.indices().size() + layout.characters.size() * 6);
  for (const auto& ch : layout.characters) {
    const TextLine* line = ch.line >= 0 ? &layout.lines[static_cast<size_t>(ch.line)] : nullptr;
    const float penX = left + static_cast<float>((line ? line->x : 0) + ch.x) * upp;
    const float lineTop = top - static_cast<float>(line ? line->y : 0) * upp;
    const GlyphAtlas::Glyph* g = ch.shown && ch.codepoint >= 0x20 ? &atlas.Get(ch.codepoint) : nullptr;
    if (g && g->hasInk) {
      const float x0 = penX + static_cast<float>(g->offsetX) * upp;
      const float y0 = lineTop - static_cast<float>(g->offsetY) * upp;
      const SDL_Rect& r = g->rect;
      out.AddRect({x0, y0 - static_cast<float>(r.h) * upp}, {x0 + static_cast<float>(r.w) * upp, y0}, color,
                  {static_cast<float>(r.x) * iw, static_cast<float>(r.y) * ih},
                  {static_cast<float>(r.x + r.w) * iw, static_cast<float>(r.y + r.h) * ih});
    } else if (ch.shown) {
      // Room without ink (a space): its box, drawn as nothing.
      out.AddRect({penX, lineTop - static_cast<float>(layout.lineHeight) * upp},
                  {penX + static_cast<float>(ch.advance) * upp, lineTop}, none);
    } else {
      out.AddRect({penX, lineTop}, {penX, lineTop}, none);
    }
  }
}

}  // namespace orv::engine
