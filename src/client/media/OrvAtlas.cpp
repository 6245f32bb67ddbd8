// SPDX-License-Identifier: MIT
#include "client/media/OrvAtlas.h"

#include "client/resources/OrvResource.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace orv {

using engine::Log;

// Serves small UI pictures by name from two separate stores. Atlases requested in Initialize
// arrive one by one in OnAtlasLoaded, land in spriteTable and are read by Get, which substitutes
// another sprite for a missing one. Loose pictures pass through LoadPicture and AddTexture into
// grid pages: m_Texture2Dlist holds the pages and m_NameDlist the names on each, so both lists
// must keep the same length and order. Find turns a name into a page and cell, and Show points a
// raw image at it. PrepareReload empties both stores.
bool OrvAtlas::initialized = false;
// Names requested but not yet delivered; initialized turns true when the last one is removed.
std::vector<std::string> OrvAtlas::m_loadList;
std::unordered_map<std::string, std::shared_ptr<engine::SpriteAtlas>> OrvAtlas::spriteTable;
std::vector<std::shared_ptr<engine::Texture>> OrvAtlas::m_Texture2Dlist;
std::vector<std::vector<std::string>> OrvAtlas::m_NameDlist;
std::string OrvAtlas::defual_atlasNameStr = "sprite_common";
std::string OrvAtlas::defual_spriteNameStr = "but_058";

void OrvAtlas::Initialize(const std::vector<std::string>& atlasNames) {
  initialized = false;
  spriteTable.clear();
  for (const auto& name : atlasNames) {
    m_loadList.push_back(name);
    OrvResource::LoadRes(name, name, [](const std::string& n, const std::shared_ptr<engine::Object>& asset,
                                        const lua::Args&) { OnAtlasLoaded(n, asset); });
  }
}

// An asset that is not an atlas leaves its name waiting, so initialized stays false. emplace keeps
// the atlas already stored if the same name arrives twice, and std::erase removes every copy of
// the name from the list.
void OrvAtlas::OnAtlasLoaded(const std::string& assetName, const std::shared_ptr<engine::Object>& asset) {
  auto atlas = std::dynamic_pointer_cast<engine::SpriteAtlas>(asset);
  if (!atlas) return;  // the name stays in the load list
  spriteTable.emplace(assetName, atlas);
  std::erase(m_loadList, assetName);
  if (m_loadList.empty()) initialized = true;
}

std::shared_ptr<engine::Sprite> OrvAtlas::Get(const std::string& atlasName, const std::string& spriteName) {
  const std::string what = "atlasName : " + atlasName + " spriteName:" + spriteName;
  auto it = spriteTable.find(atlasName);
  if (it == spriteTable.end() || !it->second) {
    Log::Error(what + " is Null !!!");
    return nullptr;
  }
  // Last resort for both failure paths below; it yields nullptr when the default atlas is not
  // loaded or lacks the default sprite.
  auto fallbackDefault = [&]() -> std::shared_ptr<engine::Sprite> {
    auto d = spriteTable.find(defual_atlasNameStr);
    return d != spriteTable.end() && d->second ? d->second->GetSprite(defual_spriteNameStr) : nullptr;
  };
  std::shared_ptr<engine::Sprite> sprite;
  try {
    sprite = it->second->GetSprite(spriteName);
    // A missing hair icon is replaced from its own atlas, other sprites from sprite_item. The two
    // emoji atlases skip this step and go straight to the general default at the end.
    if (!sprite && atlasName != "sprite_emoji" && atlasName != "sprite_msgemoji") {
      if (atlasName == "hair_icon") {
        sprite = it->second->GetSprite("10011hr");
      } else {
        auto item = spriteTable.find("sprite_item");
        // Caught just below, so a missing sprite_item atlas is logged as an error and still ends
        // in the default sprite.
        if (item == spriteTable.end() || !item->second) throw std::runtime_error("no sprite_item atlas");
        sprite = item->second->GetSprite("s100001");
      }
    }
  } catch (const std::exception&) {
    Log::Error(what + " is Error !!!");
    return fallbackDefault();
  }
  if (sprite) return sprite;
  Log::Error(what + " is still Null, !!!");
  return fallbackDefault();
}

std::shared_ptr<engine::Texture> OrvAtlas::LoadPicture(const std::string& atlasName, const std::string& spriteName) {
  auto asset = OrvResource::LoadResImmediately(spriteName + ".png", atlasName);
  if (!asset) asset = OrvResource::LoadResImmediately(spriteName, atlasName);  // bundles name assets by their stem
  if (auto tex = std::dynamic_pointer_cast<engine::Texture>(asset)) return tex;
  // A sprite asset gives up its whole texture here, not just the sprite's own rectangle.
  if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset)) return sprite->texture();
  return nullptr;
}

std::shared_ptr<engine::Sprite> OrvAtlas::GetFromAB(const std::string& atlasName, const std::string& spriteName) {
  auto tex = LoadPicture(atlasName, spriteName);
  if (!tex) return nullptr;
  return engine::Sprite::Create(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                                {0.5f, 0.5f});
}

void OrvAtlas::AddTexture(const engine::Texture* aTex, const std::string& aName) {
  if (!aTex) return;
  // The empty test must come first, because back() on an empty list is undefined. A page is full
  // at 256 names, which is 16 x 16 cells, and the next picture opens a new page.
  if (m_Texture2Dlist.empty() || m_NameDlist.back().size() >= static_cast<size_t>(cSingleTextureMax)) {
    const int side = cColNum * cColSize;
    auto page = std::make_shared<engine::Texture>(side, side, engine::TextureFormat::RGBA32, false);
    page->setName("OrvAtlas page " + std::to_string(m_Texture2Dlist.size()));
    m_Texture2Dlist.push_back(page);  // created fully transparent
    // Pushed together with the page, so index p means the same page in both lists.
    m_NameDlist.emplace_back();
  }
  auto& names = m_NameDlist.back();
  names.push_back(aName);
  // The position in the name list is the cell number. Cell 17 lies in column 17 % 16 = 1 and row
  // 17 / 16 = 1, so its pixels start at (64, 64).
  const int k = static_cast<int>(names.size()) - 1;
  // A larger picture is cropped to the block starting at (0, 0), not scaled; a smaller one leaves
  // the rest of its cell untouched.
  const int w = std::min(cColSize, aTex->width());
  const int h = std::min(cColSize, aTex->height());
  // The source's pixels in order, rows of the block's width.
  std::vector<uint8_t> block = aTex->GetPixels32(0, 0, w, h);
  // Four bytes per pixel: a full cell needs 64 * 64 * 4 = 16384 bytes. Any other size means the
  // pixels were not delivered, and nothing is written to the page.
  if (block.size() == static_cast<size_t>(w) * h * 4) {
    auto& page = *m_Texture2Dlist.back();
    page.SetPixels32((k % cColNum) * cColSize, (k / cColNum) * cColSize, w, h, block);
  } else if (w > 0 && h > 0) {
    Log::Warning("OrvAtlas: the pixels of " + aName + " cannot be read");
  }
  m_Texture2Dlist.back()->Apply();
}

// A linear search in which the first match wins. An unknown name gives the default Cell, whose
// page of -1 is what GetTexture tests for.
OrvAtlas::Cell OrvAtlas::Find(const std::string& name) {
  for (size_t p = 0; p < m_NameDlist.size(); ++p)
    for (size_t i = 0; i < m_NameDlist[p].size(); ++i)
      if (m_NameDlist[p][i] == name) return {static_cast<int>(p), static_cast<int>(i)};
  return {};
}

// Does no range check: page and index must come from Find or be known to exist.
void OrvAtlas::Show(engine::RawImage* rawImage, int page, int index) {
  rawImage->setTexture(m_Texture2Dlist[page]);
  // cColRect is 1 / 16, one cell as a share of the page. Cell 17 gives the rectangle (0.0625,
  // 0.0625, 0.0625, 0.0625).
  rawImage->setUvRect({(index % cColNum) * cColRect, (index / cColNum) * cColRect, cColRect, cColRect});
  // Native size: one cell.
  if (auto* rt = dynamic_cast<engine::RectTransform*>(rawImage->transform()))
    rt->setSizeDelta({static_cast<float>(cColSize), static_cast<float>(cColSize)});
}

bool OrvAtlas::GetTexture(engine::RawImage* rawImage, const std::string& spriteName) {
  if (!rawImage) return false;
  const Cell c = Find(spriteName);
  if (c.page < 0) return false;
  Show(rawImage, c.page, c.index);
  return true;
}

// Shows the first picture ever put on a page. The test of the page list also guards front(), since
// the name list has the same length.
bool OrvAtlas::GetTextureDef(engine::RawImage* rawImage) {
  if (!rawImage || m_Texture2Dlist.empty() || m_NameDlist.front().empty()) return false;
  Show(rawImage, 0, 0);
  return true;
}

// Only fills a cell and shows nothing; the caller follows with GetTexture. It does not look for an
// existing cell of that name.
bool OrvAtlas::GetTextureFromAB(const std::string& atlasName, const std::string& spriteName) {
  auto tex = LoadPicture(atlasName, spriteName);
  if (!tex) return false;
  AddTexture(tex.get(), spriteName);
  return true;
}

bool OrvAtlas::GetFromABText(engine::RawImage* rawImage, const std::string& atlasName, const std::string& spriteName) {
  if (!rawImage) return false;
  // Looking in the pages first keeps a picture from being loaded again and given a second cell.
  if (GetTexture(rawImage, spriteName)) return false;
  if (GetTextureFromAB(atlasName, spriteName)) return GetTexture(rawImage, spriteName);
  return GetTextureDef(rawImage);
}

void OrvAtlas::PrepareReload() {
  m_loadList.clear();
  spriteTable = {};
  // The pages are destroyed while the list still holds them, and only if the engine still exists.
  if (engine::Engine::Exists())
    for (auto& page : m_Texture2Dlist) engine::Engine::Get().Destroy(page.get());
  m_Texture2Dlist.clear();
  m_NameDlist.clear();
  // Comes last, after the atlas and page references held here are gone.
  engine::Resources::UnloadUnusedAssets();
}

void OrvAtlas::ResetClassStateForTests() {
  initialized = false;
  m_loadList.clear();
  spriteTable.clear();
  m_Texture2Dlist.clear();
  m_NameDlist.clear();
  defual_atlasNameStr = "sprite_common";
  defual_spriteNameStr = "but_058";
}

}  // namespace orv
