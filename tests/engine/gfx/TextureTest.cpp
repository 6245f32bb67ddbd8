// SPDX-License-Identifier: MIT
// Textures (CPU copy, uploads, decode and encode, release of the CPU copy)
// and sprites (their checks and geometry).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

using namespace orv::engine;
using orv::engine::LogLevel;

namespace {

// Each test builds small textures from bytes whose positions or colours are known, calls one
// operation, and reads the result back through GetPixel, GetPixels32 or the size getters. Refused
// calls are mostly checked twice over: by their return value and by what stays unchanged, with the
// error text looked up in the fixture's log.
class TextureTest : public orv::test::EngineTest {};

// w x h pixels whose bytes encode their position: (x, y, 7, 255).
std::vector<uint8_t> Ramp(int w, int h) {
  std::vector<uint8_t> v;
  // x runs fastest, so pixel (x, y) starts at byte (y * w + x) * 4: in Ramp(4, 3), pixel (3, 2)
  // starts at byte 44. Coordinates are cut to a byte, so values repeat from 256 on.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.insert(v.end(), {uint8_t(x), uint8_t(y), 7, 255});
  return v;
}

TEST_F(TextureTest, RawUploadsKeepRowsFromTheBottomAndBlocksLandWhereAsked) {
  auto t = Texture::Create(4, 3, "t");
  ASSERT_TRUE(t->LoadRawTextureData(Ramp(4, 3)));
  // Row 0 of the data is y = 0, the bottom row.
  EXPECT_EQ(t->GetPixel(1, 0), Color::FromBytes(1, 0, 7));
  // The last pixel of the data; were the rows flipped, its green would read 0 instead of 2.
  EXPECT_EQ(t->GetPixel(3, 2), Color::FromBytes(3, 2, 7));

  const std::vector<uint8_t> block = {9, 9, 9, 255, 8, 8, 8, 255};  // 2 x 1
  // The block ends exactly at the right edge (2 + 2 = 4), the furthest right that its width
  // allows.
  ASSERT_TRUE(t->SetPixels32(2, 1, 2, 1, block));
  EXPECT_EQ(t->GetPixel(2, 1), Color::FromBytes(9, 9, 9));
  EXPECT_EQ(t->GetPixel(3, 1), Color::FromBytes(8, 8, 8));
  EXPECT_EQ(t->GetPixel(1, 1), Color::FromBytes(1, 1, 7)) << "outside the block unchanged";
  EXPECT_EQ(t->GetPixels32(2, 1, 2, 1), block);
}

TEST_F(TextureTest, WritesThatDoNotFitAreRefusedAndChangeNothing) {
  auto t = Texture::Create(4, 4, "t");
  ASSERT_TRUE(t->LoadRawTextureData(Ramp(4, 4)));
  const auto before = t->GetPixels32();
  // The placement rows carry the right byte count (2 x 1 needs 8), so only the position can refuse
  // them; 2 x 2 needs 16 and gets 12. In the last row the product cut to 32 bits is 0, which would
  // match the empty data.
  struct Case {
    int x, y, w, h;
    size_t bytes;
  } cases[] = {
      {3, 0, 2, 1, 8},    // past the right edge
      {0, 3, 1, 2, 8},    // past the top
      {-1, 0, 1, 1, 4},   // negative corner
      {0, 0, 2, 2, 12},   // too few bytes
      {0, 0, -1, 1, 0},   // negative size
      {0, 0, 1 << 30, 1 << 30, 0},  // sizes whose product overflows
  };
  for (const Case& c : cases) {
    // No pixel of Ramp(4, 4) holds a 200, so even a partial write would show in the comparison
    // with the snapshot below.
    std::vector<uint8_t> data(c.bytes, 200);
    EXPECT_FALSE(t->SetPixels32(c.x, c.y, c.w, c.h, data)) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  EXPECT_FALSE(t->LoadRawTextureData(std::vector<uint8_t>(4 * 4 * 4 - 1, 1)));
  EXPECT_EQ(t->GetPixels32(), before);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "does not fit texture 't'"));
  // A block reaching over the edge (3 + 2 > 4) reads as empty, not cropped to the pixel that
  // exists.
  EXPECT_TRUE(t->GetPixels32(3, 3, 2, 2).empty());
  EXPECT_EQ(t->GetPixel(4, 0), Color::Clear());
}

TEST_F(TextureTest, MakingUnreadableReleasesTheCpuCopyAndResizeBringsItBack) {
  auto t = Texture::Create(64, 64, "atlas");
  EXPECT_EQ(t->cpuBytes(), 64u * 64 * 4);
  t->Compress(true);
  t->Apply(false, true);
  EXPECT_TRUE(t->compressed());
  EXPECT_FALSE(t->isReadable());
  EXPECT_EQ(t->cpuBytes(), 0u);
  EXPECT_TRUE(t->pixels().empty());
  // The size is right for 64 x 64, so the refusal comes from the released CPU copy, not from the
  // length.
  EXPECT_FALSE(t->LoadRawTextureData(std::vector<uint8_t>(64 * 64 * 4)));
  EXPECT_TRUE(t->GetPixels32().empty());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Texture 'atlas' is not readable"));

  // Resize allocates a new, clear CPU copy; the old pixels are not restored.
  ASSERT_TRUE(t->Resize(2, 2));
  EXPECT_TRUE(t->isReadable());
  EXPECT_EQ(t->cpuBytes(), 2u * 2 * 4);
  EXPECT_EQ(t->GetPixel(1, 1), Color::Clear());
  EXPECT_FALSE(t->Resize(0, 5));
  EXPECT_FALSE(t->Resize(Texture::kMaxSize + 1, 1));
  // The two refused sizes above must leave the 2 x 2 texture in place.
  EXPECT_EQ(t->width(), 2);
}

TEST_F(TextureTest, PngRoundTripsAndJpegDecodesUpright) {
  auto t = Texture::Create(3, 2, "src");
  ASSERT_TRUE(t->LoadRawTextureData(Ramp(3, 2)));
  const auto png = t->EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  auto back = Texture::FromImage(png, "back");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  // PNG is lossless, so the bytes must match exactly. Flips in both encoder and decoder would
  // cancel out here, which is why the JPEG below is built by SDL instead.
  EXPECT_EQ(back->GetPixels32(), t->GetPixels32());

  // A JPEG whose top half is white and bottom half black (SDL rows go top-down).
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
  SDL_Rect top{0, 0, 16, 8};
  SDL_FillRect(s, &top, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  orv::test::TempDir dir;
  const std::string path = (dir / "p.jpg").string();
  ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0);
  SDL_FreeSurface(s);
  const std::string bytes = orv::test::ReadFile(path);
  auto jpg = Texture::FromImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(jpg);
  // y counts from the bottom: y = 13 is SDL row 16 - 1 - 13 = 2, in the white half, and y = 2 is
  // row 13, in the black one. JPEG is lossy, hence limits rather than equal colours.
  EXPECT_GT(jpg->GetPixel(8, 13).r, 0.9f) << "the top of the picture is high y";
  EXPECT_LT(jpg->GetPixel(8, 2).r, 0.1f);
}

TEST_F(TextureTest, BytesThatAreNoPictureFailAndLeaveTheTextureAsItWas) {
  auto t = Texture::Create(2, 2, "keep");
  // A marker: a failed load that cleared or replaced the pixels would lose it.
  t->SetPixel(0, 0, Color::White());
  // Starts with the first four bytes of the PNG signature but breaks off from it after them, so a
  // look at the letters alone is not enough to refuse it.
  const std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  EXPECT_FALSE(t->LoadImage(junk));
  EXPECT_FALSE(t->LoadImage({}));
  // Only PNG and JPEG are decoded: a picture in another format SDL2_image knows is refused.
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";
  EXPECT_FALSE(t->LoadImage(std::vector<uint8_t>(svg.begin(), svg.end())));
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->GetPixel(0, 0), Color::White());
  EXPECT_EQ(Texture::FromImage(junk), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "cannot decode"));
}

TEST_F(TextureTest, DestroyReleasesTheTextureAndHandlesReadNull) {
  auto t = Texture::Create(8, 8, "gone");
  Handle<Texture> h(t.get());
  engine().Destroy(t.get());
  // The checks wait for one frame, so destruction need not happen inside Destroy. t still holds
  // the object, which is why it can be asked about its state while the handle already reads null.
  runFrames(1);
  EXPECT_TRUE(t->IsDestroyed());
  EXPECT_FALSE(h);
  EXPECT_EQ(t->cpuBytes(), 0u);
}

TEST_F(TextureTest, SpritesCheckTheirRectangleAndPlaceTheirPivot) {
  auto t = Texture::Create(100, 50, "t");
  // Rectangles may touch the edge (50 + 50 = 100) but not pass it (51 + 50 = 101). Pixels per unit
  // must not be 0, since the bounds are pixels divided by it.
  struct Case {
    Rect rect;
    float ppu;
    bool ok;
  } cases[] = {
      {{0, 0, 100, 50}, 100, true},  {{50, 25, 50, 25}, 100, true}, {{51, 0, 50, 10}, 100, false},
      {{0, -1, 10, 10}, 100, false}, {{0, 0, 0, 10}, 100, false},   {{0, 0, 10, 10}, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sprite::Create(t, c.rect, {0.5f, 0.5f}, c.ppu) != nullptr, c.ok)
        << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height << " ppu " << c.ppu;
  EXPECT_EQ(Sprite::Create(nullptr, {0, 0, 1, 1}), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Could not create a sprite"));

  // Top-left pivot, 100 pixels per unit: the sprite hangs below and right of its origin.
  auto s = Sprite::Create(t, {0, 0, 100, 50}, {0, 1}, 100);
  // The pivot lies at pixel (0, 50), so the bounds run from (0 - 50) / 100 = -0.5 to (50 - 50) /
  // 100 = 0 in y.
  EXPECT_EQ(s->boundsMin(), glm::vec2(0.0f, -0.5f));
  EXPECT_EQ(s->boundsMax(), glm::vec2(1.0f, 0.0f));
  // A pivot outside the rectangle (trimmed frames) is allowed.
  auto off = Sprite::Create(t, {10, 10, 20, 20}, {-0.5f, 2.0f}, 10);
  ASSERT_TRUE(off);
  // Pivot times size, measured from the rectangle's corner and not the texture's: -0.5 * 20 = -10
  // and 2 * 20 = 40. The lower bound is its negative over 10 pixels per unit: (1, -4).
  EXPECT_EQ(off->pivotPixels(), glm::vec2(-10.0f, 40.0f));
  EXPECT_EQ(off->boundsMin(), glm::vec2(1.0f, -4.0f));
}

TEST_F(TextureTest, MaterialCopiesAreInstancesOfTheirBlend) {
  EXPECT_EQ(Material::Default()->blendMode(), BlendMode::Alpha);
  EXPECT_EQ(Material::Additive()->blendMode(), BlendMode::Additive);
  // The copy constructor does not duplicate everything: the blend mode carries over, but the copy
  // has its own instance ID and a name marked as an instance.
  Material copy(*Material::Additive());
  EXPECT_EQ(copy.name(), "Sprites-Additive (Instance)");
  EXPECT_EQ(copy.blendMode(), BlendMode::Additive);
  EXPECT_NE(copy.GetInstanceID(), Material::Additive()->GetInstanceID());
}

}  // namespace
