// SPDX-License-Identifier: MIT
// LuaHelper as scripts see it: every operation except InitAppDefine, the
// texture-format and package-date constants, and the platform values.
// Arrays cross as Lua arrays; tween setters and completions are script
// functions (the completion gets the argument array given with it).
#include "client/scripting/LuaHelper.h"
#include "client/ui/UIEvent.h"
#include "engine/core/Transform.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "luabind/Callback.h"
#include "luabind/State.h"
#include "luabind/Class.h"

namespace {

using orv::LuaHelper;
using orv::lua::Args;
using orv::lua::Callback;
using orv::lua::Value;
namespace engine = orv::engine;

// Binds LuaHelper's static functions and constants to scripts and converts between script values
// and the C++ types those functions take. The adapters in the unnamed namespace turn a script
// function into a std::function, a script array into vectors, a component handle into a widget and
// a number into an ease. The binding table uses them in small lambdas where a LuaHelper signature
// does not fit script arguments directly; other entries pass the function's address as it is. For
// tweens and listeners, control later runs the other way: calling the std::function handed to
// LuaHelper invokes the script function captured in it.
bool AppleP() { return LuaHelper::isApplePlatform; }
// The platform getters are plain functions because StaticProperty is given something to call, not
// a variable. The flag is therefore read when the getter runs, not copied when the binding is
// made.
bool AndroidP() { return LuaHelper::isAndroidPlatform; }
bool StandaloneP() { return LuaHelper::isStandalone; }
bool EditorP() { return LuaHelper::isEditor; }

// Builds the end action of a tween. The argument list is bound to the callback here, when the
// tween is created, so the returned function needs no parameters and fits the void() signature
// LuaHelper expects.
std::function<void()> Completion(Callback cb, Args args) {
  // Without a callback the result is an empty std::function, not a wrapper around nothing, so
  // whoever receives it can test it like a null pointer.
  if (!cb) return nullptr;
  // args is this function's own copy, so it can be moved into the bound callback; it must not be
  // read after this line.
  Callback bound = cb.WithArgs(std::move(args));
  // Captured by value, because the tween ends long after this function has returned and its locals
  // are gone.
  return [bound] { bound.Invoke(); };
}

// Adapts a script function to a tween's typed setter: every value the tween produces is wrapped in
// a Value and passed as the sole argument. V appears only in the return type, so callers must
// spell it out, as in Setter<glm::vec3>(setter).
template <class V>
std::function<void(V)> Setter(Callback cb) {
  // The callback is copied into the lambda, which has to outlive the binding call that created the
  // tween.
  return [cb](V v) { cb.Invoke({Value(v)}); };
}

// Turns a script's number into an ease. Valid numbers run from 0 to kEaseCount - 1; both -1 and
// kEaseCount fall back to Linear, so a number outside the range is never cast into an enum value
// that has no ease behind it.
engine::Ease EaseOf(int easeType) {
  return easeType >= 0 && easeType < engine::kEaseCount ? static_cast<engine::Ease>(easeType) : engine::Ease::Linear;
}

// Reads a script array as 3-vectors, keeping order and length; an empty array gives an empty
// vector. ToArray and the path tween share it, so both read points in the same way.
std::vector<glm::vec3> Vectors(const Args& list) {
  std::vector<glm::vec3> out;
  out.reserve(list.size());
  for (const Value& v : list) out.push_back(v.asVector3());
  return out;
}

// The pointer data of a hub's last event, or a pointer at a screen position.
std::string OverHit(Value data) {
  // The hub is tried first. When the value holds no UIEvent the pointer is null and the code goes
  // on to treat the value as a screen position.
  if (auto* hub = data.asObject<orv::UIEvent>()) {
    // A hub's last event need not be a pointer event, and there may be none yet. The dynamic_cast
    // gives null in both cases, and the answer is then the empty string.
    if (auto* p = dynamic_cast<engine::PointerEventData*>(hub->eventData.get())) return LuaHelper::CheckOverHitObjectName(*p);
    return {};
  }
  // Anything that is neither a hub nor a 2- or 3-vector, nil included, answers with the empty
  // string instead of being read as a position.
  if (data.kind() != Value::Kind::Vector2 && data.kind() != Value::Kind::Vector3) return {};
  // For a bare position, a pointer event is made up on the stack so that both kinds of input end
  // in the same CheckOverHitObjectName call.
  engine::PointerEventData p;
  p.position = data.asVector2();
  // Fills in what the pointer hits, as a real event would carry it. Only the first hit is kept.
  // With no current event system, or with no hit, the raycast field keeps its default value and
  // the check below still runs.
  if (auto* es = engine::EventSystem::current()) {
    auto hits = es->RaycastAll(p.position);
    if (!hits.empty()) p.pointerCurrentRaycast = hits.front();
  }
  return LuaHelper::CheckOverHitObjectName(p);
}

// A widget of type W from a component handle (widgets cross as components).
template <class W>
W* As(engine::Component* c) {
  // The result is null when the handle is null or when the component is not a W, for example a
  // Slider handle passed where a Toggle is wanted. The binding lambdas hand that null on to
  // LuaHelper without testing it.
  return dynamic_cast<W*>(c);
}

// Adapts a script function to a widget's change event, with the new value as the sole argument. V
// must match the event's parameter type: bool for toggles, float for sliders and const
// std::string& for input fields. No function gives an empty std::function.
template <class V>
std::function<void(V)> Listener(Callback cb) {
  if (!cb) return nullptr;
  return [cb](V v) { cb.Invoke({Value(v)}); };
}

// The validator answers through the function's first result.
std::function<std::string(const std::string&, int, const std::string&)> Validator(Value fn) {
  // Any value that is not a function gives an empty std::function, so no validator is passed on.
  if (fn.kind() != Value::Kind::Function) return nullptr;
  // The lambda keeps its own copy of this reference, because the input field calls it long after
  // the binding call has returned.
  orv::lua::Ref ref = fn.ref();
  return [ref](const std::string& text, int index, const std::string& c) -> std::string {
    // The state is asked for on each call and not captured as a raw pointer. If the reference has
    // no state, or the state has no State object, the validator answers with the empty string,
    // which refuses the character.
    lua_State* L = ref.state();
    orv::lua::State* st = L ? orv::lua::State::From(L) : nullptr;
    if (!st) return {};
    // The script gets the text so far, the position and the typed character, in that order,
    // matching the (text, charIndex, character) order given to script authors.
    auto r = st->CallRef(ref, {Value(text), Value(index), Value(c)}, true);
    // The answer counts only when the call succeeded and its first result is a string. A script
    // that returns nothing, nil, true or the number 5 therefore refuses the character; one that
    // returns "5" accepts it.
    if (!r || r->empty() || (*r)[0].kind() != Value::Kind::String) return {};
    return (*r)[0].asString();
  };
}

// Turns a list of transforms into script values in the same order, so the depth-first order of
// GetChildRecursively reaches the script unchanged. The cast makes the Value from the
// engine::Object base pointer.
Args ToArgs(const std::vector<engine::Transform*>& list) {
  Args out;
  for (auto* t : list) out.emplace_back(static_cast<engine::Object*>(t));
  return out;
}

}  // namespace

// In this chain a Doc call describes the entry registered just before it, so the two must be moved
// or removed together. The unary + in front of a lambda turns it into a plain function pointer,
// which works only while the lambda captures nothing. Two Static calls with the same name, as for
// GetUnicodeSubstring and DayOfWeek, register overloads that differ in their number of parameters.
ORV_LUA_BINDING(LuaHelper) {
  using engine::Tweener;
  orv::lua::Class<LuaHelper>("LuaHelper")
      .Doc("Helpers for scripts: defines, text measures, money and URL formatting, scene-tree helpers, tweens, notifications, screenshots and sharing.")
      .Static("CheckDefine", &LuaHelper::CheckDefine)
      .Doc("Whether a define is set.", {"define"})
      .Static("AddDefine", &LuaHelper::AddDefine)
      .Doc("Sets a define.", {"define"})
      .Static("RemoveDefine", &LuaHelper::RemoveDefine)
      .Doc("Clears a define.", {"define"})
      .Static("CheckApkMethodVer", +[](double date) { return LuaHelper::CheckApkMethodVer(static_cast<int64_t>(date)); })
      .Doc("True when the package date (yyyymmdd) is not after ApkMethodForLuaVer.", {"date"})
      .StaticProperty("isApplePlatform", &AppleP)
      .Doc("Running on an Apple platform.")
      .StaticProperty("isAndroidPlatform", &AndroidP)
      .Doc("Running as the Android build.")
      .StaticProperty("isStandalone", &StandaloneP)
      .Doc("Running as a desktop build.")
      .StaticProperty("isEditor", &EditorP)
      .Doc("Running in the editor.")
      .StaticProperty("TextureFormat_RGBA32", +[] { return LuaHelper::TextureFormat_RGBA32; })
      .Doc("The RGBA32 texture format (4).")
      .StaticProperty("TextureFormat_RGBA4444", +[] { return LuaHelper::TextureFormat_RGBA4444; })
      .Doc("The RGBA4444 texture format (13).")
      .StaticProperty("ApkMethodForLuaVer", +[] { return LuaHelper::ApkMethodForLuaVer; })
      .Doc("The last package date whose package methods scripts treat as old.")
      .Static("GetType", +[](std::string name) { auto t = LuaHelper::GetType(name); return t ? Value(*t) : Value(); })
      .Doc("The name of the registered type of that name, or nil.", {"classname"})
      .Static("CheckOverHitObjectName", &OverHit)
      .Doc("The name of the first object under the pointer (a hub's last event, or a screen position) that is not the one it hits; \"\" when none.", {"data"})
      .Static("GetUnicodeString", &LuaHelper::GetUnicodeString)
      .Doc("Decodes UTF-16 little-endian bytes.", {"bytes"})
      .Static("GetUnicodeLength", &LuaHelper::GetUnicodeLength)
      .Doc("The number of UTF-16 code units.", {"value"})
      .Static("GetUnicodeSubstring", +[](std::string v, int start) { return LuaHelper::GetUnicodeSubstring(v, start); })
      .Doc("The text from a UTF-16 position on.", {"value", "startIndex"})
      .Static("GetUnicodeSubstring", +[](std::string v, int start, int length) { return LuaHelper::GetUnicodeSubstring(v, start, length); })
      .Doc("", {"value", "startIndex", "length"})
      .Static("GetUnicodeToBytesLength", &LuaHelper::GetUnicodeToBytesLength)
      .Doc("Bytes of the text in UTF-16 (twice its code units).", {"value"})
      .Static("GetBig5ToCharLength", &LuaHelper::GetBig5ToCharLength)
      .Doc("Bytes of the text in Big5; 0 without the Big5 encoding.", {"value"})
      .Static("SetLayerRecursively", &LuaHelper::SetLayerRecursively)
      .Doc("Sets the layer of the object and of everything below it.", {"transform", "layer"})
      .Static("GetChildRecursively", +[](engine::Transform* t) { return ToArgs(LuaHelper::GetChildRecursively(t)); })
      .Doc("The transform and every transform below it, depth first, inactive ones included.", {"transform"})
      .Static("FindChildRecursively", &LuaHelper::FindChildRecursively)
      .Doc("The first transform in that list whose object has the name, or nil.", {"transform", "name"})
      .Static("GetAnimationCurveLastTime", +[](Args keyTimes) { return keyTimes.empty() ? 0.0 : keyTimes.back().asNumber(); })
      .Doc("The time of a curve's last key, from the array of its key times.", {"curve"})
      .Static("GetLayerDistances", +[](Args layers) {
        // The pairs come as one flat array. For example {8, 50, 10, 200} gives 32 numbers that are
        // all 0 except element 8, which is 50, and element 10, which is 200, counting from 0.
        std::vector<double> v;
        for (const Value& x : layers) v.push_back(x.asNumber());
        Args out;
        // Copies the result in order, because a position in this array is the layer it belongs to;
        // skipping the zeros would shift the later layers.
        for (float d : LuaHelper::GetLayerDistances(v)) out.emplace_back(d);
        return out;
      })
      .Doc("A 32-number array: 0, except element layer = distance for each (layer, distance) pair.", {"layers"})
      .Static("CopyComponent", &LuaHelper::CopyComponent)
      .Doc("Copies every field of a component into the one of the same type on another object.", {"original", "destination"})
      .Static("SetLayoutGroupPadding", &LuaHelper::SetLayoutGroupPadding)
      .Doc("Sets the padding of the vertical (1), horizontal (2) or grid (3) layout group of an object.",
           {"type", "obj", "left", "right", "top", "bottom"})
      .Static("StringTrim", &LuaHelper::StringTrim)
      .Doc("The text without leading and trailing white space.", {"text"})
      .Static("StringReplace", &LuaHelper::StringReplace)
      .Doc("Replaces every occurrence.", {"text", "oldValue", "newValue"})
      .Static("GetMoneyString", &LuaHelper::GetMoneyString)
      .Doc("The value rounded, with \",\" between groups of three digits; \"0\" unless above 0.", {"value"})
      .Static("EscapeURL", &LuaHelper::EscapeURL)
      .Doc("URL-escapes the text, spaces as \"%20\".", {"url"})
      .Static("ToUTF8Bytes", +[](std::string v) { return std::vector<uint8_t>(v.begin(), v.end()); })
      .Doc("The UTF-8 bytes of the text.", {"value"})
      .Static("MD5", &LuaHelper::MD5)
      .Doc("MD5 of the UTF-8 bytes as 32 upper-case hexadecimal digits.", {"value"})
      .Static("ToArray", +[](Args list) {
        // Vectors does the conversion and this loop only wraps the results again, so the answer
        // has as many entries as the input.
        Args out;
        for (const glm::vec3& v : Vectors(list)) out.emplace_back(v);
        return out;
      })
      .Doc("An array of 3-vectors from an array of values.", {"args"})
      .Static("TweenColor", +[](Callback setter, engine::Color from, engine::Color to, double duration, int ease,
                                Callback callback, Args args) {
        // Each script argument passes through its adapter: the setter runs on updates, the ease
        // number is range-checked, and the callback is joined with its arguments. A nil callback
        // leaves the tween without an end action.
        return LuaHelper::TweenColor(Setter<engine::Color>(setter), from, to, duration, EaseOf(ease),
                                     Completion(callback, std::move(args)));
      })
      .Doc("A colour tween: setter(colour) every update, callback(args...) at the end; returns the tween.",
           {"setter", "startValue", "endValue", "duration", "easeType", "callback", "args"})
      .Static("TweenVector3", +[](Callback setter, glm::vec3 from, glm::vec3 to, double duration, int ease,
                                  Callback callback, Args args) {
        // Same path as the colour tween; only the type named in Setter differs, and it has to
        // match the type of the start and end values.
        return LuaHelper::TweenVector3(Setter<glm::vec3>(setter), from, to, duration, EaseOf(ease),
                                       Completion(callback, std::move(args)));
      })
      .Doc("A 3-vector tween: setter(vector) every update, callback(args...) at the end; returns the tween.",
           {"setter", "startValue", "endValue", "duration", "easeType", "callback", "args"})
      .Static("TweenVector3s", +[](Callback setter, glm::vec3 from, Args points, double duration, int ease,
                                   Callback callback, Args args) {
        // The points are converted to vectors before the tween is made, so it does not read the
        // script's array later. The start value is not one of the points: 4 points and a duration
        // of 3 give 4 legs of 0.75 each, the first leading from the start value to point one.
        return LuaHelper::TweenVector3s(Setter<glm::vec3>(setter), from, Vectors(points), duration, EaseOf(ease),
                                        Completion(callback, std::move(args)));
      })
      .Doc("A path tween through the points, each leg lasting duration / number of points; returns the tween.",
           {"setter", "startValue", "endValues", "duration", "easeType", "callback", "args"})
      .Static("TweenIsPlaying", +[](Value t) { return LuaHelper::TweenIsPlaying(t.asObject<engine::Tween>()); })
      .Doc("Whether the tween is playing; false for nil or a killed tween.", {"tweener"})
      .Static("TweenKill", +[](Value t, bool complete) { LuaHelper::TweenKill(t.asObject<engine::Tween>(), complete); })
      .Doc("Kills the tween, jumping to its end when complete; nothing for nil.", {"tweener", "complete"})
      .Static("GetPreferredWidth", &LuaHelper::GetPreferredWidth)
      .Doc("The layout system's preferred width.", {"rectTransform"})
      .Static("GetColor", &LuaHelper::GetColor)
      .Doc("A colour from four 0..255 components.", {"r", "g", "b", "a"})
      .Static("SetColor", &LuaHelper::SetColor)
      .Doc("Sets a UI graphic's colour.", {"graphic", "color"})
      .Static("AddDropDownOption", +[](engine::Component* d, std::string option) {
        // Widgets arrive as plain components, so this and the widget entries below narrow the
        // handle with As before calling LuaHelper.
        LuaHelper::AddDropDownOption(As<engine::Dropdown>(d), option);
      })
      .Doc("Appends one text option to a dropdown.", {"dropdown", "option"})
      .Static("AddToggleOnValueChangeEvent", +[](engine::Component* t, Callback fn) {
        LuaHelper::AddToggleOnValueChangeEvent(As<engine::Toggle>(t), Listener<bool>(fn));
      })
      .Doc("Calls luaFunction(isOn) on every change of the toggle.", {"toggle", "luaFunction"})
      .Static("SetInputFieldOnValidateInput", +[](engine::Component* f, Value fn) {
        // The function is taken as a Value and not as a Callback because Validator needs its
        // reference to call it and read a result back; the other listeners ignore what the script
        // returns.
        LuaHelper::SetInputFieldOnValidateInput(As<engine::InputField>(f), Validator(fn));
      })
      .Doc("Validates every typed character with luaFunction(text, charIndex, character): its answer's character is inserted, an empty or no answer refuses it.",
           {"inputField", "luaFunction"})
      .Static("AddInputFieldValueChangeEvent", +[](engine::Component* f, Callback fn) {
        LuaHelper::AddInputFieldValueChangeEvent(As<engine::InputField>(f), Listener<const std::string&>(fn));
      })
      .Doc("Calls luaFunction(text) on every change of the field's text.", {"inputField", "luaFunction"})
      .Static("AddInputFieldOnEndEdit", +[](engine::Component* f, Callback fn) {
        LuaHelper::AddInputFieldOnEndEdit(As<engine::InputField>(f), Listener<const std::string&>(fn));
      })
      .Doc("Calls luaFunction(text) when editing ends.", {"inputField", "luaFunction"})
      .Static("AddSliderValueChangeEvent", +[](engine::Component* s, Callback fn) {
        LuaHelper::AddSliderValueChangeEvent(As<engine::Slider>(s), Listener<float>(fn));
      })
      .Doc("Calls luaFunction(value) on every change of the slider.", {"slider", "luaFunction"})
      .Static("SetMainCameraRaycasterEnabled", &LuaHelper::SetMainCameraRaycasterEnabled)
      .Doc("Enables or disables the main camera's physics ray caster, if it has one.", {"enabled"})
      .Static("SetPreferredWidth", &LuaHelper::SetPreferredWidth)
      .Doc("Sets the layout element's preferred width and lays every canvas out at once.", {"item", "Width"})
      .Static("SetPreferredHeight", &LuaHelper::SetPreferredHeight)
      .Doc("Sets the layout element's preferred height.", {"item", "height"})
      .Static("TouchScreenKeyboardHeightRatio", &LuaHelper::TouchScreenKeyboardHeightRatio)
      .Doc("The fraction of the screen height the on-screen keyboard covers; 0 without one.")
      .Static("SetAnimator", &LuaHelper::SetAnimator)
      .Doc("Replaces the animator's controller.", {"animator", "animatorController"})
      .Static("DayOfWeek", +[](double oaDate) { return LuaHelper::DayOfWeek(engine::DateTime::FromOADate(oaDate)); })
      .Doc("Day of the week of an OLE Automation date, 0 = Sunday ... 6 = Saturday.", {"dateTime"})
      .Static("DayOfWeek", +[](int y, int m, int d) {
        // Only the calendar fields are set and the rest of the DateTime keeps its defaults. This
        // overload serves scripts that have year, month and day at hand and no OLE Automation
        // number.
        engine::DateTime t;
        t.year = y, t.month = m, t.day = d;
        return LuaHelper::DayOfWeek(t);
      })
      .Doc("", {"year", "month", "day"})
      .Static("InitNotification", &LuaHelper::InitNotification)
      .Doc("Marks the notifications as set up.")
      .Static("SaveNotifications", &LuaHelper::SaveNotifications)
      .Doc("Does nothing.", {"fileName"})
      .Static("ClearAllNotifications", &LuaHelper::ClearAllNotifications)
      .Doc("Cancels every scheduled local notification.", {"fileName"})
      .Static("AddNotifications", &LuaHelper::AddNotifications)
      .Doc("Schedules a local notification shown by the desktop.", {"secondsFromNow", "title", "subtitle", "content"})
      .Static("ShaderKeywordSwitch", &LuaHelper::ShaderKeywordSwitch)
      .Doc("Adds or removes a shader keyword on every material below the object.", {"obj", "key", "switchOn"})
      .Static("GetBuildVer", &LuaHelper::GetBuildVer)
      .Doc("The build's server folder, \"TW\".")
      .Static("GetResourceVersion", &LuaHelper::GetResourceVersion)
      .Doc("The installed resource version.")
      .Static("TakeScreenShot", &LuaHelper::TakeScreenShot)
      .Doc("Saves a screenshot to the gallery album at the end of the frame; false without the permission.",
           {"album", "imgName"})
      .Static("Share", &LuaHelper::Share)
      .Doc("Shares a screenshot through the desktop.")
      .Static("PlayMovie", &LuaHelper::PlayMovie)
      .Doc("Plays a video file full screen on black, scaled to fit, without controls (it cannot be cancelled).", {"fileName"});
}
