// SPDX-License-Identifier: MIT
// UIController as scripts see it: Initialize, Open, Close, Hide, the Find...
// lookups, the animation hooks, the callbacks (onOpen, onClose: functions
// answering a boolean; onHide, onVisible, onAnimation...: functions given the
// visibility) and canvas, gameObjct, visible, uiBehaviour. The authored
// fields (usePreviousStack, bShowAnimatorOnClose, openAnimator, the widget
// arrays) come from the type registry.
#include <stdexcept>

#include "client/ui/UIController.h"
#include "client/ui/UIEvent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "luabind/Class.h"
#include "luabind/State.h"

namespace {

using orv::UIController;
using orv::lua::Value;

// Calls a script function kept by reference; its first result, or nil.
Value CallFirst(const orv::lua::Ref& fn, const orv::lua::Args& args) {
  lua_State* L = fn.state();
  // A reference without a Lua state has a null L, which must not reach State::From. In that case,
  // or when no State belongs to L, the caller gets nil and no script runs.
  orv::lua::State* st = L ? orv::lua::State::From(L) : nullptr;
  if (!st) return {};
  auto r = st->CallRef(fn, args, true);  // a script error propagates to the controller, which logs it
  // Covers a call that gave no result list as well as a function that returns nothing: both become
  // nil. Further results are dropped, so a function returning true, 5 answers true.
  return r && !r->empty() ? (*r)[0] : Value();
}

// Checks a value that a script assigns to a callback property and turns it into a reference. The
// name in what serves only the error message: assigning a number to onOpen throws a text that
// starts with "UIController.onOpen takes a function, got". Since this runs while the property is
// being assigned, the mistake shows up there and not when the window first uses the callback.
orv::lua::Ref FunctionOf(const Value& fn, const char* what) {
  // Nil has to be handled before the kind test, which would refuse it; the empty reference is how
  // a script removes a callback.
  if (fn.isNil()) return {};
  if (fn.kind() != Value::Kind::Function)
    throw std::invalid_argument(std::string("UIController.") + what + " takes a function, got " + fn.Describe());
  return fn.ref();
}

// Builds the handler for the two callbacks that answer a question, onOpen and onClose. If
// FunctionOf throws, the setter never reaches its assignment and the handler set before stays in
// place.
UIController::OpenHandler AskWith(const Value& fn, const char* what) {
  auto ref = FunctionOf(fn, what);
  // An unset handler is returned here, not a lambda around an empty reference: calling such a
  // lambda would yield nil, and asBool would turn that into an answer nobody gave.
  if (!ref) return nullptr;
  // The lambda outlives this function, so it holds its own copy of ref; capturing by reference
  // would leave it dangling. args goes in as a single argument, so a table arrives whole and is
  // not unpacked.
  return [ref](const Value& args) { return CallFirst(ref, {args}).asBool(); };
}

// The counterpart of AskWith for the callbacks that are only told the visibility: onHide,
// onVisible and the three animation ones. Nil and wrong kinds are treated the same way.
UIController::VisibleHandler TellWith(const Value& fn, const char* what) {
  auto ref = FunctionOf(fn, what);
  if (!ref) return nullptr;
  // Whatever the script function returns is discarded, so returning false from onHide, for
  // example, has no effect here.
  return [ref](bool visible) { CallFirst(ref, {Value(visible)}); };
}

}  // namespace

// The callback properties can be written but not read back: their getters return nil, so a script
// that wants to chain an earlier function must keep it itself. Assigning replaces the previous
// handler. Setting visible only stores the flag and applies nothing by itself, whereas
// OnAnimationEnd calls UpdateActive. Initialize and OnAnimationEnd accept an argument and ignore
// it.
ORV_LUA_BINDING(UIController) {
  using orv::engine::Object;
  // Doc describes the entry just before it in the chain, so a new Method or Property goes after
  // the previous entry's Doc, not between the two. The unary plus turns each captureless lambda
  // into a plain function pointer; a lambda that captures something would not compile there.
  orv::lua::Class<UIController>("UIController")
      .Base<orv::LuaBehaviour>()
      .Doc("The window protocol on a screen's root: initialise, open, close and hide with the show/hide animation, and widget lookup by name.")
      .Method("Initialize", +[](UIController& c, Value) { c.Initialize(); })
      .Doc("Localises the \"@id@\" texts, calls the window script's Initialize with the root, and hides the window.", {"scriptName"})
      .Method("Open", +[](UIController& c, Value args) { return c.Open(args); })
      .Doc("Shows the window (asking onOpen); false when onOpen refused the animation.", {"args"})
      .Method("Close", +[](UIController& c, Value args) { c.Close(args); })
      .Doc("Hides the window with its hide animation (onClose answering false keeps it open).", {"args"})
      .Method("Hide", &UIController::Hide)
      .Doc("true hides the window, false shows it again (onHide is told).", {"value"})
      .Method("FindGameObject", +[](const UIController& c, std::string n) { return c.FindGameObject(n); })
      .Doc("A listed object by name, or nil.", {"name"})
      .Method("FindCanvase", +[](const UIController& c, std::string n) { return c.FindCanvase(n); })
      .Doc("A listed canvas by its object's name, or nil.", {"name"})
      .Method("FindImage", +[](const UIController& c, std::string n) { return c.FindImage(n); })
      .Doc("A listed image by its object's name, or nil.", {"name"})
      .Method("FindText", +[](const UIController& c, std::string n) { return c.FindText(n); })
      .Doc("A listed text by its object's name, or nil.", {"name"})
      .Method("FindRawImage", +[](const UIController& c, std::string n) { return c.FindRawImage(n); })
      .Doc("A listed raw image by its object's name, or nil.", {"name"})
      .Method("FindInputField", +[](const UIController& c, std::string n) { return c.FindInputField(n); })
      .Doc("A listed input field by its object's name, or nil.", {"name"})
      .Method("FindDropdown", +[](const UIController& c, std::string n) { return c.FindDropdown(n); })
      .Doc("A listed dropdown by its object's name, or nil.", {"name"})
      .Method("FindSlider", +[](const UIController& c, std::string n) { return c.FindSlider(n); })
      .Doc("A listed slider by its object's name, or nil.", {"name"})
      .Method("FindScrollContent", +[](const UIController& c, std::string n) { return c.FindScrollContent(n); })
      .Doc("A listed scroll content by its object's name, or nil.", {"name"})
      .Method("FindEvent", +[](const UIController& c, std::string n) { return c.FindEvent(n); })
      .Doc("A listed event hub by its object's name, or nil.", {"name"})
      .Method("FindToggle", +[](const UIController& c, std::string n) { return c.FindToggle(n); })
      .Doc("A listed toggle by its object's name, or nil.", {"name"})
      .Method("OnAnimationEnd", +[](UIController& c, Value) { c.UpdateActive(); })
      .Doc("Applies the visibility (the end of the hide animation).", {"stateInfo"})
      .Method("OnAnimationStart", &UIController::OnAnimationStart)
      .Doc("Tells onAnimationStart the visibility.")
      .Method("OnAnimationMiddle", &UIController::OnAnimationMiddle)
      .Doc("Tells onAnimationMiddle the visibility.")
      .Method("OnAnimationClose", &UIController::OnAnimationClose)
      .Doc("Tells onAnimationClose the visibility.")
      .Property("onOpen", +[](const UIController&) { return Value(); },
                +[](UIController& c, Value fn) { c.onOpen = AskWith(fn, "onOpen"); })
      .Doc("function(args) -> boolean, asked when the window opens; false shows it without its animation.")
      .Property("onClose", +[](const UIController&) { return Value(); },
                +[](UIController& c, Value fn) { c.onClose = AskWith(fn, "onClose"); })
      .Doc("function(args) -> boolean, asked when the window closes; false keeps it open.")
      .Property("onHide", +[](const UIController&) { return Value(); },
                +[](UIController& c, Value fn) { c.onHide = TellWith(fn, "onHide"); })
      .Doc("function(visible), told by Hide.")
      .Property("onVisible", +[](const UIController&) { return Value(); },
                +[](UIController& c, Value fn) { c.onVisible = TellWith(fn, "onVisible"); })
      .Doc("function(visible), told whenever the visibility is applied.")
      .Property("onAnimationStart", +[](const UIController&) { return Value(); },
                +[](UIController& c, Value fn) { c.onAnimationStart = TellWith(fn, "onAnimationStart"); })
      .Doc("function(visible), told by the animation's start event.")
      .Property("onAnimationMiddle", +[](const UIController&) { return Value(); },
                +[](UIController& c, Value fn) { c.onAnimationMiddle = TellWith(fn, "onAnimationMiddle"); })
      .Doc("function(visible), told by the animation's middle event.")
      .Property("onAnimationClose", +[](const UIController&) { return Value(); },
                +[](UIController& c, Value fn) { c.onAnimationClose = TellWith(fn, "onAnimationClose"); })
      .Doc("function(visible), told by the animation's close event.")
      .Property("uiBehaviour", +[](const UIController& c) { return c.uiBehaviour; },
                +[](UIController& c, Value v) { c.uiBehaviour = v; })
      .Doc("A slot for the scripts.")
      .Property("visible", +[](const UIController& c) { return c.visible; }, +[](UIController& c, bool v) { c.visible = v; })
      .Doc("The window's logical visibility.")
      .Property("canvas", +[](UIController& c) { return c.canvas(); })
      .Doc("The canvas on the root.")
      .Property("gameObjct", +[](const UIController& c) { return c.gameObject(); })
      .Doc("The window's root object.");
}
