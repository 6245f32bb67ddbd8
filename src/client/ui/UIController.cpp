// SPDX-License-Identifier: MIT
#include "client/ui/UIController.h"

#include <charconv>

#include "client/scripting/Lua.h"
#include "client/ui/UIEvent.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace orv {

using engine::Log;

// Runs a scripted window: it opens, closes and hides the window, lets handlers take part, and
// keeps the visible flag on which the rest depends. UpdateActive reports that flag to onVisible
// and applies it to the object, while SetShow only steers the animator. When a hide animation
// plays, deactivation waits until the animation's end leads back to UpdateActive. Standard
// exceptions from the handlers are caught and logged, so the flag and the object are still brought
// up to date.
const int UIController::AnimatorNameHash_Show = engine::Animator::StringToHash("Show");
const int UIController::AnimatorNameHash_Hide = engine::Animator::StringToHash("Hide");

// Copies the base part and the members listed here. A member left out, such as canvas_, starts at
// its default, so a copy looks up its own canvas; a new setting must be added to this list or
// copies will lose it.
UIController::UIController(const UIController& other)
    : LuaBehaviour(other),
      usePreviousStack(other.usePreviousStack),
      bShowAnimatorOnClose(other.bShowAnimatorOnClose),
      openAnimator(other.openAnimator),
      gameObjects(other.gameObjects),
      canvases(other.canvases),
      images(other.images),
      texts(other.texts),
      rawImages(other.rawImages),
      inputFields(other.inputFields),
      dropdowns(other.dropdowns),
      sliders(other.sliders),
      scrollContents(other.scrollContents),
      events(other.events),
      toggles(other.toggles) {}

void UIController::Awake() {
  // Comes before the base Awake, so the event system is in place when the script side wakes.
  engine::EventSystem::EnsureExists();
  LuaBehaviour::Awake();
}

engine::Canvas* UIController::canvas() {
  // Looked up again as long as the handle is empty, so a canvas added later is still found.
  if (!canvas_ && gameObject()) canvas_ = gameObject()->GetComponent<engine::Canvas>();
  return canvas_.get();
}

// An object waiting to be destroyed already counts as gone, so Open and Close leave it alone.
bool UIController::RootGone() const { return !gameObject() || gameObject()->IsDestroyPending() || IsDestroyed(); }

void UIController::ReplaceUIText() {
  if (!gameObject()) return;
  for (engine::Text* t : gameObject()->GetComponentsInChildren<engine::Text>(true)) {
    const std::string& s = t->text();
    // The length test comes first because front and back need a non-empty string; it also rules
    // out "@@", which holds no number.
    if (s.size() <= 2 || s.front() != '@' || s.back() != '@') continue;
    const char* first = s.data() + 1;
    // Points at the closing '@', one past the last digit, as from_chars expects its end.
    const char* last = s.data() + s.size() - 1;
    uint32_t id = 0;
    auto [end, ec] = std::from_chars(first, last, id);
    // "@1203@" gives id 1203. "@12a@" stops early, "@-5@" does not parse and "@4294967296@" does
    // not fit 32 bits, so these labels keep their text.
    if (ec != std::errc() || end != last) continue;
    std::optional<lua::Args> r;
    try {
      r = Lua::LazyDoFunction("Text", "Get", {lua::Value(static_cast<double>(id))});
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
    // After a failed call the label keeps its marker and the loop goes on with the next one.
    if (!r) {
      Log::Error("ReplaceUIText error, textid:" + std::to_string(id));
      continue;
    }
    // An empty or non-string result blanks the label, so the marker is not left showing.
    t->setText(!r->empty() && (*r)[0].kind() == lua::Value::Kind::String ? (*r)[0].asString() : std::string());
  }
}

void UIController::Initialize(const std::string& /*scriptName*/) {
  ReplaceUIText();
  try {
    // A script error is only logged; the window still goes on to its hidden starting state.
    DoFunction("Initialize", {lua::Value(gameObject())});
  } catch (const std::exception& e) {
    Log::Exception(e.what());
  }
  // Hiding comes after the script's Initialize, so an onVisible handler set by then is told of the
  // initial false.
  visible = false;
  UpdateActive();
}

void UIController::UpdateActive() {
  if (onVisible) {
    try {
      onVisible(visible);
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
  // Reads the flag again after the handler, so a handler that changed visible decides what is
  // applied.
  if (gameObject()) gameObject()->SetActive(visible);
}

void UIController::SetShow(bool show) {
  auto* a = openAnimator.get();
  // Without an animator nothing happens here, not even deactivation, so a caller that hides must
  // then call UpdateActive itself.
  if (!a) return;
  a->SetBool(AnimatorNameHash_Show, show);
  // Hidden again before the show animation started (opened and closed in
  // one frame): there is nothing to animate away, and the hide state that
  // would deactivate the window is never reached, so apply it now.
  if (!show && a->InDefaultState()) UpdateActive();
}

bool UIController::Open(const lua::Value& args) {
  // A window that is gone or already visible reports success without onOpen being called.
  if (RootGone() || visible) return true;
  if (onOpen) {
    bool answer = false;
    // Tells a handler that threw from one that answered false. After a throw the code falls
    // through to the lines below and the window opens as if no handler were set.
    bool failed = false;
    try {
      answer = onOpen(args);
    } catch (const std::exception& e) {
      failed = true;
      Log::Error(e.what());
      Log::Error("Exception Object:" + gameObject()->name());
    }
    if (!failed) {
      visible = true;
      // Activation comes before SetShow, so the animator is told to show once its window has been
      // switched on.
      UpdateActive();
      if (!answer) return false;
      SetShow(true);
      return true;
    }
  }
  visible = true;
  UpdateActive();
  SetShow(true);
  return true;
}

void UIController::Close(const lua::Value& args) {
  if (RootGone() || !visible) return;
  // Cleared before the handler runs, so a handler that calls Close again returns at once instead
  // of recursing. A false answer sets it back and the window stays open; an exception does not
  // stop the closing.
  visible = false;
  if (onClose) {
    try {
      if (!onClose(args)) {
        visible = true;
        return;
      }
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
  // With the animation the object stays active for now; the OnAnimationEnd event or a
  // UIAnimatorEvent state exit deactivates it later, because visible is already false.
  if (openAnimator && bShowAnimatorOnClose) SetShow(false);
  else UpdateActive();
}

void UIController::Hide(bool value) {
  // The argument is inverted: Hide(true) makes visible false, and that is the value onHide
  // receives. Unlike onClose, the handler has no answer with which to refuse.
  visible = !value;
  if (onHide) {
    try {
      onHide(visible);
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
  if (value) {
    // An animator is used here whatever bShowAnimatorOnClose says.
    if (openAnimator) SetShow(false);
    else UpdateActive();
  } else {
    UpdateActive();
    SetShow(true);
  }
}

namespace {
// Entries whose handle yields nothing are skipped and the first match wins, so list order decides
// between equal names; no match gives null. FindComponentIn follows the same rules.
template <class T>
T* FindIn(const std::vector<engine::Handle<T>>& list, const std::string& name) {
  for (const auto& h : list)
    if (T* t = h.get(); t && t->name() == name) return t;
  return nullptr;
}
// Components are named after their object.
template <class T>
T* FindComponentIn(const std::vector<engine::Handle<T>>& list, const std::string& name) {
  for (const auto& h : list)
    if (T* t = h.get(); t && t->gameObject() && t->gameObject()->name() == name) return t;
  return nullptr;
}
}  // namespace

engine::GameObject* UIController::FindGameObject(const std::string& name) const { return FindIn(gameObjects, name); }
engine::Canvas* UIController::FindCanvase(const std::string& name) const { return FindComponentIn(canvases, name); }
engine::Image* UIController::FindImage(const std::string& name) const { return FindComponentIn(images, name); }
engine::Text* UIController::FindText(const std::string& name) const { return FindComponentIn(texts, name); }
engine::RawImage* UIController::FindRawImage(const std::string& name) const { return FindComponentIn(rawImages, name); }
engine::Component* UIController::FindInputField(const std::string& name) const { return FindComponentIn(inputFields, name); }
engine::Component* UIController::FindDropdown(const std::string& name) const { return FindComponentIn(dropdowns, name); }
engine::Component* UIController::FindSlider(const std::string& name) const { return FindComponentIn(sliders, name); }
engine::Component* UIController::FindScrollContent(const std::string& name) const {
  return FindComponentIn(scrollContents, name);
}
UIEvent* UIController::FindEvent(const std::string& name) const { return FindComponentIn(events, name); }
engine::Component* UIController::FindToggle(const std::string& name) const { return FindComponentIn(toggles, name); }

// Applies the flag as it is now, not the state that ended: the end of a show animation leaves the
// window active, and the end of a hide animation deactivates it.
void UIController::OnAnimationEnd(const engine::AnimatorStateInfo& /*stateInfo*/) { UpdateActive(); }

namespace {
// An unset handler is skipped and a throwing one is logged, so neither disturbs the animation
// event that led here.
void Notify(const UIController::VisibleHandler& fn, bool visible) {
  if (!fn) return;
  try {
    fn(visible);
  } catch (const std::exception& e) {
    Log::Exception(e.what());
  }
}
}  // namespace

void UIController::OnAnimationStart() { Notify(onAnimationStart, visible); }
void UIController::OnAnimationMiddle() { Notify(onAnimationMiddle, visible); }
void UIController::OnAnimationClose() { Notify(onAnimationClose, visible); }

void UIController::OnAnimationEvent(const engine::AnimationEvent& e) {
  // OnAnimationEnd also needs an animator, as the state info is read from it; without one that
  // event is ignored, like an unknown name.
  if (e.functionName == "OnAnimationStart") OnAnimationStart();
  else if (e.functionName == "OnAnimationMiddle") OnAnimationMiddle();
  else if (e.functionName == "OnAnimationClose") OnAnimationClose();
  else if (e.functionName == "OnAnimationEnd" && openAnimator) OnAnimationEnd(openAnimator->GetCurrentAnimatorStateInfo());
}

ORV_TYPE(UIController, LuaBehaviour) {
  type.Field("usePreviousStack", &UIController::usePreviousStack)
      .Doc("For the scripts' window stack; not read natively.")
      .Field("bShowAnimatorOnClose", &UIController::bShowAnimatorOnClose)
      .Doc("Closing plays the hide animation instead of deactivating at once.")
      .Field("openAnimator", &UIController::openAnimator)
      .Doc("The window's show/hide animator.")
      .Field("gameObjects", &UIController::gameObjects)
      .Doc("Objects listed for FindGameObject.")
      .Field("canvases", &UIController::canvases)
      .Doc("Canvases listed for FindCanvase.")
      .Field("images", &UIController::images)
      .Doc("Images listed for FindImage.")
      .Field("texts", &UIController::texts)
      .Doc("Texts listed for FindText.")
      .Field("rawImages", &UIController::rawImages)
      .Doc("Raw images listed for FindRawImage.")
      .Field("inputFields", &UIController::inputFields)
      .Doc("Input fields listed for FindInputField.")
      .Field("dropdowns", &UIController::dropdowns)
      .Doc("Dropdowns listed for FindDropdown.")
      .Field("sliders", &UIController::sliders)
      .Doc("Sliders listed for FindSlider.")
      .Field("scrollContents", &UIController::scrollContents)
      .Doc("Scroll contents listed for FindScrollContent.")
      .Field("events", &UIController::events)
      .Doc("Event hubs listed for FindEvent.")
      .Field("toggles", &UIController::toggles)
      .Doc("Toggles listed for FindToggle.");
}

}  // namespace orv
