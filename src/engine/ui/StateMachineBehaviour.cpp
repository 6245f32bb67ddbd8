// SPDX-License-Identifier: MIT
#include "engine/ui/StateMachineBehaviour.h"

#include <map>

namespace orv::engine {
namespace {
// Keeps one table from type names to makers, built on first call so that Register works whatever
// the order of static initialisation; Make looks names up in it.
std::map<std::string, StateMachineBehaviour::Maker>& Makers() {
  static std::map<std::string, StateMachineBehaviour::Maker> m;
  return m;
}
}  // namespace

void StateMachineBehaviour::Register(const std::string& typeName, Maker maker) { Makers()[typeName] = std::move(maker); }

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Make(const std::string& typeName) {
  auto it = Makers().find(typeName);
  // An empty maker also gives nullptr, since calling it would throw.
  return it == Makers().end() || !it->second ? nullptr : it->second();
}

}  // namespace orv::engine
