// SPDX-License-Identifier: MIT
// A UI text: its UTF-8 string inside its rect, in the text colour, aligned
// and (by default) word-wrapped to the rect's width.
//
// The mesh has one quad per character of the string (four vertices each,
// spaces and line feeds included, see TextGenerator.h), over the glyph atlas
// of the font at device resolution (font size times the canvas scale), so
// rich-text and effect modifiers can address each character's vertices.
// Glyphs are rasterised once per atlas, whichever text first shows them;
// the layout is cached and worked out again only when the string or a
// setting that moves glyphs changes (font, size, style, line spacing,
// alignment, overflow, the rect's size, the canvas scale). A colour change
// rebuilds the mesh from the cached layout.
//
// A text is a layout element: its preferred width is the width of its
// string on one line, its preferred height the height wrapped to its width.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextGenerator.h"

namespace orv::engine {

class Font;
class GlyphAtlas;

class Text : public Graphic, public ILayoutElement {
  ORV_COMPONENT(Text)

 public:
  Text();
  Text(const Text& other);  // settings only; the copy lays out afresh
  ~Text() override;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  const std::string& text() const { return text_; }
  virtual void setText(std::string value);
  // nullptr: the default UI font (Font::Default).
  const std::shared_ptr<Font>& font() const { return font_; }
  void setFont(std::shared_ptr<Font> f);

  // [Unit: reference pixels] [Limit: 1..512 after scaling]
  int fontSize() const { return fontSize_; }
  void setFontSize(int v);
  FontStyle fontStyle() const { return fontStyle_; }
  void setFontStyle(FontStyle v);
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float v);
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor v);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void setHorizontalOverflow(HorizontalWrapMode v);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void setVerticalOverflow(VerticalWrapMode v);
  // Reads rich-text markup (see TextGenerator.h). Off by default: texts
  // from the boot and the log show '<' as it is.
  bool supportRichText() const { return supportRichText_; }
  void setSupportRichText(bool v);

  // The lines as they would be drawn now (device pixels); cached.
  const TextLayout& CurrentLayout();
  // How often this text's layout has been worked out, and how many of its
  // mesh builds had to rasterise glyphs the atlas did not have yet.
  int layouts() const { return layouts_; }
  int rasterizations() const { return rasterizations_; }

  // ILayoutElement, in local units.
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float preferredWidth() const override;
  float preferredHeight() const override;

  SDL_Texture* MainTexture(RenderDevice& device, int index) override;
  bool MeshOutOfDate() const override;

 protected:
  void PopulateMesh(VertexHelper& vh) override;

 private:
  TextGenerationSettings Settings() const;
  float PixelScale() const;
  void Changed(bool layout);
  GlyphAtlas* Atlas() const;

  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1.0f;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool supportRichText_ = false;

  // The cached layouts: for drawing, and unwrapped / wrapped at scale 1
  // for the preferred sizes. Each is valid while its settings match.
  struct Cached {
    TextGenerationSettings settings;
    TextLayout layout;
    bool valid = false;
  };
  const TextLayout& LayoutFor(Cached& cache, const TextGenerationSettings& s) const;
  mutable Cached draw_, preferredW_, preferredH_;
  mutable int layouts_ = 0;
  void ForgetAtlases();
  std::shared_ptr<Font> builtFont_;  // keeps builtAtlases_ alive
  std::vector<GlyphAtlas*> builtAtlases_;  // by UIVertex::texture
  std::vector<uint64_t> builtVersions_;
  int rasterizations_ = 0;
};

}  // namespace orv::engine
