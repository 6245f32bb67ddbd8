// SPDX-License-Identifier: MIT
// Base of every scene thing (game objects and components) and the weak handle
// that reads as null once the thing has been destroyed.
//
// Ownership: the engine owns every GameObject and a GameObject owns its
// components (shared_ptr). Code that keeps an object across frames keeps a
// Handle<T>; a raw pointer is fine within one call. Destruction is deferred to
// the end of the frame (Engine::Destroy); from the moment an object is
// destroyed every Handle to it reads as null, in C++ and in Lua alike.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orv::engine {

struct TypeInfo;

class Object : public std::enable_shared_from_this<Object> {
 public:
  static constexpr std::string_view kTypeName = "Object";

  Object();
  Object(const Object& other);  // copies the name only; a copy is a new object
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return name_; }
  virtual void setName(std::string name) { name_ = std::move(name); }
  int GetInstanceID() const { return id_; }
  // The object's entry in the type registry (TypeRegistry.h): its dynamic
  // type's name, base and fields.
  virtual const TypeInfo& Type() const;
  // Engine objects alive in the process (scene objects, components, assets,
  // bundles): what a restart must bring back to its starting figure.
  static int LiveCount();

  // True once the engine has carried out the destruction.
  bool IsDestroyed() const { return destroyed_; }
  // True from the moment Destroy was asked for (the object still works until
  // the end of the frame).
  bool IsDestroyPending() const { return destroyPending_; }

 protected:
  friend class Engine;
  friend class GameObject;
  // Called once when the engine destroys an object that is neither a game
  // object nor a component (textures, sprites, materials): drop what it holds.
  virtual void ReleaseResources() {}
  std::string name_;
  bool destroyed_ = false;
  bool destroyPending_ = false;

 private:
  int id_;
};

// A weak reference to an engine object. Reads as null once the object is
// destroyed (or was never set).
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {  // NOLINT: handles convert from pointers implicitly
    if (object) ptr_ = std::static_pointer_cast<T>(object->shared_from_this());
  }
  Handle(const std::shared_ptr<T>& object) : ptr_(object) {}

  T* get() const {
    auto p = ptr_.lock();
    if (!p || p->IsDestroyed()) return nullptr;
    return p.get();
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  std::shared_ptr<T> lock() const {
    auto p = ptr_.lock();
    return p && !p->IsDestroyed() ? p : nullptr;
  }
  void reset() { ptr_.reset(); }
  // True once the object is gone from memory (a cheaper test than get(),
  // which also sees a destroyed object that is still held).
  bool expired() const { return ptr_.expired(); }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace orv::engine
