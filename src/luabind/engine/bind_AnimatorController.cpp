// SPDX-License-Identifier: MIT
// AnimatorController as scripts see it: read from a JSON text asset, then
// given to an animator (runtimeAnimatorController, LuaHelper.SetAnimator).
#include "engine/assets/TextAsset.h"
#include "engine/ui/AnimatorController.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

ORV_ENGINE_BINDING(AnimatorController) {
  Class<engine::AnimatorController>("AnimatorController")
      .Doc("What an animator plays, read from a JSON text asset.")
      .Base<engine::Object>()
      .Static("FromText", +[](engine::TextAsset* text) -> std::shared_ptr<engine::AnimatorController> {
        if (!text) return nullptr;
        return engine::AnimatorController::FromJson(text->text(), text->name());
      })
      .Doc("Reads a controller from a text asset; nil (and an error line) when it is not valid.", {"textAsset"});
}

}  // namespace orv::lua
