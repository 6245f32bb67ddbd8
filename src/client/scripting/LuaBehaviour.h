// SPDX-License-Identifier: MIT
// Gives a scene object (typically a UI window) its own script module. The
// module name comes from the object's name, taken at every call: each "UI_"
// becomes "UI" and each "(Clone)" is removed ("UI_Login(Clone)" -> "UILogin").
// Calls go through Lua::DoFunction, so nothing happens before the host is
// initialised and a missing function is ignored; script errors propagate to
// the engine's handler of the call (which logs them).
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "luabind/Value.h"

namespace orv {

class LuaBehaviour : public engine::Component {
  ORV_COMPONENT(LuaBehaviour)

 public:
  // The module name for an object name.
  static std::string ModuleName(const std::string& objectName);

  void Awake() override;  // module "Awake"(gameObject)
  // Sets "transform" and "gameObject" in the global table named by the
  // object's own name, then calls module "Start"().
  void Start() override;
  void OnClick();                          // module "OnClick"()
  void OnClickEvent(engine::GameObject* go);  // module "OnClick"(go)

  void DoFunction(const std::string& func, const lua::Args& args = {});
  std::optional<lua::Args> LazyDoFunction(const std::string& func, const lua::Args& args = {});

};

}  // namespace orv
