// SPDX-License-Identifier: MIT
// Named sprites over one or more texture pages. Stored as ".atlas.json":
//
//   {"pages": ["icons_0"],                       // texture assets, by name
//    "sprites": [{"name": "coin", "page": 0, "rect": [x, y, w, h],
//                 "pivot": [0.5, 0.5], "pixelsPerUnit": 100,
//                 "border": [left, bottom, right, top]}]}   // optional, pixels
//
// Rectangles are in texture pixels from the bottom-left corner. A sprite
// whose page or rectangle is wrong is left out with an error line.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class Sprite;
class Texture;

class SpriteAtlas final : public Asset {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<SpriteAtlas>(); }
  explicit SpriteAtlas(std::string name);
  ~SpriteAtlas() override;

  // [in] resolve: finds a page texture by name. Throws std::exception on
  // JSON that is not an atlas.
  static std::shared_ptr<SpriteAtlas> Parse(std::string name, const std::string& json, const AssetSource& source);

  // nullptr when the atlas has no sprite of that name.
  std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  std::vector<std::string> spriteNames() const;
  const std::vector<std::shared_ptr<Texture>>& pages() const { return pages_; }

 protected:
  void ReleaseResources() override;

 private:
  std::vector<std::shared_ptr<Texture>> pages_;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
};

}  // namespace orv::engine
