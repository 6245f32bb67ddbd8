// SPDX-License-Identifier: MIT
// Class<T>: exposes a native class to scripts under a name.
//
//   ORV_LUA_BINDING(OrvConfig) {
//     lua::Class<OrvConfig>("OrvConfig")
//         .Constructor<>()
//         .StaticProperty("Instance", &OrvConfig::Instance)
//         .Property("OriginalJson", &OrvConfig::OriginalJson)
//         .Method("Get", &OrvConfig::Get)                 // overloads: call Method again
//         .Static("Parse", &OrvConfig::Parse)
//         .Constant("MAX", 10)
//         .Enum<OrvConfig::Kind>("Kind", {{"A", OrvConfig::Kind::A}});
//   }
//
// Methods take member function pointers or plain functions whose first
// parameter is T& / T* (for extra script-side helpers). Overloads of one name
// are chosen by argument count, then by argument types, in the order given.
//
// The boundary rules every generated function keeps: arguments are checked
// first (luaL_check*, nothing native alive), the native call runs inside one
// helper that catches C++ exceptions, and the Lua error is raised only after
// the catch block has been left; then results are pushed.
//
// Templates stay thin: each generated thunk converts arguments and calls; the
// tables, dispatch and object handling are in Class.cpp.
#pragma once

#include <cassert>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/TypeInfo.h"
#include "luabind/BindingRegistry.h"
#include "luabind/ClassInfo.h"
#include "luabind/Stack.h"

namespace orv::lua {

namespace detail {

// Copies the exception text onto the stack; the caller raises it once the
// catch block is behind it (raising from inside a catch block would longjmp
// over the exception object's destructor).
void PushExceptionMessage(lua_State* L, const std::exception* e);

template <class... A, size_t... I>
void CheckArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
  (Stack<StackType<A>>::Check(L, first + static_cast<int>(I)), ...);
}
template <class... A, size_t... I>
bool MatchArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
  return (Stack<StackType<A>>::Is(L, first + static_cast<int>(I)) && ...);
}
template <class... A>
bool Match(lua_State* L, int first) {
  return MatchArgs<A...>(L, first, std::index_sequence_for<A...>{});
}

// Checks the arguments, runs fn(converted args...) and pushes its result.
template <class R, class... A, class Fn, size_t... I>
int InvokeImpl(lua_State* L, [[maybe_unused]] int first, Fn& fn, std::index_sequence<I...> seq) {
  CheckArgs<A...>(L, first, seq);
  // Stack guard (debug builds): the call leaves exactly what it says it pushed.
  [[maybe_unused]] const int top = lua_gettop(L);
  bool failed = false;
  int pushed = 0;
  {
    std::optional<std::conditional_t<std::is_void_v<R>, int, StackType<R>>> result;
    try {
      if constexpr (std::is_void_v<R>) {
        fn(Stack<StackType<A>>::Get(L, first + static_cast<int>(I))...);
      } else {
        result.emplace(fn(Stack<StackType<A>>::Get(L, first + static_cast<int>(I))...));
      }
    } catch (const std::exception& e) {
      failed = true;
      PushExceptionMessage(L, &e);
    } catch (...) {
      failed = true;
      PushExceptionMessage(L, nullptr);
    }
    if (!failed) {
      if constexpr (!std::is_void_v<R>) pushed = Stack<StackType<R>>::Push(L, *result);
    }
  }
  if (failed) return lua_error(L);
  assert(lua_gettop(L) == top + pushed && "a binding pushed a different number of values than it reported");
  return pushed;
}
template <class R, class... A, class Fn>
int Invoke(lua_State* L, int first, Fn& fn) {
  return InvokeImpl<R, A...>(L, first, fn, std::index_sequence_for<A...>{});
}

template <class T>
T* Self(lua_State* L) {
  return static_cast<T*>(CheckObject(L, 1, &ClassOf<T>()));
}

template <class... A>
std::vector<TypeNameFn> ParamNames() {
  return {&Stack<StackType<A>>::Name...};
}
template <class R>
TypeNameFn ReturnName() {
  if constexpr (std::is_void_v<R>) return nullptr;
  else return &Stack<StackType<R>>::Name;
}
inline const char* NumberName() { return "number"; }
inline const char* StringName() { return "string"; }

// Methods: member pointers, and plain functions taking the object first.
template <class T, class F>
struct Method;
template <class T, class C, class R, class... A>
struct Method<T, R (C::*)(A...)> {
  using F = R (C::*)(A...);
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    T* self = Self<T>(L);
    auto fn = [self, f](StackType<A>... a) -> R { return (self->*f)(std::forward<StackType<A>>(a)...); };
    return Invoke<R, A...>(L, 2, fn);
  }
  static constexpr int arity = sizeof...(A);
  static bool Matches(lua_State* L, int first) { return Match<A...>(L, first); }
  static std::vector<TypeNameFn> Params() { return ParamNames<A...>(); }
  static TypeNameFn Returns() { return ReturnName<R>(); }
};
template <class T, class C, class R, class... A>
struct Method<T, R (C::*)(A...) const> {
  using F = R (C::*)(A...) const;
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    T* self = Self<T>(L);
    auto fn = [self, f](StackType<A>... a) -> R { return (self->*f)(std::forward<StackType<A>>(a)...); };
    return Invoke<R, A...>(L, 2, fn);
  }
  static constexpr int arity = sizeof...(A);
  static bool Matches(lua_State* L, int first) { return Match<A...>(L, first); }
  static std::vector<TypeNameFn> Params() { return ParamNames<A...>(); }
  static TypeNameFn Returns() { return ReturnName<R>(); }
};
template <class T, class S, class R, class... A>
struct Method<T, R (*)(S, A...)> {
  using F = R (*)(S, A...);
  static_assert(std::is_same_v<std::decay_t<std::remove_pointer_t<S>>, T> ||
                    std::is_base_of_v<std::decay_t<std::remove_pointer_t<std::remove_reference_t<S>>>, T>,
                "a function used as a method takes the object first");
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    T* self = Self<T>(L);
    auto fn = [self, f](StackType<A>... a) -> R {
      if constexpr (std::is_pointer_v<S>) return f(self, std::forward<StackType<A>>(a)...);
      else return f(*self, std::forward<StackType<A>>(a)...);
    };
    return Invoke<R, A...>(L, 2, fn);
  }
  static constexpr int arity = sizeof...(A);
  static bool Matches(lua_State* L, int first) { return Match<A...>(L, first); }
  static std::vector<TypeNameFn> Params() { return ParamNames<A...>(); }
  static TypeNameFn Returns() { return ReturnName<R>(); }
};

// Class-wide functions.
template <class F>
struct Function;
template <class R, class... A>
struct Function<R (*)(A...)> {
  using F = R (*)(A...);
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    auto fn = [f](StackType<A>... a) -> R { return f(std::forward<StackType<A>>(a)...); };
    return Invoke<R, A...>(L, 1, fn);
  }
  static constexpr int arity = sizeof...(A);
  static bool Matches(lua_State* L, int first) { return Match<A...>(L, first); }
  static std::vector<TypeNameFn> Params() { return ParamNames<A...>(); }
  static TypeNameFn Returns() { return ReturnName<R>(); }
};

template <class T, class... A>
struct Constructor {
  static int Call(lua_State* L, const void*) {
    auto fn = [](StackType<A>... a) -> std::shared_ptr<T> {
      return std::make_shared<T>(std::forward<StackType<A>>(a)...);
    };
    return Invoke<std::shared_ptr<T>, A...>(L, 1, fn);
  }
  static bool Matches(lua_State* L, int first) { return Match<A...>(L, first); }
};

template <class Impl, class F>
Overload MakeOverload(F f) {
  Overload o;
  o.call = &Impl::Call;
  o.data = std::make_shared<const F>(f);
  o.arity = Impl::arity;
  o.match = &Impl::Matches;
  o.params = Impl::Params();
  o.returns = Impl::Returns();
  return o;
}

// Properties.
// Data members go through Invoke like methods, so a copy or assignment that
// throws becomes a script error raised outside the catch block.
template <class T, class M>
struct Field {
  using P = M T::*;
  static int Get(lua_State* L, const void* data) {
    T* self = Self<T>(L);
    const P field = *static_cast<const P*>(data);
    auto fn = [self, field]() -> StackType<M> { return self->*field; };
    return Invoke<StackType<M>>(L, 2, fn);
  }
  static int Set(lua_State* L, const void* data) {
    T* self = Self<T>(L);
    const P field = *static_cast<const P*>(data);
    auto fn = [self, field](StackType<M> v) { self->*field = std::move(v); };
    return Invoke<void, M>(L, 3, fn);
  }
};
template <class T, class G>
struct Getter;
template <class T, class C, class R>
struct Getter<T, R (C::*)() const> {
  using F = R (C::*)() const;
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    T* self = Self<T>(L);
    auto fn = [self, f]() -> R { return (self->*f)(); };
    return Invoke<R>(L, 2, fn);
  }
  using Type = R;
};
template <class T, class S, class R>
struct Getter<T, R (*)(S)> {
  using F = R (*)(S);
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    T* self = Self<T>(L);
    auto fn = [self, f]() -> R {
      if constexpr (std::is_pointer_v<S>) return f(self);
      else return f(*self);
    };
    return Invoke<R>(L, 2, fn);
  }
  using Type = R;
};
template <class T, class S>
struct Setter;
template <class T, class S, class R, class V>
struct Setter<T, R (*)(S, V)> {
  using F = R (*)(S, V);
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    T* self = Self<T>(L);
    auto fn = [self, f](StackType<V> v) {
      if constexpr (std::is_pointer_v<S>) f(self, std::forward<StackType<V>>(v));
      else f(*self, std::forward<StackType<V>>(v));
    };
    return Invoke<void, V>(L, 3, fn);
  }
};
template <class T, class C, class R, class V>
struct Setter<T, R (C::*)(V)> {
  using F = R (C::*)(V);
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    T* self = Self<T>(L);
    auto fn = [self, f](StackType<V> v) { (self->*f)(std::forward<StackType<V>>(v)); };
    return Invoke<void, V>(L, 3, fn);
  }
};
template <class G>
struct StaticGetter;
template <class R>
struct StaticGetter<R (*)()> {
  using F = R (*)();
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    return Invoke<R>(L, 1, f);
  }
  using Type = R;
};
template <class S>
struct StaticSetter;
template <class R, class V>
struct StaticSetter<R (*)(V)> {
  using F = R (*)(V);
  static int Call(lua_State* L, const void* data) {
    F f = *static_cast<const F*>(data);
    auto fn = [f](StackType<V> v) { f(std::forward<StackType<V>>(v)); };
    return Invoke<void, V>(L, 3, fn);
  }
};
template <class V>
struct StaticVariable {
  static int Get(lua_State* L, const void* data) { return Stack<StackType<V>>::Push(L, **static_cast<V* const*>(data)); }
  static int Set(lua_State* L, const void* data) {
    Stack<StackType<V>>::Check(L, 3);
    **static_cast<V* const*>(data) = Stack<StackType<V>>::Get(L, 3);
    return 0;
  }
};

template <class B, class D>
void* UpCast(void* p) {
  return static_cast<B*>(static_cast<D*>(p));
}
template <class T>
void* FromObject(engine::Object* o) {
  return static_cast<T*>(o);
}

}  // namespace detail

template <class T>
class Class {
 public:
  // `name` is what scripts see ("Transform", "Event_Data.EventEntity").
  explicit Class(const std::string& name) : info_(ClassOf<T>()) {
    info_.name = name;
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      info_.engineObject = true;
      info_.fromObject = &detail::FromObject<T>;
      // The description is kept on the registry entry, so pushing an object
      // finds its class from the object's type without a name lookup.
      info_.type = &engine::TypeOf<T>();
      engine::TypeOf<T>().scriptClass = &info_;
    }
    BindingRegistry::AddClass(&info_);
  }

  template <class B>
  Class& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = &ClassOf<B>();
    info_.toBase = &detail::UpCast<B, T>;
    return *this;
  }

  // A constructor: scripts call `Name(...)` or `Name.New(...)`. Engine
  // objects have none: one made by a script would belong to no object and no
  // engine (components come from AddComponent, objects from GameObject.New).
  template <class... A>
  Class& Constructor() {
    static_assert(!std::is_base_of_v<engine::Object, T>,
                  "engine objects are not constructed by scripts; expose a static factory instead");
    Overload o;
    o.call = &detail::Constructor<T, A...>::Call;
    o.arity = sizeof...(A);
    o.match = &detail::Constructor<T, A...>::Matches;
    o.params = detail::ParamNames<A...>();
    o.returns = &Stack<std::shared_ptr<T>>::Name;
    info_.constructors.push_back(std::move(o));
    last_ = Last{kConstructors, static_cast<int>(info_.constructors.size()) - 1};
    return *this;
  }

  template <class F>
  Class& Method(const std::string& name, F f) {
    auto& overloads = Add(Member::Kind::Method, name).overloads;
    overloads.push_back(detail::MakeOverload<detail::Method<T, F>>(f));
    last_.overload = static_cast<int>(overloads.size()) - 1;
    return *this;
  }

  template <class F>
  Class& Static(const std::string& name, F f) {
    auto& overloads = Add(Member::Kind::Static, name).overloads;
    overloads.push_back(detail::MakeOverload<detail::Function<F>>(f));
    last_.overload = static_cast<int>(overloads.size()) - 1;
    return *this;
  }

  // A data member, read and write.
  template <class M>
    requires(!std::is_function_v<M>)
  Class& Property(const std::string& name, M T::*field) {
    Member& m = Add(Member::Kind::Property, name);
    m.get = &detail::Field<T, M>::Get;
    m.set = &detail::Field<T, M>::Set;
    m.getData = m.setData = std::make_shared<M T::* const>(field);
    m.type = &Stack<StackType<M>>::Name;
    return *this;
  }
  // A read-only property through a const getter.
  template <class G>
  Class& Property(const std::string& name, G getter) {
    Member& m = Add(Member::Kind::Property, name);
    m.get = &detail::Getter<T, G>::Call;
    m.getData = std::make_shared<const G>(getter);
    m.type = &Stack<StackType<typename detail::Getter<T, G>::Type>>::Name;
    return *this;
  }
  // A read-write property through a getter and a setter.
  template <class G, class S>
  Class& Property(const std::string& name, G getter, S setter) {
    Property(name, getter);
    Member& m = Add(Member::Kind::Property, name);
    m.set = &detail::Setter<T, S>::Call;
    m.setData = std::make_shared<const S>(setter);
    return *this;
  }

  // A class-wide property through a getter (and a setter).
  template <class G>
  Class& StaticProperty(const std::string& name, G getter) {
    Member& m = Add(Member::Kind::StaticProperty, name);
    m.get = &detail::StaticGetter<G>::Call;
    m.getData = std::make_shared<const G>(getter);
    m.type = &Stack<StackType<typename detail::StaticGetter<G>::Type>>::Name;
    return *this;
  }
  template <class G, class S>
  Class& StaticProperty(const std::string& name, G getter, S setter) {
    StaticProperty(name, getter);
    Member& m = Add(Member::Kind::StaticProperty, name);
    m.set = &detail::StaticSetter<S>::Call;
    m.setData = std::make_shared<const S>(setter);
    return *this;
  }
  // A class-wide variable, read and write (or read only for a const one).
  template <class V>
  Class& StaticVariable(const std::string& name, V* variable) {
    Member& m = Add(Member::Kind::StaticProperty, name);
    using W = std::remove_const_t<V>;
    m.get = &detail::StaticVariable<W>::Get;
    m.getData = std::make_shared<W* const>(const_cast<W*>(variable));
    if constexpr (!std::is_const_v<V>) {
      m.set = &detail::StaticVariable<W>::Set;
      m.setData = m.getData;
    }
    m.type = &Stack<StackType<W>>::Name;
    return *this;
  }

  Class& Constant(const std::string& name, double value) {
    Member& m = Add(Member::Kind::Constant, name);
    m.number = value;
    m.type = &detail::NumberName;
    return *this;
  }
  Class& Constant(const std::string& name, const std::string& value) {
    Member& m = Add(Member::Kind::Constant, name);
    m.constantIsString = true;
    m.text = value;
    m.type = &detail::StringName;
    return *this;
  }
  Class& Constant(const std::string& name, const char* value) { return Constant(name, std::string(value)); }

  // An enumeration nested in the class table (Name.EnumName.Value).
  template <class E>
  Class& Enum(const std::string& name, std::initializer_list<std::pair<const char*, E>> values) {
    Member& m = Add(Member::Kind::Enum, name);
    m.entries.clear();
    for (auto& [k, v] : values) m.entries.emplace_back(k, static_cast<int64_t>(v));
    EnumTable<E>::name() = info_.name + "." + name;
    EnumTable<E>::entries() = m.entries;
    return *this;
  }

 // A one-line description of what was registered last (the class itself
  // before any member), and for a function, method or constructor the
  // parameter names of its declaration. Both go to the annotation file.
  //   .Static("Connect", &OrvNetwork::Connect).Doc("Disconnects, then connects.", {"address", "port"})
  Class& Doc(std::string description, std::initializer_list<const char*> paramNames = {}) {
    std::vector<std::string> names(paramNames.begin(), paramNames.end());
    if (last_.member == kClass) {
      info_.description = std::move(description);
    } else if (last_.member == kConstructors) {
      info_.constructors[static_cast<size_t>(last_.overload)].paramNames = std::move(names);
      if (info_.description.empty()) info_.description = std::move(description);
    } else {
      Member& m = info_.members[static_cast<size_t>(last_.member)];
      if (!description.empty()) m.description = std::move(description);
      if (last_.overload >= 0) m.overloads[static_cast<size_t>(last_.overload)].paramNames = std::move(names);
    }
    return *this;
  }

 private:
  static constexpr int kClass = -1, kConstructors = -2;
  struct Last {
    int member = kClass;  // index into info_.members, or kClass / kConstructors
    int overload = -1;    // the overload (or constructor) registered last
  };

  Member& Add(Member::Kind kind, const std::string& name) {
    Member& m = info_.AddMember(kind, name);
    last_ = Last{static_cast<int>(&m - info_.members.data()), -1};
    return m;
  }

  ClassInfo& info_;
  Last last_;
};

// A top-level enumeration (a global table of names and numbers).
// `description`: one line for the annotation file.
template <class E>
void Enum(const std::string& name, std::initializer_list<std::pair<const char*, E>> values,
          std::string description = {}) {
  std::vector<std::pair<std::string, int64_t>> entries;
  for (auto& [k, v] : values) entries.emplace_back(k, static_cast<int64_t>(v));
  EnumTable<E>::name() = name;
  EnumTable<E>::entries() = entries;
  BindingRegistry::AddEnum(name, std::move(entries), std::move(description));
}

}  // namespace orv::lua
