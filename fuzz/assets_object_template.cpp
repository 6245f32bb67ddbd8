// SPDX-License-Identifier: MIT
// The object template reader over arbitrary text: parsing, then building the
// tree through the type registry. Refusals are std::exception from the
// parser; a crash, a leak or undefined behaviour while building is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orv::engine::Engine* engine = [] {
    orv::engine::Log::SetConsole(false);
    return new orv::engine::Engine();
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<orv::engine::ObjectTemplate> tpl;
  try {
    tpl = std::make_unique<orv::engine::ObjectTemplate>("fuzz", text);
  } catch (const std::exception&) {
    return 0;
  }
  if (orv::engine::GameObject* root = tpl->Instantiate()) engine->Destroy(root);
  engine->RunFrame();
  return 0;
}
