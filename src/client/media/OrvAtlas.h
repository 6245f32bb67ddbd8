// SPDX-License-Identifier: MIT
// The UI's small pictures (icons, emoji, item pictures), two ways:
//  - prebuilt sprite atlases loaded by name (Initialize) and looked up by
//    atlas and sprite name, with fixed fallbacks for missing sprites (Get);
//  - loose pictures from bundles, either made a stand-alone sprite
//    (GetFromAB) or copied into dynamic pages: 1024 x 1024 textures cut into
//    a 16 x 16 grid of 64 x 64 cells, one cell shown by a raw image.
// Class-wide; main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/SpriteAtlas.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {
class RawImage;
}

namespace orv {

class OrvAtlas {
 public:
  static constexpr int cColNum = 16;
  static constexpr int cColSize = 64;
  static constexpr float cColRect = 0.0625f;
  static constexpr int cSingleTextureMax = 256;

  static bool initialized;
  static std::vector<std::string> m_loadList;
  static std::unordered_map<std::string, std::shared_ptr<engine::SpriteAtlas>> spriteTable;
  static std::vector<std::shared_ptr<engine::Texture>> m_Texture2Dlist;
  static std::vector<std::vector<std::string>> m_NameDlist;
  static std::string defual_atlasNameStr;
  static std::string defual_spriteNameStr;

  // Asks the asset loader for every atlas (each locked under its own name).
  static void Initialize(const std::vector<std::string>& atlasNames);
  // The atlas callback: stores the atlas and marks initialized once all came.
  static void OnAtlasLoaded(const std::string& assetName, const std::shared_ptr<engine::Object>& asset);

  // A sprite of a loaded atlas, with the fallbacks; nullptr when the atlas
  // is not loaded (and an error line).
  static std::shared_ptr<engine::Sprite> Get(const std::string& atlasName, const std::string& spriteName);
  // spriteName + ".png" from the bundle `atlasName`, as a sprite of the whole
  // texture pivoted at its centre; nullptr when the load fails.
  static std::shared_ptr<engine::Sprite> GetFromAB(const std::string& atlasName, const std::string& spriteName);

  // Copies a picture (at most 64 x 64 is used) into the next free cell.
  static void AddTexture(const engine::Texture* aTex, const std::string& aName);
  static bool GetTexture(engine::RawImage* rawImage, const std::string& spriteName);
  static bool GetTextureDef(engine::RawImage* rawImage);
  static bool GetTextureFromAB(const std::string& atlasName, const std::string& spriteName);
  static bool GetFromABText(engine::RawImage* rawImage, const std::string& atlasName, const std::string& spriteName);

  // Forgets every atlas and page before a resource reload.
  static void PrepareReload();

  // Where a cell lies: its page, its bottom-left pixel and its texture rectangle.
  struct Cell {
    int page = -1, index = -1;
  };
  static Cell Find(const std::string& name);
  static void ResetClassStateForTests();

 private:
  static std::shared_ptr<engine::Texture> LoadPicture(const std::string& atlasName, const std::string& spriteName);
  static void Show(engine::RawImage* rawImage, int page, int index);
};

}  // namespace orv
