// SPDX-License-Identifier: MIT
// UIDropdown as scripts see it: value (writing notifies), captionText,
// AddOption, AddSpriteOption, AddListener (a function already added is
// ignored). A listener's error is raised to whoever wrote the value.
#include <stdexcept>

#include "client/ui/UIDropdown.h"
#include "engine/gfx/Sprite.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {

using orv::UIDropdown;
using orv::lua::Callback;
using orv::lua::Value;

void AddListener(UIDropdown& self, Value fn) {
  if (fn.kind() != Value::Kind::Function)
    throw std::invalid_argument("UIDropdown.AddListener takes a function, got " + fn.Describe());
  Callback cb(fn.ref());
  cb.SetOwner(&self);
  self.AddListener([cb](int v) { cb.Call({Value(v)}); }, fn.identity());
}

}  // namespace

ORV_LUA_BINDING(UIDropdown) {
  orv::lua::Class<UIDropdown>("UIDropdown")
      .Base<orv::engine::Dropdown>()
      .Doc("A dropdown whose script listeners hear every value written and every close of its option list.")
      .Property("value", &UIDropdown::value, &UIDropdown::setValue)
      .Doc("The chosen option's index; writing it notifies every listener.")
      .Property("captionText", &UIDropdown::captionTextString)
      .Doc("The caption's current text.")
      .Method("AddOption", &UIDropdown::AddOption)
      .Doc("Adds a text option.", {"option"})
      .Method("AddSpriteOption", &UIDropdown::AddSpriteOption)
      .Doc("Adds a picture option.", {"option"})
      .Method("AddListener", &AddListener)
      .Doc("Adds a script function called with the value; the same function twice is kept once.", {"luaFunction"});
}
