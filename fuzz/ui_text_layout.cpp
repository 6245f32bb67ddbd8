// SPDX-License-Identifier: MIT
// Text that reaches the screen comes from outside (server messages, story
// tables, downloaded scripts): UTF-8 repair, line breaking, glyph
// rasterising into the atlas and the per-character mesh over arbitrary
// bytes, as plain and as rich text (markup), and the chat markup of links
// and inline images read before it. The first two bytes choose the box
// width, the pixel size and the mode; the rest is the text. Every line must
// come out valid UTF-8, the mesh must have exactly four vertices per
// character, and every link and image must point into the resolved text.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "client/ui/UIText.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/VertexHelper.h"

namespace {
bool ValidUtf8(const std::string& s) {
  return orv::engine::TextGenerator::SanitizeUtf8(s) == s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::engine;
  if (size < 2) return 0;
  static std::shared_ptr<Font> font = Font::Default();
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string clean = TextGenerator::SanitizeUtf8(text);
  if (!ValidUtf8(clean)) std::abort();  // repair must be idempotent and complete

  // Links and image placeholders, as a chat line's text setter reads them.
  std::vector<orv::UrlInfo> links;
  std::vector<orv::ImageInfo> images;
  try {
    const std::string resolved = orv::UIText::ResolveMarkup(text, links, images);
    if (!ValidUtf8(resolved) || resolved.size() > clean.size()) std::abort();
    const auto chars = static_cast<int32_t>(
        std::count_if(resolved.begin(), resolved.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    for (const auto& l : links)
      if (l.startIndex < 0 || l.startIndex > l.endIndex || !ValidUtf8(l.urlText) || !ValidUtf8(l.showText))
        std::abort();
    for (const auto& im : images)
      if (im.vertexIndex < 0 || im.vertexIndex % 4 != 0 || im.vertexIndex / 4 >= chars) std::abort();
  } catch (const std::invalid_argument&) {
    // a malformed placeholder number: the setter's caller is told
  }

  if (!font) return 0;
  TextGenerationSettings s;
  s.font = font.get();
  s.boxWidth = static_cast<float>(data[0]) * 4.0f;
  s.boxHeight = 200;
  s.pixelSize = 6 + (data[1] & 0x7F) % 40;
  s.horizontalOverflow = (data[0] & 1) ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
  // Half the inputs are rich text: markup from chat is outside input too.
  s.richText = (data[1] & 0x80) != 0;
  const TextLayout layout = TextGenerator::Layout(text, s);
  for (const auto& line : layout.lines)
    if (!ValidUtf8(line.text)) std::abort();
  if (layout.ok && layout.characters.size() != static_cast<size_t>(std::count_if(
                                                   clean.begin(), clean.end(), [](char c) { return (c & 0xC0) != 0x80; })))
    std::abort();  // one character per code point
  if (size < 512) {  // rasterising is slow; keep the fuzzer fast
    VertexHelper vh;
    std::vector<GlyphAtlas*> atlases;
    TextGenerator::PopulateMesh(layout, s, Rect{0, 0, s.boxWidth, s.boxHeight}, 1.0f, {255, 255, 255, 255}, vh,
                                atlases);
    if (layout.ok && vh.currentVertCount() != static_cast<int>(layout.characters.size()) * 4) std::abort();
    for (const auto& v : vh.vertices())
      if (v.uv.x < 0 || v.uv.x > 1 || v.uv.y < 0 || v.uv.y > 1 || (v.color.a && v.texture >= atlases.size()))
        std::abort();  // inside a glyph page the mesh names
  }
  return 0;
}
