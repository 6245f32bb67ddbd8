// SPDX-License-Identifier: MIT
#include "engine/gfx/RunBlitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::engine {

namespace {

// Pixel classes by alpha: 0 clear, 1 translucent, 2 opaque.
inline int ClassOf(uint32_t p) {
  const uint32_t a = p >> 24;
  return a == 0 ? 0 : a == 255 ? 2 : 1;
}

// The class of all four pixels at p, or -1 when they differ (SSE2 only:
// without it always -1, and the callers go pixel by pixel).
inline int ClassOf4(const uint32_t* p) {
#if defined(__SSE2__)
  const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 24);
  const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128()));
  const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(255)));
  return clear == 0xffff ? 0 : solid == 0xffff ? 2 : (clear | solid) == 0 ? 1 : -1;
#else
  (void)p;
  return -1;
#endif
}

// x / 255 for 0 <= x <= 255 * 255, without a division.
inline uint32_t Div255(uint32_t x) { return (x * 0x8081u) >> 23; }

inline uint32_t BlendScalar(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24, ia = 255 - a;
  uint32_t out = ((255 * a) >> 8) + (((d >> 24) * ia) >> 8);
  out <<= 24;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((s >> shift) & 255) * a >> 8) + (((d >> shift) & 255) * ia >> 8)) << shift;
  return out;
}

inline uint32_t BlendModulatedScalar(uint32_t s, uint32_t d, const uint32_t m[4]) {
  const uint32_t a = Div255((s >> 24) * m[3]), ia = 255 - a;
  uint32_t out = (a + Div255((d >> 24) * ia)) << 24;
  for (int c = 0; c < 3; ++c) {
    const int shift = c * 8;
    uint32_t v = Div255(((s >> shift) & 255) * m[c]);
    if (a < 255) v = Div255(v * a);
    out |= (v + Div255(((d >> shift) & 255) * ia)) << shift;
  }
  return out;
}

// Translucent pixels (0 < alpha < 255), no modulation.
void BlendRun(const uint32_t* s, uint32_t* d, int n) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(255);
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // Two pixels in 16-bit lanes: the colour lanes take the pixel's alpha,
  // the alpha lane 255; the destination takes 255 - alpha in every lane.
  auto two = [&](__m128i s16, __m128i d16) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    const __m128i sm = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a, alphaLanes)), 8);
    const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a, ff)), 8);
    return _mm_add_epi16(sm, dm);
  };
  for (; n >= 4; n -= 4, s += 4, d += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
    const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
  // The soft edges of sprites are runs of one to three pixels: one at a time.
  for (; n > 0; --n, ++s, ++d) {
    const __m128i one = two(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*s)), zero),
                            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*d)), zero));
    *d = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(one, zero)));
  }
#else
  for (; n > 0; --n, ++s, ++d) *d = BlendScalar(*s, *d);
#endif
}

// Any pixels, with colour and alpha modulation.
void BlendModulatedRun(const uint32_t* s, uint32_t* d, int n, const uint32_t m[4]) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(255);
  const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  const __m128i mod = _mm_set_epi16(short(m[3]), short(m[2]), short(m[1]), short(m[0]), short(m[3]), short(m[2]),
                                    short(m[1]), short(m[0]));
  auto div255 = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, magic), 7); };
  auto two = [&](__m128i s16, __m128i d16) {
    const __m128i sm = div255(_mm_mullo_epi16(s16, mod));  // modulated colour and alpha
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sm, 0xFF), 0xFF);
    // Colour times alpha (exact for alpha 255 too); the alpha lane stays.
    const __m128i pre = div255(_mm_mullo_epi16(sm, _mm_or_si128(a, alphaLanes)));
    return _mm_add_epi16(pre, div255(_mm_mullo_epi16(d16, _mm_xor_si128(a, ff))));
  };
  for (; n >= 4; n -= 4, s += 4, d += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
    const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
  for (; n > 0; --n, ++s, ++d) {
    const __m128i one = two(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*s)), zero),
                            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*d)), zero));
    *d = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(one, zero)));
  }
#else
  for (; n > 0; --n, ++s, ++d) *d = BlendModulatedScalar(*s, *d, m);
#endif
}

// n pixels under one colour: pre (colour times alpha / 255, alpha in its own
// lane) plus (255 - a) * d / 255.
void FillRun(uint32_t* d, int n, const uint32_t pre[4], uint32_t ia) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i p16 = _mm_set_epi16(short(pre[3]), short(pre[2]), short(pre[1]), short(pre[0]), short(pre[3]),
                                    short(pre[2]), short(pre[1]), short(pre[0]));
  const __m128i ia16 = _mm_set1_epi16(static_cast<short>(ia));
  auto two = [&](__m128i d16) {
    return _mm_add_epi16(p16, _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(d16, ia16), magic), 7));
  };
  for (; n >= 4; n -= 4, d += 4) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = two(_mm_unpacklo_epi8(dv, zero)), hi = two(_mm_unpackhi_epi8(dv, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; n > 0; --n, ++d) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= (pre[c] + Div255(((*d >> (8 * c)) & 255) * ia)) << (8 * c);
    *d = out;
  }
}

}  // namespace

bool RunBlitter::Fill(SDL_Surface* dst, const SDL_Rect& rect, const SDL_Rect& clipRect, SDL_Color color) {
  if (!dst || !dst->format || dst->format->format != SDL_PIXELFORMAT_RGBA32 || !dst->pixels) return false;
  const SDL_Rect whole{0, 0, dst->w, dst->h};
  SDL_Rect clip, area;
  if (!SDL_IntersectRect(&clipRect, &whole, &clip) || !SDL_IntersectRect(&rect, &clip, &area)) return true;
  const uint32_t a = color.a, ia = 255 - a;
  if (a == 0) return true;
  const uint32_t pre[4] = {color.r * a / 255, color.g * a / 255, color.b * a / 255, a};
  const uint32_t solid = pre[0] | pre[1] << 8 | pre[2] << 16 | a << 24;
  for (int j = 0; j < area.h; ++j) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                                static_cast<size_t>(area.y + j) * dst->pitch) + area.x;
    if (a == 255)
      std::fill_n(row, area.w, solid);
    else
      FillRun(row, area.w, pre, ia);
  }
  return true;
}

RunBlitter::RunBlitter(const uint8_t* pixels, int width, int height, int pitch) {
  Assign(pixels, width, height, pitch);
}

void RunBlitter::Assign(const uint8_t* pixels, int width, int height, int pitch) {
  for (auto& s : stretched_) s = Stretch{};
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.resize(static_cast<size_t>(width_) * height_);
  rowRuns_.clear();
  runs_.clear();
  rowRuns_.reserve(static_cast<size_t>(height_) + 1);
  for (int j = 0; j < height_; ++j) {
    uint32_t* row = pixels_.data() + static_cast<size_t>(j) * width_;
    std::memcpy(row, pixels + static_cast<size_t>(j) * pitch, static_cast<size_t>(width_) * 4);
    rowRuns_.push_back(static_cast<uint32_t>(runs_.size()));
    ScanRow(row, width_, runs_);
  }
  rowRuns_.push_back(static_cast<uint32_t>(runs_.size()));
}

void RunBlitter::Refresh(const uint8_t* pixels, int pitch, int y0, int y1) {
  if (y0 < 0 || y1 > height_ || y0 >= y1) return;
  for (auto& s : stretched_) s = Stretch{};
  const uint32_t begin = rowRuns_[static_cast<size_t>(y0)], oldEnd = rowRuns_[static_cast<size_t>(y1)];
  fresh_.clear();
  freshEnds_.clear();
  for (int j = y0; j < y1; ++j) {
    uint32_t* row = pixels_.data() + static_cast<size_t>(j) * width_;
    std::memcpy(row, pixels + static_cast<size_t>(j - y0) * pitch, static_cast<size_t>(width_) * 4);
    ScanRow(row, width_, fresh_);
    freshEnds_.push_back(static_cast<uint32_t>(fresh_.size()));
  }
  // The rows' runs replace theirs; the rows below move by the difference.
  runs_.erase(runs_.begin() + begin, runs_.begin() + oldEnd);
  runs_.insert(runs_.begin() + begin, fresh_.begin(), fresh_.end());
  const uint32_t newEnd = begin + static_cast<uint32_t>(fresh_.size());
  for (int j = y0; j < y1; ++j) rowRuns_[static_cast<size_t>(j) + 1] = begin + freshEnds_[static_cast<size_t>(j - y0)];
  for (size_t j = static_cast<size_t>(y1) + 1; j < rowRuns_.size(); ++j) rowRuns_[j] = rowRuns_[j] - oldEnd + newEnd;
}

void RunBlitter::ScanRow(const uint32_t* row, int width, std::vector<Run>& out) {
  int cls = 0, begin = 0;
  for (int i = 0; i < width;) {
    // Four pixels of the class of the current run (or gap) extend it.
    if (i + 4 <= width && ClassOf4(row + i) == cls) {
      i += 4;
      continue;
    }
    const int c = ClassOf(row[i]);
    if (c != cls) {
      if (cls != 0) out.push_back({static_cast<uint16_t>(begin), static_cast<uint16_t>(i), cls == 2});
      cls = c;
      begin = i;
    }
    ++i;
  }
  if (cls != 0) out.push_back({static_cast<uint16_t>(begin), static_cast<uint16_t>(width), cls == 2});
}

bool RunBlitter::Blit(const SDL_Rect& srcRect, int x, int y, SDL_Surface* dst, const SDL_Rect& clipRect,
                      SDL_Color mod) const {
  if (!dst || !dst->format || dst->format->format != SDL_PIXELFORMAT_RGBA32 || !dst->pixels) return false;
  if (srcRect.x < 0 || srcRect.y < 0 || srcRect.w > width_ - srcRect.x || srcRect.h > height_ - srcRect.y) return false;
  if (mod.a == 0) return true;  // every pixel transparent: nothing changes
  // The clip rectangle, cut to the surface.
  const SDL_Rect whole{0, 0, dst->w, dst->h};
  SDL_Rect clip;
  if (!SDL_IntersectRect(&clipRect, &whole, &clip)) return true;
  int sx = srcRect.x, sy = srcRect.y, w = srcRect.w, h = srcRect.h;
  // The destination cut to the clip rectangle, the source moving with it.
  if (clip.x > x) w -= clip.x - x, sx += clip.x - x, x = clip.x;
  if (clip.y > y) h -= clip.y - y, sy += clip.y - y, y = clip.y;
  w = std::min(w, clip.x + clip.w - x);
  h = std::min(h, clip.y + clip.h - y);
  if (w <= 0 || h <= 0) return true;

  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  const uint32_t m[4] = {mod.r, mod.g, mod.b, mod.a};
  const int sx1 = sx + w;
  for (int j = 0; j < h; ++j) {
    const int row = sy + j;
    const uint32_t* srow = pixels_.data() + static_cast<size_t>(row) * width_;
    // Column c of the source lands on drow[c - sx].
    uint32_t* drow =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(y + j) * dst->pitch) + x;
    const Run* first = runs_.data() + rowRuns_[row];
    const Run* last = runs_.data() + rowRuns_[row + 1];
    // The first run ending right of the source's left edge.
    const Run* r = std::upper_bound(first, last, sx, [](int v, const Run& run) { return v < run.end; });
    for (; r != last && r->begin < sx1; ++r) {
      const int b = std::max<int>(r->begin, sx), e = std::min<int>(r->end, sx1);
      uint32_t* to = drow + (b - sx);
      if (!plain)
        BlendModulatedRun(srow + b, to, e - b, m);
      else if (r->opaque)
        std::memcpy(to, srow + b, static_cast<size_t>(e - b) * 4);
      else
        BlendRun(srow + b, to, e - b);
    }
  }
  return true;
}

namespace {

// Pixels of any alpha, no modulation: clear ones skipped, opaque ones
// copied, translucent ones blended (what SDL's 1:1 blend does per pixel).
void BlendMixedRun(const uint32_t* s, uint32_t* d, int n) {
  for (int i = 0; i < n;) {
    const int cls = ClassOf(s[i]);
    int j = i + 1;
    while (j + 4 <= n && ClassOf4(s + j) == cls) j += 4;
    while (j < n && ClassOf(s[j]) == cls) ++j;
    if (cls == 2)
      std::memcpy(d + i, s + i, static_cast<size_t>(j - i) * 4);
    else if (cls == 1)
      BlendRun(s + i, d + i, j - i);
    i = j;
  }
}

// SDL's bilinear stretch (SDL_SoftStretchLinear as it runs with SSE2) along
// one axis: samples in 16.16 fixed point from a first position, one step
// apart; those before the first pixel's centre take the first pixel, those
// past the last but one pixel the last. Weights have 7 bits.
struct LinearAxis {
  int64_t start = 0;
  int step = 0, leftPad = 0, rightPad = 0, srcN = 0, dstN = 0;
  LinearAxis(int src, int dst) : srcN(src), dstN(dst) {
    step = static_cast<int>((static_cast<uint32_t>(srcN) << 16) / static_cast<uint32_t>(dstN));
    const int64_t half = 1 << 15;
    start = static_cast<int64_t>(step) * (half >> 16) + ((static_cast<int64_t>(step) * (half & 0xFFFF) + 0x8000) >> 16) -
            half;
    int64_t fp = start;
    for (int i = 0; i < dstN; ++i, fp += step) {
      if (fp < 0)
        ++leftPad;
      else if (static_cast<int>(static_cast<uint32_t>(fp) >> 16) > srcN - 2)
        ++rightPad;
    }
  }
  // Sample i: the first of the two source pixels it mixes and the second's weight.
  void Sample(int i, int& at, int& weight) const {
    if (i < leftPad) {
      at = 0, weight = 0;
    } else if (i >= dstN - rightPad) {
      at = srcN - 2, weight = 128;
    } else {
      const int64_t fp = start + static_cast<int64_t>(i) * step;
      at = static_cast<int>(static_cast<uint32_t>(fp) >> 16);
      weight = static_cast<int>(static_cast<uint32_t>(fp >> 9) & 127);
    }
  }
};

// Rows r0 and r1 mixed ([in] w0: r1's weight) over columns [x0, x1), kept
// unrounded as four 16-bit sums per column: the horizontal mix rounds once.
void MixRows(const uint32_t* r0, const uint32_t* r1, uint32_t w0, int x0, int x1, uint64_t* column) {
  const uint32_t w1 = 128 - w0;
  int x = x0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i f1 = _mm_set1_epi16(static_cast<short>(w1)), f0 = _mm_set1_epi16(static_cast<short>(w0));
  for (; x + 2 <= x1; x += 2) {
    const __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x)), zero);
    const __m128i q = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + x)), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(column + x), _mm_add_epi16(_mm_mullo_epi16(p, f1), _mm_mullo_epi16(q, f0)));
  }
#endif
  for (; x < x1; ++x) {
    const uint32_t p = r0[x], q = r1[x];
    uint64_t v = 0;
    for (int c = 0; c < 4; ++c)
      v |= static_cast<uint64_t>((p >> (8 * c) & 255) * w1 + (q >> (8 * c) & 255) * w0) << (16 * c);
    column[x] = v;
  }
}

// n pixels, each mixing the columns pairAt[k] and pairAt[k] + 1 of a row
// made by MixRows (the second with weight[k]).
void MixColumns(const uint64_t* column, const int* pairAt, const int* weight, int n, uint32_t* out) {
  int k = 0;
#if defined(__SSE2__)
  // Both columns' sums, paired channel by channel, times their weights; four
  // pixels packed and stored together.
  const auto mix = [&](int i) {
    const uint32_t w0 = static_cast<uint32_t>(weight[i]), w1 = 128 - w0;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + pairAt[i]));
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int>(w1 | w0 << 16))), 14);
  };
  for (; k + 4 <= n; k += 4) {
    const __m128i lo = _mm_packs_epi32(mix(k), mix(k + 1)), hi = _mm_packs_epi32(mix(k + 2), mix(k + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; k < n; ++k) {
#if defined(__SSE2__)
    const __m128i one = mix(k), packed = _mm_packs_epi32(one, one);
    out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
#else
    const int at = pairAt[k];
    const uint32_t w0 = static_cast<uint32_t>(weight[k]), w1 = 128 - w0;
    const uint64_t p = column[at], q = column[at + 1];
    uint32_t v = 0;
    for (int c = 0; c < 4; ++c)
      v |= ((static_cast<uint32_t>(p >> (16 * c) & 0xFFFF) * w1 + static_cast<uint32_t>(q >> (16 * c) & 0xFFFF) * w0) >> 14)
           << (8 * c);
    out[k] = v;
#endif
  }
}

}  // namespace

// The scratch rows of a stretch: per destination column its pair and
// weight, one row of mixed columns, one row of stretched pixels, and the
// spans of destination columns a row's stretch wrote.
struct RunBlitter::LinearRow {
  struct Span {
    int begin, end;
  };
  std::vector<int> pairAt, weight;
  std::vector<uint64_t> column;
  std::vector<uint32_t> row;
  std::vector<Span> spans, written;
  void Columns(const LinearAxis& ax, int first, int n) {
    pairAt.resize(static_cast<size_t>(n));
    weight.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) ax.Sample(first + k, pairAt[static_cast<size_t>(k)], weight[static_cast<size_t>(k)]);
  }
};

RunBlitter::LinearRow& RunBlitter::Scratch() {
  static thread_local LinearRow scratch;
  return scratch;
}

bool RunBlitter::BlitScaled(const SDL_Rect& srcRect, const SDL_Rect& dstRect, SDL_Surface* dst,
                            const SDL_Rect& clipRect, SDL_Color mod, bool smooth) const {
  if (srcRect.w == dstRect.w && srcRect.h == dstRect.h) return Blit(srcRect, dstRect.x, dstRect.y, dst, clipRect, mod);
  if (!dst || !dst->format || dst->format->format != SDL_PIXELFORMAT_RGBA32 || !dst->pixels) return false;
  if (srcRect.x < 0 || srcRect.y < 0 || srcRect.w <= 0 || srcRect.h <= 0 || srcRect.w > width_ - srcRect.x ||
      srcRect.h > height_ - srcRect.y || dstRect.w <= 0 || dstRect.h <= 0)
    return false;
  if (smooth && (srcRect.w < 2 || srcRect.h < 2)) return false;
  const SDL_Rect whole{0, 0, dst->w, dst->h};
  SDL_Rect clip, area;
  if (!SDL_IntersectRect(&clipRect, &whole, &clip)) clip = SDL_Rect{0, 0, 0, 0};
  const bool crossesEdge = dstRect.x < 0 || dstRect.y < 0 || dstRect.x + dstRect.w > dst->w ||
                           dstRect.y + dstRect.h > dst->h;
  const bool inside = SDL_IntersectRect(&dstRect, &clip, &area);
  if (!crossesEdge && inside && (area.w != dstRect.w || area.h != dstRect.h)) return false;
  if (mod.a == 0 || !inside) return true;  // nothing changes
  if (smooth) {
    // SDL stretches into a picture of the destination's size, then copies
    // that 1:1. The same stretch drawn a few times without new pixels in
    // between is kept as a picture of its own (a static picture under a
    // zoomed camera); until then, and for pictures that keep changing, only
    // the pixels that can show are stretched, straight onto the surface.
    if (const RunBlitter* kept = Stretched(srcRect, dstRect.w, dstRect.h))
      return kept->Blit({0, 0, dstRect.w, dstRect.h}, dstRect.x, dstRect.y, dst, clip, mod);
    BlitLinear(srcRect, dstRect, area, dst, mod);
    return true;
  }

  // SDL steps through the source in 16.16 fixed point from half a step in,
  // the same way in its scaling blitter and in its stretch.
  const uint32_t incx = static_cast<uint32_t>((static_cast<uint64_t>(srcRect.w) << 16) / dstRect.w);
  const uint32_t incy = static_cast<uint32_t>((static_cast<uint64_t>(srcRect.h) << 16) / dstRect.h);
  static thread_local std::vector<int> cols;
  cols.resize(static_cast<size_t>(area.w));
  for (int k = 0; k < area.w; ++k)
    cols[static_cast<size_t>(k)] =
        srcRect.x + static_cast<int>((incx / 2 + static_cast<uint32_t>(area.x - dstRect.x + k) * incx) >> 16);

  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  const uint32_t m[4] = {mod.r, mod.g, mod.b, mod.a};
  // Inside the surface SDL's scaling blitter blends every pixel with the
  // division form; the stretched copy across an edge is blended as a 1:1 copy.
  const bool divisionForm = !crossesEdge || !plain;
  const int c0 = cols.front(), c1 = cols.back() + 1;
  constexpr int kChunk = 256;
  uint32_t gathered[kChunk];
  for (int j = 0; j < area.h; ++j) {
    const int row =
        srcRect.y + static_cast<int>((incy / 2 + static_cast<uint32_t>(area.y - dstRect.y + j) * incy) >> 16);
    const uint32_t* srow = pixels_.data() + static_cast<size_t>(row) * width_;
    uint32_t* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                                 static_cast<size_t>(area.y + j) * dst->pitch) +
                     area.x;
    const Run* first = runs_.data() + rowRuns_[row];
    const Run* last = runs_.data() + rowRuns_[row + 1];
    const Run* r = std::upper_bound(first, last, c0, [](int v, const Run& run) { return v < run.end; });
    for (; r != last && r->begin < c1; ++r) {
      // The destination columns that sample this run.
      int k = static_cast<int>(std::lower_bound(cols.begin(), cols.end(), static_cast<int>(r->begin)) - cols.begin());
      const int k1 =
          static_cast<int>(std::lower_bound(cols.begin() + k, cols.end(), static_cast<int>(r->end)) - cols.begin());
      if (plain && r->opaque) {
        for (; k < k1; ++k) drow[k] = srow[cols[static_cast<size_t>(k)]];
        continue;
      }
      while (k < k1) {
        const int n = std::min(kChunk, k1 - k);
        for (int i = 0; i < n; ++i) gathered[i] = srow[cols[static_cast<size_t>(k + i)]];
        if (divisionForm)
          BlendModulatedRun(gathered, drow + k, n, m);
        else
          BlendRun(gathered, drow + k, n);
        k += n;
      }
    }
  }
  return true;
}

// SDL's bilinear stretch (SDL_SoftStretchLinear as it runs with SSE2:
// vertically, then horizontally, rounded down once at the end) of [in] src
// to w x h pixels, with its runs, once the same stretch has been asked for
// kDrawsBeforeKeeping times since the pixels last changed; nullptr before.
// Two stretches are followed (the most recently drawn first): a picture is
// mostly drawn at one size frame after frame (a map camera's zoom).
const RunBlitter* RunBlitter::Stretched(const SDL_Rect& src, int w, int h) const {
  Stretch* entry = nullptr;
  for (auto& s : stretched_)
    if (s.w == w && s.h == h && SDL_RectEquals(&s.src, &src)) entry = &s;
  if (!entry) {
    // A new candidate takes the place of the least recently drawn one.
    entry = &stretched_[kStretchesFollowed - 1];
    *entry = Stretch{};
    entry->src = src;
    entry->w = w;
    entry->h = h;
  }
  std::rotate(stretched_, entry, entry + 1);
  entry = &stretched_[0];
  if (entry->picture) return entry->picture.get();
  if (++entry->draws < kDrawsBeforeKeeping || static_cast<int64_t>(w) * h > kMaxStretchPixels) return nullptr;

  // Only pixels that can show are stretched; the others stay clear (their
  // colour, under alpha 0, is never drawn).
  const LinearAxis ax(src.w, w), ay(src.h, h);
  LinearRow& t = Scratch();
  t.Columns(ax, 0, w);
  t.column.resize(static_cast<size_t>(src.w));
  std::vector<uint32_t> image(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j) {
    int h0, w0;
    ay.Sample(j, h0, w0);
    StretchRow(src, h0, w0, t, image.data() + static_cast<size_t>(j) * w);
  }
  entry->picture = std::make_unique<RunBlitter>(reinterpret_cast<const uint8_t*>(image.data()), w, h, w * 4);
  return entry->picture.get();
}

// The bilinear stretch of the source over the whole destination, blended
// 1:1 where it meets [in] area, without making the stretched picture:
// destination pixels whose four source pixels are all clear stay as they
// are, as they would under a clear stretched pixel.
void RunBlitter::BlitLinear(const SDL_Rect& src, const SDL_Rect& dstRect, const SDL_Rect& area, SDL_Surface* dst,
                            SDL_Color mod) const {
  const LinearAxis ax(src.w, dstRect.w), ay(src.h, dstRect.h);
  LinearRow& t = Scratch();
  t.Columns(ax, area.x - dstRect.x, area.w);
  t.column.resize(static_cast<size_t>(src.w));
  t.row.resize(static_cast<size_t>(area.w));
  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  const uint32_t m[4] = {mod.r, mod.g, mod.b, mod.a};
  for (int j = 0; j < area.h; ++j) {
    int h0, w0;
    ay.Sample(area.y - dstRect.y + j, h0, w0);
    StretchRow(src, h0, w0, t, t.row.data());
    uint32_t* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                                 static_cast<size_t>(area.y + j) * dst->pitch) +
                     area.x;
    for (const LinearRow::Span& sp : t.written) {
      if (plain)
        BlendMixedRun(t.row.data() + sp.begin, drow + sp.begin, sp.end - sp.begin);
      else
        BlendModulatedRun(t.row.data() + sp.begin, drow + sp.begin, sp.end - sp.begin, m);
    }
  }
}

// One row of a bilinear stretch (source rows h0 and h0 + 1 of [in] src, the
// second with weight w0) into [out] out, over the columns [in,out] t was
// set up for, leaving out the pixels whose four source pixels are all clear;
// t.written lists the spans of columns written.
void RunBlitter::StretchRow(const SDL_Rect& src, int h0, int w0, LinearRow& t, uint32_t* out) const {
  const int h1 = h0 + 1;
  t.written.clear();
  // Source columns (relative to src) that are not clear in either row,
  // widened one to the left (a pair starting there reaches them).
  auto& spans = t.spans;
  spans.clear();
  for (const int row : {src.y + h0, src.y + h1}) {
    const Run* first = runs_.data() + rowRuns_[row];
    const Run* last = runs_.data() + rowRuns_[row + 1];
    for (const Run* r = first; r != last; ++r) {
      const int b = std::max(static_cast<int>(r->begin) - src.x - 1, 0);
      const int e = std::min(static_cast<int>(r->end) - src.x, src.w);
      if (b < e) spans.push_back({b, e});
    }
  }
  if (spans.empty()) return;
  std::sort(spans.begin(), spans.end(), [](const LinearRow::Span& a, const LinearRow::Span& b) { return a.begin < b.begin; });
  size_t merged = 0;
  for (size_t n = 1; n < spans.size(); ++n) {
    if (spans[n].begin <= spans[merged].end)
      spans[merged].end = std::max(spans[merged].end, spans[n].end);
    else
      spans[++merged] = spans[n];
  }
  spans.resize(merged + 1);

  const uint32_t* r0 = pixels_.data() + static_cast<size_t>(src.y + h0) * width_ + src.x;
  const uint32_t* r1 = pixels_.data() + static_cast<size_t>(src.y + h1) * width_ + src.x;
  for (const LinearRow::Span& sp : spans) {
    const int k0 = static_cast<int>(std::lower_bound(t.pairAt.begin(), t.pairAt.end(), sp.begin) - t.pairAt.begin());
    const int k1 =
        static_cast<int>(std::lower_bound(t.pairAt.begin() + k0, t.pairAt.end(), sp.end) - t.pairAt.begin());
    if (k0 >= k1) continue;
    const int x0 = t.pairAt[static_cast<size_t>(k0)], x1 = std::min(t.pairAt[static_cast<size_t>(k1 - 1)] + 2, src.w);
    MixRows(r0, r1, static_cast<uint32_t>(w0), x0, x1, t.column.data());
    MixColumns(t.column.data(), t.pairAt.data() + k0, t.weight.data() + k0, k1 - k0, out + k0);
    t.written.push_back({k0, k1});
  }
}

}  // namespace orv::engine
