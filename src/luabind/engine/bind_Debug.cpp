// SPDX-License-Identifier: MIT
// Debug as scripts see it: writing to the engine log (the engine class Log).
#include "engine/core/Log.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

namespace {

// What Debug.Log writes for a value: strings and numbers as they are,
// booleans as True / False, nil as Null, objects by name.
std::string LogText(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::String:
    case Value::Kind::Number: return v.asString();
    case Value::Kind::Boolean: return v.asBool() ? "True" : "False";
    case Value::Kind::Nil: return "Null";
    case Value::Kind::Object: return v.asObject()->name();
    default: return v.Describe();
  }
}

}  // namespace

ORV_ENGINE_BINDING(Debug) {
  Class<Log>("Debug")
      .Doc("Writing to the engine log.")
      .Static("Log", +[](Value v) { Log::Info(LogText(v)); })
      .Doc("Writes a message to the log.", {"message"})
      .Static("LogWarning", +[](Value v) { Log::Warning(LogText(v)); })
      .Doc("Writes a warning to the log.", {"message"})
      .Static("LogError", +[](Value v) { Log::Error(LogText(v)); })
      .Doc("Writes an error to the log.", {"message"});
}

}  // namespace orv::lua
