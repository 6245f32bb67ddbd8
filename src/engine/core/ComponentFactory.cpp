// SPDX-License-Identifier: MIT
#include "engine/core/ComponentFactory.h"

#include <algorithm>
#include <map>
#include <mutex>


namespace orv::engine {

namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, ComponentFactory::Make, std::less<>> makers;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

void ComponentFactory::Register(std::string name, Make make) {
  std::lock_guard lock(R().mutex);
  R().makers[std::move(name)] = std::move(make);
}

std::shared_ptr<Component> ComponentFactory::Create(std::string_view name) {
  Make make;
  {
    std::lock_guard lock(R().mutex);
    auto it = R().makers.find(name);
    if (it == R().makers.end()) return nullptr;
    make = it->second;
  }
  return make();
}

std::vector<std::string> ComponentFactory::Names() {
  std::lock_guard lock(R().mutex);
  std::vector<std::string> out;
  for (const auto& [n, m] : R().makers) out.push_back(n);
  return out;
}

}  // namespace orv::engine
