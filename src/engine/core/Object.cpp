// SPDX-License-Identifier: MIT
#include "engine/core/Object.h"

#include "engine/core/TypeInfo.h"

namespace orv::engine {

namespace {
// Numbers objects and counts the living ones with atomics, so threads can share both counters.
std::atomic<int> g_nextId{1};
std::atomic<int> g_live{0};
}  // namespace

Object::Object() : id_(g_nextId.fetch_add(1)) { g_live.fetch_add(1); }
// The default-constructed base keeps the copy from sharing the original's ownership; destruction
// flags start out false.
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), name_(other.name_), id_(g_nextId.fetch_add(1)) {
  g_live.fetch_add(1);
}
Object::~Object() { g_live.fetch_sub(1); }

int Object::LiveCount() { return g_live.load(); }

const TypeInfo& Object::Type() const { return TypeOf<Object>(); }

}  // namespace orv::engine
