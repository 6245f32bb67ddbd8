// SPDX-License-Identifier: MIT
// The photo server's answers from arbitrary bytes: the first byte chooses the
// reader (an upload answer, or a downloaded photo), the rest is the body.
#include <cstddef>
#include <cstdint>
#include <span>

#include "client/platform/PhotoEditor.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  const std::span<const uint8_t> body(data + 1, size - 1);
  if (data[0] & 1) {
    auto code = orv::PhotoEditor::ParseUploadAnswer(body);
    if (code && code->size() != 1) __builtin_trap();
  } else {
    auto picture = orv::PhotoEditor::DecodePhoto(body, "fuzz");
    if (picture && (picture->width() <= 0 || picture->height() <= 0)) __builtin_trap();
  }
  return 0;
}
