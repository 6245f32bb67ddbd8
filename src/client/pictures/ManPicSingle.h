// SPDX-License-Identifier: MIT
// One animation block of a picture file: its header, one picture header per
// frame, and the frames' pixels once they have been inflated.
//
// Every count, size and offset read from the file is checked against the
// file before it is used: a frame whose compressed data runs past the end of
// the file ends the parsing of its animation, a frame whose stated sizes do
// not agree (PicRunLenSize below NewWidth x NewHeight x 4, or more than zlib
// can make of ZPicSize bytes), or whose data does not inflate to exactly
// PicRunLenSize bytes, is never drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "client/pictures/sPicFileHeader.h"

namespace orv {

class DataReader;

class ManPicSingle {
 public:
  ManPicSingle() = default;
  ~ManPicSingle();
  ManPicSingle(const ManPicSingle&) = delete;
  ManPicSingle& operator=(const ManPicSingle&) = delete;

  sAnmHeader m_AnmHeader;
  std::vector<sPicFileHeader> m_picFileHeaders;  // one per frame
  std::shared_ptr<DataReader> m_Reader;          // the open file, shared by the file's animations

  // Parses this block at the reader's position and leaves it behind the
  // block. False when the block's own header is cut short (the caller then
  // stops); a bad frame only ends this block's frames (the rest stay zero).
  bool LoadManPicSingleHead(DataReader& br);
  // Reads and inflates frame fidx's pixels into its picdata (kept until the
  // file is cleared). False on a read or inflate error, or sizes that do not
  // agree; nothing is cached then.
  bool LoadManPicSingleData(int32_t fidx);
  // Frame fidx's pixels: the cached ones, or (when not cached) inflated into
  // `scratch` without caching. Empty span on failure.
  std::span<const uint8_t> FramePixels(int32_t fidx, std::vector<uint8_t>& scratch) const;

  // Draws frame `frameidx` into a canvas of aSrcWidth x aHeight pixels of 4
  // bytes, based at byte aStart of destRaw (see ManPicFile::SetRawToTexture).
  // Bytes that would fall outside destRaw or the canvas are not written, and
  // the draw then answers false.
  bool DrawRawData(std::span<uint8_t> destRaw, int64_t aStart, int32_t aSrcWidth, int32_t aHeight, int32_t frameidx,
                   bool bPicDataOnly, bool bSingleLayer);

  // Values of the block and of its frame 0 (0 without frames).
  int32_t piccount() const { return m_AnmHeader.FrameCount; }
  int32_t PosX() const { return m_AnmHeader.PosX; }
  int32_t PosY() const { return m_AnmHeader.PosY; }
  int32_t XOffset() const { return first() ? first()->XOffset : 0; }
  int32_t YOffset() const { return first() ? first()->YOffset : 0; }
  int32_t PicWidth() const { return first() ? first()->Width : 0; }
  int32_t PicHeight() const { return first() ? first()->Height : 0; }
  int32_t NewHeight() const { return first() ? first()->NewHeight : 0; }
  uint32_t DrawFlag() const { return first() ? first()->DrawFlag : 0; }
  const std::vector<sPicFileHeader>& PicFileHeaders() const { return m_picFileHeaders; }

  // Blends one row of n source pixels over n canvas pixels (both R, G, B, A):
  // H = min(D.A + S.A, 255), c = (S.c S.A + (H - S.A) D.c) / H truncated,
  // A = H; a transparent source pixel leaves the canvas pixel.
  static void BlendRow(uint8_t* dst, const uint8_t* src, int32_t n);
  // The same rule pixel by pixel; inv[h] = ceil(2^32 / h).
  static void BlendPixels(uint8_t* dst, const uint8_t* src, int32_t n, const uint64_t* inv);

 private:
  const sPicFileHeader* first() const { return m_picFileHeaders.empty() ? nullptr : &m_picFileHeaders[0]; }
  // True when the header's stated sizes agree with each other and the file.
  bool SizesAgree(const sPicFileHeader& h) const;
  bool Inflate(const sPicFileHeader& h, std::vector<uint8_t>& out) const;
  // Cuts h.picdata's rows into h.picRuns.
  static void MakeRuns(sPicFileHeader& h);
};

}  // namespace orv
