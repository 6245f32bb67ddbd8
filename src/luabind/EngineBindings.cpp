// SPDX-License-Identifier: MIT
// The engine core as scripts see it, under the names a script author of this
// kind of engine expects: Object (Instantiate, Destroy), GameObject,
// Component, Transform, Time, Application, Screen, Debug. It grows as the
// engine grows. Called first by BindingRegistry::Describe (a static
// initialiser here would be dropped: this library is not linked whole).
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "luabind/Class.h"
#include "luabind/LuaLooper.h"
#include "luabind/engine/GfxBinders.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

using namespace orv::engine;

namespace {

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

Engine* TheEngine() {
  if (!Engine::Exists()) throw std::runtime_error("the engine is not running");
  return &Engine::Get();
}

}  // namespace

void BindEngineClasses() {
  Class<Object>("Object")
      .Property("name", &Object::name, &Object::setName)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Static("Instantiate", +[](GameObject* original) -> GameObject* {
        if (!original) throw std::runtime_error("Instantiate: the object to copy is nil");
        return TheEngine()->Instantiate(original);
      })
      .Static("Instantiate", +[](GameObject* original, Transform* parent) -> GameObject* {
        if (!original) throw std::runtime_error("Instantiate: the object to copy is nil");
        return TheEngine()->Instantiate(original, parent);
      })
      .Static("Destroy", +[](Object* o) {
        if (o) TheEngine()->Destroy(o);
      })
      .Static("Destroy", +[](Object* o, double delay) {
        if (o) TheEngine()->Destroy(o, delay);
      })
      .Static("DontDestroyOnLoad", +[](GameObject* go) {
        if (go) TheEngine()->DontDestroyOnLoad(go);
      });

  Class<GameObject>("GameObject")
      .Base<Object>()
      .Static("New", +[]() -> GameObject* { return TheEngine()->CreateGameObject(); })
      .Static("New", +[](std::string name) -> GameObject* { return TheEngine()->CreateGameObject(std::move(name)); })
      .Static("Find", +[](std::string name) -> GameObject* { return GameObject::Find(name); })
      .Property("transform", &GameObject::transform)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Method("SetActive", &GameObject::SetActive)
      .Method("GetComponent", +[](GameObject& go, std::string typeName) -> Component* {
        return go.GetComponent(typeName);
      })
      // By type name ("Camera", "LuaBehaviour", ...); nil for a type that
      // cannot be created by name.
      .Method("AddComponent", +[](GameObject& go, std::string typeName) -> Component* {
        auto c = TypeRegistry::Create(typeName);
        return c ? go.Attach(std::move(c)) : nullptr;
      });

  Class<Component>("Component")
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform)
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Method("GetComponent", +[](Component& c, std::string typeName) -> Component* {
        return c.gameObject() ? c.gameObject()->GetComponent(typeName) : nullptr;
      });

  BindCamera();
  BindTexture();
  BindSprite();
  BindMaterial();
  BindRenderer();
  BindSpriteRenderer();
  BindLineRenderer();
  BindSortingLayer();
  BindScreenCapture();

  Class<Transform>("Transform")
      .Base<Component>()
      .Property("position", &Transform::position, &Transform::setPosition)
      .Property("rotation", &Transform::rotation, &Transform::setRotation)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
      .Property("lossyScale", &Transform::lossyScale)
      .Property("parent", &Transform::parent, +[](Transform& t, Transform* p) { t.SetParent(p); })
      .Property("childCount", &Transform::childCount)
      .Property("root", +[](Transform& t) -> Transform* { return t.root(); })
      .Method("SetParent", +[](Transform& t, Transform* p) { t.SetParent(p); })
      .Method("SetParent", &Transform::SetParent)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", +[](Transform& t, std::string path) -> Transform* { return t.Find(path); })
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("IsChildOf", &Transform::IsChildOf)
      .Method("Translate", &Transform::Translate)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint);

  Class<LuaLooper>("LuaLooper").Base<Component>();

  Class<Time>("Time")
      .StaticProperty("time", &Time::time)
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime)
      .StaticProperty("fixedTime", &Time::fixedTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("timeScale", &Time::timeScale, &Time::setTimeScale)
      .StaticProperty("frameCount", &Time::frameCount);

  Class<Application>("Application")
      .StaticProperty("persistentDataPath", &Application::persistentDataPath)
      .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
      .StaticProperty("temporaryCachePath", &Application::temporaryCachePath)
      .StaticProperty("dataPath", &Application::dataPath)
      .StaticProperty("platform", &Application::platformName)
      .StaticProperty("version", &Application::version)
      .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
      .StaticProperty("isPlaying", &Application::isPlaying)
      .StaticProperty("internetReachability", +[]() { return static_cast<int>(Application::internetReachability()); })
      .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::setTargetFrameRate)
      .Static("Quit", &Application::Quit);

  Class<Screen>("Screen")
      .StaticProperty("width", &Screen::width)
      .StaticProperty("height", &Screen::height)
      .StaticProperty("dpi", &Screen::dpi)
      .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::setSleepTimeout);

  Class<Log>("Debug")
      .Static("Log", +[](Value v) { Log::Info(LogText(v)); })
      .Static("LogWarning", +[](Value v) { Log::Warning(LogText(v)); })
      .Static("LogError", +[](Value v) { Log::Error(LogText(v)); });

  BindRectTransform();
  BindCanvas();
  BindGraphic();
  BindImage();
  BindText();
  BindRectMask2D();
}

}  // namespace orv::lua
