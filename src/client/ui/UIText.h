// SPDX-License-Identifier: MIT
// Rich text for chat lines, dialogue and notices: the engine text with two
// more kinds of markup.
//
//   <url=TARGET>SHOWN</url>   a link: SHOWN is displayed (the markup is
//                             removed), underlined, and a click on it calls
//                             the script entry Text.OnClickUrl(TARGET, pos)
//   <quad id=N a=ATLAS s=SPRITE w=W h=H c=COUNT o=OFFSET size=S />
//                             an inline image: the engine reserves a square
//                             of S at the tag's first character; a pooled
//                             UIGifImage child of W x H shows SPRITE from
//                             ATLAS (COUNT > 1: the frames SPRITE0.. played
//                             as a flip-book), OFFSET lower than the square
//
// Character indices count code points of the text after the links are
// resolved, markup included; the engine's mesh has four vertices for each
// (vertex 4i top-left, 4i + 2 bottom-right), so a link's box is the union of
// its characters' quads and an image sits on its placeholder's quad. Each
// mesh rebuild finds the boxes; the next frame lays out the pool children
// (links first: a bar a tenth of the link's height under it, in the link's
// colour; then the images). Text that is not well-formed markup is shown as
// it is; a malformed number in an image placeholder is an error for whoever
// set the text, which then stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/gfx/Color.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

namespace orv {

class UIGifImage;

struct UrlInfo {
  int32_t index = 0;       // position in urlInfos
  int32_t startIndex = 0;  // character index of the link in the text
  int32_t endIndex = 0;    // startIndex + characters of showText
  std::string urlText;     // passed to the script on click
  std::string showText;    // displayed
  engine::Color color;     // of the link's text, from the mesh
  engine::Rect rect;       // in the text's local units (y up)
  bool isImageUrl = false;  // showText holds an image placeholder
};

struct ImageInfo {
  int32_t vertexIndex = 0;  // 4 x the placeholder's character index
  int32_t index = 0;        // the id attribute
  std::string atlasName, spriteName;
  float width = 0, height = 0;  // [Unit: local units] displayed size
  int32_t count = 0;            // frames
  float offSetY = 0;            // [Unit: local units] downward shift
  float size = 0;               // the placeholder's size
  glm::vec3 leftTopVertex{0.0f}, rightBottomVertex{0.0f};  // the placeholder's corners, local
};

class UIText final : public engine::Text, public engine::IPointerClickHandler {
  ORV_COMPONENT(UIText)

 public:
  static const char* const REGEX_URL;
  static const char* const REGEX_IMAGE;

  UIText();
  // Settings and text; the pool and the boxes are made afresh.
  UIText(const UIText& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // Resolves the links, reads the placeholders and hands the result to the
  // engine text. Throws std::invalid_argument on a malformed placeholder
  // number (nothing changes then).
  void setText(std::string value) override;
  // The markup processing alone: the text to lay out (UTF-8 repaired, links
  // replaced by their shown texts), its links and its images. Throws
  // std::invalid_argument on a malformed placeholder number.
  static std::string ResolveMarkup(std::string_view value, std::vector<UrlInfo>& links, std::vector<ImageInfo>& images);
  // The text with the links replaced by their shown texts.
  const std::string& m_text() const { return text(); }

  const std::vector<UrlInfo>& urlInfos() const { return urlInfos_; }
  const std::vector<ImageInfo>& imageInfos() const { return imageInfos_; }
  // The pooled children (underline bars and inline images), in pool order.
  std::vector<UIGifImage*> imagePool() const;
  // Set when the mesh was rebuilt; the pool is laid out on the next frame.
  bool isDirty() const { return isDirty_; }

  void OnPointerClick(engine::PointerEventData& eventData) override;
  // Rich text on; the scene gets an event system when it has none, so that
  // links take clicks.
  void Awake() override;
  void Start() override;
  void Update() override;

 protected:
  void PopulateMesh(engine::VertexHelper& vh) override;

 private:
  void LayoutPool();
  std::vector<engine::Handle<UIGifImage>> imagePool_;
  std::vector<UrlInfo> urlInfos_;
  std::vector<ImageInfo> imageInfos_;
  bool isDirty_ = false;
  std::string given_;  // the last text set, markup unresolved
};

}  // namespace orv
