// SPDX-License-Identifier: MIT
// Fields of the type registry as script properties. Once the bind files
// have described their classes, every engine class gets a property for each
// field its registry type declares (unless the class names a member of that
// name itself), and a class with no script base named takes the nearest
// registry base that has a script face. So a component's fields are listed
// once, in its ORV_TYPE block, and scripts, copies and templates share them.
//
// Values cross as the field's type says: Bool boolean, Int and Float number,
// Enum number (a name string is accepted when writing), String string, the
// vectors, Quaternion, Color and Rect as the value-type tables (Vector4 as a
// table x, y, z, w), Object the object (nil for none), Asset the asset's
// name (a name is resolved through the registry's asset resolver when
// writing), List a sequence table. A value that does not fit raises a script
// error naming the field and changes nothing.
#include "luabind/FieldProperties.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "luabind/BindingRegistry.h"
#include "luabind/Stack.h"

namespace orv::lua {

using engine::FieldInfo;
using engine::FieldType;
using engine::FieldValue;

namespace {

const ClassInfo* ScriptClassOf(const engine::TypeInfo* t) {
  for (; t; t = t->base)
    if (const auto* c = static_cast<const ClassInfo*>(t->scriptClass); c && c->registered) return c;
  return nullptr;
}

void PushItem(lua_State* L, FieldType type, const FieldInfo& f, const FieldValue& v) {
  switch (type) {
    case FieldType::Bool:
      if (const bool* b = v.get<bool>()) return lua_pushboolean(L, *b);
      break;
    case FieldType::Int:
    case FieldType::Float:
    case FieldType::Enum:
      if (v.isNumber()) return lua_pushnumber(L, v.asNumber());
      break;
    case FieldType::String:
      if (const auto* s = v.get<std::string>()) return (void)lua_pushlstring(L, s->data(), s->size());
      break;
    case FieldType::Vector2:
      if (const auto* p = v.get<glm::vec2>()) return PushVector2(L, *p);
      break;
    case FieldType::Vector3:
      if (const auto* p = v.get<glm::vec3>()) return PushVector3(L, *p);
      break;
    case FieldType::Vector4:
      if (const auto* p = v.get<glm::vec4>()) {
        lua_createtable(L, 0, 4);
        const char* names[] = {"x", "y", "z", "w"};
        for (int i = 0; i < 4; ++i) {
          lua_pushnumber(L, (*p)[i]);
          lua_setfield(L, -2, names[i]);
        }
        return;
      }
      break;
    case FieldType::Quaternion:
      if (const auto* p = v.get<glm::quat>()) return PushQuaternion(L, *p);
      break;
    case FieldType::Color:
      if (const auto* p = v.get<engine::Color>()) return PushColor(L, *p);
      break;
    case FieldType::Rect:
      if (const auto* p = v.get<engine::Rect>()) return PushRect(L, Rect{p->x, p->y, p->width, p->height});
      break;
    case FieldType::Object: {
      const ClassInfo* cls = ScriptClassOf(f.objectType);
      return PushEngineObject(L, v.asObject(), cls ? cls : &ClassOf<engine::Object>());
    }
    case FieldType::Asset:
      if (const auto* a = v.get<engine::AssetRef>(); a && !a->empty())
        return (void)lua_pushlstring(L, a->name.data(), a->name.size());
      break;
    case FieldType::List:
      if (const auto* list = v.asList()) {
        lua_createtable(L, static_cast<int>(list->size()), 0);
        for (size_t i = 0; i < list->size(); ++i) {
          PushItem(L, f.elementType, f, (*list)[i]);
          lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return;
      }
      break;
  }
  lua_pushnil(L);
}

// Reads slot idx as a value for the field; false when it cannot be one.
// Raises nothing (a FieldValue is alive here).
bool ReadItem(lua_State* L, int idx, FieldType type, const FieldInfo& f, FieldValue& out) {
  const int lt = lua_type(L, idx);
  switch (type) {
    case FieldType::Bool:
      if (lt != LUA_TBOOLEAN) return false;
      out = FieldValue(lua_toboolean(L, idx) != 0);
      return true;
    case FieldType::Int:
    case FieldType::Enum:
      if (type == FieldType::Enum && lt == LUA_TSTRING) return out = FieldValue(std::string(lua_tostring(L, idx))), true;
      if (lt != LUA_TNUMBER) return false;
      out = FieldValue(lua_tonumber(L, idx));  // the setter rounds and range-checks
      return true;
    case FieldType::Float:
      if (lt != LUA_TNUMBER) return false;
      out = FieldValue(static_cast<double>(lua_tonumber(L, idx)));
      return true;
    case FieldType::String: {
      if (lt != LUA_TSTRING) return false;
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      out = FieldValue(std::string(s, n));
      return true;
    }
    case FieldType::Vector2:
    case FieldType::Vector3:
      if (IsValueType(L, idx, slot::Vector3)) return out = FieldValue(ReadVector3(L, idx)), true;
      if (IsValueType(L, idx, slot::Vector2)) return out = FieldValue(ReadVector2(L, idx)), true;
      return false;
    case FieldType::Vector4: {
      if (lt != LUA_TTABLE) return false;
      glm::vec4 v{};
      const char* names[] = {"x", "y", "z", "w"};
      for (int i = 0; i < 4; ++i) {
        lua_getfield(L, idx, names[i]);
        v[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
      }
      out = FieldValue(v);
      return true;
    }
    case FieldType::Quaternion:
      if (!IsValueType(L, idx, slot::Quaternion)) return false;
      out = FieldValue(ReadQuaternion(L, idx));
      return true;
    case FieldType::Color:
      if (!IsValueType(L, idx, slot::Color)) return false;
      out = FieldValue(ReadColor(L, idx));
      return true;
    case FieldType::Rect: {
      if (!IsValueType(L, idx, slot::Rect)) return false;
      Rect r = ReadRect(L, idx);
      out = FieldValue(engine::Rect{r.x, r.y, r.width, r.height});
      return true;
    }
    case FieldType::Object:
      if (lt == LUA_TNIL || IsDestroyedObjectAt(L, idx)) return out = FieldValue(), true;
      if (engine::Object* o = EngineObjectAt(L, idx); o && (!f.objectType || o->Type().IsA(*f.objectType)))
        return out = FieldValue(o), true;
      return false;
    case FieldType::Asset:
      if (lt == LUA_TNIL) return out = FieldValue(), true;
      if (lt != LUA_TSTRING) return false;
      out = FieldValue(engine::AssetRef{lua_tostring(L, idx), {}});
      return true;
    case FieldType::List: {
      if (lt == LUA_TNIL) return out = FieldValue(FieldValue::List{}), true;
      if (lt != LUA_TTABLE) return false;
      FieldValue::List items;
      const int n = static_cast<int>(lua_objlen(L, idx));
      const int at = idx > 0 ? idx : lua_gettop(L) + idx + 1;
      for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, at, i);
        FieldValue item;
        const bool ok = ReadItem(L, -1, f.elementType, f, item);
        lua_pop(L, 1);
        if (!ok) return false;
        items.push_back(std::move(item));
      }
      out = FieldValue(std::move(items));
      return true;
    }
  }
  return false;
}

// Property getter: upvalue data is the FieldInfo; the object is in slot 1
// (alive: the instance __index checked).
int GetField(lua_State* L, const void* data) {
  const auto* f = static_cast<const FieldInfo*>(data);
  engine::Object* o = EngineObjectAt(L, 1);
  if (!o) return lua_pushnil(L), 1;
  bool failed = false;
  {
    FieldValue v;
    try {
      v = f->get(*o);
    } catch (const std::exception& e) {
      failed = true;
      lua_pushfstring(L, "reading %s failed: %s", f->name.c_str(), e.what());
    } catch (...) {
      failed = true;
      lua_pushfstring(L, "reading %s failed", f->name.c_str());
    }
    if (!failed) PushItem(L, f->type, *f, v);
  }
  if (failed) return lua_error(L);
  return 1;
}

// Property setter: the value is in slot 3.
int SetField(lua_State* L, const void* data) {
  const auto* f = static_cast<const FieldInfo*>(data);
  engine::Object* o = EngineObjectAt(L, 1);
  if (!o) return luaL_error(L, "cannot set %s: the object has been destroyed", f->name.c_str());
  bool failed = false;
  {
    FieldValue v;
    if (!ReadItem(L, 3, f->type, *f, v)) {
      failed = true;
      lua_pushfstring(L, "bad value for %s (%s expected, got %s)", f->name.c_str(), LuaTypeOfField(*f).c_str(),
                      luaL_typename(L, 3));
    } else {
      // The same boundary as a method's: what the setter throws becomes the
      // script error, raised once the catch block is left.
      engine::FieldStatus s = engine::FieldStatus::Failed;
      try {
        FieldValue prepared;
        s = engine::TypeRegistry::Prepare(*f, v, prepared);
        if (s == engine::FieldStatus::Ok) s = f->set(*o, prepared);
        if (s != engine::FieldStatus::Ok) {
          failed = true;
          lua_pushfstring(L, "cannot set %s: %s", f->name.c_str(), engine::FieldStatusText(s));
        }
      } catch (const std::exception& e) {
        failed = true;
        lua_pushfstring(L, "cannot set %s: %s", f->name.c_str(), e.what());
      } catch (...) {
        failed = true;
        lua_pushfstring(L, "cannot set %s: unknown exception", f->name.c_str());
      }
    }
  }
  if (failed) return lua_error(L);
  return 0;
}

}  // namespace

std::string LuaTypeOfField(const FieldInfo& f, bool element) {
  const FieldType type = element ? f.elementType : f.type;
  switch (type) {
    case FieldType::Bool: return "boolean";
    case FieldType::Int: return "integer";
    case FieldType::Float: return "number";
    case FieldType::String: return "string";
    case FieldType::Vector2: return "Vector2";
    case FieldType::Vector3: return "Vector3";
    case FieldType::Vector4: return "table";
    case FieldType::Quaternion: return "Quaternion";
    case FieldType::Color: return "Color";
    case FieldType::Rect: return "Rect";
    case FieldType::Enum: return "integer";
    case FieldType::Object: {
      const ClassInfo* c = ScriptClassOf(f.objectType);
      return c ? c->name : "Object";
    }
    case FieldType::Asset: return "string";
    case FieldType::List: return element ? "any" : LuaTypeOfField(f, true) + "[]";
  }
  return "any";
}

void LinkRegistryTypes(const std::vector<ClassInfo*>& classes) {
  for (ClassInfo* c : classes) {
    if (!c->type) continue;
    if (!c->base && c->type->base) {
      // The nearest registry base with a script face.
      for (const engine::TypeInfo* t = c->type->base; t; t = t->base)
        if (const auto* b = static_cast<const ClassInfo*>(t->scriptClass); b && b->registered) {
          c->base = b;
          break;
        }
    }
    for (const FieldInfo& f : c->type->fields) {
      bool named = false;
      for (const Member& m : c->members)
        named = named || (m.name == f.name && m.kind == Member::Kind::Property);
      if (named) continue;
      Member& m = c->AddMember(Member::Kind::Property, f.name);
      m.field = &f;
      m.get = &GetField;
      m.getData = std::shared_ptr<const void>(&f, [](const void*) {});  // registry entries live for the process
      if (f.set) {
        m.set = &SetField;
        m.setData = m.getData;
      }
    }
  }
}

}  // namespace orv::lua
