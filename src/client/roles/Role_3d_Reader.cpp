// SPDX-License-Identifier: MIT
#include "client/roles/Role_3d_Reader.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/Log.h"

namespace orv {

namespace {
// Parses one role picture file and blends its picture into a canvas owned by the caller. The
// overload taking bytes wraps them in a reader and passes it to the other one, which reads the
// header, works out the position and calls SetRawData. Failures are caught and logged here with
// the file name, so the caller gets no result to test. SetRawData makes its checks before the
// first write, so a refused picture leaves the canvas unchanged.
std::string FailText(const std::string& name, const std::string& what, bool opening) {
  return std::string(opening ? "Role_3d_Reader " : "") + "LoadRole2DData \"" + name + "\" Fail !! Exception : " + what;
}
}  // namespace

void Role_3d_Reader::LoadRole2DData(const std::string& aFileName, std::span<const uint8_t> aBytes,
                                    std::span<uint8_t> aRawData) {
  try {
    DataReader reader(aBytes.data(), aBytes.size());
    LoadRole2DData(aFileName, reader, aRawData);
  } catch (const std::exception& e) {
    engine::Log::Error(FailText(aFileName, e.what(), true));
  }
}

void Role_3d_Reader::LoadRole2DData(const std::string& aFileName, DataReader& r, std::span<uint8_t> aRawData) {
  try {
    // The reads must keep the file's order, as each one moves the reader on, even where the value
    // is not used.
    const int32_t posX = r.ReadInt32();
    const int32_t posY = r.ReadInt32();
    r.ReadUInt32();  // interval
    const uint8_t frames = r.ReadByte();
    if (frames == 0) return;
    const int8_t reserve1 = r.ReadSByte();
    // A nonzero value is only logged; reading goes on.
    if (reserve1 != 0) engine::Log::Error("Reserve1 too more, file:" + std::to_string(reserve1));
    if (r.ReadByte() == 0) return;
    sPicFileHeader h;
    h.PicName = r.ReadCharString(sPicFileHeader::kNameSize, false);
    h.XOffset = r.ReadInt32();
    h.YOffset = r.ReadInt32();
    h.Width = r.ReadUInt16();
    h.Height = r.ReadUInt16();
    h.SortAdd = r.ReadInt32();
    h.DrawFlag = r.ReadUInt32();
    h.ARGB = r.ReadInt32();
    h.Alpha = r.ReadByte();
    h.NewWidth = r.ReadUInt16();
    h.NewHeight = r.ReadUInt16();
    h.AddX = r.ReadUInt16();
    h.AddY = r.ReadUInt16();
    // 64-bit, because two uint16 sizes can need up to 65535 * 65535 * 4 = 17179344900 bytes.
    const int64_t need = int64_t{h.NewWidth} * h.NewHeight * 4;
    if (r.Length() - r.Position() < need)
      throw std::runtime_error("the pixels need " + std::to_string(need) + " bytes, " +
                                    std::to_string(r.Length() - r.Position()) + " remain");
    h.picdata = r.ReadBytes(static_cast<int32_t>(need));
    if (h.NewHeight == 0) return;
    // 64-bit sums: the offsets come from the file.
    const int64_t x0 = int64_t{posX} + h.XOffset + h.AddX;
    // Turns a distance from the top into a bottom row: with posY 100, AddY 5, YOffset 10 and a
    // height of 200, 620 - 315 = 305, so the picture covers rows 305 to 504.
    const int64_t r0 = cCanvasHeight - (int64_t{posY} + h.AddY + h.YOffset + h.NewHeight);
    // The range tests come first so that the casts in the call cannot change the values.
    if (x0 < INT32_MIN || x0 > INT32_MAX || r0 < INT32_MIN || r0 > INT32_MAX ||
        !SetRawData(aRawData, h, static_cast<int32_t>(x0), static_cast<int32_t>(r0), h.NewWidth, h.NewHeight))
      throw std::runtime_error("the picture (" + std::to_string(h.NewWidth) + " x " + std::to_string(h.NewHeight) +
                               " at " + std::to_string(x0) + ", " + std::to_string(r0) + ") does not fit the canvas");
  } catch (const std::exception& e) {
    engine::Log::Error(FailText(aFileName, e.what(), false));
  }
}

bool Role_3d_Reader::SetRawData(std::span<uint8_t> aRawData, const sPicFileHeader& aPicHeader, int32_t aPicX,
                                int32_t aPicY, int32_t aSrcWidth, int32_t aSrcHeight, bool) {
  // A picture is drawn whole or refused, never clipped: at column 300 a width of 84 fits and 85
  // does not.
  if (aSrcWidth < 0 || aSrcHeight < 0 || aPicX < 0 || aPicY < 0 || aPicX + int64_t{aSrcWidth} > cCanvasWidth ||
      aPicY + int64_t{aSrcHeight} > cCanvasHeight)
    return false;
  if (aRawData.size() < size_t{cCanvasWidth} * cCanvasHeight * 4) return false;
  if (aPicHeader.picdata.size() < size_t(aSrcWidth) * size_t(aSrcHeight) * 4) return false;
  const uint8_t* src = aPicHeader.picdata.data();
  for (int32_t i = 0; i < aSrcHeight; ++i) {
    uint8_t* dst = aRawData.data() + (size_t(aPicY + i) * cCanvasWidth + size_t(aPicX)) * 4;
    const uint8_t* s = src + size_t(i) * size_t(aSrcWidth) * 4;
    for (int32_t j = 0; j < aSrcWidth; ++j, s += 4, dst += 4) {
      const int a = s[3];
      // Skipping alpha 0 also keeps the division below from dividing by zero, since A is at least
      // a.
      if (a == 0) continue;
      // The weights a and A - a add up to A, so a colour cannot exceed 255. Colour 200 with alpha
      // 128 over an opaque 100 gives (200 * 128 + 127 * 100) / 255 = 150; over an empty pixel A -
      // a is 0 and the source colour stays.
      const int A = std::min(255, dst[3] + a);
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((s[c] * a + (A - a) * dst[c]) / A);
      dst[3] = static_cast<uint8_t>(A);
    }
  }
  return true;
}

}  // namespace orv
