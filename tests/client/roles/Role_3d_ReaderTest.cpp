// SPDX-License-Identifier: MIT
// 2D role picture files composed into the 384 x 620 canvas.
#include <gtest/gtest.h>

#include <cstring>

#include "client/roles/Role_2d_base.h"
#include "client/roles/Role_3d_Reader.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

// Builds role picture files in memory, byte by byte, and checks where and how their pixels land on
// a 384 x 620 RGBA canvas. A test adjusts a few fields of a picture, turns it into bytes and hands
// those to the reader, then looks at the canvas or the log. The last test goes through
// Role_2d_base instead and reads the textures it fills. Canvas rows count from the bottom, while a
// picture's Y offsets count down from the top.
struct Pic {
  int32_t posX = 10, posY = 20;
  uint8_t frames = 1;
  int8_t reserve1 = 0;
  uint8_t present = 1;
  int32_t xOff = 2, yOff = 3;
  uint16_t w = 2, h = 1, addX = 1, addY = 0;
  std::vector<uint8_t> pixels{200, 100, 50, 128, 9, 9, 9, 0};
};

// Appends the raw bytes of v, so T decides the width of the field. Literals need an explicit T: a
// plain 64 would go in as a four-byte int and shift the fields behind it.
template <class T>
void Put(std::vector<uint8_t>& b, T v) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof(T));
  b.insert(b.end(), raw, raw + sizeof(T));
}

std::vector<uint8_t> File(const Pic& p) {
  std::vector<uint8_t> b;
  Put(b, p.posX);
  Put(b, p.posY);
  Put<uint32_t>(b, 80);
  Put(b, p.frames);
  Put(b, p.reserve1);
  Put(b, p.present);
  b.resize(b.size() + 40, 0);  // name
  Put(b, p.xOff);
  Put(b, p.yOff);
  Put<uint16_t>(b, 64);
  Put<uint16_t>(b, 64);
  Put<int32_t>(b, 0);
  Put<uint32_t>(b, 0);
  Put<int32_t>(b, 0);
  Put<uint8_t>(b, 255);
  Put(b, p.w);
  Put(b, p.h);
  Put(b, p.addX);
  Put(b, p.addY);
  b.insert(b.end(), p.pixels.begin(), p.pixels.end());
  return b;
}

class Role_3d_ReaderTest : public test::EngineTest {
 protected:
  std::vector<uint8_t> canvas = std::vector<uint8_t>(384 * 620 * 4, 0);
  uint8_t* At(int x, int rowFromBottom) { return canvas.data() + (rowFromBottom * 384 + x) * 4; }
};

// The picture's bottom-left pixel sits at column PosX + XOffset + AddX and
// canvas row 620 - (PosY + AddY + YOffset + NewHeight) from the bottom.
TEST_F(Role_3d_ReaderTest, BlendsTranslucentPixelsOverEmptyAndOpaqueCanvas) {
  const int x0 = 10 + 2 + 1, r0 = 620 - (20 + 0 + 3 + 1);
  Role_3d_Reader::LoadRole2DData("a.bytes", File({}), canvas);
  EXPECT_EQ(std::vector<uint8_t>(At(x0, r0), At(x0, r0) + 4), (std::vector<uint8_t>{200, 100, 50, 128}));
  EXPECT_EQ(At(x0 + 1, r0)[3], 0) << "alpha 0 is skipped";

  std::fill(canvas.begin(), canvas.end(), uint8_t{0});
  At(x0, r0)[0] = 0, At(x0, r0)[1] = 255, At(x0, r0)[2] = 10, At(x0, r0)[3] = 255;
  Role_3d_Reader::LoadRole2DData("a.bytes", File({}), canvas);
  // Over an opaque pixel each channel is mixed by the source alpha and rounded down: red 25600 /
  // 255 = 100, green 45185 / 255 = 177, blue 7670 / 255 = 30.
  EXPECT_EQ(std::vector<uint8_t>(At(x0, r0), At(x0, r0) + 4),
            (std::vector<uint8_t>{(200 * 128) / 255, (100 * 128 + 127 * 255) / 255, (50 * 128 + 127 * 10) / 255, 255}));
}

TEST_F(Role_3d_ReaderTest, BadFilesAreLoggedAndDrawNothing) {
  Pic reserved;
  reserved.reserve1 = 3;
  Role_3d_Reader::LoadRole2DData("r.bytes", File(reserved), canvas);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "Reserve1 too more, file:3"));
  EXPECT_EQ(At(13, 596)[3], 128) << "and still composes";

  std::fill(canvas.begin(), canvas.end(), uint8_t{0});
  Pic outside;
  // Column 383 + 2 + 1 = 386 is past the last one. The buffer's size alone would not show it,
  // since that offset falls inside the next row.
  outside.posX = 383;
  Role_3d_Reader::LoadRole2DData("o.bytes", File(outside), canvas);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "LoadRole2DData \"o.bytes\" Fail !! Exception : "));
  auto shortFile = File({});
  // Cuts into the second pixel only, yet the complete first pixel must not be drawn either.
  shortFile.resize(shortFile.size() - 3);
  Role_3d_Reader::LoadRole2DData("s.bytes", shortFile, canvas);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "LoadRole2DData \"s.bytes\" Fail !! Exception : "));
  Pic huge;
  // These are 14.4 billion bytes of pixels, more than 32 bits can count, while the file holds
  // eight.
  huge.w = 60000, huge.h = 60000;
  Role_3d_Reader::LoadRole2DData("h.bytes", File(huge), canvas);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "LoadRole2DData \"h.bytes\" Fail !! Exception : "));
  Pic none;
  none.frames = 0;
  Role_3d_Reader::LoadRole2DData("n.bytes", File(none), canvas);
  EXPECT_EQ(std::count(canvas.begin(), canvas.end(), 0), static_cast<long>(canvas.size()));
}

TEST_F(Role_3d_ReaderTest, TheHeadCropIsTheBlockAtColumn100Row395) {
  auto* go = engine::GameObject::Create("2d");
  auto* r2 = go->AddComponent<Role_2d_base>();
  ASSERT_TRUE(r2->initialized);
  Pic head;
  // Cancels the default offsets: column 97 + 2 + 1 = 100 and row 620 - (221 + 0 + 3 + 1) = 395.
  head.posX = 100 - 3, head.posY = 620 - 395 - 4, head.pixels = {1, 2, 3, 255, 4, 5, 6, 255};
  r2->Compose("h.bytes", File(head), 1);
  head.pixels = {7, 7, 7, 255, 8, 8, 8, 255};
  r2->Compose("h.bytes", File(head), 2);
  r2->Sed2dPicRawdata();
  EXPECT_EQ(r2->m_BigHeadRole2D->GetPixels32(0, 0, 2, 1), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
  EXPECT_EQ(r2->m_BigHeadBackRole2D->GetPixels32(0, 0, 1, 1), (std::vector<uint8_t>{7, 7, 7, 255}));
  EXPECT_EQ(r2->m_Role2D->GetPixels32(100, 395, 1, 1), (std::vector<uint8_t>{1, 2, 3, 255}));
}

}  // namespace
}  // namespace orv
