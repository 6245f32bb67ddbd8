// SPDX-License-Identifier: MIT
#include "engine/assets/SpriteAtlas.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {

// Builds an atlas from JSON in two steps: page textures are fetched through the source's resolver,
// then each sprite is cut from the page its index names. The finished sprites sit in a map by
// name, which GetSprite and spriteNames read. Pages must be filled first, since sprites are
// checked against them.
SpriteAtlas::SpriteAtlas(std::string name) : Asset(AssetType::SpriteAtlas, std::move(name)) {}
SpriteAtlas::~SpriteAtlas() = default;

// Malformed JSON, a sprite without "name" or "rect", or a value of the wrong type throws and
// abandons the whole atlas; a bad page index or rectangle shape costs just that sprite.
std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(std::string name, const std::string& text, const AssetSource& src) {
  const auto j = nlohmann::json::parse(text);
  if (!j.is_object()) throw std::runtime_error("an atlas is a JSON object");
  auto atlas = std::make_shared<SpriteAtlas>(std::move(name));
  for (const auto& page : j.value("pages", nlohmann::json::array())) {
    const std::string pageName = page.get<std::string>();
    auto obj = src.resolve ? src.resolve(pageName, AssetType::Texture) : nullptr;
    auto tex = std::dynamic_pointer_cast<Texture>(obj);
    if (!tex) Log::Error("Atlas " + atlas->name() + ": page texture \"" + pageName + "\" not found");
    // A missing page is stored as null to keep the indices in step: if page 0 is not found,
    // sprites with "page": 1 still get the second texture.
    atlas->pages_.push_back(std::move(tex));
  }
  for (const auto& s : j.value("sprites", nlohmann::json::array())) {
    const std::string spriteName = s.at("name").get<std::string>();
    const int page = s.value("page", 0);
    const auto r = s.at("rect");
    if (page < 0 || static_cast<size_t>(page) >= atlas->pages_.size() || !atlas->pages_[page] || !r.is_array() ||
        r.size() != 4) {
      Log::Error("Atlas " + atlas->name() + ": sprite \"" + spriteName + "\" left out (page or rectangle)");
      continue;
    }
    const Rect rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    glm::vec2 pivot{0.5f, 0.5f};
    if (auto p = s.find("pivot"); p != s.end() && p->is_array() && p->size() == 2)
      pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    auto sprite = Sprite::Create(atlas->pages_[page], rect, pivot, s.value("pixelsPerUnit", 100.0f), spriteName);
    if (!sprite) continue;
    if (auto b = s.find("border"); b != s.end() && b->is_array() && b->size() == 4)
      sprite->setBorder({(*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>(), (*b)[3].get<float>()});
    // When a name occurs twice, the later sprite replaces the earlier one.
    atlas->sprites_[spriteName] = std::move(sprite);
  }
  return atlas;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
  std::vector<std::string> out;
  // The map is ordered, so names come out sorted, not in file order.
  for (const auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

void SpriteAtlas::ReleaseResources() {
  // This drops the atlas's own references; a sprite or texture held elsewhere lives on.
  sprites_.clear();
  pages_.clear();
}

}  // namespace orv::engine
