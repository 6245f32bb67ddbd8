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
  return true;
}

std::span<const uint8_t> ManPicSingle::FramePixels(int32_t fidx, std::vector<uint8_t>& scratch) const {
  if (fidx < 0 || fidx >= static_cast<int32_t>(m_picFileHeaders.size())) return {};
  const auto& h = m_picFileHeaders[static_cast<size_t>(fidx)];
  if (!h.picdata.empty()) return h.picdata;
  if (!Inflate(h, scratch)) return {};
  return scratch;
}

void ManPicSingle::BlendRow(uint8_t* d, const uint8_t* s, int32_t n) {
  const auto& inv = Reciprocals();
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
    if (bSingleLayer) std::memcpy(dst + rowStart + lo, src + lo, static_cast<size_t>(hi - lo));
    else BlendRow(dst + rowStart + lo, src + lo, static_cast<int32_t>((hi - lo) / 4));
  }
  return !clipped;
}

}  // namespace orv
