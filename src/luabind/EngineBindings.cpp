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

namespace orv::lua {

using namespace orv::engine;

namespace {

// Turns one script value into the text the three Debug functions write. The choice goes by the
// value's kind, so Debug.Log(true) writes "True" and Debug.Log(nil) writes "Null" rather than
// Lua's own lower-case words.
std::string LogText(const Value& v) {
  switch (v.kind()) {
    // Shares the return of the Number case below: asString serves both kinds.
    case Value::Kind::String:
    case Value::Kind::Number: return v.asString();
    case Value::Kind::Boolean: return v.asBool() ? "True" : "False";
    case Value::Kind::Nil: return "Null";
    // An engine object is logged by its name alone, so two objects with the same name look alike
    // in the log.
    case Value::Kind::Object: return v.asObject()->name();
    // Takes every kind not listed above. A kind added to Value later lands here without a compiler
    // warning.
    default: return v.Describe();
  }
}

// The lambdas below reach the engine through this when a script calls them, not while the classes
// are being described, so their entries can be set up before the engine runs.
Engine* TheEngine() {
  // Tested before Get, so a script call made too early or too late ends in an exception with a
  // readable message.
  if (!Engine::Exists()) throw std::runtime_error("the engine is not running");
  return &Engine::Get();
}

}  // namespace

// Each chain describes one native type, and Doc applies to the entry just before it, or to the
// class when it follows Class directly; an entry put between a member and its Doc would take over
// that text. A name given twice, such as Instantiate, is a second callable form, and its own Doc
// supplies the parameter names of that form. LinkRegistryTypes later adds the registry fields of
// engine classes but skips a name that is already a Property here, so an entry written by hand
// wins.
void BindEngineClasses() {
  // The unary plus turns a lambda without captures into a plain function pointer, whose parameter
  // and return types the binding templates can read. A lambda that captured anything would not
  // compile here.
  Class<Object>("Object")
      .Doc("The base of every engine object: its name and identity; creating and destroying objects.")
      .Property("name", &Object::name, &Object::setName)
      .Doc("The object's name.")
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Doc("A number unique to this object for the run.")
      .Static("Instantiate", +[](GameObject* original) -> GameObject* {
        // Checked before TheEngine, so a nil original gives this message even when no engine is
        // running.
        if (!original) throw std::runtime_error("Instantiate: the object to copy is nil");
        return TheEngine()->Instantiate(original);
      })
      .Doc("A copy of a scene object and everything below it (optionally under a parent).", {"original"})
      .Static("Instantiate", +[](GameObject* original, Transform* parent) -> GameObject* {
        // Only the original must be present; a null parent is passed on for the engine to
        // interpret.
        if (!original) throw std::runtime_error("Instantiate: the object to copy is nil");
        return TheEngine()->Instantiate(original, parent);
      })
      .Doc("", {"original", "parent"})
      .Static("Destroy", +[](Object* o) {
        // Unlike Instantiate, a nil object is ignored without an error, and the engine is not
        // asked for, so the call also passes quietly when none is running.
        if (o) TheEngine()->Destroy(o);
      })
      .Doc("Destroys an object at the end of the frame (or after delay seconds); handles to it then read as nil.", {"obj"})
      .Static("Destroy", +[](Object* o, double delay) {
        // The delay is handed on as given; zero and negative values get no special treatment here.
        if (o) TheEngine()->Destroy(o, delay);
      })
      .Doc("", {"obj", "t"})
      .Static("DontDestroyOnLoad", +[](GameObject* go) {
        if (go) TheEngine()->DontDestroyOnLoad(go);
      })
      .Doc("Keeps a scene object across scene changes.", {"target"});

  // New goes through TheEngine and so raises an error without one, while Find calls GameObject
  // directly. The properties have no setter: scripts change the active state through SetActive,
  // and activeInHierarchy also depends on the parents.
  Class<GameObject>("GameObject")
      .Doc("A scene object: a transform, components and children.")
      .Base<Object>()
      .Static("New", +[]() -> GameObject* { return TheEngine()->CreateGameObject(); })
      .Doc("A new scene object (named \"GameObject\" unless a name is given).")
      .Static("New", +[](std::string name) -> GameObject* { return TheEngine()->CreateGameObject(std::move(name)); })
      .Doc("", {"name"})
      .Static("Find", +[](std::string name) -> GameObject* { return GameObject::Find(name); })
      .Doc("The first active scene object with that name, or nil.", {"name"})
      .Property("transform", &GameObject::transform)
      .Doc("The object's transform.")
      .Property("activeSelf", &GameObject::activeSelf)
      .Doc("The object's own active flag.")
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Doc("Active, and every parent active too.")
      .Method("SetActive", &GameObject::SetActive)
      .Doc("Activates or deactivates the object.", {"value"})
      .Method("GetComponent", +[](GameObject& go, std::string typeName) -> Component* {
        return go.GetComponent(typeName);
      })
      .Doc("The first component of that type name on the object, or nil.", {"type"})
      // By type name ("Camera", "LuaBehaviour", ...); nil for a type that
      // cannot be created by name.
      .Method("AddComponent", +[](GameObject& go, std::string typeName) -> Component* {
        // Until Attach is called the new component belongs to this local, not to the scene object.
        auto c = TypeRegistry::Create(typeName);
        // The null test comes before the move. For an unknown type name nothing is attached, the
        // object stays as it was and the script gets nil instead of an error.
        return c ? go.Attach(std::move(c)) : nullptr;
      })
      .Doc("Adds a component by type name (\"Camera\", \"LuaBehaviour\", ...); nil for a type that cannot be created by name.", {"type"});

  // Its transform property names a class described only further down. That works because type
  // names are held as functions and looked up when the annotations are written.
  Class<Component>("Component")
      .Doc("A part of a scene object that the engine calls during the frame.")
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Doc("The scene object the component is attached to.")
      .Property("transform", &Component::transform)
      .Doc("The transform of that object.")
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Doc("Enabled, on an object active in the hierarchy.")
      .Method("GetComponent", +[](Component& c, std::string typeName) -> Component* {
        // A component without a scene object gives nil here instead of following a null pointer.
        return c.gameObject() ? c.gameObject()->GetComponent(typeName) : nullptr;
      })
      .Doc("The first component of that type name on the same object, or nil.", {"type"});

  // These calls describe the graphics classes. Nothing registers itself, so a new binder has to be
  // called from this function too.
  BindCamera();
  BindTexture();
  BindSprite();
  BindMaterial();
  BindRenderer();
  BindSpriteRenderer();
  BindLineRenderer();
  BindSortingLayer();
  BindSortingGroup();
  BindScreenCapture();

  // Assigning parent and calling SetParent with one argument both run t.SetParent(p), leaving
  // worldPositionStays at its C++ default. The lambdas are needed because a member pointer carries
  // no default arguments: &Transform::SetParent bound directly is the form where the script passes
  // both. lossyScale, childCount and root have no setter and can only be read.
  Class<Transform>("Transform")
      .Doc("Position, rotation and scale of a scene object, and its place among parent and children.")
      .Base<Component>()
      .Property("position", &Transform::position, &Transform::setPosition)
      .Doc("Position in the world.")
      .Property("rotation", &Transform::rotation, &Transform::setRotation)
      .Doc("Rotation in the world.")
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
      .Doc("World rotation as angles in degrees.")
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
      .Doc("Local rotation as angles in degrees.")
      .Property("lossyScale", &Transform::lossyScale)
      .Doc("Approximate scale in the world.")
      .Property("parent", &Transform::parent, +[](Transform& t, Transform* p) { t.SetParent(p); })
      .Doc("The parent transform, or nil.")
      .Property("childCount", &Transform::childCount)
      .Doc("The number of children.")
      .Property("root", +[](Transform& t) -> Transform* { return t.root(); })
      .Doc("The topmost transform above this one.")
      .Method("SetParent", +[](Transform& t, Transform* p) { t.SetParent(p); })
      .Doc("Moves the transform under parent (keeping its world position unless worldPositionStays is false).", {"parent"})
      .Method("SetParent", &Transform::SetParent)
      .Doc("", {"parent", "worldPositionStays"})
      .Method("GetChild", &Transform::GetChild)
      .Doc("The child at index, or nil.", {"index"})
      .Method("Find", +[](Transform& t, std::string path) -> Transform* { return t.Find(path); })
      .Doc("The descendant at a \"/\" separated path of names, or nil.", {"path"})
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Doc("The place among the parent's children.")
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Doc("Moves the transform to a place among its siblings.", {"index"})
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Doc("Moves the transform to the first place among its siblings.")
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Doc("Moves the transform to the last place among its siblings.")
      .Method("IsChildOf", &Transform::IsChildOf)
      .Doc("Whether the transform is parent or lies below it.", {"parent"})
      .Method("Translate", &Transform::Translate)
      .Doc("Moves the transform by a vector.", {"translation"})
      .Method("TransformPoint", &Transform::TransformPoint)
      .Doc("A local point in world coordinates.", {"position"})
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Doc("A world point in local coordinates.", {"position"});

  // No members of its own are listed; what scripts can use comes from Component, Object and any
  // fields its registry type declares.
  Class<LuaLooper>("LuaLooper").Base<Component>()
      .Doc("The component that runs the per-frame beats and script routines.");

  // Static properties are read on the class itself, with no instance. Only timeScale is given a
  // setter, so scripts cannot assign the other clocks.
  Class<Time>("Time")
      .Doc("The clocks of the frame.")
      .StaticProperty("time", &Time::time)
      .Doc("Game time in seconds since start-up.")
      .StaticProperty("deltaTime", &Time::deltaTime)
      .Doc("Seconds of game time since the last frame.")
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .Doc("Real seconds since the last frame.")
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime)
      .Doc("Seconds of one fixed step.")
      .StaticProperty("fixedTime", &Time::fixedTime)
      .Doc("Game time of the current fixed step.")
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .Doc("Real seconds since start-up.")
      .StaticProperty("timeScale", &Time::timeScale, &Time::setTimeScale)
      .Doc("How fast game time passes (1: real time).")
      .StaticProperty("frameCount", &Time::frameCount)
      .Doc("Frames run so far.");

  // Only targetFrameRate can be assigned. internetReachability is cast to int so that scripts
  // receive a plain number to compare, which ties them to the numeric values of the C++
  // enumeration: reordering it would change what existing scripts see.
  Class<Application>("Application")
      .Doc("The running application: its folders, platform and frame rate.")
      .StaticProperty("persistentDataPath", &Application::persistentDataPath)
      .Doc("The folder of files kept between runs.")
      .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
      .Doc("The folder of the packaged files.")
      .StaticProperty("temporaryCachePath", &Application::temporaryCachePath)
      .Doc("The folder of temporary files.")
      .StaticProperty("dataPath", &Application::dataPath)
      .Doc("The application data folder.")
      .StaticProperty("platform", &Application::platformName)
      .Doc("The platform name.")
      .StaticProperty("version", &Application::version)
      .Doc("The application version.")
      .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
      .Doc("Running on a phone.")
      .StaticProperty("isPlaying", &Application::isPlaying)
      .Doc("The frame loop is running.")
      .StaticProperty("internetReachability", +[]() { return static_cast<int>(Application::internetReachability()); })
      .Doc("0 not reachable, 1 over a carrier network, 2 over a local network.")
      .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::setTargetFrameRate)
      .Doc("Frames per second the loop aims at.")
      .Static("Quit", &Application::Quit)
      .Doc("Ends the application after this frame.");

  // The getters are functions, not stored numbers, so each read asks Screen again. Only
  // sleepTimeout can be written.
  Class<Screen>("Screen")
      .Doc("The window or screen.")
      .StaticProperty("width", &Screen::width)
      .Doc("Width in pixels.")
      .StaticProperty("height", &Screen::height)
      .Doc("Height in pixels.")
      .StaticProperty("dpi", &Screen::dpi)
      .Doc("Dots per inch.")
      .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::setSleepTimeout)
      .Doc("Seconds before the screen sleeps (-1: never).");

  // The native type is Log, but scripts see it as Debug. Taking a Value lets one function accept
  // differing kinds of argument without an overload for each; LogText makes the text before the
  // log is called. Each function takes a single message, so a script joins several parts itself.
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
