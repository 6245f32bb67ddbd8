// SPDX-License-Identifier: MIT
// Type-registry fields as script properties (see FieldProperties.cpp).
#pragma once

#include <string>
#include <vector>

#include "luabind/ClassInfo.h"

namespace orv::lua {

// Gives every engine class the properties of its registry fields and, when
// it names no script base, the nearest registry base with a script face.
// Called once, after the bind files have run (BindingRegistry::Describe).
void LinkRegistryTypes(const std::vector<ClassInfo*>& classes);

// The Lua type name of a field (for the annotation file and errors):
// "number", "Vector3", "Transform", "string[]", ...
std::string LuaTypeOfField(const engine::FieldInfo& field, bool element = false);

}  // namespace orv::lua
