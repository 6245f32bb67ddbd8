// SPDX-License-Identifier: MIT
// UIInputField as scripts see it: Initialize(makeQuadString) and the
// property makeQuadString, a script function from an image id to its
// placeholder markup (nil: the short form stays).
#include <any>
#include <optional>
#include <stdexcept>

#include "client/ui/UIInputField.h"
#include "luabind/Class.h"
#include "luabind/State.h"

namespace {

using orv::UIInputField;
using orv::lua::Value;

void SetMaker(UIInputField& self, Value fn) {
  if (fn.isNil()) {
    self.makeQuadString = nullptr;
    self.makeQuadStringScript.reset();
    return;
  }
  if (fn.kind() != Value::Kind::Function)
    throw std::invalid_argument("UIInputField.makeQuadString takes a function, got " + fn.Describe());
  orv::engine::Handle<orv::engine::Object> owner(&self);
  self.makeQuadString = [fn, owner](const std::string& id) -> std::optional<std::string> {
    if (!owner) return std::nullopt;
    orv::lua::State* s = orv::lua::State::From(fn.ref().state());
    if (!s) return std::nullopt;
    auto r = s->CallRef(fn.ref(), {Value(id)}, true);  // an error goes to the field, which logs it
    if (!r || r->empty() || (*r)[0].kind() != Value::Kind::String) return std::nullopt;
    return (*r)[0].asString();
  };
  self.makeQuadStringScript = fn;
}

Value GetMaker(const UIInputField& self) { return self.makeQuadStringScript.has_value() ? std::any_cast<Value>(self.makeQuadStringScript) : Value(); }

}  // namespace

ORV_LUA_BINDING(UIInputField) {
  orv::lua::Class<UIInputField>("UIInputField")
      .Base<orv::engine::InputField>()
      .Doc("An input field that keeps inline image placeholders intact while the on-screen keyboard edits it.")
      .Method("Initialize", &SetMaker)
      .Doc("Sets the script function that turns an image id into its placeholder markup.", {"makeQuadString"})
      .Property("makeQuadString", &GetMaker, &SetMaker)
      .Doc("The script function from an image id to its placeholder markup.");
}
