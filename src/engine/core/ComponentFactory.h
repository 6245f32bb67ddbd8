// SPDX-License-Identifier: MIT
// Component types by name, so that data and scripts can add components
// ("Camera", "Image", "LuaBehaviour") without knowing the C++ type. Each
// type is registered where its script face is declared (the binding layer for
// the engine's types, bind_*.cpp for the client's).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace orv::engine {

class ComponentFactory {
 public:
  using Make = std::function<std::shared_ptr<Component>()>;
  // A later registration of the same name replaces the earlier one.
  static void Register(std::string name, Make make);
  template <class T>
  static void Register() {
    Register(std::string(T::kTypeName), [] { return std::make_shared<T>(); });
  }
  // A new component of that type, or nullptr for an unknown name.
  static std::shared_ptr<Component> Create(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace orv::engine
