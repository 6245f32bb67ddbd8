// SPDX-License-Identifier: MIT
// A picture's pixels with every row cut into runs of opaque and of
// translucent pixels (fully transparent ones are left out), and the
// alpha-blended 1:1 copy from it onto a 32-bit surface that gives, bit for
// bit, what SDL's software renderer draws for SDL_RenderCopy of the same
// texture with the same colour and alpha modulation.
//
// Both sides are SDL_PIXELFORMAT_RGBA32 (bytes R, G, B, A). SDL blends with
// one of two roundings, and so does this copy:
//   - no modulation: a pixel of alpha 0 is skipped, of alpha 255 copied;
//     otherwise colour  c = (s * a >> 8) + (d * (255 - a) >> 8)
//                 alpha A = (a * 255 >> 8) + (dA * (255 - a) >> 8)
//   - colour or alpha modulation (m): s' = s * m / 255, a' = a * mA / 255,
//     then (for a' < 255) s'' = s' * a' / 255, and
//     c = s'' + (255 - a') * d / 255, A = a' + (255 - a') * dA / 255
// (integer division throughout). Fill gives SDL's blended fill of a
// rectangle in one colour, which rounds as the second form. Opaque runs without modulation are plain
// copies; transparent pixels are never visited. The loops use SSE2 where the
// compiler targets it and a scalar form elsewhere; both give the same bytes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orv::engine {

class RunBlitter {
 public:
  // [in] pixels: width x height RGBA32 pixels, top row first, rows [in]
  // pitch bytes apart. The pixels are copied.
  RunBlitter(const uint8_t* pixels, int width, int height, int pitch);
  // The same for new pixels, reusing the memory already held.
  void Assign(const uint8_t* pixels, int width, int height, int pitch);
  // New pixels for rows [y0, y1) only: [in] pixels is row y0's first pixel,
  // rows [in] pitch bytes apart. Rows outside the picture refuse the call.
  void Refresh(const uint8_t* pixels, int pitch, int y0, int y1);

  int width() const { return width_; }
  int height() const { return height_; }

  // Copies [in] src of the picture with its top-left corner at (x, y) of
  // [in,out] dst, as SDL_BlitSurface does: the destination is cut to [in]
  // clip and to the surface. [in] mod: colour and alpha modulation (255,
  // 255, 255, 255 for none). False, with nothing drawn, when dst is not an
  // RGBA32 surface or src does not lie inside the picture (SDL_RenderCopy
  // would stretch what is left of it over the destination).
  bool Blit(const SDL_Rect& src, int x, int y, SDL_Surface* dst, const SDL_Rect& clip, SDL_Color mod) const;

  // The same picture stretched over [in] dst, as SDL_RenderCopy on the
  // software renderer draws it. Nearest pixel ([in] smooth false): a
  // destination inside the surface is sampled and blended as SDL's scaling
  // blitter does (the second rounding above, with or without modulation);
  // one that crosses the surface's edge is stretched first and then copied
  // 1:1 (the rounding of Blit). Bilinear (smooth): always SDL's bilinear
  // stretch, then copied 1:1. Cut to [in] clip. False, with nothing drawn,
  // where SDL would clip a stretched copy itself (a destination inside the
  // surface but not inside the clip), for a source outside the picture (or
  // narrower or lower than 2 pixels, bilinear), or for a surface that is
  // not RGBA32. A dst of src's size is Blit.
  bool BlitScaled(const SDL_Rect& src, const SDL_Rect& dst, SDL_Surface* surface, const SDL_Rect& clip,
                  SDL_Color mod, bool smooth) const;

  // SDL's blended fill of [in] rect of [in,out] dst (RGBA32) in one colour
  // (SDL_RenderFillRect with alpha blending): c = r * a / 255 + (255 - a) *
  // d / 255, A = a + (255 - a) * dA / 255. The rectangle is cut to [in] clip
  // and to the surface. False, with nothing drawn, when dst is not RGBA32.
  static bool Fill(SDL_Surface* dst, const SDL_Rect& rect, const SDL_Rect& clip, SDL_Color color);

  // Runs kept (for the tests and the statistics).
  size_t runCount() const { return runs_.size(); }

 private:
  struct Run {
    uint16_t begin, end;  // columns [begin, end)
    bool opaque;
  };
  static void ScanRow(const uint32_t* row, int width, std::vector<Run>& out);
  const RunBlitter* Stretched(const SDL_Rect& src, int w, int h) const;
  void BlitLinear(const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& area, SDL_Surface* surface,
                  SDL_Color mod) const;
  struct LinearRow;  // a stretch's scratch rows, one set per thread
  static LinearRow& Scratch();
  void StretchRow(const SDL_Rect& src, int h0, int w0, LinearRow& t, uint32_t* out) const;
  // A stretch is kept once drawn this many times without new pixels, when
  // it is no larger than this.
  static constexpr int kDrawsBeforeKeeping = 4;
  static constexpr int64_t kMaxStretchPixels = int64_t{4} << 20;

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<uint32_t> rowRuns_;  // runs of row j: runs_[rowRuns_[j] .. rowRuns_[j + 1])
  std::vector<Run> runs_;
  std::vector<Run> fresh_;          // Refresh's scratch
  std::vector<uint32_t> freshEnds_;
  // The last bilinear stretches asked for (Stretched), most recent first.
  // Two: following eight (a sheet of UI pictures is drawn at several sizes)
  // cost the demo 18 MiB of kept pictures for no frame time it could measure.
  static constexpr int kStretchesFollowed = 2;
  struct Stretch {
    std::unique_ptr<RunBlitter> picture;
    SDL_Rect src{};
    int w = 0, h = 0;
    int draws = 0;  // asked for since the pixels changed
  };
  mutable Stretch stretched_[kStretchesFollowed];
};

}  // namespace orv::engine
