// SPDX-License-Identifier: MIT
// The animator controller reader over arbitrary text (it comes from bundles),
// then an animator playing what it accepted for a few steps with every
// parameter set. It must refuse bad documents with a log line, never crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Animator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::engine;
  static const bool quiet = (Log::SetConsole(false), true);
  (void)quiet;
  static Engine engine;
  auto c = AnimatorController::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!c) return 0;
  GameObject* go = GameObject::Create("Animated");
  GameObject* child = GameObject::Create("Panel");
  child->transform()->SetParent(go->transform(), false);
  auto* a = go->AddComponent<Animator>();
  a->setRuntimeAnimatorController(c);
  for (int step = 0; step < 8; ++step) {
    for (const auto& p : c->parameters) {
      a->SetBool(p.name, step % 2 == 0);
      a->SetTrigger(p.name);
      a->SetInteger(p.name, step);
      a->SetFloat(p.name, static_cast<float>(step) * 0.5f);
    }
    a->Step(0.07 * step);
  }
  engine.Destroy(go);
  engine.RunFrame();
  return 0;
}
