// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "client/media/OrvAtlas.h"
#include "engine/assets/Asset.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptTests.h"

using namespace orv;
using namespace orv::engine;

namespace {

// Runs sprite lookup with its fallbacks, the load list behind the initialized flag, and the
// packing of loose pictures into shared pages. Atlases here are built from a small JSON text whose
// resolver hands back one 8 x 8 page whatever name is asked for, so no bundle has to exist. They
// enter through OnAtlasLoaded, and results are read back from OrvAtlas's static tables. Because
// that state is shared, order counts within a test: each lookup depends on what was loaded, added
// or erased before it.
std::shared_ptr<SpriteAtlas> MakeAtlas(const std::string& name, std::initializer_list<const char*> sprites) {
  auto page = Texture::Create(8, 8, name + "_0");
  std::string json = R"({"pages": [")" + name + R"(_0"], "sprites": [)";
  bool first = true;
  for (const char* s : sprites) {
    json += std::string(first ? "" : ",") + R"({"name": ")" + s + R"(", "page": 0, "rect": [0, 0, 4, 4]})";
    first = false;
  }
  json += "]}";
  AssetSource src;
  src.resolve = [page](const std::string&, AssetType) { return std::static_pointer_cast<Object>(page); };
  return SpriteAtlas::Parse(name, json, src);
}

class OrvAtlasTest : public test::LuaStateTest {};

TEST_F(OrvAtlasTest, GetFallsBackByAtlasAndLogsTheMissingCases) {
  OrvAtlas::OnAtlasLoaded("sprite_common", MakeAtlas("sprite_common", {"but_058"}));
  OrvAtlas::OnAtlasLoaded("sprite_item", MakeAtlas("sprite_item", {"s100001", "s2"}));
  OrvAtlas::OnAtlasLoaded("hair_icon", MakeAtlas("hair_icon", {"10011hr"}));
  OrvAtlas::OnAtlasLoaded("sprite_emoji", MakeAtlas("sprite_emoji", {"smile"}));
  const auto def = OrvAtlas::spriteTable["sprite_common"]->GetSprite("but_058");

  EXPECT_EQ(OrvAtlas::Get("sprite_item", "s2"), OrvAtlas::spriteTable["sprite_item"]->GetSprite("s2"));
  EXPECT_EQ(OrvAtlas::Get("hair_icon", "nope"), OrvAtlas::spriteTable["hair_icon"]->GetSprite("10011hr"));
  // A miss in sprite_common is answered from another atlas, sprite_item's s100001, whereas
  // hair_icon falls back to a sprite of its own.
  EXPECT_EQ(OrvAtlas::Get("sprite_common", "nope"), OrvAtlas::spriteTable["sprite_item"]->GetSprite("s100001"));
  // Checked before the sprite_emoji lookup, since that one logs this very text.
  EXPECT_FALSE(log().Contains(LogLevel::Error, "is still Null"));
  EXPECT_EQ(OrvAtlas::Get("sprite_emoji", "nope"), def);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "atlasName : sprite_emoji spriteName:nope is still Null, !!!"));
  EXPECT_EQ(OrvAtlas::Get("missing", "x"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "atlasName : missing spriteName:x is Null !!!"));

  // With sprite_item gone the first fallback of sprite_common has no source, so the miss ends at
  // the default sprite and logs its own message.
  OrvAtlas::spriteTable.erase("sprite_item");
  EXPECT_EQ(OrvAtlas::Get("sprite_common", "nope"), def);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "atlasName : sprite_common spriteName:nope is Error !!!"));
}

TEST_F(OrvAtlasTest, InitializeWaitsForEveryAtlasAndIgnoresFailedLoads) {
  OrvAtlas::m_loadList = {"a", "b"};
  OrvAtlas::OnAtlasLoaded("a", MakeAtlas("a", {"x"}));
  // A null atlas leaves its name in the load list. Only "a" was crossed off, so the flag stays
  // false until "b" arrives with a real atlas.
  OrvAtlas::OnAtlasLoaded("b", nullptr);
  EXPECT_FALSE(OrvAtlas::initialized);
  EXPECT_EQ(OrvAtlas::m_loadList, std::vector<std::string>{"b"});
  OrvAtlas::OnAtlasLoaded("b", MakeAtlas("b", {"y"}));
  EXPECT_TRUE(OrvAtlas::initialized);
}

TEST_F(OrvAtlasTest, DynamicPagesFillCellsRowByRowAndOpenANewPageAfter256) {
  auto red = Texture::Create(100, 70);  // larger than a cell: a 64 x 64 block is copied
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) red->SetPixel(x, y, Color{1, 0, 0, 1});
  auto blue = Texture::Create(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) blue->SetPixel(x, y, Color{0, 0, 1, 1});
  // Sixteen cells of 64 pixels fill the 1024 pixel width, so these take up row 0 and the next
  // picture wraps to column 0 of row 1.
  for (int i = 0; i < 16; ++i) OrvAtlas::AddTexture(red.get(), "r" + std::to_string(i));
  OrvAtlas::AddTexture(blue.get(), "seventeenth");
  auto& page = *OrvAtlas::m_Texture2Dlist[0];
  EXPECT_EQ(page.width(), 1024);
  EXPECT_EQ(page.GetPixel(0, 64), (Color{0, 0, 1, 1}));    // cell 16 starts at (0, 64)
  EXPECT_EQ(page.GetPixel(8, 64), Color::Clear());          // only the picture's own 8 x 8
  EXPECT_EQ(page.GetPixel(63, 63), (Color{1, 0, 0, 1}));
  // x is 1023 here, the last pixel column of cell 15 and of the page.
  EXPECT_EQ(page.GetPixel(64 * 15 + 63, 0), (Color{1, 0, 0, 1}));
  EXPECT_EQ(page.GetPixel(0, 200), Color::Clear());

  auto* canvas = RectTransform::Create("Raw");
  auto* raw = canvas->gameObject()->AddComponent<RawImage>();
  ASSERT_TRUE(OrvAtlas::GetTexture(raw, "seventeenth"));
  EXPECT_EQ(raw->texture(), OrvAtlas::m_Texture2Dlist[0]);
  EXPECT_FLOAT_EQ(raw->uvRect().x, 0);
  // 64 / 1024 = 0.0625, the top of row 1 in page units. Width and size cover the whole 64 pixel
  // cell although the picture fills only 8 x 8 of it.
  EXPECT_FLOAT_EQ(raw->uvRect().y, 0.0625f);
  EXPECT_FLOAT_EQ(raw->uvRect().width, 0.0625f);
  EXPECT_EQ(canvas->sizeDelta(), glm::vec2(64, 64));
  EXPECT_FALSE(OrvAtlas::GetTexture(raw, "unknown"));
  EXPECT_FALSE(OrvAtlas::GetTexture(nullptr, "seventeenth"));

  // Seventeen cells are taken, so these 239 bring the page to exactly 256. A new page opens with
  // the next picture, not when the last cell fills.
  for (int i = 17; i < 256; ++i) OrvAtlas::AddTexture(blue.get(), "b" + std::to_string(i));
  EXPECT_EQ(OrvAtlas::m_Texture2Dlist.size(), 1u);
  OrvAtlas::AddTexture(blue.get(), "r0");  // a name twice: two cells, lookups find the first
  ASSERT_EQ(OrvAtlas::m_Texture2Dlist.size(), 2u);
  EXPECT_EQ(OrvAtlas::Find("r0").page, 0);
  EXPECT_EQ(OrvAtlas::m_NameDlist[1].size(), 1u);

  // Already in a page: the widget is set and the answer is false.
  ASSERT_TRUE(OrvAtlas::GetTextureDef(raw));
  EXPECT_FALSE(OrvAtlas::GetFromABText(raw, "nobundle", "seventeenth"));
  EXPECT_FLOAT_EQ(raw->uvRect().y, 0.0625f);

  // Pages, names and atlases go together, which leaves GetTextureDef nothing to show.
  OrvAtlas::PrepareReload();
  EXPECT_TRUE(OrvAtlas::m_Texture2Dlist.empty() && OrvAtlas::m_NameDlist.empty() && OrvAtlas::spriteTable.empty());
  EXPECT_FALSE(OrvAtlas::GetTextureDef(raw));
}

TEST_F(OrvAtlasTest, ScriptFace) {
  // pageCount is 1 after a single AddTexture, so the page tables must be empty when this test
  // starts.
  Run(R"(
    assert(OrvAtlas.cColNum == 16 and OrvAtlas.cColSize == 64 and OrvAtlas.cSingleTextureMax == 256)
    assert(OrvAtlas.defual_atlasNameStr == 'sprite_common' and OrvAtlas.defual_spriteNameStr == 'but_058')
    local t = Texture2D.New(4, 4)
    OrvAtlas.AddTexture(t, 'icon')
    local go = GameObject.New('Raw')
    go:AddComponent('RectTransform')
    local raw = go:AddComponent('RawImage')
    assert(OrvAtlas.GetTexture(raw, 'icon') and not OrvAtlas.GetTexture(raw, 'other'))
    assert(OrvAtlas.pageCount == 1 and OrvAtlas.Get('none', 'x') == nil)
    assert(OrvAtlas.GetFromAB('nobundle', 'x') == nil and not OrvAtlas.initialized)
  )");
}

}  // namespace
