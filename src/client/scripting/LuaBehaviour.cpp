// SPDX-License-Identifier: MIT
#include "client/scripting/LuaBehaviour.h"

#include "client/scripting/Lua.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace orv {

namespace {
// Forwards component events to the script module derived from the object's name; OnClick,
// OnClickEvent, Start and Awake all pass through DoFunction, which builds the module name and
// hands over to Lua. ReplaceAll supports the naming: it resumes after the inserted text, so a
// replacement is not scanned again and the loop ends even if it contains the searched text.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
}
}  // namespace

std::string LuaBehaviour::ModuleName(const std::string& objectName) {
  std::string name = objectName;
  ReplaceAll(name, "UI_", "UI");
  ReplaceAll(name, "(Clone)", "");
  return name;
}

void LuaBehaviour::Awake() { DoFunction("Awake", {lua::Value(gameObject())}); }

void LuaBehaviour::Start() {
  // The fields are set before the script's Start is called. Without a built state this step is
  // skipped, since SetTableField is called on luaState directly.
  if (Lua::initialized && Lua::luaState && gameObject()) {
    const std::string& own = gameObject()->name();
    Lua::luaState->SetTableField(own, "transform", lua::Value(static_cast<engine::Object*>(transform())));
    Lua::luaState->SetTableField(own, "gameObject", lua::Value(static_cast<engine::Object*>(gameObject())));
  }
  DoFunction("Start");
}

void LuaBehaviour::OnClick() { DoFunction("OnClick"); }

// Reaches the same script function as OnClick, but with the object as its argument.
void LuaBehaviour::OnClickEvent(engine::GameObject* go) { DoFunction("OnClick", {lua::Value(go)}); }

void LuaBehaviour::DoFunction(const std::string& func, const lua::Args& args) {
  if (!gameObject()) return;
  Lua::DoFunction(ModuleName(gameObject()->name()), func, args);
}

// An empty optional also means the component has no game object.
std::optional<lua::Args> LuaBehaviour::LazyDoFunction(const std::string& func, const lua::Args& args) {
  if (!gameObject()) return std::nullopt;
  return Lua::LazyDoFunction(ModuleName(gameObject()->name()), func, args);
}

ORV_TYPE(LuaBehaviour, engine::Component) {}

}  // namespace orv
