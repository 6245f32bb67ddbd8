// SPDX-License-Identifier: MIT
// The bundle file: written and read back with every asset kind, refused
// whole when damaged, entries with unsafe names dropped, assets shared beyond
// their bundle and freed once nobody holds them.
#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/TextAsset.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

using namespace orv::engine;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds bundles in memory with BundleWriter, opens them from a file, from bytes or from a file
// address, and checks what LoadAsset then hands out. The damage tests edit the raw bytes: a
// 32-byte header with the entry count at 8, the table size at 12 and the table's checksum at 16,
// then the table, then the asset data. Open bundles and tracked objects are counted across the
// engine, so where a test reads a count, what it has open or still holds decides the number.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The tests look at the picture's size alone, so one red pixel is content enough.
Bytes Png(int w, int h) {
  auto t = Texture::Create(w, h);
  t->SetPixel(0, 0, Color{1, 0, 0, 1});
  return t->EncodeToPNG();
}

class AssetBundleTest : public orv::test::EngineTest {
 protected:
  // The bytes go through a std::string built from a range, which keeps the zero bytes a bundle
  // contains. The file lands in the test's own root folder.
  std::string Write(const std::string& file, BundleWriter& w) {
    const auto bytes = w.ToBytes();
    const auto path = folders().root() / file;
    orv::test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path.string();
  }
};

TEST_F(AssetBundleTest, EveryKindRoundTripsAndIsFoundByPathOrName) {
  const std::string ttf = orv::test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // The extra 7 bytes make the length odd, 3145735, so with any even chunk size the last chunk is
  // only partly filled.
  const Bytes big(3 * 1048576 + 7, 'x');  // several chunks
  BundleWriter w;
  w.Add("data/items.bytes", AssetType::TextAsset, B("ITEMS"));
  w.Add("data/big.bytes", AssetType::TextAsset, big, {"other_bundle"});
  // The sprite flag lets this one entry load both as a Texture and as a Sprite; icons.png below
  // goes without it and must load as a Texture only.
  w.Add("textures/hero.png", AssetType::Texture, Png(4, 2), {}, BundleFormat::kFlagSprite);
  w.Add("textures/icons.png", AssetType::Texture, Png(8, 8));
  // The page "icons" is the 8x8 texture added above. "coin" fits inside it, while "bad" would
  // reach 6 + 4 = 10, past the edge, so the atlas must list "coin" alone.
  w.Add("ui/icons.atlas.json", AssetType::SpriteAtlas,
        B(R"({"pages":["icons"],"sprites":[{"name":"coin","rect":[0,0,4,4]},{"name":"bad","rect":[6,6,4,4]}]})"));
  w.Add("fx/glow.mat.json", AssetType::Material, B(R"({"blend":"Additive"})"));
  w.Add("fonts/font_common.ttf", AssetType::Font, Bytes(ttf.begin(), ttf.end()));
  // The length 16 is passed because the text holds zero bytes and would otherwise end at the first
  // one. There is no sound in it: format() has to tell the kind from these leading bytes.
  w.Add("sfx/click.wav", AssetType::AudioClip, B(std::string("RIFF\x04\x00\x00\x00WAVEfmt ", 16)));
  auto bundle = AssetBundle::LoadFromFile(Write("all.ab", w));
  ASSERT_TRUE(bundle);

  // An asset answers to its full path or to its bare name without folder and extensions; "glow"
  // below stands for fx/glow.mat.json. The texture and the atlas share the bare name "icons", so
  // there the type asked for decides which one comes back.
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("items"))->text(), "ITEMS");
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("data/big.bytes"))->bytes(), big);
  EXPECT_EQ(bundle->GetAllDependencies(), std::vector<std::string>{"other_bundle"});
  auto tex = std::dynamic_pointer_cast<Texture>(bundle->LoadAsset("hero", AssetType::Texture));
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 4);
  auto sprite = std::dynamic_pointer_cast<Sprite>(bundle->LoadAsset("hero", AssetType::Sprite));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect().height, 2);
  EXPECT_EQ(bundle->LoadAsset("icons", AssetType::Sprite), nullptr) << "not flagged as a sprite";
  auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(bundle->LoadAsset("icons", AssetType::SpriteAtlas));
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->spriteNames(), std::vector<std::string>{"coin"});
  EXPECT_EQ(std::dynamic_pointer_cast<Material>(bundle->LoadAsset("glow"))->blendMode(), BlendMode::Additive);
  auto font = std::dynamic_pointer_cast<FontAsset>(bundle->LoadAsset("font_common"));
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->font());
  EXPECT_EQ(std::dynamic_pointer_cast<AudioClip>(bundle->LoadAsset("click"))->format(), AudioClip::Format::Wav);
  EXPECT_EQ(bundle->LoadAsset("items"), bundle->LoadAsset("items")) << "one object while it lives";
  EXPECT_EQ(bundle->LoadAsset("nothing"), nullptr);
  EXPECT_EQ(bundle->LoadAllAssets(AssetType::Texture).size(), 2u);
}

TEST_F(AssetBundleTest, DamagedFilesAreRefusedBeforeAnyAssetIsRead) {
  BundleWriter w;
  w.Add("a.txt", AssetType::TextAsset, B("hello hello hello hello"));
  const Bytes good = w.ToBytes();
  // Works on a copy, so each case starts from the same good file and differs from it in one byte.
  auto patched = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  // Without a matching checksum a changed table is refused as a checksum mismatch, and the check
  // the case is meant for is never reached. The sum covers the table alone, from byte 32 on, and
  // is stored low byte first.
  auto withCrc = [&](Bytes b) {  // the table changed and its checksum made to match
    const uint32_t tableSize = b[12] | (b[13] << 8) | (b[14] << 16) | (b[15] << 24);
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, b.data() + 32, tableSize));
    for (int i = 0; i < 4; ++i) b[16 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return b;
  };
  // This is 39: the table starts at 32, and the name's length takes 2 bytes before its 5
  // characters. Two bytes later comes the data offset, and the raw size 16 bytes after that.
  const size_t typeAt = 32 + 2 + 5;  // after the name "a.txt"
  struct Case {
    const char* what;
    Bytes bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "shorter than a bundle header"},
      {"magic", patched(0, 'X'), "bad magic"},
      {"version", patched(4, 2), "unsupported bundle version 2"},
      {"truncated", Bytes(good.begin(), good.end() - 1), "sizes do not match"},
      {"table checksum", patched(33, 'b'), "checksum mismatch"},
      {"entry count", withCrc(patched(8, 2)), "table ends inside an entry"},
      {"type", withCrc(patched(typeAt, 77)), "unknown type 77"},
      {"offset", withCrc(patched(typeAt + 2 + 7, 0x80)), "data outside the file"},
      {"raw size", withCrc(patched(typeAt + 2 + 16 + 6, 0x01)), "implausible size"},
  };
  // Each case must name its own reason, not just fail. For the last two, 0x80 in the top byte of
  // the offset puts the data far outside the file, and 0x01 in byte 6 of the raw size adds 2^48
  // bytes.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes, c.what, &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
  // A refused file must not stay behind as an open bundle.
  EXPECT_EQ(AssetBundle::OpenCount(), 0u);

  // A damaged container fails its asset only.
  Bytes data = good;
  const uint32_t tableSize = good[12] | (good[13] << 8) | (good[14] << 16) | (good[15] << 24);
  // The first byte after the table belongs to the asset data, which the table's checksum does not
  // cover. So the bundle still opens, and the damage shows when the asset is loaded.
  data[32 + tableSize] = 0x05;  // a compressed chunk with a Passes bit
  auto bundle = AssetBundle::LoadFromMemory(data, "d");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->LoadAsset("a"), nullptr);

  // A container that holds fewer or more bytes than its entry records fails
  // too: the asset's buffer is never handed out partly written.
  for (const uint8_t rawSize : {uint8_t{22}, uint8_t{24}}) {
    auto sized = AssetBundle::LoadFromMemory(withCrc(patched(typeAt + 2 + 16, rawSize)), "s");
    ASSERT_TRUE(sized) << int{rawSize};
    EXPECT_EQ(sized->LoadAsset("a"), nullptr) << int{rawSize};
    EXPECT_TRUE(log().Contains(LogLevel::Error, "data does not have its recorded size")) << int{rawSize};
    sized->Unload(false);
  }
}

TEST_F(AssetBundleTest, EntriesWithUnsafeNamesAreDroppedWithALine) {
  // The writer refuses them, so this table is made by hand.
  for (const std::string& bad : std::vector<std::string>{"../up.txt", "/abs.txt", "a\\b.txt", std::string("nul\0.txt", 8), "c:/x.txt"}) {
    EXPECT_THROW(BundleWriter().Add(bad, AssetType::TextAsset, B("x")), std::invalid_argument) << bad;
    BundleWriter w;
    w.Add("ok.txt", AssetType::TextAsset, B("ok"));
    w.Add(std::string(bad.size(), 'q'), AssetType::TextAsset, B("evil"));
    Bytes b = w.ToBytes();
    const std::string look(bad.size(), 'q');
    auto at = std::search(b.begin(), b.end(), look.begin(), look.end());
    std::copy(bad.begin(), bad.end(), at);
    const uint32_t tableSize = b[12] | (b[13] << 8) | (b[14] << 16) | (b[15] << 24);
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, b.data() + 32, tableSize));
    for (int i = 0; i < 4; ++i) b[16 + i] = static_cast<uint8_t>(crc >> (8 * i));
    auto bundle = AssetBundle::LoadFromMemory(b, "u");
    ASSERT_TRUE(bundle) << bad;
    // One bad name costs its own entry; the good entry beside it stays usable.
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"ok.txt"}) << bad;
    EXPECT_TRUE(log().Contains(LogLevel::Error, "Bundle entry refused")) << bad;
    bundle->Unload(false);
  }
}

TEST_F(AssetBundleTest, AssetsOutliveTheirBundleUntilNobodyHoldsThem) {
  BundleWriter w;
  w.Add("a.txt", AssetType::TextAsset, B("A"));
  w.Add("b.txt", AssetType::TextAsset, B("B"));
  const std::string path = Write("k.ab", w);

  // Taken before anything is loaded, so the last check can count relative to what the engine
  // already tracked.
  const size_t tracked = Resources::TrackedCount();
  auto bundle = AssetBundle::LoadFromFile(path);
  auto a = bundle->LoadAsset("a");
  // The shared pointer LoadAsset returns is gone at the end of this statement. The Handle does not
  // keep b alive, whereas the variable a does own its asset.
  Handle<Object> weakB(bundle->LoadAsset("b").get());
  bundle->Unload(false);
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_EQ(AssetBundle::OpenCount(), 0u);
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(a)->text(), "A");
  EXPECT_TRUE(weakB) << "kept by the engine until unused assets are unloaded";
  // The one object freed is b; a is still held by this test.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_FALSE(weakB) << "freed: only a Handle pointed at it";
  EXPECT_TRUE(a);

  // Unload(true) destroys what was taken.
  auto again = AssetBundle::LoadFromFile(path);
  // A new object, separate from the first a, since the earlier bundle was unloaded.
  auto a2 = again->LoadAsset("a");
  again->Unload(true);
  // The destruction is looked at after a frame has run. The test still holds a2, so the object can
  // be asked, but it counts as destroyed and its bytes are gone.
  runFrames(1);
  EXPECT_TRUE(a2->IsDestroyed());
  EXPECT_TRUE(std::dynamic_pointer_cast<TextAsset>(a2)->bytes().empty());
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::TrackedCount(), tracked + 1) << "only the first a is still held";
}

TEST_F(AssetBundleTest, AsynchronousOpenAndLoadFromAFileAddress) {
  BundleWriter w;
  w.Add("a.txt", AssetType::TextAsset, B("A"));
  w.Add("b.txt", AssetType::TextAsset, B("B"));
  const std::string path = Write("async.ab", w);
  auto open = AssetBundle::LoadFromUrlAsync("file://" + path);
  ASSERT_TRUE(pump([&] { return open->isDone(); }));
  auto bundle = open->assetBundle();
  ASSERT_TRUE(bundle);
  auto all = bundle->LoadAllAssetsAsync();
  ASSERT_TRUE(pump([&] { return all->isDone(); }));
  EXPECT_EQ(all->allAssets().size(), 2u);

  auto missing = AssetBundle::LoadFromFileAsync((folders().root() / "none.ab").string());
  // A failed request finishes too, with no bundle and a reason in error(), so waiting on isDone()
  // alone does not tell success.
  ASSERT_TRUE(pump([&] { return missing->isDone(); }));
  EXPECT_EQ(missing->assetBundle(), nullptr);
  EXPECT_NE(missing->error().find("Cannot open"), std::string::npos);
}

TEST_F(AssetBundleTest, BuiltInResourcesAreFoundWithOrWithoutTheirExtension) {
  orv::test::WriteFile(folders().data() / "Resources/Data/items.bytes", "ROWS");
  auto t = std::dynamic_pointer_cast<TextAsset>(Resources::Load("Data/items"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text(), "ROWS");
  EXPECT_TRUE(Resources::Load("Data/items.bytes"));
  EXPECT_EQ(Resources::Load("Data/none"), nullptr);
  // A path that climbs out of the folder is refused with an error line, where a name that is
  // simply absent gives null.
  EXPECT_EQ(Resources::Load("../secret"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Resources.Load refused"));
}

}  // namespace
