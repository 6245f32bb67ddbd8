// SPDX-License-Identifier: MIT
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

// Turns a string and its settings into a quad mesh over font glyph atlases and tracks when that
// mesh goes stale. Setters ignore equal values and otherwise mark the mesh, and where needed the
// layout, dirty; PopulateMesh then gathers Settings, takes the lines from LayoutFor and registers
// the text as a user of the atlases it drew from. Three caches go through LayoutFor: one for
// drawing in device pixels, two for the preferred sizes at scale 1. MeshOutOfDate and MainTexture
// answer from the atlas list the last build left.
Text::Text() { color_ = Color::FromBytes(50, 50, 50); }

// Caches, counters and the atlas lists start from their defaults: a copied list would make the
// copy deregister from atlases it never joined.
Text::Text(const Text& other)
    : Graphic(other),
      ILayoutElement(other),
      text_(other.text_),
      font_(other.font_),
      fontSize_(other.fontSize_),
      fontStyle_(other.fontStyle_),
      lineSpacing_(other.lineSpacing_),
      alignment_(other.alignment_),
      horizontalOverflow_(other.horizontalOverflow_),
      verticalOverflow_(other.verticalOverflow_),
      supportRichText_(other.supportRichText_) {}

Text::~Text() { ForgetAtlases(); }

// The atlases are raw pointers that builtFont_ keeps alive, so this must run before builtFont_ is
// released: PopulateMesh calls it ahead of the reset, and the destructor body runs before members
// are destroyed.
void Text::ForgetAtlases() {
  for (GlyphAtlas* a : builtAtlases_) a->RemoveUser(this);
  builtAtlases_.clear();
  builtVersions_.clear();
}

// The flag is false only for alignment, which shifts lines inside the rect without altering either
// preferred size.
void Text::Changed(bool layout) {
  SetVerticesDirty();
  if (layout) SetLayoutDirty();
}

void Text::setText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  // The string is not part of TextGenerationSettings, so LayoutFor cannot notice this change by
  // itself; the other setters need no reset because their values travel in the settings it
  // compares.
  draw_.valid = preferredW_.valid = preferredH_.valid = false;
  Changed(true);
}

void Text::setFont(std::shared_ptr<Font> f) {
  if (f == font_) return;
  font_ = std::move(f);
  Changed(true);
}

void Text::setFontSize(int v) {
  if (v == fontSize_) return;
  fontSize_ = v;
  Changed(true);
}

void Text::setFontStyle(FontStyle v) {
  if (v == fontStyle_) return;
  fontStyle_ = v;
  Changed(true);
}

void Text::setLineSpacing(float v) {
  if (v == lineSpacing_) return;
  lineSpacing_ = v;
  Changed(true);
}

void Text::setAlignment(TextAnchor v) {
  if (v == alignment_) return;
  alignment_ = v;
  Changed(false);
}

void Text::setHorizontalOverflow(HorizontalWrapMode v) {
  if (v == horizontalOverflow_) return;
  horizontalOverflow_ = v;
  Changed(true);
}

void Text::setSupportRichText(bool v) {
  if (v == supportRichText_) return;
  supportRichText_ = v;
  Changed(true);
}

void Text::setVerticalOverflow(VerticalWrapMode v) {
  if (v == verticalOverflow_) return;
  verticalOverflow_ = v;
  Changed(true);
}

float Text::PixelScale() const {
  // Texts are drawn at device resolution: reference pixels times the
  // canvas scale. (A scale animated below the canvas stretches the glyphs.)
  Canvas* c = drawCanvas() ? drawCanvas() : canvas();
  const float s = c ? c->scaleFactor() : 1.0f;
  // The result must stay above zero, since preferredHeight divides by it and PopulateMesh takes
  // its reciprocal.
  return s > 0 ? s : 1.0f;
}

TextGenerationSettings Text::Settings() const {
  const float scale = PixelScale();
  TextGenerationSettings s;
  s.font = font_ ? font_.get() : Font::Default().get();
  // Rounded to whole pixels: size 14 at scale 1.25 is 17.5 and becomes 18. The clamp comes after
  // scaling, so the limits apply to device pixels.
  s.pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize_) * scale)), Font::kMinPixelSize,
                           Font::kMaxPixelSize);
  s.fontStyle = fontStyle_;
  s.lineSpacing = lineSpacing_;
  const Rect r = rectTransform() ? rectTransform()->rect() : Rect{};
  s.boxWidth = r.width * scale;
  s.boxHeight = r.height * scale;
  s.alignment = alignment_;
  s.horizontalOverflow = horizontalOverflow_;
  s.verticalOverflow = verticalOverflow_;
  s.richText = supportRichText_;
  s.sizeScale = scale;
  return s;
}

const TextLayout& Text::LayoutFor(Cached& cache, const TextGenerationSettings& s) const {
  if (!cache.valid || !(cache.settings == s)) {
    cache.settings = s;
    cache.layout = TextGenerator::Layout(text_, s);
    cache.valid = true;
    ++layouts_;
  }
  return cache.layout;
}

const TextLayout& Text::CurrentLayout() { return LayoutFor(draw_, Settings()); }

float Text::preferredWidth() const {
  TextGenerationSettings s = Settings();
  s.pixelSize = std::clamp(fontSize_, Font::kMinPixelSize, Font::kMaxPixelSize);
  s.sizeScale = 1.0f;
  // Overflow makes the box irrelevant to the width, so a fixed zero box keeps this cache valid
  // when the rect is resized.
  s.boxWidth = s.boxHeight = 0;
  s.alignment = TextAnchor::UpperLeft;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return static_cast<float>(LayoutFor(preferredW_, s).width);
}

float Text::preferredHeight() const {
  TextGenerationSettings s = Settings();
  const float scale = PixelScale();
  s.pixelSize = std::clamp(fontSize_, Font::kMinPixelSize, Font::kMaxPixelSize);
  s.sizeScale = 1.0f;
  // Settings scaled the box to device pixels; this takes it back, so a width of 200 at scale 1.5
  // goes to 300 and returns to 200. The horizontal mode stays as set, because the height depends
  // on where lines break.
  s.boxWidth /= scale;
  s.boxHeight = 0;
  s.alignment = TextAnchor::UpperLeft;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return static_cast<float>(LayoutFor(preferredH_, s).height);
}

void Text::PopulateMesh(VertexHelper& vh) {
  ForgetAtlases();
  builtFont_.reset();
  if (text_.empty()) return;
  const TextGenerationSettings s = Settings();
  if (!s.font) return;
  const TextLayout& layout = LayoutFor(draw_, s);
  // This text is no user of any page while it builds (ForgetAtlases), so a
  // page growing under its own glyphs does not mark it again: its texture
  // coordinates are worked out after every glyph is in.
  const int64_t before = GlyphAtlas::TotalRasterizations();
  // The layout is in device pixels; the reciprocal scale brings its quads back to the rect's local
  // units.
  TextGenerator::PopulateMesh(layout, s, rectTransform()->rect(), 1.0f / PixelScale(), UIVertex::Bytes(color_), vh,
                              builtAtlases_);
  // The total is not specific to this text, so only the difference across the call matters; a
  // build counts once however many glyphs it added.
  if (GlyphAtlas::TotalRasterizations() != before) ++rasterizations_;
  // Held even if setFont later swaps font_, since the mesh still refers to this font's atlases
  // until the next build.
  builtFont_ = font_ ? font_ : Font::Default();
  for (GlyphAtlas* a : builtAtlases_) {
    // Read only after the mesh is complete, because building it can change an atlas; entries pair
    // by index with builtAtlases_.
    builtVersions_.push_back(a->version());
    a->AddUser(this);
  }
}

bool Text::MeshOutOfDate() const {
  for (size_t i = 0; i < builtAtlases_.size(); ++i)
    if (builtAtlases_[i]->version() != builtVersions_[i]) return true;
  return false;
}

SDL_Texture* Text::MainTexture(RenderDevice& /*device*/, int index) {
  return index >= 0 && static_cast<size_t>(index) < builtAtlases_.size() ? builtAtlases_[static_cast<size_t>(index)]->DeviceTexture()
                                                                        : nullptr;
}

// Fields are bound to the public setters, so values written through them get the same equality
// check and dirty marking as calls from code.
ORV_TYPE(Text, Graphic) {
  type.Enum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                     {"Bold", FontStyle::Bold},
                                     {"Italic", FontStyle::Italic},
                                     {"BoldAndItalic", FontStyle::BoldAndItalic}})
      .Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                       {"UpperCenter", TextAnchor::UpperCenter},
                                       {"UpperRight", TextAnchor::UpperRight},
                                       {"MiddleLeft", TextAnchor::MiddleLeft},
                                       {"MiddleCenter", TextAnchor::MiddleCenter},
                                       {"MiddleRight", TextAnchor::MiddleRight},
                                       {"LowerLeft", TextAnchor::LowerLeft},
                                       {"LowerCenter", TextAnchor::LowerCenter},
                                       {"LowerRight", TextAnchor::LowerRight}})
      .Enum<HorizontalWrapMode>("HorizontalWrapMode",
                                {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
      .Enum<VerticalWrapMode>("VerticalWrapMode",
                              {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}})
      .Field("text", &Text::text, &Text::setText)
      .Doc("The text shown.")
      .Asset("font", "Font", &Text::font, &Text::setFont)
      .Doc("The font, by asset name.")
      .Field("fontSize", &Text::fontSize, &Text::setFontSize)
      .Doc("Size of the glyphs in pixels.")
      .Field("fontStyle", &Text::fontStyle, &Text::setFontStyle)
      .Doc("Normal, bold, italic or both.")
      .Field("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing)
      .Doc("Line height as a multiple of the font's.")
      .Field("alignment", &Text::alignment, &Text::setAlignment)
      .Doc("Where the lines sit in the rectangle.")
      .Field("horizontalOverflow", &Text::horizontalOverflow, &Text::setHorizontalOverflow)
      .Doc("Wrap long lines, or let them overflow.")
      .Field("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow)
      .Doc("Cut lines below the rectangle, or let them overflow.")
      .Field("supportRichText", &Text::supportRichText, &Text::setSupportRichText)
      .Doc("Whether markup tags (b, i, color, size, quad) are read.");
}

}  // namespace orv::engine
