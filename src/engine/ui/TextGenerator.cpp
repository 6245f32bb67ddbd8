// SPDX-License-Identifier: MIT
#include "engine/ui/TextGenerator.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/ui/Font.h"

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

int TtfStyle(FontStyle s) {
  switch (s) {
    case FontStyle::Bold:
      return TTF_STYLE_BOLD;
    case FontStyle::Italic:
      return TTF_STYLE_ITALIC;
    case FontStyle::BoldAndItalic:
      return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
    default:
      return TTF_STYLE_NORMAL;
  }
}

// A font and its fallbacks at one size, with line metrics that fit them all.
struct FontChain {
  std::vector<TTF_Font*> fonts;
  int ascent = 0, descent = 0, skip = 0;
  bool empty() const { return fonts.empty(); }
};

FontChain MakeChain(Font* font, int pixelSize, FontStyle style) {
  FontChain c;
  c.fonts = font->Chain(pixelSize);
  for (TTF_Font* f : c.fonts) {
    TTF_SetFontStyle(f, TtfStyle(style));
    c.ascent = std::max(c.ascent, TTF_FontAscent(f));
    c.descent = std::max(c.descent, -TTF_FontDescent(f));
    c.skip = std::max(c.skip, TTF_FontLineSkip(f));
  }
  c.skip = std::max(c.skip, c.ascent + c.descent);
  return c;
}

struct Run {
  TTF_Font* font;
  std::string text;
};

// Splits a line into runs, each drawn with the first font of the chain that
// has its characters. Spaces stay with the run they are in; a character no
// font has is drawn with the first font (as its missing-glyph box).
std::vector<Run> Runs(const FontChain& c, const std::string& s) {
  std::vector<Run> out;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const uint32_t cp = Next(s, i);
    TTF_Font* f = c.fonts.front();
    const bool neutral = cp == ' ' && !out.empty();
    if (neutral) {
      f = out.back().font;
    } else if (c.fonts.size() > 1) {
      for (TTF_Font* candidate : c.fonts)
        if (TTF_GlyphIsProvided32(candidate, cp)) {
          f = candidate;
          break;
        }
    }
    if (out.empty() || out.back().font != f) out.push_back({f, {}});
    out.back().text.append(s, start, i - start);
  }
  return out;
}

int Width(const FontChain& c, const std::string& s) {
  int total = 0;
  for (const auto& run : Runs(c, s)) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0) total += w;
  }
  return total;
}

void TrimSpaces(std::string& s, bool left, bool right) {
  if (right) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
  }
  if (left) {
    size_t k = 0;
    while (k < s.size() && s[k] == ' ') ++k;
    s.erase(0, k);
  }
}

// Greedy breaking of one paragraph (no line feeds) into lines of at most maxWidth pixels.
void BreakParagraph(const FontChain& f, std::string p, int maxWidth, std::vector<std::string>& out) {
  if (maxWidth <= 0 || Width(f, p) <= maxWidth) {
    out.push_back(std::move(p));
    return;
  }
  while (!p.empty()) {
    if (Width(f, p) <= maxWidth) {
      out.push_back(std::move(p));
      return;
    }
    std::vector<size_t> starts;  // byte offset of each code point, plus the end
    for (size_t i = 0; i < p.size();) {
      starts.push_back(i);
      Next(p, i);
    }
    starts.push_back(p.size());
    // The longest prefix that fits; at least one character, so every line makes progress.
    size_t lo = 1, hi = starts.size() - 1;
    while (lo < hi) {
      const size_t mid = (lo + hi + 1) / 2;
      if (Width(f, p.substr(0, starts[mid])) <= maxWidth)
        lo = mid;
      else
        hi = mid - 1;
    }
    // Break before the last character k <= lo where breaking is allowed: at
    // a space, or next to a CJK character (but not before closing
    // punctuation). A single word longer than the line breaks where it must.
    std::vector<uint32_t> cps;
    for (size_t i = 0; i < p.size();) cps.push_back(Next(p, i));
    size_t k = lo;
    for (; k >= 1; --k) {
      if (k < cps.size() && NoLineStart(cps[k])) continue;
      const uint32_t before = cps[k - 1];
      const uint32_t after = k < cps.size() ? cps[k] : ' ';
      if (after == ' ' || before == ' ' || IsCjk(before) || IsCjk(after)) break;
    }
    if (k < 1) k = lo;
    std::string line = p.substr(0, starts[k]);
    std::string rest = p.substr(starts[k]);
    TrimSpaces(line, false, true);
    TrimSpaces(rest, true, false);
    out.push_back(std::move(line));
    p = std::move(rest);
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
  const FontChain f = MakeChain(s.font, s.pixelSize, s.fontStyle);
  if (f.empty()) return layout;
  layout.ok = true;
  layout.lineHeight = f.ascent + f.descent;
  const float skip = static_cast<float>(f.skip) * std::max(0.0f, s.lineSpacing);

  const std::string clean = SanitizeUtf8(text);
  const int wrapWidth =
      s.horizontalOverflow == HorizontalWrapMode::Wrap ? static_cast<int>(std::floor(s.boxWidth + 0.5f)) : 0;
  if (s.horizontalOverflow == HorizontalWrapMode::Wrap && wrapWidth <= 0) return layout;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= clean.size()) {
    size_t nl = clean.find('\n', start);
    std::string para = clean.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    para.erase(std::remove(para.begin(), para.end(), '\r'), para.end());
    BreakParagraph(f, std::move(para), wrapWidth, lines);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }

  for (size_t i = 0; i < lines.size(); ++i) {
    const int top = static_cast<int>(std::lround(static_cast<float>(i) * skip));
    if (s.verticalOverflow == VerticalWrapMode::Truncate &&
        static_cast<float>(top + layout.lineHeight) > s.boxHeight + 0.5f)
      break;
    TextLine line;
    line.width = Width(f, lines[i]);
    line.y = top;
    line.text = std::move(lines[i]);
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
  return layout;
}

SDL_Surface* TextGenerator::Rasterize(const TextLayout& layout, const TextGenerationSettings& s) {
  if (!layout.ok || layout.width <= 0 || layout.height <= 0 || !s.font) return nullptr;
  const FontChain f = MakeChain(s.font, s.pixelSize, s.fontStyle);
  if (f.empty()) return nullptr;
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!block) return nullptr;
  SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
  const SDL_Color white{255, 255, 255, 255};
  for (const auto& line : layout.lines) {
    int x = line.x;
    for (const auto& run : Runs(f, line.text)) {
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white);
      if (!glyphs) continue;
      // Copy, not blend: the block is transparent and runs do not overlap at
      // normal spacing; blending into alpha 0 would darken the glyph edges.
      // Runs of different fonts share the line's baseline.
      SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
      SDL_Rect dst{x, line.y + f.ascent - TTF_FontAscent(run.font), glyphs->w, glyphs->h};
      SDL_BlitSurface(glyphs, nullptr, block, &dst);
      x += glyphs->w;
      SDL_FreeSurface(glyphs);
    }
  }
  return block;
}

}  // namespace orv::engine
