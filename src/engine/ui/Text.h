// SPDX-License-Identifier: MIT
// A UI text: draws its UTF-8 string inside its rect with SDL2_ttf, in the
// text colour, aligned and (by default) word-wrapped to the rect's width.
//
// The text is rasterised at device resolution (font size times the canvas
// scale) into one texture, kept until something that changes the glyphs
// changes: the string, font, size, style, line spacing, wrap width or box
// height (when truncating), or the horizontal alignment. Colour and position
// changes reuse it. A static text is therefore rasterised once.
// (Rich-text markup and per-character quads come with the rich text widgets.)
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextGenerator.h"

struct SDL_Texture;

namespace orv::engine {

class Font;

class Text : public Graphic {
  ORV_COMPONENT(Text)

 public:
  Text();
  Text(const Text& other);  // settings only; the copy rasterises afresh
  ~Text() override;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  const std::string& text() const { return text_; }
  void setText(std::string value) { text_ = std::move(value); }
  // nullptr: the default UI font (Font::Default).
  const std::shared_ptr<Font>& font() const { return font_; }
  void setFont(std::shared_ptr<Font> f) { font_ = std::move(f); }

  int fontSize = 14;  // [Unit: reference pixels] [Limit: 1..512 after scaling]
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  // The lines as they would be drawn now (device pixels).
  TextLayout CurrentLayout();
  // [Unit: local units] Width of the text on one line, and height of the
  // text wrapped to the rect's width.
  float preferredWidth();
  float preferredHeight();
  // How often the text has been rasterised (for checks of the cache).
  int rasterizations() const { return rasterizations_; }

  void OnDestroy() override;

 protected:
  void Draw(SDL_Renderer* renderer, int screenWidth, int screenHeight) override;

 private:
  // What the texture was made from, besides the string.
  struct CacheKey {
    const Font* font = nullptr;
    int pixelSize = 0, wrapWidth = 0, boxHeight = 0, style = 0, halign = 0;
    float lineSpacing = 0;
    SDL_Renderer* renderer = nullptr;
    bool operator==(const CacheKey&) const = default;
  };
  TextGenerationSettings Settings(glm::vec2 pixelScale);
  glm::vec2 PixelScale() const;
  void ReleaseTexture();

  std::string text_;
  std::shared_ptr<Font> font_;
  SDL_Texture* texture_ = nullptr;
  CacheKey key_;
  std::string cachedText_;
  bool keyValid_ = false;
  int textureW_ = 0, textureH_ = 0;
  int rasterizations_ = 0;
};

}  // namespace orv::engine
