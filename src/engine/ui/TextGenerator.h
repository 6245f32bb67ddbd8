// SPDX-License-Identifier: MIT
// Line breaking of a UI text, and its mesh of one quad per character.
//
// Layout works in device pixels on the glyph advances of the text's glyph
// atlas (nothing is rasterised to lay out): the text is split at line feeds,
// then each paragraph is broken greedily to the box width, at the last space
// when the line has one (Latin text) and between any two characters
// otherwise (CJK text), never putting closing punctuation such as "，" or
// "？" at the start of a line. Invalid UTF-8 is replaced by U+FFFD first, so
// any bytes are safe. With vertical truncation only lines that fit the box
// height are kept.
//
// Every code point of the repaired text is one character of the layout, in
// text order, line feeds and spaces included; the mesh gives each character
// exactly four vertices (top-left, top-right, bottom-right, bottom-left), so
// character i owns vertices 4i .. 4i + 3 whatever it is. Characters that
// draw nothing (spaces, line feeds, spaces trimmed at a break, characters of
// truncated lines) get a quad collapsed to their pen position with alpha 0.
//
// Rich text (settings.richText) reads markup: <b>, <i>, <color=#RRGGBB> or
// <color=#RRGGBBAA>, <size=N> (reference pixels) with their closing tags,
// and <quad ... size=N ... /> (a square placeholder of N reference pixels
// that draws nothing, for an inline image placed over it). Tag characters
// stay characters of the layout (so indices into the string and the mesh
// agree) but take no room and draw nothing. What is not a well-formed tag,
// or closes a tag that is not open, is shown as text; a tag left open runs
// to the end. Sizes and styles may differ along a line: each line is as tall
// as its tallest character, glyphs sit on a common baseline, and each size
// and style draws from its own glyph atlas (the mesh's texture index).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include "engine/ui/Font.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

class GlyphAtlas;
class VertexHelper;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
  Font* font = nullptr;
  int pixelSize = 14;  // [Limit: Font::kMinPixelSize..kMaxPixelSize]
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;  // multiple of the font's line skip
  float boxWidth = 0;        // [Unit: device pixels] wrap width
  float boxHeight = 0;       // [Unit: device pixels] truncation height
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool richText = false;
  float sizeScale = 1.0f;  // device pixels per reference pixel, for <size> and <quad>
  bool operator==(const TextGenerationSettings&) const = default;
};

// How one character is drawn, when it differs from the settings (rich text).
struct TextCharStyle {
  int pixelSize = 0;  // 0: the settings' size
  FontStyle fontStyle = FontStyle::Normal;
  bool hasColor = false;
  glm::u8vec4 color{255, 255, 255, 255};
  bool markup = false;  // a character of a tag: no room, nothing drawn
  int quadSize = 0;     // [Unit: px] > 0: the first character of a placeholder
};

struct TextLine {
  std::string text;    // UTF-8, valid
  int x = 0;           // [Unit: px] left edge within the block (alignment applied)
  int y = 0;           // [Unit: px] top edge within the block
  int width = 0;       // [Unit: px]
  int ascent = 0;      // [Unit: px] baseline below the top edge
  int height = 0;      // [Unit: px] tallest character of the line
  int firstChar = 0;   // index of its first character in TextLayout::characters
  int charCount = 0;   // characters drawn on it (trimmed spaces not counted)
};

struct TextCharacter {
  uint32_t codepoint = 0;
  // The line it is on, or (not shown) the line whose end it sits at; -1 when no line is drawn.
  int line = -1;
  int x = 0;         // [Unit: px] pen position from the line's left edge
  int advance = 0;   // [Unit: px] 0 for characters not shown
  bool shown = false;  // on a drawn line, within its characters
};

struct TextLayout {
  bool ok = false;  // false when the font could not be used
  std::vector<TextLine> lines;
  std::vector<TextCharacter> characters;  // one per code point of the repaired text
  std::vector<TextCharStyle> styles;      // rich text: one per character; else empty
  int lineHeight = 0;  // [Unit: px] height of one line of glyphs
  int width = 0;       // [Unit: px] widest line
  int height = 0;      // [Unit: px] top of the first to bottom of the last line
};

class TextGenerator {
 public:
  // Replaces every invalid UTF-8 sequence (stray continuation bytes, overlong
  // forms, surrogates, values above U+10FFFF, truncated sequences) with U+FFFD.
  static std::string SanitizeUtf8(std::string_view text);

  static TextLayout Layout(std::string_view text, const TextGenerationSettings& settings);
  // The styles of rich-text markup, one per code point of `text` (valid UTF-8).
  static std::vector<TextCharStyle> ParseRichText(std::string_view text, const TextGenerationSettings& settings);

  // Appends the layout's quads to `out`: the block placed in `box` (local
  // units, y up) by the alignment, `unitsPerPixel` local units per device
  // pixel, glyphs rasterised as needed, every vertex in `color` (or the
  // markup's colour; alpha 0 for characters that draw nothing). [out]
  // atlases: the glyph atlases the quads' texture indices refer to.
  static void PopulateMesh(const TextLayout& layout, const TextGenerationSettings& settings, const Rect& box,
                           float unitsPerPixel, glm::u8vec4 color, VertexHelper& out,
                           std::vector<GlyphAtlas*>& atlases);
};

}  // namespace orv::engine
