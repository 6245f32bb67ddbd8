// SPDX-License-Identifier: MIT
// The input-file reader (orv-client --input) over arbitrary bytes: it either
// refuses the file with a message naming a line, or every step it read is
// well formed. A crash or a sanitizer report is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/InputScript.h"

using orv::engine::InputScript;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  InputScript script;
  std::string error;
  if (!InputScript::Parse(text, "fuzz", script, error)) {
    if (error.rfind("fuzz:", 0) != 0) std::abort();
    return 0;
  }
  for (const InputScript::Step& s : script.steps()) {
    if (s.x < 0 || s.x > InputScript::kMaxCoordinate || s.y < 0 || s.y > InputScript::kMaxCoordinate) std::abort();
    if (s.text.size() > InputScript::kMaxText || s.line < 1) std::abort();
    if (s.kind == InputScript::Kind::WaitFrames && (s.frames < 1 || s.frames > InputScript::kMaxFrames)) std::abort();
    (void)InputScript::Describe(s);
  }
  return 0;
}
