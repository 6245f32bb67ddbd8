// SPDX-License-Identifier: MIT
#include "engine/core/ComponentFactory.h"

#include <deque>
#include <mutex>

namespace orv::engine {

void ComponentFactory::Register(std::string name, Make make) {
  // Entries live for the whole process (the registry keeps pointers).
  static std::mutex mutex;
  static std::deque<TypeInfo> named;
  std::lock_guard lock(mutex);
  TypeInfo& info = named.emplace_back();
  info.name = std::move(name);
  info.base = &TypeOfComponent();
  info.make = std::move(make);
  TypeRegistry::Add(info);
}

std::vector<std::string> ComponentFactory::Names() {
  std::vector<std::string> out;
  for (const TypeInfo* t : TypeRegistry::Types())
    if (t->make) out.push_back(t->name);
  return out;
}

}  // namespace orv::engine
