// SPDX-License-Identifier: MIT
// A sprite atlas over one page texture, made as a bundle's ".atlas" entry
// is read (SpriteAtlas::Parse), for tests of what shows atlas sprites.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Rect.h"

namespace orv::test {

struct AtlasSprite {
  std::string name;
  engine::Rect rect;  // [Unit: texture pixels] from the page's bottom-left corner
};

inline std::shared_ptr<engine::SpriteAtlas> MakeSpriteAtlas(const std::string& name,
                                                            std::shared_ptr<engine::Texture> page,
                                                            const std::vector<AtlasSprite>& sprites) {
  std::string json = R"({"pages": ["page"], "sprites": [)";
  for (size_t i = 0; i < sprites.size(); ++i) {
    const engine::Rect& r = sprites[i].rect;
    json += (i ? "," : "") + std::string(R"({"name": ")") + sprites[i].name + R"(", "page": 0, "rect": [)" +
            std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
            std::to_string(r.height) + "]}";
  }
  json += "]}";
  engine::AssetSource source;
  source.resolve = [page](const std::string&, engine::AssetType) { return std::static_pointer_cast<engine::Object>(page); };
  return engine::SpriteAtlas::Parse(name, json, source);
}

}  // namespace orv::test
