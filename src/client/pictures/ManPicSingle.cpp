// SPDX-License-Identifier: MIT
#include "client/pictures/ManPicSingle.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fmt/format.h>

#include "client/net/DataReader.h"
#include "client/net/TextEncoding.h"
#include "client/packing/RMSGlobal.h"
#include "engine/core/Log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

using engine::Log;

namespace {

// zlib cannot expand data by more than about 1032 to 1; a stated inflated
// size above that is a lie, and we do not allocate for it.
constexpr int64_t kMaxInflateRatio = 1032;

// ceil(2^32 / h): n / h == (n * inv[h]) >> 32 for every n < 2^24 (we divide
// at most 2 x 255 x 255).
const std::array<uint64_t, 256>& Reciprocals() {
  static const std::array<uint64_t, 256> table = [] {
    std::array<uint64_t, 256> t{};
    for (uint64_t h = 1; h < 256; ++h) t[h] = ((uint64_t{1} << 32) + h - 1) / h;
    return t;
  }();
  return table;
}

void ReadEntry(DataReader& br, sPicFileHeader& h) {
  const std::vector<uint8_t> name = br.ReadBytes(sPicFileHeader::kNameSize);
  if (name.size() < static_cast<size_t>(sPicFileHeader::kNameSize)) throw DataReader::EndOfStream();
  h.XOffset = br.ReadInt32();
  h.YOffset = br.ReadInt32();
  h.Width = br.ReadUInt16();
  h.Height = br.ReadUInt16();
  h.SortAdd = br.ReadInt32();
  h.DrawFlag = br.ReadUInt32();
  h.ARGB = br.ReadInt32();
  h.NewWidth = br.ReadUInt16();
  h.NewHeight = br.ReadUInt16();
  h.ZPicSize = br.ReadUInt32();
  h.PicRunLenSize = br.ReadUInt32();
  h.PicName = TextEncoding::Big5().GetString(name);
  h.Offset = br.Position();
  if (h.ZPicSize > br.Length() - h.Offset) throw DataReader::EndOfStream();  // data runs past the file
  br.SetPosition(h.Offset + h.ZPicSize);
}

}  // namespace

ManPicSingle::~ManPicSingle() = default;

bool ManPicSingle::LoadManPicSingleHead(DataReader& br) {
  try {
    m_AnmHeader.PosX = br.ReadInt32();
    m_AnmHeader.PosY = br.ReadInt32();
    m_AnmHeader.Interval = br.ReadUInt32();
    m_AnmHeader.FrameCount = br.ReadByte();
    m_AnmHeader.Reserve1 = br.ReadSByte();
  } catch (const DataReader::EndOfStream&) {
    return false;
  }
  m_picFileHeaders.assign(m_AnmHeader.FrameCount, sPicFileHeader{});
  try {
    for (auto& frame : m_picFileHeaders) {
      const uint8_t entries = br.ReadByte();
      // Only one picture per frame is kept: each entry is read into the same
      // slot, so the last one wins.
      for (int e = 0; e < entries; ++e) {
        sPicFileHeader h;
        ReadEntry(br, h);
        frame = std::move(h);
      }
    }
  } catch (const DataReader::EndOfStream&) {
    // The rest of this block's frames keep zero headers; the file position is
    // left where the block was cut, so the next block's read fails if the
    // file really ends here.
    if (br.Position() < br.Length()) br.SetPosition(br.Length());
  }
  return true;
}

bool ManPicSingle::SizesAgree(const sPicFileHeader& h) const {
  const int64_t pixels = int64_t{h.NewWidth} * h.NewHeight * 4;
  if (h.PicRunLenSize < pixels || h.PicRunLenSize <= 0) return false;
  if (h.PicRunLenSize > h.ZPicSize * kMaxInflateRatio + 64) return false;
  if (!m_Reader || h.Offset < 0 || h.ZPicSize > m_Reader->Length() - h.Offset) return false;
  return true;
}

bool ManPicSingle::Inflate(const sPicFileHeader& h, std::vector<uint8_t>& out) const {
  if (!SizesAgree(h)) return false;
  out.resize(static_cast<size_t>(h.PicRunLenSize));
  const auto& bytes = m_Reader->bytes();
  size_t written = 0;
  const bool ok = RMSGlobal::DecompressArray(
      std::span<const uint8_t>(bytes.data() + h.Offset, static_cast<size_t>(h.ZPicSize)), out, written);
  return ok && written == out.size();
}

bool ManPicSingle::LoadManPicSingleData(int32_t fidx) {
  if (fidx < 0 || fidx >= static_cast<int32_t>(m_picFileHeaders.size())) return false;
  auto& h = m_picFileHeaders[static_cast<size_t>(fidx)];
  std::vector<uint8_t> pixels;
  if (!Inflate(h, pixels)) return false;
  h.picdata = std::move(pixels);
  h.picRuns.clear();
  h.picRowRuns.clear();
  return true;
}

void ManPicSingle::MakeRuns(sPicFileHeader& h) {
  h.picRuns.clear();
  h.picRowRuns.assign(1, 0);
  const int w = h.NewWidth;
  for (int r = 0; r < h.NewHeight; ++r) {
    const uint8_t* row = h.picdata.data() + static_cast<size_t>(r) * w * 4;
    int i = 0;
    while (i < w) {
      const uint8_t a = row[i * 4 + 3];
      if (a == 0) {
        ++i;
        continue;
      }
      const bool opaque = a == 255;
      const int begin = i;
      while (i < w && row[i * 4 + 3] != 0 && (row[i * 4 + 3] == 255) == opaque) ++i;
      h.picRuns.push_back({static_cast<uint16_t>(begin), static_cast<uint16_t>(i), opaque});
    }
    h.picRowRuns.push_back(static_cast<uint32_t>(h.picRuns.size()));
  }
}

std::span<const uint8_t> ManPicSingle::FramePixels(int32_t fidx, std::vector<uint8_t>& scratch) const {
  if (fidx < 0 || fidx >= static_cast<int32_t>(m_picFileHeaders.size())) return {};
  const auto& h = m_picFileHeaders[static_cast<size_t>(fidx)];
  if (!h.picdata.empty()) return h.picdata;
  if (!Inflate(h, scratch)) return {};
  return scratch;
}

#if defined(__SSE2__)
// Blends four pixels whose source alphas are neither all 0 nor all 255.
// Each lane falls in one of these cases, all exact in integers:
//   - canvas opaque: H is 255, c = (S.c S.A + (255 - S.A) D.c) / 255, at most
//     255 x 255, so 16-bit lanes hold it and x / 255 is (x + 1 + (x >> 8)) >> 8
//     exactly; the alpha stays 255 (this also gives D for S.A = 0 and S for
//     S.A = 255);
//   - source transparent: the canvas pixel stays;
//   - source opaque, or nothing under it (D.A = 0, so H = S.A and
//     c = S.c S.A / S.A): the source pixel as it is.
// Only when some lane has both alphas strictly between 0 and 255 do the four
// go through the general blend in single-precision lanes. That one is exact
// too: the products and sums are integers below 2^17, held exactly, and the
// quotient by H is taken as below.
static void BlendFour(uint8_t* d, const uint8_t* s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i sa32 = _mm_and_si128(s8, alphaMask), da32 = _mm_and_si128(d8, alphaMask);
  const __m128i dFull = _mm_cmpeq_epi32(da32, alphaMask);
  const auto overOpaque = [&] {
    const __m128i c255 = _mm_set1_epi16(255), one = _mm_set1_epi16(1);
    __m128i half[2];
    for (int k = 0; k < 2; ++k) {
      const __m128i sw = k ? _mm_unpackhi_epi8(s8, zero) : _mm_unpacklo_epi8(s8, zero);
      const __m128i dw = k ? _mm_unpackhi_epi8(d8, zero) : _mm_unpacklo_epi8(d8, zero);
      const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
      const __m128i x = _mm_add_epi16(_mm_mullo_epi16(sw, sa), _mm_mullo_epi16(_mm_sub_epi16(c255, sa), dw));
      half[k] = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    }
    return _mm_or_si128(_mm_packus_epi16(half[0], half[1]), alphaMask);
  };
  // The usual case inside a character: every canvas pixel already opaque.
  if (_mm_movemask_epi8(dFull) == 0xffff) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), overOpaque());
    return;
  }
  const __m128i sZero = _mm_cmpeq_epi32(sa32, zero);
  const __m128i takeS = _mm_andnot_si128(sZero, _mm_or_si128(_mm_cmpeq_epi32(sa32, alphaMask), _mm_cmpeq_epi32(da32, zero)));
  const __m128i easy = _mm_or_si128(dFull, _mm_or_si128(sZero, takeS));
  if (_mm_movemask_epi8(easy) == 0xffff) {
    // Lanes off an opaque canvas: the source or the canvas as they are.
    __m128i out = _mm_or_si128(_mm_and_si128(takeS, s8), _mm_andnot_si128(takeS, d8));
    if (_mm_movemask_epi8(dFull) != 0) out = _mm_or_si128(_mm_and_si128(dFull, overOpaque()), _mm_andnot_si128(dFull, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
    return;
  }
  const __m128i s16[2] = {_mm_unpacklo_epi8(s8, zero), _mm_unpackhi_epi8(s8, zero)};
  const __m128i d16[2] = {_mm_unpacklo_epi8(d8, zero), _mm_unpackhi_epi8(d8, zero)};
  // H of the four pixels, and one division for all four: 1 / H.
  const __m128i h32 = _mm_min_epi16(_mm_add_epi32(_mm_srli_epi32(s8, 24), _mm_srli_epi32(d8, 24)), _mm_set1_epi32(255));
  const __m128 h4 = _mm_cvtepi32_ps(h32);
  // H is 0 only when the source alpha is 0: then the canvas pixel stays.
  const __m128 rcp4 = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(h4, _mm_set1_ps(1.0f)));
  const __m128 hPair[2] = {_mm_unpacklo_ps(h4, h4), _mm_unpackhi_ps(h4, h4)};
  const __m128 rPair[2] = {_mm_unpacklo_ps(rcp4, rcp4), _mm_unpackhi_ps(rcp4, rcp4)};
  // The quotient num / H is k + f with f a multiple of 1 / H, so at most
  // 1 - 1/255 below the next integer; num x fl(1 / H) is within 2^-15 of it
  // (num < 2^16, two roundings). Adding 1/512 before truncating therefore
  // lands on k for every num and H (checked over all of them).
  const __m128 nudge = _mm_set1_ps(1.0f / 512.0f);
  const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  __m128i out32[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i sw = k & 1 ? _mm_unpackhi_epi16(s16[k >> 1], zero) : _mm_unpacklo_epi16(s16[k >> 1], zero);
    const __m128i dw = k & 1 ? _mm_unpackhi_epi16(d16[k >> 1], zero) : _mm_unpacklo_epi16(d16[k >> 1], zero);
    const __m128 sf = _mm_cvtepi32_ps(sw), df = _mm_cvtepi32_ps(dw);
    const __m128 sa = _mm_shuffle_ps(sf, sf, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 h = k & 1 ? _mm_movehl_ps(hPair[k >> 1], hPair[k >> 1]) : _mm_movelh_ps(hPair[k >> 1], hPair[k >> 1]);
    const __m128 r = k & 1 ? _mm_movehl_ps(rPair[k >> 1], rPair[k >> 1]) : _mm_movelh_ps(rPair[k >> 1], rPair[k >> 1]);
    const __m128 num = _mm_add_ps(_mm_mul_ps(sf, sa), _mm_mul_ps(_mm_sub_ps(h, sa), df));
    __m128 q = _mm_add_ps(_mm_mul_ps(num, r), nudge);
    q = _mm_or_ps(_mm_and_ps(alphaLane, h), _mm_andnot_ps(alphaLane, q));
    const __m128 keep = _mm_cmpeq_ps(sa, _mm_setzero_ps());
    q = _mm_or_ps(_mm_and_ps(keep, df), _mm_andnot_ps(keep, q));
    out32[k] = _mm_cvttps_epi32(q);
  }
  const __m128i lo = _mm_packs_epi32(out32[0], out32[1]), hi = _mm_packs_epi32(out32[2], out32[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
}
#endif

void ManPicSingle::BlendRow(uint8_t* d, const uint8_t* s, int32_t n) {
  const auto& inv = Reciprocals();
  int32_t j = 0;
  // Four pixels at a time; where the source is all transparent (nothing to
  // do) or all opaque (the blend gives the source), the outside and the
  // inside of a clothing layer, there is no blend at all.
#if defined(__SSE2__)
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
  for (; j + 4 <= n; j += 4, d += 16, s += 16) {
    const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i a = _mm_and_si128(s8, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaMask)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s8);
      continue;
    }
    BlendFour(d, s);
  }
#endif
  BlendPixels(d, s, n - j, inv.data());
}

void ManPicSingle::BlendPixels(uint8_t* d, const uint8_t* s, int32_t n, const uint64_t* inv) {
  for (int32_t j = 0; j < n; ++j, d += 4, s += 4) {
    const uint32_t sa = s[3];
    if (sa == 0) continue;
    const uint32_t da = d[3];
    // Opaque source, or nothing under it: the blend gives the source pixel.
    if (sa == 255 || da == 0) {
      std::memcpy(d, s, 4);
      continue;
    }
    const uint32_t hA = std::min<uint32_t>(da + sa, 255);
    const uint64_t r = inv[hA];
    const uint32_t w = hA - sa;
    d[0] = static_cast<uint8_t>(((s[0] * sa + w * d[0]) * r) >> 32);
    d[1] = static_cast<uint8_t>(((s[1] * sa + w * d[1]) * r) >> 32);
    d[2] = static_cast<uint8_t>(((s[2] * sa + w * d[2]) * r) >> 32);
    d[3] = static_cast<uint8_t>(hA);
  }
}

bool ManPicSingle::DrawRawData(std::span<uint8_t> destRaw, int64_t aStart, int32_t aSrcWidth, int32_t aHeight,
                               int32_t frameidx, bool bPicDataOnly, bool bSingleLayer) {
  if (m_picFileHeaders.empty() || frameidx < 0 || frameidx >= static_cast<int32_t>(m_picFileHeaders.size()))
    return false;
  auto& h = m_picFileHeaders[static_cast<size_t>(frameidx)];
  if (h.picdata.empty() && !LoadManPicSingleData(frameidx)) return false;
  if (!bSingleLayer && h.picRowRuns.size() != size_t{h.NewHeight} + 1) MakeRuns(h);

  int64_t x0, top;
  if (bPicDataOnly) {
    x0 = h.AddX;
    top = h.NewHeight;
  } else {
    x0 = int64_t{m_AnmHeader.PosX} + h.XOffset;
    top = int64_t{h.NewHeight} + m_AnmHeader.PosY + h.YOffset;
  }
  const int64_t start = aStart + 4 * x0 + 4 * int64_t{aSrcWidth} * (int64_t{aHeight} - top);
  if (start < 0) Log::Error(fmt::format("DrawRawData aDesBse Error,  aDesBse:{0}", start));

  // The canvas is what both the caller's size and the buffer allow.
  int64_t canvas = static_cast<int64_t>(destRaw.size());
  if (aSrcWidth > 0 && aHeight > 0) canvas = std::min(canvas, int64_t{aSrcWidth} * aHeight * 4);
  else canvas = 0;

  const int64_t rowBytes = int64_t{h.NewWidth} * 4;
  const int64_t stride = 4 * int64_t{aSrcWidth};
  // Columns the blend visits: the canvas's right edge clips them.
  const int64_t blendCols = std::clamp<int64_t>(int64_t{aSrcWidth} - x0, 0, h.NewWidth);
  bool clipped = false;
  const uint8_t* src = h.picdata.data();
  uint8_t* dst = destRaw.data();
  for (int64_t r = 0; r < h.NewHeight; ++r, src += rowBytes) {
    const int64_t rowStart = start + r * stride;
    const int64_t want = bSingleLayer ? rowBytes : blendCols * 4;
    // [lo, hi): the bytes of this row's run that lie inside the canvas, in
    // whole pixels.
    int64_t lo = rowStart < 0 ? ((-rowStart + 3) / 4) * 4 : 0;
    int64_t hi = std::min(want, canvas - rowStart);
    if (hi < want) hi = hi <= 0 ? 0 : (hi / 4) * 4;
    if (lo > 0 || hi < want) clipped = clipped || want > 0;
    if (hi <= lo) continue;
    if (bSingleLayer) {
      std::memcpy(dst + rowStart + lo, src + lo, static_cast<size_t>(hi - lo));
      continue;
    }
    // The blend leaves the canvas under a transparent pixel and puts an
    // opaque one down as it is: only the translucent runs blend.
    const int64_t pixLo = lo / 4, pixHi = hi / 4;
    const auto* run = h.picRuns.data() + h.picRowRuns[static_cast<size_t>(r)];
    const auto* end = h.picRuns.data() + h.picRowRuns[static_cast<size_t>(r) + 1];
    for (; run != end && run->begin < pixHi; ++run) {
      const int64_t b = std::max<int64_t>(run->begin, pixLo), e = std::min<int64_t>(run->end, pixHi);
      if (b >= e) continue;
      if (run->opaque) std::memcpy(dst + rowStart + b * 4, src + b * 4, static_cast<size_t>(e - b) * 4);
      else BlendRow(dst + rowStart + b * 4, src + b * 4, static_cast<int32_t>(e - b));
    }
  }
  return !clipped;
}

}  // namespace orv
