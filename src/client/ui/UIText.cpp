// SPDX-License-Identifier: MIT
#include "client/ui/UIText.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>

#include "client/scripting/Lua.h"
#include "client/ui/UIGifImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGenerator.h"

namespace orv {

using engine::Log;

const char* const UIText::REGEX_URL = "<url=(.+?)>(.*?)</url>";
const char* const UIText::REGEX_IMAGE =
    "<quad id=(\\d*\\.?\\d+%?) a=(.+?) s=(.+?) w=(\\d*\\.?\\d+%?) h=(\\d*\\.?\\d+%?) c=(\\d*\\.?\\d+%?) "
    "o=(\\d*\\.?\\d+%?) size=(\\d*\\.?\\d+%?) />";

namespace {

// One compiled pattern, matched with a bound on the work a match may take:
// chat text is outside input, and lazy groups over a long text without the
// closing tag backtrack a lot. A match that runs out of budget counts as
// none (logged).
class Pattern {
 public:
  Pattern(const char* pattern, uint32_t options) {
    int err = 0;
    PCRE2_SIZE at = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF | options, &err,
                          &at, nullptr);
    if (code_) pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);  // optional: interpretation works without it
    context_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context_, 2'000'000);
    pcre2_set_depth_limit(context_, 10'000);
    data_ = code_ ? pcre2_match_data_create_from_pattern(code_, nullptr) : nullptr;
  }
  ~Pattern() {
    pcre2_match_data_free(data_);
    pcre2_match_context_free(context_);
    pcre2_code_free(code_);
  }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // The byte ranges of the whole match and its groups, from `offset` of
  // valid UTF-8; nothing when there is no match.
  std::optional<std::vector<std::string_view>> Find(std::string_view s, size_t offset) const {
    if (!code_ || !data_) return std::nullopt;
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), offset, PCRE2_NO_UTF_CHECK,
                               data_, context_);
    if (rc < 0) {
      if (rc != PCRE2_ERROR_NOMATCH) Log::Warning("UIText: markup too complex to read; shown as text");
      return std::nullopt;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
    std::vector<std::string_view> groups;
    for (int g = 0; g < rc; ++g)
      groups.push_back(ov[2 * g] == PCRE2_UNSET ? std::string_view{} : s.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
    groups.resize(pcre2_get_ovector_count(data_));
    return groups;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_context* context_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

const Pattern& UrlPattern() {
  static const Pattern p(UIText::REGEX_URL, 0);
  return p;
}
const Pattern& ImagePattern() {
  static const Pattern p(UIText::REGEX_IMAGE, PCRE2_DOTALL);
  return p;
}

// Code points of valid UTF-8.
int32_t Chars(std::string_view s) {
  return static_cast<int32_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

int32_t ParseInt(std::string_view t) {
  int32_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw std::invalid_argument("UIText: malformed whole number \"" + std::string(t) + "\" in an image placeholder");
  return v;
}

float ParseFloat(std::string_view t) {
  float v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw std::invalid_argument("UIText: malformed number \"" + std::string(t) + "\" in an image placeholder");
  return v;
}

std::vector<ImageInfo> ReadImages(std::string_view text) {
  std::vector<ImageInfo> out;
  for (size_t at = 0; at <= text.size();) {
    auto m = ImagePattern().Find(text, at);
    if (!m) break;
    const auto& g = *m;
    ImageInfo info;
    const size_t pos = static_cast<size_t>(g[0].data() - text.data());
    info.vertexIndex = 4 * Chars(text.substr(0, pos));
    info.index = ParseInt(g[1]);
    info.atlasName = g[2];
    info.spriteName = g[3];
    info.width = ParseFloat(g[4]);
    info.height = ParseFloat(g[5]);
    info.count = ParseInt(g[6]);
    info.offSetY = ParseFloat(g[7]);
    info.size = ParseFloat(g[8]);
    out.push_back(std::move(info));
    at = pos + std::max<size_t>(g[0].size(), 1);
  }
  return out;
}

}  // namespace

UIText::UIText() = default;

UIText::UIText(const UIText& other)
    : engine::Text(other), urlInfos_(other.urlInfos_), imageInfos_(other.imageInfos_), given_(other.given_) {}

std::string UIText::ResolveMarkup(std::string_view value, std::vector<UrlInfo>& links, std::vector<ImageInfo>& images) {
  // Indices count code points of what the engine lays out: repair first.
  std::string text = engine::TextGenerator::SanitizeUtf8(value);
  links.clear();
  images.clear();
  if (text.empty()) return text;
  for (;;) {
    auto m = UrlPattern().Find(text, 0);
    if (!m) break;
    const std::string whole((*m)[0]);
    UrlInfo link;
    link.urlText = (*m)[1];
    link.showText = (*m)[2];
    link.index = static_cast<int32_t>(links.size());
    link.startIndex = Chars(std::string_view(text).substr(0, static_cast<size_t>((*m)[0].data() - text.data())));
    link.endIndex = link.startIndex + Chars(link.showText);
    // Every occurrence of the same markup goes at once: one record.
    std::string replaced;
    replaced.reserve(text.size());
    for (size_t from = 0;;) {
      const size_t hit = text.find(whole, from);
      replaced.append(text, from, hit == std::string::npos ? std::string::npos : hit - from);
      if (hit == std::string::npos) break;
      replaced += link.showText;
      from = hit + whole.size();
    }
    text = std::move(replaced);  // shorter than before: the loop ends
    link.isImageUrl = ImagePattern().Find(link.showText, 0).has_value();
    links.push_back(std::move(link));
  }
  images = ReadImages(text);
  return text;
}

void UIText::setText(std::string value) {
  std::vector<UrlInfo> links;
  std::vector<ImageInfo> images;
  std::string text = ResolveMarkup(value, links, images);  // throws before anything changed
  given_ = std::move(value);
  urlInfos_ = std::move(links);
  imageInfos_ = std::move(images);
  SetVerticesDirty();
  engine::Text::setText(std::move(text));
}

void UIText::Awake() {
  setSupportRichText(true);
  engine::EventSystem::EnsureExists();
}

void UIText::Start() {
  // A text that came with the object (a window template) goes through the
  // markup as well: the text as given, since the shown one has lost its
  // link markup.
  try {
    setText(given_.empty() ? text() : given_);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
}

void UIText::PopulateMesh(engine::VertexHelper& vh) {
  engine::Text::PopulateMesh(vh);
  if (!isActiveAndEnabled()) return;
  isDirty_ = true;
  auto& v = vh.vertices();
  const int64_t n = static_cast<int64_t>(v.size());
  for (UrlInfo& link : urlInfos_) {
    float left = FLT_MAX, top = -FLT_MAX, right = -FLT_MAX, bottom = FLT_MAX;
    const engine::UIVertex* latest = nullptr;
    uint8_t seenAlpha = 0;
    if (4 * static_cast<int64_t>(link.endIndex) - 1 < n) {
      for (int64_t c = link.startIndex; c < link.endIndex; ++c) {
        const engine::UIVertex& tl = v[static_cast<size_t>(4 * c)];
        const engine::UIVertex& br = v[static_cast<size_t>(4 * c + 2)];
        left = std::min(left, tl.position.x);
        top = std::max(top, tl.position.y);
        right = std::max(right, br.position.x);
        bottom = std::min(bottom, br.position.y);
        latest = &tl;
        if (tl.color.a) seenAlpha = tl.color.a;
      }
    }
    if (!latest) {
      link.rect = {};  // no characters in the mesh: an empty box
      continue;
    }
    link.rect = {left, bottom, right - left + 1, top - bottom + 1};
    // Characters that draw nothing (markup, spaces) carry their colour with
    // alpha 0: the bar takes the alpha of the link's drawn characters.
    glm::u8vec4 c = latest->color;
    if (c.a == 0) c.a = seenAlpha ? seenAlpha : color().A8();
    link.color = engine::Color::FromBytes(c.r, c.g, c.b, c.a);
  }
  for (ImageInfo& image : imageInfos_) {
    if (image.vertexIndex < 0 || static_cast<int64_t>(image.vertexIndex) + 3 >= n) continue;
    const size_t i = static_cast<size_t>(image.vertexIndex);
    const engine::UIVertex tl = v[i];
    const engine::UIVertex br = v[i + 2];
    // The placeholder collapses to a point: it is never drawn.
    v[i + 1] = v[i + 2] = v[i + 3] = tl;
    image.leftTopVertex = {tl.position, 0};
    image.rightBottomVertex = {br.position, 0};
  }
}

std::vector<UIGifImage*> UIText::imagePool() const {
  std::vector<UIGifImage*> out;
  for (const auto& h : imagePool_)
    if (h) out.push_back(h.get());
  return out;
}

void UIText::Update() {
  if (!isDirty_) return;
  isDirty_ = false;
  LayoutPool();
}

namespace {
constexpr const char* kPoolName = "image";
bool IsPoolName(const std::string& n) {
  return n.size() > 5 && n.compare(0, 5, kPoolName) == 0 &&
         std::all_of(n.begin() + 5, n.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

void UIText::LayoutPool() {
  // Forget children destroyed from outside.
  imagePool_.erase(std::remove_if(imagePool_.begin(), imagePool_.end(), [](const auto& h) { return !h; }),
                   imagePool_.end());
  // A copy of a text (Instantiate, a window template) brings the pool of
  // the original along as children: take those over rather than adding more.
  if (imagePool_.empty()) {
    for (int i = 0; i < transform()->childCount(); ++i) {
      engine::GameObject* child = transform()->GetChild(i)->gameObject();
      if (!IsPoolName(child->name())) continue;
      if (auto* gif = child->GetComponent<UIGifImage>()) imagePool_.emplace_back(gif);
    }
  }
  const size_t needed = urlInfos_.size() + imageInfos_.size();
  while (imagePool_.size() < needed) {
    engine::RectTransform* rt =
        engine::RectTransform::Create(kPoolName + std::to_string(imagePool_.size()), transform());
    auto* gif = rt->gameObject()->AddComponent<UIGifImage>();
    if (engine::Image* img = gif->image()) img->raycastTarget = false;
    imagePool_.emplace_back(gif);
  }
  for (size_t i = 0; i < imagePool_.size(); ++i) imagePool_[i]->gameObject()->SetActive(i < needed);
  engine::RectTransform* own = rectTransform();
  const glm::vec2 pivot = own ? own->pivot() : glm::vec2(0.5f);
  for (size_t i = 0; i < urlInfos_.size(); ++i) {
    const UrlInfo& link = urlInfos_[i];
    UIGifImage* gif = imagePool_[i].get();
    gif->sprites.clear();
    engine::Image* img = gif->image();
    img->setSprite(nullptr);
    img->setEnabled(true);
    img->setColor(link.isImageUrl ? engine::Color{0, 0, 0, 0} : link.color);
    auto* rt = gif->gameObject()->GetComponent<engine::RectTransform>();
    rt->setAnchors(pivot, pivot);
    rt->setSizeDelta({link.rect.width, link.rect.height / 10});
    rt->setAnchoredPosition({link.rect.center().x, link.rect.y});
  }
  for (size_t k = 0; k < imageInfos_.size(); ++k) {
    const ImageInfo& info = imageInfos_[k];
    UIGifImage* gif = imagePool_[urlInfos_.size() + k].get();
    engine::Image* img = gif->image();
    if (!img->sprite() || img->sprite()->name() != info.spriteName)
      gif->SetSprite(info.atlasName, info.spriteName, info.count, 0, 0, -1);
    img->setColor(engine::Color::White());
    auto* rt = gif->gameObject()->GetComponent<engine::RectTransform>();
    rt->setAnchors(pivot, pivot);
    rt->setSizeDelta({info.width, info.height});
    rt->setAnchoredPosition(
        {info.leftTopVertex.x + info.size / 2, info.rightBottomVertex.y + info.height / 2 - info.offSetY});
  }
}

void UIText::OnPointerClick(engine::PointerEventData& eventData) {
  if (urlInfos_.empty()) return;
  // Screen points are the canvas's world space (an overlay): into the
  // text's local units.
  const glm::vec3 local = transform()->InverseTransformPoint({eventData.position, 0.0f});
  const std::vector<UrlInfo> links = urlInfos_;  // a script may set a new text meanwhile
  for (const UrlInfo& link : links) {
    if (!link.rect.Contains({local.x, local.y})) continue;
    try {
      Lua::DoFunction("Text", "OnClickUrl", {lua::Value(link.urlText), lua::Value(eventData.position)});
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
}

ORV_TYPE(UIText, engine::Text) {}

}  // namespace orv
