// SPDX-License-Identifier: MIT
// A picture file from arbitrary bytes: open it, then draw every frame of
// every (action, direction) into a canvas, copied and blended, placed by the
// animation's offsets and by the frame's own, at a base offset taken from the
// data; pack the frames' rectangles with the free-rectangle packer; and
// build the file's atlas sprites.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/pictures/ManPicFile.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  auto f = std::make_shared<orv::ManPicFile>();
  f->m_FileName = "fuzz";
  if (!f->OpenBytes(std::vector<uint8_t>(data, data + size))) return 0;
  static std::vector<uint8_t> canvas(256 * 256 * 4);
  int64_t base = size > 4 ? static_cast<int64_t>(static_cast<int8_t>(data[size - 1])) * 1021 - 65280 : -65280;
  std::vector<orv::engine::Rect> free = {{0, 0, 512, 512}};
  for (int act = 0; act < orv::sManHeader::kActions; ++act)
    for (int dir = 0; dir < orv::sManHeader::kDirections; ++dir) {
      const int frames = f->GetFrameCount(act, dir);
      for (int i = 0; i <= frames; ++i) {
        (void)f->SetRawToTexture(canvas, base, 256, 256, act, dir, i, false, i == 0);
        (void)f->SetRawToTexture(canvas, base, 256, 256, act, dir, i, true, false);
        int32_t next = i;
        (void)f->NextFrameIdx(act, dir, next);
      }
      if (auto* a = f->Animation(act, dir))
        for (const auto& h : a->PicFileHeaders()) {
          orv::engine::Rect r{0, 0, static_cast<float>(h.NewWidth + 2), static_cast<float>(h.NewHeight + 2)};
          if (!orv::ManPicFile::GetRect(free, r)) free = {{0, 0, 512, 512}};
        }
    }
  f->LoadAllAsSprite(false, false);
  return 0;
}
