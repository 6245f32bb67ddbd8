// SPDX-License-Identifier: MIT
#include "engine/gfx/SortingLayer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace orv::engine {

namespace {
// Keeps one shared table of sorting layers, where an id is an index into names and order lists the
// ids from back to front. Inserting appends to names but may put the id anywhere in order, so ids
// already handed out stay good while positions shift. Sorting values are found by searching order
// and counting from id 0.
struct Layers {
  std::vector<std::string> names{"Default"};  // by id
  std::vector<int> order{0};                  // ids from back to front
  unsigned version = 1;
};
Layers& L() {
  static Layers layers;
  return layers;
}
constexpr int kMaxLayers = 256;
}  // namespace

int SortingLayer::Insert(const std::string& name, int position) {
  Layers& l = L();
  // A known name returns before position is used, so the layer does not move and version stays the
  // same.
  if (int id = NameToID(name); id >= 0) return id;
  if (static_cast<int>(l.names.size()) >= kMaxLayers || name.empty()) {
    Log::Error("SortingLayer: cannot add \"" + name + "\"");
    return 0;
  }
  const int id = static_cast<int>(l.names.size());
  l.names.push_back(name);
  // Out-of-range positions are pulled in: -5 becomes 0, the furthest back, and one past the end
  // appends.
  position = std::clamp(position, 0, static_cast<int>(l.order.size()));
  l.order.insert(l.order.begin() + position, id);
  ++l.version;
  return id;
}

void SortingLayer::ResetClassStateForTests() {
  Layers& l = L();
  // Taken before the table is replaced, since a fresh one starts at version 1 and could match a
  // number a reader has already seen.
  const unsigned next = l.version + 1;
  l = Layers{};
  l.version = next;
}

int SortingLayer::Add(const std::string& name) { return Insert(name, static_cast<int>(L().order.size())); }

int SortingLayer::NameToID(std::string_view name) {
  const auto& n = L().names;
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  return -1;
}

std::string SortingLayer::IDToName(int id) { return IsValid(id) ? L().names[id] : std::string(); }

bool SortingLayer::IsValid(int id) { return id >= 0 && id < static_cast<int>(L().names.size()); }

int SortingLayer::GetLayerValueFromID(int id) {
  const auto& o = L().order;
  const auto it = std::find(o.begin(), o.end(), id);
  // An unknown id, or the -1 of an unknown name, gets the same value as "Default".
  if (it == o.end()) return 0;
  const auto def = std::find(o.begin(), o.end(), 0);
  // With order {2, 0, 1}, id 2 gives 0 - 1 = -1, id 0 gives 0 and id 1 gives 2 - 1 = 1.
  return static_cast<int>(it - o.begin()) - static_cast<int>(def - o.begin());
}

int SortingLayer::GetLayerValueFromName(std::string_view name) { return GetLayerValueFromID(NameToID(name)); }

std::vector<std::string> SortingLayer::Names() {
  std::vector<std::string> out;
  for (int id : L().order) out.push_back(L().names[id]);
  return out;
}

unsigned SortingLayer::version() { return L().version; }

}  // namespace orv::engine
