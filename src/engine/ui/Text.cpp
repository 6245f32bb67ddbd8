// SPDX-License-Identifier: MIT
#include "engine/ui/Text.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

namespace {
int HAlign(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int VAlign(TextAnchor a) { return static_cast<int>(a) / 3; }  // 0 upper, 1 middle, 2 lower
}  // namespace

Text::Text() { color_ = Color::FromBytes(50, 50, 50); }

Text::Text(const Text& other)
    : Graphic(other),
      fontSize(other.fontSize),
      fontStyle(other.fontStyle),
      lineSpacing(other.lineSpacing),
      alignment(other.alignment),
      horizontalOverflow(other.horizontalOverflow),
      verticalOverflow(other.verticalOverflow),
      text_(other.text_),
      font_(other.font_) {}

Text::~Text() { ReleaseTexture(); }

void Text::OnDestroy() { ReleaseTexture(); }

void Text::ReleaseTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  keyValid_ = false;
}

glm::vec2 Text::PixelScale() const {
  // The canvas root carries the reference-to-device scale, so the lossy
  // scale of the text is device pixels per local unit.
  const glm::vec3 s = transform()->lossyScale();
  return {std::fabs(s.x), std::fabs(s.y)};
}

TextGenerationSettings Text::Settings(glm::vec2 pixelScale) {
  TextGenerationSettings s;
  s.font = font_ ? font_.get() : Font::Default().get();
  s.pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelScale.y)),
                           Font::kMinPixelSize, Font::kMaxPixelSize);
  s.fontStyle = fontStyle;
  s.lineSpacing = lineSpacing;
  const Rect r = rectTransform() ? rectTransform()->rect() : Rect{};
  s.boxWidth = r.width * pixelScale.x;
  s.boxHeight = r.height * pixelScale.y;
  s.alignment = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  return s;
}

TextLayout Text::CurrentLayout() { return TextGenerator::Layout(text_, Settings(PixelScale())); }

float Text::preferredWidth() {
  TextGenerationSettings s = Settings({1.0f, 1.0f});
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return static_cast<float>(TextGenerator::Layout(text_, s).width);
}

float Text::preferredHeight() {
  TextGenerationSettings s = Settings({1.0f, 1.0f});
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return static_cast<float>(TextGenerator::Layout(text_, s).height);
}

void Text::Draw(SDL_Renderer* renderer, int /*screenWidth*/, int screenHeight) {
  const Color color = drawColor();
  if (text_.empty() || color.A8() == 0) return;
  RectTransform* rt = rectTransform();
  const glm::vec2 scale = PixelScale();
  if (scale.x <= 0 || scale.y <= 0) return;
  const TextGenerationSettings s = Settings(scale);
  if (!s.font) return;

  CacheKey key;
  key.font = s.font;
  key.pixelSize = s.pixelSize;
  key.wrapWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? static_cast<int>(std::lround(s.boxWidth)) : -1;
  key.boxHeight = s.verticalOverflow == VerticalWrapMode::Truncate ? static_cast<int>(std::lround(s.boxHeight)) : -1;
  key.style = static_cast<int>(s.fontStyle);
  key.halign = HAlign(alignment);
  key.lineSpacing = s.lineSpacing;
  key.renderer = renderer;
  if (!keyValid_ || !(key == key_) || cachedText_ != text_) {
    ReleaseTexture();
    key_ = key;
    cachedText_ = text_;
    keyValid_ = true;
    ++rasterizations_;
    const TextLayout layout = TextGenerator::Layout(text_, s);
    if (SDL_Surface* block = TextGenerator::Rasterize(layout, s)) {
      texture_ = SDL_CreateTextureFromSurface(renderer, block);
      textureW_ = block->w;
      textureH_ = block->h;
      SDL_FreeSurface(block);
      if (!texture_) Log::Error(std::string("Text: cannot make a texture: ") + SDL_GetError());
      if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
  }
  if (!texture_) return;

  // Place the block inside the rect (local units, y up), then map its
  // corners to the screen.
  const Rect r = rt->rect();
  const float bw = static_cast<float>(textureW_) / scale.x;
  const float bh = static_cast<float>(textureH_) / scale.y;
  const int ha = HAlign(alignment), va = VAlign(alignment);
  const float left = ha == 0 ? r.xMin() : ha == 1 ? r.center().x - bw * 0.5f : r.xMax() - bw;
  const float top = va == 0 ? r.yMax() : va == 1 ? r.center().y + bh * 0.5f : r.yMin() + bh;
  rt->GetWorldCorners();  // brings the local positions up to date
  const glm::mat4 m = rt->localToWorldMatrix();
  const float h = static_cast<float>(screenHeight);
  auto toScreen = [&](float x, float y) {
    const glm::vec4 w = m * glm::vec4(x, y, 0.0f, 1.0f);
    return SDL_FPoint{w.x, h - w.y};
  };
  const SDL_FPoint tl = toScreen(left, top), tr = toScreen(left + bw, top);
  const SDL_FPoint br = toScreen(left + bw, top - bh), bl = toScreen(left, top - bh);

  SDL_SetTextureColorMod(texture_, color.R8(), color.G8(), color.B8());
  SDL_SetTextureAlphaMod(texture_, color.A8());
  const bool axisAligned = std::fabs(tl.y - tr.y) < 1e-3f && std::fabs(tl.x - bl.x) < 1e-3f && tl.x < tr.x;
  if (axisAligned) {
    // Whole pixels at 1:1 keep the glyphs sharp.
    const SDL_Rect dst{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), textureW_, textureH_};
    SDL_RenderCopy(renderer, texture_, nullptr, &dst);
    return;
  }
  // Geometry ignores the texture's mods: the vertices carry the tint.
  const SDL_Color c{color.R8(), color.G8(), color.B8(), color.A8()};
  SDL_Vertex v[4] = {{tl, c, {0, 0}}, {tr, c, {1, 0}}, {br, c, {1, 1}}, {bl, c, {0, 1}}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer, texture_, v, 4, indices, 6);
}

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
      .Asset("font", "Font", &Text::font, &Text::setFont)
      .Field("fontSize", &Text::fontSize)
      .Field("fontStyle", &Text::fontStyle)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("alignment", &Text::alignment)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow);
}

}  // namespace orv::engine
