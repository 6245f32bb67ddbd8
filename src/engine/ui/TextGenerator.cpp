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
      size_t j = i + 1;  // a run of ASCII goes in one piece
      while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
      out.append(s.substr(i, j - i));
      i = j;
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

namespace {

// The glyph atlas of a character's size and style. Neighbouring characters
// nearly always share one, so the last answer is kept (the font's table of
// atlases is a map).
class AtlasCache {
 public:
  explicit AtlasCache(const TextGenerationSettings& s) : s_(s) {}
  GlyphAtlas& operator()(const TextCharStyle* st) {
    const int size = st && st->pixelSize > 0 ? st->pixelSize : s_.pixelSize;
    const FontStyle style = st ? st->fontStyle : s_.fontStyle;
    if (!last_ || size != size_ || style != style_) {
      last_ = &s_.font->Atlas(size, style);
      size_ = size;
      style_ = style;
    }
    return *last_;
  }

 private:
  const TextGenerationSettings& s_;
  GlyphAtlas* last_ = nullptr;
  int size_ = 0;
  FontStyle style_ = FontStyle::Normal;
};

FontStyle WithBoldItalic(FontStyle base, int bold, int italic) {
  const bool b = bold > 0 || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
  const bool i = italic > 0 || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
  return b && i ? FontStyle::BoldAndItalic : b ? FontStyle::Bold : i ? FontStyle::Italic : FontStyle::Normal;
}

int HexDigit(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// A decimal number (digits, one optional point) of at most 8 characters; -1 otherwise.
double Number(const std::string& t) {
  if (t.empty() || t.size() > 8) return -1;
  double v = 0, scale = 0;
  for (char c : t) {
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale > 0) {
        scale /= 10;
        v += (c - '0') * scale;
      } else {
        v = v * 10 + (c - '0');
      }
    } else {
      return -1;
    }
  }
  return v;
}

}  // namespace

std::vector<TextCharStyle> TextGenerator::ParseRichText(std::string_view text, const TextGenerationSettings& s) {
  std::vector<uint32_t> cps;
  for (size_t i = 0; i < text.size();) cps.push_back(Next(text, i));
  const size_t n = cps.size();
  std::vector<TextCharStyle> out(n);
  std::vector<std::string> open;  // names of the open tags, innermost last
  std::vector<int> sizes;
  std::vector<glm::u8vec4> colors;
  int bold = 0, italic = 0;
  constexpr size_t kLongestTag = 128;
  auto px = [&](double referencePixels) {
    return std::clamp(static_cast<int>(std::lround(referencePixels * s.sizeScale)), Font::kMinPixelSize,
                      Font::kMaxPixelSize);
  };
  for (size_t i = 0; i < n;) {
    TextCharStyle cur;
    cur.pixelSize = sizes.empty() ? 0 : sizes.back();
    cur.fontStyle = WithBoldItalic(s.fontStyle, bold, italic);
    cur.hasColor = !colors.empty();
    if (cur.hasColor) cur.color = colors.back();
    size_t close = i;
    if (cps[i] == '<') {
      for (size_t k = i + 1; k < n && k - i <= kLongestTag; ++k) {
        if (cps[k] == '<') break;
        if (cps[k] == '>') {
          close = k;
          break;
        }
      }
    }
    bool tag = false;
    int quad = 0;
    if (close > i) {
      std::string t;
      bool ascii = true;
      for (size_t k = i + 1; k < close; ++k) {
        ascii = ascii && cps[k] < 0x80;
        t += static_cast<char>(cps[k] & 0x7F);
      }
      auto closes = [&](const char* name) {
        if (t != std::string("/") + name || open.empty() || open.back() != name) return false;
        open.pop_back();
        return true;
      };
      if (!ascii) {
      } else if (t == "b" || t == "i") {
        (t == "b" ? bold : italic)++;
        open.push_back(t);
        tag = true;
      } else if (closes("b")) {
        --bold;
        tag = true;
      } else if (closes("i")) {
        --italic;
        tag = true;
      } else if (t.rfind("color=#", 0) == 0 && (t.size() == 13 || t.size() == 15)) {
        glm::u8vec4 c{0, 0, 0, 255};
        bool ok = true;
        for (size_t k = 0; k + 7 < t.size(); k += 2) {
          const int hi = HexDigit(static_cast<unsigned char>(t[7 + k])), lo = HexDigit(static_cast<unsigned char>(t[8 + k]));
          ok = ok && hi >= 0 && lo >= 0;
          if (ok) c[static_cast<int>(k / 2)] = static_cast<uint8_t>(hi * 16 + lo);
        }
        if (ok) {
          colors.push_back(c);
          open.push_back("color");
          tag = true;
        }
      } else if (closes("color")) {
        colors.pop_back();
        tag = true;
      } else if (t.rfind("size=", 0) == 0) {
        const double v = Number(t.substr(5));
        if (v > 0) {
          sizes.push_back(px(v));
          open.push_back("size");
          tag = true;
        }
      } else if (closes("size")) {
        sizes.pop_back();
        tag = true;
      } else if (t.rfind("quad ", 0) == 0 && t.back() == '/') {
        // The placeholder's size is its "size" attribute; the others are for
        // whoever places the image.
        const size_t at = t.find(" size=");
        if (at != std::string::npos) {
          const size_t end = t.find_first_of(" /", at + 6);
          const double v = Number(t.substr(at + 6, end - at - 6));
          if (v > 0) {
            quad = px(v);
            tag = true;
          }
        }
      }
    }
    if (!tag) {
      out[i++] = cur;
      continue;
    }
    for (size_t k = i; k <= close; ++k) {
      out[k] = cur;
      out[k].markup = true;
    }
    if (quad > 0) {
      // The square sits on the tag's first character.
      out[i].markup = false;
      out[i].quadSize = quad;
    }
    i = close + 1;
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
  const float spacing = std::max(0.0f, s.lineSpacing);

  const std::string clean = SanitizeUtf8(text);
  std::vector<uint32_t> cps;
  std::vector<size_t> offsets;  // byte offset of each character, plus the end
  for (size_t i = 0; i < clean.size();) {
    offsets.push_back(i);
    cps.push_back(Next(clean, i));
  }
  offsets.push_back(clean.size());
  const int n = static_cast<int>(cps.size());
  if (s.richText) layout.styles = ParseRichText(clean, s);
  const bool rich = !layout.styles.empty();
  auto style = [&](size_t i) { return rich ? &layout.styles[i] : nullptr; };
  AtlasCache atlasFor(s);
  std::vector<int> adv(cps.size());
  layout.characters.resize(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    layout.characters[i].codepoint = cps[i];
    const TextCharStyle* st = style(i);
    // Control characters (line feeds, returns, tabs) and markup take no room.
    if (st && st->markup)
      adv[i] = 0;
    else if (st && st->quadSize > 0)
      adv[i] = st->quadSize;
    else
      adv[i] = cps[i] < 0x20 ? 0 : atlasFor(st).Get(cps[i]).advance;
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

  double topF = 0;
  for (size_t i = 0; i < ranges.size(); ++i) {
    const auto [b, e] = ranges[i];
    // The line is as tall as its tallest character (all of one size unless rich).
    int asc = atlas.ascent(), desc = atlas.descent(), skip = atlas.lineSkip();
    if (rich) {
      int a = 0, d = 0, k = 0;
      bool any = false;
      for (int c = b; c < e; ++c) {
        const TextCharStyle* st = style(static_cast<size_t>(c));
        if (st->markup) continue;
        any = true;
        if (st->quadSize > 0) {
          a = std::max(a, st->quadSize);
          k = std::max(k, st->quadSize);
          continue;
        }
        GlyphAtlas& g = atlasFor(st);
        a = std::max(a, g.ascent());
        d = std::max(d, g.descent());
        k = std::max(k, g.lineSkip());
      }
      if (any) asc = a, desc = d, skip = std::max(k, a + d);
    }
    const int top = static_cast<int>(std::lround(topF));
    topF += static_cast<double>(skip) * spacing;
    if (s.verticalOverflow == VerticalWrapMode::Truncate && static_cast<float>(top + asc + desc) > s.boxHeight + 0.5f)
      break;
    TextLine line;
    line.y = top;
    line.ascent = asc;
    line.height = asc + desc;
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
    layout.height = top + line.height;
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

void TextGenerator::PopulateMesh(const TextLayout& layout, const TextGenerationSettings& s, const Rect& box,
                                 float upp, glm::u8vec4 color, VertexHelper& out, std::vector<GlyphAtlas*>& atlases) {
  atlases.clear();
  if (!layout.ok || !s.font) return;
  const bool rich = layout.styles.size() == layout.characters.size() && !layout.styles.empty();
  auto style = [&](size_t i) { return rich ? &layout.styles[i] : nullptr; };
  AtlasCache atlasFor(s);
  auto draws = [&](size_t i) {
    const TextCharStyle* st = style(i);
    return layout.characters[i].shown && layout.characters[i].codepoint >= 0x20 && !(st && (st->markup || st->quadSize));
  };
  // Ink first, so that every page has its final size before any texture
  // coordinate is worked out. Should a page start over meanwhile, the
  // glyphs put in before are gone: once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int resets = 0, after = 0;
    for (GlyphAtlas* a : atlases) resets += a->resets();
    for (size_t i = 0; i < layout.characters.size(); ++i) {
      if (!draws(i)) continue;
      GlyphAtlas& a = atlasFor(style(i));
      if (std::find(atlases.begin(), atlases.end(), &a) == atlases.end()) {
        if (atlases.size() >= 255) continue;  // more sizes and styles in one text than a mesh can name
        atlases.push_back(&a);
        resets += a.resets();
      }
      a.Rasterized(layout.characters[i].codepoint);
    }
    for (GlyphAtlas* a : atlases) after += a->resets();
    if (after == resets) break;
  }
  const float bw = static_cast<float>(layout.width) * upp;
  const float bh = static_cast<float>(layout.height) * upp;
  const int ha = static_cast<int>(s.alignment) % 3, va = static_cast<int>(s.alignment) / 3;
  const float left = ha == 0 ? box.xMin() : ha == 1 ? box.center().x - bw * 0.5f : box.xMax() - bw;
  const float top = va == 0 ? box.yMax() : va == 1 ? box.center().y + bh * 0.5f : box.yMin() + bh;
  out.vertices().reserve(out.vertices().size() + layout.characters.size() * 4);
  out.indices().reserve(out.indices().size() + layout.characters.size() * 6);
  auto none = [](glm::u8vec4 c) { return glm::u8vec4{c.r, c.g, c.b, 0}; };
  for (size_t i = 0; i < layout.characters.size(); ++i) {
    const TextCharacter& ch = layout.characters[i];
    const TextCharStyle* st = style(i);
    glm::u8vec4 c = color;
    if (st && st->hasColor)
      c = {st->color.r, st->color.g, st->color.b, static_cast<uint8_t>(st->color.a * color.a / 255)};
    const TextLine* line = ch.line >= 0 ? &layout.lines[static_cast<size_t>(ch.line)] : nullptr;
    const float penX = left + static_cast<float>((line ? line->x : 0) + ch.x) * upp;
    const float lineTop = top - static_cast<float>(line ? line->y : 0) * upp;
    const int ascent = line ? line->ascent : 0;
    if (draws(i)) {
      GlyphAtlas& a = atlasFor(st);
      const auto slot = std::find(atlases.begin(), atlases.end(), &a);
      const GlyphAtlas::Glyph& g = a.Get(ch.codepoint);
      if (slot != atlases.end() && g.hasInk) {
        const float iw = 1.0f / static_cast<float>(a.width()), ih = 1.0f / static_cast<float>(a.height());
        const float x0 = penX + static_cast<float>(g.offsetX) * upp;
        // Glyphs of every size share the line's baseline.
        const float y0 = lineTop - static_cast<float>(ascent - a.ascent() + g.offsetY) * upp;
        const SDL_Rect& r = g.rect;
        const int first = out.currentVertCount();
        out.AddRect({x0, y0 - static_cast<float>(r.h) * upp}, {x0 + static_cast<float>(r.w) * upp, y0}, c,
                    {static_cast<float>(r.x) * iw, static_cast<float>(r.y) * ih},
                    {static_cast<float>(r.x + r.w) * iw, static_cast<float>(r.y + r.h) * ih});
        for (int k = first; k < first + 4; ++k) out.vertices()[static_cast<size_t>(k)].texture = static_cast<uint8_t>(slot - atlases.begin());
        continue;
      }
    }
    if (ch.shown && st && st->quadSize > 0) {
      // A placeholder: a square standing on the baseline, drawn as nothing.
      const float base = lineTop - static_cast<float>(ascent) * upp;
      out.AddRect({penX, base}, {penX + static_cast<float>(st->quadSize) * upp, base + static_cast<float>(st->quadSize) * upp},
                  none(c));
    } else if (ch.shown && !(st && st->markup)) {
      // Room without ink (a space): its box, drawn as nothing.
      out.AddRect({penX, lineTop - static_cast<float>(line ? line->height : 0) * upp},
                  {penX + static_cast<float>(ch.advance) * upp, lineTop}, none(c));
    } else {
      out.AddRect({penX, lineTop}, {penX, lineTop}, none(c));
    }
  }
}

}  // namespace orv::engine
