// SPDX-License-Identifier: MIT
// Line breaking and rasterising of a UI text.
//
// Layout works in device pixels: the text is split at line feeds, then each
// paragraph is broken greedily to the box width, at the last space when the
// line has one (Latin text) and between any two characters otherwise (CJK
// text), never putting closing punctuation such as "，" or "？" at the start
// of a line. Invalid UTF-8 is replaced by U+FFFD first, so any bytes are safe.
// With vertical truncation only lines that fit the box height are kept.
//
// Rasterise draws the lines in white into one ARGB surface the size of the
// text block; the caller tints it with the text colour when drawing, so a
// colour change does not need a new surface.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace orv::engine {

class Font;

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
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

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
};

struct TextLine {
  std::string text;  // UTF-8, valid
  int x = 0;         // [Unit: px] left edge within the block (alignment applied)
  int y = 0;         // [Unit: px] top edge within the block
  int width = 0;     // [Unit: px]
};

struct TextLayout {
  bool ok = false;  // false when the font could not be used
  std::vector<TextLine> lines;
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
  // A new surface (caller frees it) with the laid-out lines in white; nullptr
  // when there is nothing to draw or the surface cannot be made.
  static SDL_Surface* Rasterize(const TextLayout& layout, const TextGenerationSettings& settings);
};

}  // namespace orv::engine
