// SPDX-License-Identifier: MIT
// The run blitter against SDL's software renderer itself: random pictures
// (translucent everywhere, or sprite-like with runs of clear, solid and soft
// pixels), copied with and without colour and alpha modulation, cut by the
// surface's edges and a clip rectangle, over a random destination, must give
// exactly the bytes SDL_RenderCopy gives. A source reaching beyond the
// picture is refused (SDL would stretch what is left over the destination).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/gfx/RunBlitter.h"
#include "engine/gfx/SpriteBatch.h"

using orv::engine::BlendMode;
using orv::engine::RunBlitter;
using orv::engine::SpriteBatch;

namespace {

enum class Kind { Noise, Sprite };

// w x h RGBA32 pixels, top row first.
std::vector<uint8_t> Picture(Kind kind, int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      const uint32_t v = rng();
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
      if (kind == Kind::Noise) {
        p[3] = uint8_t(v >> 24);
      } else {
        // Clear, then soft, then solid, then soft, then clear along each row.
        const int d = std::abs(x - w / 2) + (y % 7);
        p[3] = d > w / 3 ? 0 : d > w / 4 ? uint8_t(1 + rng() % 254) : 255;
      }
    }
  return px;
}

struct Case {
  const char* what;
  Kind kind;
  SDL_Color mod;
  SDL_Rect src;
  SDL_Rect dst;
  SDL_Rect clip;  // {0, 0, 0, 0}: none
};

constexpr int kTexW = 67, kTexH = 45, kW = 96, kH = 64;

// Draws the case through SDL_RenderCopy and through [in] runs' copy (which
// must accept it) over the same background, and counts the bytes that differ.
template <typename Copy>
void ExpectSameAsSdl(const Case& c, unsigned& seed, Copy copy, SDL_ScaleMode mode = SDL_ScaleModeNearest) {
  SCOPED_TRACE(c.what);
  const std::vector<uint8_t> picture = Picture(c.kind, kTexW, kTexH, seed++);
  std::vector<uint8_t> background = Picture(Kind::Noise, kW, kH, seed++);

  SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* byRuns = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(bySdl && byRuns);
  for (int y = 0; y < kH; ++y) {
    std::memcpy(static_cast<uint8_t*>(bySdl->pixels) + y * bySdl->pitch, &background[y * kW * 4u], kW * 4u);
    std::memcpy(static_cast<uint8_t*>(byRuns->pixels) + y * byRuns->pitch, &background[y * kW * 4u], kW * 4u);
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(bySdl);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, kTexW, kTexH);
  ASSERT_NE(texture, nullptr) << SDL_GetError();
  SDL_UpdateTexture(texture, nullptr, picture.data(), kTexW * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, mode);
  SDL_SetTextureColorMod(texture, c.mod.r, c.mod.g, c.mod.b);
  SDL_SetTextureAlphaMod(texture, c.mod.a);
  const bool clipped = c.clip.w > 0;
  if (clipped) SDL_RenderSetClipRect(renderer, &c.clip);
  SDL_RenderCopy(renderer, texture, &c.src, &c.dst);
  SDL_RenderFlush(renderer);

  const RunBlitter runs(picture.data(), kTexW, kTexH, kTexW * 4);
  const SDL_Rect whole{0, 0, kW, kH};
  EXPECT_TRUE(copy(runs, c, byRuns, clipped ? c.clip : whole));

  int differing = 0, first = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW * 4; ++x) {
      const uint8_t a = static_cast<uint8_t*>(bySdl->pixels)[y * bySdl->pitch + x];
      const uint8_t b = static_cast<uint8_t*>(byRuns->pixels)[y * byRuns->pitch + x];
      if (a != b && differing++ == 0) first = y * kW * 4 + x;
    }
  EXPECT_EQ(differing, 0) << "first differing byte " << first << " (pixel " << first / 4 % kW << ", "
                          << first / 4 / kW << ", channel " << first % 4 << ")";
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(bySdl);
  SDL_FreeSurface(byRuns);
}

TEST(RunBlitterTest, CopiesGiveExactlyWhatSdlsSoftwareRendererDraws) {
  const Case cases[] = {
      {"translucent, plain", Kind::Noise, {255, 255, 255, 255}, {0, 0, kTexW, kTexH}, {5, 7, kTexW, kTexH}, {}},
      {"sprite, plain, part of the sheet", Kind::Sprite, {255, 255, 255, 255}, {9, 3, 40, 30}, {30, 20, 40, 30}, {}},
      {"translucent, tinted", Kind::Noise, {200, 100, 50, 255}, {0, 0, kTexW, kTexH}, {3, 2, kTexW, kTexH}, {}},
      {"sprite, faded", Kind::Sprite, {255, 255, 255, 160}, {0, 0, kTexW, kTexH}, {10, 10, kTexW, kTexH}, {}},
      {"translucent, tinted and faded", Kind::Noise, {10, 250, 128, 77}, {4, 4, 50, 33}, {1, 1, 50, 33}, {}},
      {"sprite, tinted and faded", Kind::Sprite, {90, 60, 255, 254}, {0, 0, kTexW, kTexH}, {0, 0, kTexW, kTexH}, {}},
      {"alpha modulation 0", Kind::Noise, {255, 0, 255, 0}, {0, 0, kTexW, kTexH}, {0, 0, kTexW, kTexH}, {}},
      {"off the top-left corner", Kind::Sprite, {255, 255, 255, 255}, {0, 0, kTexW, kTexH}, {-20, -9, kTexW, kTexH}, {}},
      {"off the bottom-right corner", Kind::Noise, {255, 255, 255, 255}, {0, 0, kTexW, kTexH}, {60, 40, kTexW, kTexH}, {}},
      {"clipped", Kind::Sprite, {255, 255, 255, 255}, {0, 0, kTexW, kTexH}, {8, 6, kTexW, kTexH}, {20, 11, 31, 23}},
      {"clipped and tinted", Kind::Noise, {128, 128, 255, 200}, {2, 0, 60, 40}, {-3, 30, 60, 40}, {0, 40, 50, 20}},
      {"clip outside the surface", Kind::Noise, {255, 255, 255, 255}, {0, 0, kTexW, kTexH}, {0, 0, kTexW, kTexH}, {100, 0, 8, 8}},
  };
  unsigned seed = 1;
  for (const Case& c : cases)
    ExpectSameAsSdl(c, seed, [](const RunBlitter& runs, const Case& k, SDL_Surface* to, const SDL_Rect& clip) {
      return runs.Blit(k.src, k.dst.x, k.dst.y, to, clip, k.mod);
    });
}

// Stretched copies (a map camera draws sprites larger than their pixels):
// inside the surface through SDL's scaling blitter, across its edges through
// SDL's stretch and a 1:1 copy, larger and smaller, each way alone.
TEST(RunBlitterTest, StretchedCopiesGiveExactlyWhatSdlsSoftwareRendererDraws) {
  const SDL_Color plain{255, 255, 255, 255}, tinted{200, 100, 50, 255}, faded{255, 255, 255, 160},
      both{10, 250, 128, 77};
  const SDL_Rect all{0, 0, kTexW, kTexH};
  const Case cases[] = {
      {"sprite, 9/7 larger, plain", Kind::Sprite, plain, all, {4, 3, 86, 58}, {}},
      {"translucent, 9/7 larger, plain", Kind::Noise, plain, all, {4, 3, 86, 58}, {}},
      {"sprite, larger, tinted", Kind::Sprite, tinted, all, {1, 2, 90, 60}, {}},
      {"translucent, larger, faded", Kind::Noise, faded, all, {0, 0, 96, 64}, {}},
      {"sprite, smaller, tinted and faded", Kind::Sprite, both, all, {20, 10, 30, 21}, {}},
      {"sprite, wider and flatter, part of the sheet", Kind::Sprite, plain, {9, 3, 40, 30}, {2, 30, 93, 12}, {}},
      {"sprite, two pixels stretched", Kind::Sprite, plain, {33, 20, 2, 2}, {10, 10, 40, 30}, {}},
      {"sprite, across the left and top edges", Kind::Sprite, plain, all, {-30, -11, 86, 58}, {}},
      {"translucent, across the right edge", Kind::Noise, plain, all, {40, 2, 86, 58}, {}},
      {"sprite, across the bottom edge, tinted", Kind::Sprite, tinted, all, {5, 30, 86, 58}, {}},
      {"translucent, across the edges, faded and smaller", Kind::Noise, both, all, {-10, 40, 50, 33}, {}},
      {"across an edge and cut by the clip", Kind::Sprite, plain, all, {-20, 20, 86, 58}, {5, 22, 40, 30}},
      {"inside the clip", Kind::Sprite, plain, all, {10, 10, 50, 40}, {5, 5, 70, 50}},
      {"outside the clip", Kind::Noise, plain, all, {10, 10, 50, 40}, {70, 0, 20, 8}},
  };
  // Bilinear stretches drawn often are kept as pictures: each case is drawn
  // once afresh and once from the kept stretch.
  const struct {
    const char* what;
    SDL_ScaleMode mode;
    int drawnBefore;
  } ways[] = {{"nearest", SDL_ScaleModeNearest, 0}, {"bilinear", SDL_ScaleModeLinear, 0},
              {"bilinear, kept", SDL_ScaleModeLinear, 4}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    unsigned seed = 40;
    for (const Case& c : cases)
      ExpectSameAsSdl(
          c, seed,
          [&way](const RunBlitter& runs, const Case& k, SDL_Surface* to, const SDL_Rect& clip) {
            const bool smooth = way.mode == SDL_ScaleModeLinear;
            SDL_Surface* scratch = SDL_CreateRGBSurfaceWithFormat(0, to->w, to->h, 32, SDL_PIXELFORMAT_RGBA32);
            for (int i = 0; i < way.drawnBefore; ++i) runs.BlitScaled(k.src, k.dst, scratch, clip, k.mod, smooth);
            SDL_FreeSurface(scratch);
            return runs.BlitScaled(k.src, k.dst, to, clip, k.mod, smooth);
          },
          way.mode);
  }
  // Where SDL cuts a stretched copy to the clip itself, the copy is left to it.
  const RunBlitter runs(Picture(Kind::Sprite, kTexW, kTexH, 7).data(), kTexW, kTexH, kTexW * 4);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  for (const bool smooth : {false, true}) {
    EXPECT_FALSE(runs.BlitScaled(all, {10, 10, 50, 40}, surface, {20, 20, 50, 30}, plain, smooth));
    EXPECT_FALSE(runs.BlitScaled({60, 0, 20, 10}, {0, 0, 40, 20}, surface, {0, 0, kW, kH}, plain, smooth));
  }
  EXPECT_FALSE(runs.BlitScaled({33, 20, 1, 1}, {10, 10, 40, 30}, surface, {0, 0, kW, kH}, plain, true));
  SDL_FreeSurface(surface);
}

// Rows given new pixels (as after an upload of a block) must leave the runs
// exactly as if they had been made from the new picture: the same copy and
// the same number of runs, whether the rows gain runs or lose them.
TEST(RunBlitterTest, RefreshedRowsBlitAsAPictureMadeAfresh) {
  constexpr int kW = 41, kH = 17;
  const std::vector<uint8_t> sprite = Picture(Kind::Sprite, kW, kH, 3), noise = Picture(Kind::Noise, kW, kH, 4);
  const std::vector<uint8_t> blank(static_cast<size_t>(kW) * kH * 4, 0);
  struct Refresh {
    const std::vector<uint8_t>* from;
    const std::vector<uint8_t>* rows;
    int y0, y1;
  } refreshes[] = {{&sprite, &noise, 3, 9}, {&noise, &blank, 0, 5}, {&blank, &sprite, 12, kH}, {&sprite, &noise, 0, kH}};
  const SDL_Rect whole{0, 0, kW, kH};
  for (const Refresh& r : refreshes) {
    SCOPED_TRACE(testing::Message() << "rows " << r.y0 << " to " << r.y1);
    std::vector<uint8_t> after = *r.from;
    std::memcpy(&after[static_cast<size_t>(r.y0) * kW * 4], &(*r.rows)[static_cast<size_t>(r.y0) * kW * 4],
                static_cast<size_t>(r.y1 - r.y0) * kW * 4);
    RunBlitter refreshed(r.from->data(), kW, kH, kW * 4);
    refreshed.Refresh(&after[static_cast<size_t>(r.y0) * kW * 4], kW * 4, r.y0, r.y1);
    const RunBlitter fresh(after.data(), kW, kH, kW * 4);
    EXPECT_EQ(refreshed.runCount(), fresh.runCount());
    SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(a && b);
    SDL_FillRect(a, nullptr, 0x80406020u);
    SDL_FillRect(b, nullptr, 0x80406020u);
    ASSERT_TRUE(refreshed.Blit(whole, 0, 0, a, whole, {255, 255, 255, 255}));
    ASSERT_TRUE(fresh.Blit(whole, 0, 0, b, whole, {255, 255, 255, 255}));
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * kH), 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
}

// A stretch is kept for the next draw at the same size; new pixels (an
// upload of rows) must not draw the old stretch.
TEST(RunBlitterTest, AKeptStretchFollowsNewPixels) {
  constexpr int kPw = 41, kPh = 17;
  const std::vector<uint8_t> before = Picture(Kind::Sprite, kPw, kPh, 11), after = Picture(Kind::Noise, kPw, kPh, 12);
  const SDL_Rect whole{0, 0, kPw, kPh}, dst{3, 2, 53, 22}, screen{0, 0, 64, 32};
  auto draw = [&](const RunBlitter& runs) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(out, nullptr, 0x80406020u);
    EXPECT_TRUE(runs.BlitScaled(whole, dst, out, screen, {255, 255, 255, 255}, true));
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(out->pixels), static_cast<uint8_t*>(out->pixels) + out->pitch * 32);
    SDL_FreeSurface(out);
    return bytes;
  };
  // Drawn afresh (straight onto the surface) at first, then from the kept stretch.
  auto drawOften = [&](const RunBlitter& runs, const std::vector<uint8_t>& expected) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(draw(runs), expected) << "draw " << i;
  };
  RunBlitter kept(before.data(), kPw, kPh, kPw * 4);
  drawOften(kept, draw(RunBlitter(before.data(), kPw, kPh, kPw * 4)));
  kept.Refresh(&after[static_cast<size_t>(5) * kPw * 4], kPw * 4, 5, 9);
  std::vector<uint8_t> mixed = before;
  std::memcpy(&mixed[static_cast<size_t>(5) * kPw * 4], &after[static_cast<size_t>(5) * kPw * 4], 4u * kPw * 4);
  drawOften(kept, draw(RunBlitter(mixed.data(), kPw, kPh, kPw * 4)));
  kept.Assign(after.data(), kPw, kPh, kPw * 4);
  drawOften(kept, draw(RunBlitter(after.data(), kPw, kPh, kPw * 4)));
}

// Every blend the copies can meet, pixel by pixel, against SDL's own blit of
// the same pixels: source channel value, alpha and destination value run
// through all 256^3 combinations (the other channels and the destination's
// alpha random), without and with modulation. This covers the vector loops
// and the scalar tails alike (rows of 4099 pixels).
TEST(RunBlitterTest, EveryBlendMatchesSdlsBlitBitForBit) {
  constexpr int kW = 4099, kH = 4096;
  std::mt19937 rng(5);
  std::vector<uint32_t> src(static_cast<size_t>(kW) * kH), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    const uint32_t k = static_cast<uint32_t>(i % (1u << 24));
    src[i] = (rng() & 0x00FFFF00u) | (k >> 16) | ((k >> 8 & 255) << 24);
    dst[i] = (rng() & 0xFFFFFF00u) | (k & 255);
  }
  const SDL_Color mods[] = {{255, 255, 255, 255}, {200, 100, 50, 255}, {255, 255, 255, 128}, {10, 250, 128, 77}};
  for (const SDL_Color& mod : mods) {
    SCOPED_TRACE(testing::Message() << "modulation " << int(mod.r) << " " << int(mod.g) << " " << int(mod.b) << " "
                                    << int(mod.a));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* byRuns = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(s && bySdl && byRuns);
    ASSERT_EQ(bySdl->pitch, kW * 4);
    std::memcpy(bySdl->pixels, dst.data(), dst.size() * 4);
    std::memcpy(byRuns->pixels, dst.data(), dst.size() * 4);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(s, mod.r, mod.g, mod.b);
    SDL_SetSurfaceAlphaMod(s, mod.a);
    ASSERT_EQ(SDL_BlitSurface(s, nullptr, bySdl, nullptr), 0);
    const RunBlitter runs(reinterpret_cast<const uint8_t*>(src.data()), kW, kH, kW * 4);
    const SDL_Rect whole{0, 0, kW, kH};
    ASSERT_TRUE(runs.Blit(whole, 0, 0, byRuns, whole, mod));
    const uint32_t* a = static_cast<const uint32_t*>(bySdl->pixels);
    const uint32_t* b = static_cast<const uint32_t*>(byRuns->pixels);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < dst.size(); ++i)
      if (a[i] != b[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first: source " << std::hex << src[first] << " over " << dst[first] << ": SDL "
                             << a[first] << ", runs " << b[first];
    SDL_FreeSurface(s);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(byRuns);
  }
}

// Alpha-blended fills through the sprite batch, straight onto the surface or
// through SDL_RenderFillRectF, in a viewport with and without a clip
// rectangle: whole and fractional rectangles, thinner than a pixel, off the
// edges; opaque, translucent and invisible colours.
TEST(RunBlitterTest, FillsGiveExactlyWhatSdlsSoftwareRendererFills) {
  constexpr int kW = 80, kH = 60;
  const SDL_FRect rects[] = {{3, 4, 20, 10},     {10.7f, 5.2f, 13.9f, 7.5f}, {30, 30, 0.4f, 0.3f},
                             {-5.5f, -3, 12, 9}, {70, 50, 30, 30},           {-0.5f, 20.9f, 3.99f, 2.01f},
                             {0, 0, kW, kH}};
  const SDL_Color colors[] = {{40, 60, 90, 255}, {250, 128, 3, 160}, {9, 200, 77, 1}, {1, 2, 3, 0}};
  const SDL_Rect viewport{6, 4, 64, 50}, clip{5, 3, 30, 40};
  std::vector<uint8_t> background = Picture(Kind::Noise, kW, kH, 99);
  for (const bool clipped : {false, true}) {
    SDL_Surface* surfaces[2];
    for (int k = 0; k < 2; ++k) {
      surfaces[k] = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
      ASSERT_NE(surfaces[k], nullptr);
      for (int y = 0; y < kH; ++y)
        std::memcpy(static_cast<uint8_t*>(surfaces[k]->pixels) + y * surfaces[k]->pitch, &background[y * kW * 4u],
                    kW * 4u);
      SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surfaces[k]);
      ASSERT_NE(renderer, nullptr);
      SDL_RenderSetViewport(renderer, &viewport);
      if (clipped) SDL_RenderSetClipRect(renderer, &clip);
      SpriteBatch batch;
      batch.setDirectBlits(k == 1);
      batch.Begin(renderer, surfaces[k]);
      for (const SDL_Color& c : colors)
        for (const SDL_FRect& r : rects) batch.FillRect(r, c, BlendMode::Alpha);
      batch.Flush();
      SDL_RenderFlush(renderer);
      EXPECT_EQ(batch.stats().directFills, k == 1 ? 28 : 0);
      SDL_DestroyRenderer(renderer);
    }
    int differing = 0, first = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW * 4; ++x)
        if (static_cast<uint8_t*>(surfaces[0]->pixels)[y * surfaces[0]->pitch + x] !=
                static_cast<uint8_t*>(surfaces[1]->pixels)[y * surfaces[1]->pitch + x] &&
            differing++ == 0)
          first = y * kW * 4 + x;
    EXPECT_EQ(differing, 0) << (clipped ? "clipped" : "not clipped") << ": first differing pixel (" << first / 4 % kW
                            << ", " << first / 4 / kW << ")";
    SDL_FreeSurface(surfaces[0]);
    SDL_FreeSurface(surfaces[1]);
  }
}

}  // namespace
