// SPDX-License-Identifier: MIT
// Components by type name, so that data and scripts can add components
// ("Camera", "Image", "LuaBehaviour") without knowing the C++ type.
//
// This is the name-only face of the type registry (TypeRegistry.h), kept for
// the callers that only make components: a type declared with ORV_TYPE can
// already be made by name, and that is the way to declare a new one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

class ComponentFactory {
 public:
  using Make = std::function<std::shared_ptr<Component>()>;
  // A type known by name only (no fields, base Component). A later
  // registration of the same name replaces the earlier one.
  static void Register(std::string name, Make make);
  // Lists T (and a maker) when ORV_TYPE has not already.
  template <class T>
  static void Register() {
    TypeInfo& info = TypeOf<T>();
    if (!info.make) info.make = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    TypeRegistry::Add(info);
  }
  // A new component of that type, or nullptr for an unknown name.
  static std::shared_ptr<Component> Create(std::string_view name) { return TypeRegistry::Create(name); }
  // The names of the types that can be made.
  static std::vector<std::string> Names();
};

}  // namespace orv::engine
