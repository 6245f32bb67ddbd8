// SPDX-License-Identifier: MIT
// ManPicFile and ManPicSingle: parsing, queries with the rest-action
// fallback, frame advance, drawing (copy, blend, placement, clipping), the
// free-rectangle packer, and files that lie about their sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "PictureFixtures.h"
#include "client/core/Coroutines.h"
#include "client/pictures/ManPicFile.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

using namespace orv;
using engine::LogLevel;

namespace {

std::shared_ptr<ManPicFile> Open(const std::vector<uint8_t>& bytes) {
  auto f = std::make_shared<ManPicFile>();
  f->m_FileName = "test.pic";
  f->OpenBytes(bytes);
  return f;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Byte positions in a file whose first animation's first frame has one entry.
constexpr size_t kFirstEntry = 216 + 14 + 1;
constexpr size_t kZPicSizeAt = kFirstEntry + 68;
constexpr size_t kRunLenAt = kFirstEntry + 72;

class ManPicFileTest : public test::EngineTest {};

// A base offset that puts the rest frames of RestAndWalk() inside a 64 x 64
// canvas (rows 13 and 14, columns 26..29).
constexpr int64_t kMid = 4 * (20 - 40 * 64);

TEST_F(ManPicFileTest, QueriesFallBackToTheRestActionOnlyWhenDrawing) {
  auto f = Open(test::RestAndWalk().Build());
  ASSERT_TRUE(f->m_bLoad);
  EXPECT_EQ(f->m_manpiclist.size(), 9u);
  EXPECT_EQ(f->GetActDirPicidx(1, 2), 9);
  EXPECT_EQ(f->GetActDirPicidx(13, 0), 0);
  EXPECT_EQ(f->GetActDirPicidx(-1, 0), 0);
  EXPECT_EQ(f->GetFrameCount(0, 4), 3);
  EXPECT_EQ(f->GetFrameCount(1, 4), 0) << "queries do not fall back";
  EXPECT_EQ(f->GetShowPosX(0, 3), 5);
  EXPECT_EQ(f->GetShowPosY(0, 3), 7);
  EXPECT_EQ(f->GetXOffset(0, 3), 1);
  EXPECT_EQ(f->GetYOffset(0, 3), 2);
  EXPECT_EQ(f->GetShowPicWidth(0, 3), 4);
  EXPECT_EQ(f->GetShowNewHeight(0, 3), 2);
  EXPECT_EQ(f->DrawnAnimation(1, 4), f->Animation(0, 4));
  EXPECT_EQ(f->DrawnAnimation(1, 2), f->Animation(1, 2));
  EXPECT_EQ(f->m_manpiclist[0]->PicFileHeaders()[0].PicName.substr(0, 5), "frame");
  EXPECT_EQ(f->m_manpiclist[0]->PicFileHeaders()[0].PicName.size(), 40u) << "the trailing NULs are kept";
}

TEST_F(ManPicFileTest, AnAnimationNumberBeyondTheCountIsNoAnimation) {
  auto w = test::RestAndWalk();
  w.aniInd[3][0] = 99;
  w.aniInd[0][5] = 0;  // no rest facing left_under either
  auto f = Open(w.Build());
  int32_t idx = -1;
  EXPECT_FALSE(f->GetManPicIdx(3, 0, idx));
  EXPECT_EQ(idx, 99);
  EXPECT_EQ(f->DrawnAnimation(3, 0), f->Animation(0, 0));
  std::vector<uint8_t> canvas(16 * 16 * 4);
  EXPECT_FALSE(f->SetRawToTexture(canvas, 0, 16, 16, 1, 5, 0, false, true)) << "no animation, no rest animation";
}

TEST_F(ManPicFileTest, NextFrameIdxAdvancesWrapsAndStopsWithoutAnimation) {
  auto f = Open(test::RestAndWalk().Build());
  struct Case {
    int act, dir, from, to;
    bool ok;
  } cases[] = {
      {0, 0, 0, 1, true}, {0, 0, 1, 2, true}, {0, 0, 2, 0, true},  // three frames
      {1, 2, 1, 0, true},                                          // two frames
      {1, 0, 0, 0, false}, {1, 0, 5, 0, false},                    // no walk facing top: no fallback
      {0, 0, 7, 0, true},                                          // beyond the count: back to 0
  };
  for (const auto& c : cases) {
    int32_t i = c.from;
    EXPECT_EQ(f->NextFrameIdx(c.act, c.dir, i), c.ok) << c.act << "," << c.dir << " from " << c.from;
    EXPECT_EQ(i, c.to) << c.act << "," << c.dir << " from " << c.from;
  }
  ManPicFile unloaded;
  int32_t i = 4;
  EXPECT_FALSE(unloaded.NextFrameIdx(0, 0, i));
  EXPECT_EQ(i, 4);
}

// Canvas pixel (x, y), rows in texture order.
const uint8_t* Px(const std::vector<uint8_t>& c, int w, int x, int y) { return &c[(static_cast<size_t>(y) * w + x) * 4]; }

TEST_F(ManPicFileTest, DrawPlacesRowsByOffsetsAndFallsBackToFrameZero) {
  auto f = Open(test::RestAndWalk().Build());
  const int W = 32, H = 32;
  std::vector<uint8_t> canvas(W * H * 4);
  // Base at pixel (10, 3): the block's left column is 10 + PosX + XOffset =
  // 16; its first stored row lands on 3 + H - (NewHeight + PosY + YOffset) = 24.
  const int64_t base = 4 * (10 + 3 * W);
  ASSERT_TRUE(f->SetRawToTexture(canvas, base, W, H, 0, 1, 9, false, true));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = Px(canvas, W, 16 + x, 24 + y);
      EXPECT_EQ(p[0], x);
      EXPECT_EQ(p[1], y);
      EXPECT_EQ(p[2], 0) << "frame 9 of 3 draws frame 0";
    }
  int nonZero = 0;
  for (uint8_t b : canvas) nonZero += b != 0;
  EXPECT_EQ(nonZero, 8 + 6 + 4) << "nothing else is touched (alpha, x > 0, y > 0 bytes)";

  // Placed by its own offsets: x0 = AddX = 0, top = NewHeight.
  std::vector<uint8_t> own(W * H * 4);
  ASSERT_TRUE(f->SetRawToTexture(own, 0, W, H, 0, 1, 1, true, true));
  EXPECT_EQ(Px(own, W, 3, 30)[0], 3);
  EXPECT_EQ(Px(own, W, 3, 31)[1], 1);
  EXPECT_EQ(Px(own, W, 0, 31)[2], 1);
}

TEST_F(ManPicFileTest, BlendFollowsTheIntegerRuleAndCopyOverwrites) {
  ManPicWriter w;
  ManPicWriter::Animation a;
  std::vector<uint8_t> px = {200, 10, 0, 100, /**/ 50, 60, 70, 0, /**/ 1, 2, 3, 255, /**/ 9, 9, 9, 1};
  a.frames.push_back(test::MakeFrame(4, 1, px));
  w.Add(0, 0, a);
  auto f = Open(w.Build());
  const std::vector<uint8_t> under = {100, 40, 255, 200, /**/ 5, 6, 7, 8, /**/ 10, 10, 10, 10, /**/ 0, 0, 0, 0};
  std::vector<uint8_t> canvas = under;
  ASSERT_TRUE(f->SetRawToTexture(canvas, 0, 4, 1, 0, 0, 0, false, false));
  // H = min(200 + 100, 255) = 255; c = (S*100 + 155*D) / 255.
  EXPECT_EQ(canvas[0], (200 * 100 + 155 * 100) / 255);
  EXPECT_EQ(canvas[1], (10 * 100 + 155 * 40) / 255);
  EXPECT_EQ(canvas[2], (0 * 100 + 155 * 255) / 255);
  EXPECT_EQ(canvas[3], 255);
  EXPECT_EQ(std::vector<uint8_t>(canvas.begin() + 4, canvas.begin() + 8), (std::vector<uint8_t>{5, 6, 7, 8}))
      << "a transparent source pixel leaves the canvas";
  EXPECT_EQ(std::vector<uint8_t>(canvas.begin() + 8, canvas.begin() + 12), (std::vector<uint8_t>{1, 2, 3, 255}));
  EXPECT_EQ(std::vector<uint8_t>(canvas.begin() + 12, canvas.end()), (std::vector<uint8_t>{9, 9, 9, 1}))
      << "over nothing the source stays as it is";

  // Every (D.A, S.A) pair agrees with the rule computed plainly.
  for (int da = 0; da < 256; da += 3)
    for (int sa = 1; sa < 256; sa += 2) {
      uint8_t d[4] = {77, 200, 3, static_cast<uint8_t>(da)}, s[4] = {250, 13, 128, static_cast<uint8_t>(sa)};
      ManPicSingle::BlendRow(d, s, 1);
      const int h = std::min(da + sa, 255);
      ASSERT_EQ(d[0], (250 * sa + (h - sa) * 77) / h) << da << " " << sa;
      ASSERT_EQ(d[1], (13 * sa + (h - sa) * 200) / h) << da << " " << sa;
      ASSERT_EQ(d[2], (128 * sa + (h - sa) * 3) / h) << da << " " << sa;
      ASSERT_EQ(d[3], h);
      // The same pair four pixels at a time, with colours at the extremes.
      const uint8_t sc[4] = {0, 255, 1, 254}, dc[4] = {255, 0, 254, 1};
      uint8_t d4[16], s4[16];
      for (int k = 0; k < 16; ++k) {
        d4[k] = k % 4 == 3 ? static_cast<uint8_t>(da) : dc[(k + k / 4) % 4];
        s4[k] = k % 4 == 3 ? static_cast<uint8_t>(sa) : sc[(k + k / 4) % 4];
      }
      uint8_t want4[16];
      for (int k = 0; k < 16; ++k)
        want4[k] = k % 4 == 3 ? static_cast<uint8_t>(h) : static_cast<uint8_t>((s4[k] * sa + (h - sa) * d4[k]) / h);
      ManPicSingle::BlendRow(d4, s4, 4);
      ASSERT_EQ(std::vector<uint8_t>(d4, d4 + 16), std::vector<uint8_t>(want4, want4 + 16)) << da << " " << sa;
    }

  // Whole rows (four pixels at a time inside) agree with it too: random
  // pixels over canvases that are opaque, transparent or mixed.
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 37);
    std::vector<uint8_t> src(n * 4), dst(n * 4);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    for (auto& b : dst) b = static_cast<uint8_t>(rng());
    for (int i = 0; i < n; ++i) {
      if (round % 3 == 0) dst[i * 4 + 3] = 255;
      if (round % 5 == 0) src[i * 4 + 3] = static_cast<uint8_t>(rng() % 2 ? 255 : 0);
      // Canvas and source alphas mixed pixel by pixel: empty, opaque or partial.
      const uint8_t pick[3] = {0, 255, static_cast<uint8_t>(rng())};
      if (round % 2 == 1) dst[i * 4 + 3] = pick[rng() % 3];
      if (round % 4 == 1) src[i * 4 + 3] = pick[rng() % 3];
    }
    std::vector<uint8_t> want = dst;
    for (int i = 0; i < n; ++i) {
      const int sa = src[i * 4 + 3], da = want[i * 4 + 3];
      if (sa == 0) continue;
      const int h = std::min(da + sa, 255);
      for (int c = 0; c < 3; ++c) want[i * 4 + c] = static_cast<uint8_t>((src[i * 4 + c] * sa + (h - sa) * want[i * 4 + c]) / h);
      want[i * 4 + 3] = static_cast<uint8_t>(h);
    }
    ManPicSingle::BlendRow(dst.data(), src.data(), n);
    ASSERT_EQ(dst, want) << "round " << round;
  }

  canvas = under;
  ASSERT_TRUE(f->SetRawToTexture(canvas, 0, 4, 1, 0, 0, 0, false, true));
  EXPECT_EQ(canvas, px) << "the first layer is a plain copy, transparent pixels included";
}

// A blended draw walks the frame's runs of opaque and translucent pixels:
// it must give what the per-pixel rule gives, over a canvas of every kind of
// pixel, wherever the canvas cuts the frame (rows above and below it, the
// right edge, rows wrapping at an unaligned start), and again from the runs
// kept by the first draw.
TEST_F(ManPicFileTest, BlendedDrawsMatchThePixelRuleWhereverTheCanvasCutsThem) {
  constexpr int FW = 23, FH = 9, W = 16, H = 12;
  std::mt19937 rng(11);
  std::vector<uint8_t> px;
  for (int y = 0; y < FH; ++y)
    for (int x = 0; x < FW;) {
      const int kind = static_cast<int>(rng() % 3), len = 1 + static_cast<int>(rng() % 6);
      for (int k = 0; k < len && x < FW; ++k, ++x) {
        const uint32_t v = rng();
        px.insert(px.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                             kind == 0 ? uint8_t(0) : kind == 1 ? uint8_t(255) : uint8_t(1 + (v >> 24) % 254)});
      }
    }
  ManPicWriter w;
  ManPicWriter::Animation a;
  a.frames.push_back(test::MakeFrame(FW, FH, px));
  w.Add(0, 0, a);
  auto f = Open(w.Build());
  const int64_t top = W * (H - FH);  // aStart / 4 + top: the canvas pixel of the frame's first pixel
  for (const int64_t at : {int64_t{0}, int64_t{5}, int64_t{-3 * W}, int64_t{-7}, int64_t{3 * W + 9},
                           int64_t{W * H - 20}, int64_t{4 * W + 3}}) {
    std::vector<uint8_t> canvas(W * H * 4);
    const uint8_t alphas[3] = {0, 255, 0};
    for (size_t i = 0; i < canvas.size(); ++i)
      canvas[i] = i % 4 == 3 ? (i / 4 % 5 < 3 ? alphas[i / 4 % 5] : uint8_t(rng())) : uint8_t(rng());
    std::vector<uint8_t> want = canvas;
    for (int r = 0; r < FH; ++r)
      for (int c = 0; c < std::min(FW, W); ++c) {
        const int64_t p = at + int64_t{r} * W + c;
        if (p < 0 || p >= W * H) continue;
        const uint8_t* s = &px[(static_cast<size_t>(r) * FW + c) * 4];
        uint8_t* d = &want[static_cast<size_t>(p) * 4];
        const int sa = s[3], da = d[3];
        if (sa == 0) continue;
        const int h = std::min(da + sa, 255);
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * sa + (h - sa) * d[k]) / h);
        d[3] = static_cast<uint8_t>(h);
      }
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<uint8_t> drawn = canvas;
      f->SetRawToTexture(drawn, 4 * (at - top), W, H, 0, 0, 0, false, false);
      ASSERT_EQ(drawn, want) << "at " << at << ", pass " << pass;
    }
  }
}

TEST_F(ManPicFileTest, NoDrawWritesOutsideItsCanvasWhateverTheOffsets) {
  auto w = test::RestAndWalk();
  w.animations[0].frames[0].xOffset = -3;
  auto f = Open(w.Build());
  const int W = 8, H = 4;
  struct Case {
    int64_t start;
    bool copy;
    bool whole;
  } cases[] = {
      {4 * (0 + 0 * W), true, false},  // top row hangs above the canvas (y = H - 9 + r)
      {4 * (2 + 8 * W), true, true},   // fits
      {4 * (2 + 8 * W), false, true},
      {-4 * 1000, false, false},       // far before the canvas
      {4 * 1000, true, false},         // far behind it
      {4 * (7 + 10 * W) + 1, true, false},  // not on a pixel boundary, runs off the end
      {INT32_MAX * int64_t{4}, false, false},
  };
  for (const auto& c : cases) {
    // The canvas sits between two guard areas that must stay untouched.
    std::vector<uint8_t> buffer(64 + W * H * 4 + 64, 0xAB);
    std::span<uint8_t> canvas(buffer.data() + 64, W * H * 4);
    std::fill(canvas.begin(), canvas.end(), 0);
    EXPECT_EQ(f->SetRawToTexture(canvas, c.start, W, H, 0, 0, 0, false, c.copy), c.whole) << c.start;
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(buffer[i], 0xAB) << c.start;
      ASSERT_EQ(buffer[buffer.size() - 1 - i], 0xAB) << c.start;
    }
  }
  // A canvas size larger than the buffer is cut to the buffer.
  std::vector<uint8_t> small(16);
  EXPECT_FALSE(f->SetRawToTexture(small, 0, 256, 256, 0, 0, 0, false, true));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "SetRawToTexture Error, filename:test.pic"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "DrawRawData aDesBse Error,  aDesBse:-"));
}

TEST_F(ManPicFileTest, AFrameWithTwoEntriesKeepsTheSecondAndSkipsBoth) {
  auto w = test::RestAndWalk();
  std::vector<uint8_t> bytes = w.Build();
  // Give the first frame of the first animation a second entry: a copy of
  // its own entry with other pixels.
  ManPicWriter one;
  ManPicWriter::Animation a;
  a.frames.push_back(test::MakeFrame(1, 1, {9, 8, 7, 255}));
  one.Add(0, 0, a);
  const std::vector<uint8_t> oneBytes = one.Build();
  const std::vector<uint8_t> entry(oneBytes.begin() + kFirstEntry, oneBytes.end());
  const size_t firstEntryEnd = kFirstEntry + 76 + bytes[kZPicSizeAt] + 256 * bytes[kZPicSizeAt + 1];
  bytes[kFirstEntry - 1] = 2;
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(firstEntryEnd), entry.begin(), entry.end());
  auto f = Open(bytes);
  ASSERT_TRUE(f->m_bLoad);
  const auto& h = f->m_manpiclist[0]->PicFileHeaders()[0];
  EXPECT_EQ(h.NewWidth, 1);
  EXPECT_EQ(h.Offset, static_cast<int64_t>(firstEntryEnd + 76));
  EXPECT_EQ(f->m_manpiclist[0]->PicFileHeaders()[1].NewWidth, 4) << "the next frame is read behind both entries";
  EXPECT_EQ(f->m_manpiclist.size(), 9u);
  std::vector<uint8_t> canvas(4);
  EXPECT_TRUE(f->SetRawToTexture(canvas, 0, 1, 1, 0, 0, 0, true, true));
  EXPECT_EQ(canvas, (std::vector<uint8_t>{9, 8, 7, 255}));
}

TEST_F(ManPicFileTest, FilesThatLieAboutTheirSizesAreRefusedOrNotDrawn) {
  const std::vector<uint8_t> good = test::RestAndWalk().Build();
  std::vector<uint8_t> canvas(64 * 64 * 4);

  // Cut short: in the file header, in an animation header (a failed open),
  // in a picture header or its data (that animation ends; later ones are
  // then missing too, so the open fails when more were announced).
  for (size_t cut : {size_t{0}, size_t{100}, size_t{215}, size_t{216 + 5}, kFirstEntry + 10, kFirstEntry + 80,
                     kFirstEntry + 76 + 5}) {
    auto f = Open(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_FALSE(f->m_bLoad) << cut;
    EXPECT_FALSE(f->SetRawToTexture(canvas, 0, 64, 64, 0, 0, 0, false, true)) << cut;
  }

  // Cut inside the last animation's frames: the file opens, that frame is
  // left empty and is not drawn.
  {
    auto f = Open(std::vector<uint8_t>(good.begin(), good.end() - 1));
    ASSERT_TRUE(f->m_bLoad);
    EXPECT_EQ(f->m_manpiclist.size(), 9u);
    EXPECT_EQ(f->m_manpiclist[8]->PicFileHeaders()[1].NewWidth, 0);
    EXPECT_TRUE(f->SetRawToTexture(canvas, kMid, 64, 64, 1, 2, 0, false, true));
    EXPECT_FALSE(f->SetRawToTexture(canvas, kMid, 64, 64, 1, 2, 1, false, true));
  }
  // A huge animation count with nothing behind it.
  {
    std::vector<uint8_t> b(good.begin(), good.begin() + 216);
    PutU32(b, 212, 0x7fffffff);
    auto f = Open(b);
    EXPECT_FALSE(f->m_bLoad);
  }
  // Compressed data that runs past the end of the file: the animation ends
  // there; the next animation header cannot be read.
  {
    std::vector<uint8_t> b = good;
    PutU32(b, kZPicSizeAt, 0xffffffffu);
    auto f = Open(b);
    EXPECT_FALSE(f->m_bLoad);
    ASSERT_EQ(f->m_manpiclist.size(), 1u) << "what was parsed stays";
    EXPECT_EQ(f->m_manpiclist[0]->PicFileHeaders()[0].NewWidth, 0) << "the broken frame is left empty";
  }
  // Stated inflated sizes that do not match: the frame is not drawn, the
  // others are.
  for (uint32_t runLen : {uint32_t{31}, uint32_t{33}, uint32_t{0xffffffffu}}) {
    std::vector<uint8_t> b = good;
    PutU32(b, kRunLenAt, runLen);  // the block holds 4 x 2 x 4 = 32 bytes
    auto f = Open(b);
    ASSERT_TRUE(f->m_bLoad) << runLen;
    EXPECT_FALSE(f->SetRawToTexture(canvas, kMid, 64, 64, 0, 0, 0, false, true)) << runLen;
    EXPECT_TRUE(f->m_manpiclist[0]->PicFileHeaders()[0].picdata.empty()) << runLen;
    EXPECT_TRUE(f->SetRawToTexture(canvas, kMid, 64, 64, 0, 0, 1, false, true)) << runLen;
  }
  // Corrupt compressed bytes.
  {
    std::vector<uint8_t> b = good;
    b[kFirstEntry + 76 + 3] ^= 0x5a;
    b[kFirstEntry + 76 + 4] ^= 0xa5;
    auto f = Open(b);
    ASSERT_TRUE(f->m_bLoad);
    EXPECT_FALSE(f->SetRawToTexture(canvas, kMid, 64, 64, 0, 0, 0, false, true));
  }
  EXPECT_EQ(log().Count(LogLevel::Exception, "SetRawToTexture"), 0);
}

TEST_F(ManPicFileTest, GetRectTakesTheFirstFitAndSplitsTheBetterWay) {
  using engine::Rect;
  std::vector<Rect> free = {{0, 0, 10, 10}, {0, 0, 512, 512}};
  Rect r{0, 0, 20, 30};
  ASSERT_TRUE(ManPicFile::GetRect(free, r));
  EXPECT_EQ(r, (Rect{0, 0, 20, 30}));
  // Split A: (20, 0, 492, 30) + (0, 30, 512, 482) sums 1516; split B:
  // (20, 0, 492, 512) + (0, 30, 20, 482) sums 1506: B is smaller.
  ASSERT_EQ(free.size(), 3u);
  EXPECT_EQ(free[0], (Rect{0, 0, 10, 10}));
  EXPECT_EQ(free[1], (Rect{20, 0, 492, 512}));
  EXPECT_EQ(free[2], (Rect{0, 30, 20, 482}));
  Rect small{0, 0, 10, 10};
  ASSERT_TRUE(ManPicFile::GetRect(free, small));
  EXPECT_EQ(small, (Rect{0, 0, 10, 10}));
  EXPECT_EQ(free.size(), 2u) << "an exact fit leaves no pieces";
  Rect tooBig{0, 0, 513, 1};
  EXPECT_FALSE(ManPicFile::GetRect(free, tooBig));
  // Ties take split A.
  std::vector<Rect> square = {{0, 0, 10, 10}};
  Rect half{0, 0, 5, 5};
  ASSERT_TRUE(ManPicFile::GetRect(square, half));
  EXPECT_EQ(square[0], (Rect{5, 0, 5, 5}));
  EXPECT_EQ(square[1], (Rect{0, 5, 10, 5}));
}

TEST_F(ManPicFileTest, LoadsFromThePersistentFolderAndAnswersOnce) {
  test::WriteFile(folders().persistent() / "man/body.pic", [] {
    auto b = test::RestAndWalk().Build();
    return std::string(b.begin(), b.end());
  }());
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {{"man/body.pic", true}, {"man/missing.pic", false}, {"../persistent/man/body.pic", false},
               {"/etc/passwd", false}};
  for (const auto& c : cases) {
    auto f = std::make_shared<ManPicFile>();
    int calls = 0;
    std::string heard;
    f->LoadManPic(c.name, [&](const std::string& n) {
      ++calls;
      heard = n;
    });
    // A missing file's read is a web request, which ends in real time.
    pump([&] { return calls > 0; });
    runFrames(3);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(heard, c.name);
    EXPECT_EQ(f->m_bLoad, c.loads) << c.name;
  }
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "LoadManPicFile Fail:"));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "LoadManPicFile " + (folders().persistent() / "man/missing.pic").string()));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "LoadManPicFile refused picture name: /etc/passwd"));
}

TEST_F(ManPicFileTest, ClearManPicUnloadsEverything) {
  auto f = Open(test::RestAndWalk().Build());
  std::vector<uint8_t> canvas(64 * 64 * 4);
  ASSERT_TRUE(f->SetRawToTexture(canvas, kMid, 64, 64, 0, 0, 0, false, true));
  f->ClearManPic();
  EXPECT_FALSE(f->m_bLoad);
  EXPECT_TRUE(f->m_manpiclist.empty());
  EXPECT_EQ(f->GetActDirPicidx(0, 0), 0);
  EXPECT_FALSE(f->SetRawToTexture(canvas, kMid, 64, 64, 0, 0, 0, false, true));
}

}  // namespace

namespace {

TEST_F(ManPicFileTest, SpritesArePackedIntoAtlasPagesOnceWithTheirPivots) {
  auto w = test::RestAndWalk();
  // A padded 302 x 302 frame leaves no room for a second one on a 512 page,
  // so these four take four pages (the first shares page 0 with the small
  // frames); a frame wider than any page opens a fifth and gets no sprite.
  ManPicWriter::Animation big;
  for (int i = 0; i < 4; ++i) big.frames.push_back(test::MakeFrame(300, 300, test::Solid(300, 300, 1, 2, 3, 255)));
  big.frames.push_back(test::MakeFrame(600, 4, test::Solid(600, 4, 9, 9, 9, 255)));
  big.frames.push_back(test::MakeFrame(3, 3, test::Coded(3, 3, 42), 4, 5));
  w.Add(2, 0, big);
  auto f = Open(w.Build());
  f->m_FileName = "man/body.pic";
  f->LoadAllAsSprite(false, false);
  ASSERT_EQ(f->manpicSpriteList.size(), 10u);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Create Role Atlas Error"));
  EXPECT_EQ(f->manpicSpriteList[9][4], nullptr);
  ASSERT_EQ(f->m_atlases.size(), 5u);
  EXPECT_EQ(f->m_atlases[0]->name(), "body_0");
  EXPECT_EQ(f->m_atlases[4]->name(), "body_4");
  EXPECT_FALSE(f->m_atlases[0]->isReadable()) << "a finished page keeps only its device copy";

  // The last small frame went on the last page; its pixels are in the shared buffer.
  auto s = f->manpicSpriteList[9][5];
  ASSERT_TRUE(s);
  EXPECT_EQ(s->texture(), f->m_atlases[4]);
  EXPECT_EQ(s->rect().width, 3);
  const int x = static_cast<int>(s->rect().x), y = static_cast<int>(s->rect().y);
  const uint8_t* p = &ManPicFile::textureBuffer[((static_cast<size_t>(y) + 2) * 512 + x + 1) * 4];
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 42);
  // Pivot: (-(XOffset + PosX) / NewWidth, (NewHeight + YOffset + PosY) / NewHeight).
  EXPECT_FLOAT_EQ(s->pivot().x, -4.0f / 3);
  EXPECT_FLOAT_EQ(s->pivot().y, (3 + 5 + 0) / 3.0f);
  EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 100);

  // Lookup: the rest fallback and frame 0 beyond the count.
  EXPECT_EQ(f->GetSprite(1, 4, 0), f->manpicSpriteList[4][0]);
  EXPECT_EQ(f->GetSprite(0, 4, 7), f->manpicSpriteList[4][0]);
  EXPECT_EQ(f->GetSprite(1, 2, 1), f->manpicSpriteList[8][1]);

  // Built once; `reset` rebuilds while the file is open, not after it was freed.
  const auto first = f->GetSprite(0, 0, 0);
  f->LoadAllAsSprite(false, false);
  EXPECT_EQ(f->GetSprite(0, 0, 0), first);
  f->LoadAllAsSprite(true, true);
  const auto rebuilt = f->GetSprite(0, 0, 0);
  EXPECT_NE(rebuilt, first);
  f->LoadAllAsSprite(false, true);
  EXPECT_EQ(f->GetSprite(0, 0, 0), rebuilt) << "the file was closed by the last build";
}

}  // namespace
