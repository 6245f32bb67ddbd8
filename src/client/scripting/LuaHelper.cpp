// SPDX-License-Identifier: MIT
#include "client/scripting/LuaHelper.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "client/core/CommonUtils.h"
#include "client/core/Coroutines.h"
#include "client/core/FileHelper.h"
#include "client/core/ProjectSetting.h"
#include "client/net/TextEncoding.h"
#include "client/resources/OrvResource.h"
#include "client/ui/PlayVedio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopShare.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/PhotoGallery.h"
#include "engine/tween/Tweens.h"
#include "engine/video/MoviePlayer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace orv {

using engine::Log;

// Offers static helpers that wrap engine services behind simple arguments: text, scene tree,
// tweens, input widgets, notifications and screen capture. Functions given an engine object
// pointer do nothing or return an empty result when it is null. Text is UTF-8, but lengths and cut
// positions count UTF-16 code units. Tree operations share the walk in GetChildRecursively, and
// captures run as coroutines that go on after the call returns. The define set is filled on first
// use.
std::set<std::string>* LuaHelper::defines = nullptr;
bool LuaHelper::initNotification = false;
std::vector<int32_t> LuaHelper::notificationIndex;

void LuaHelper::InitAppDefine() {
  static std::set<std::string> set;
  // Assigning resets the set: another call drops names added since and brings back removed ones.
  // The pointer refers to a function-local static, so nobody has to free it.
  set = {"TW", "SOCIAL_LOGIN", "Release", "INSTALL_ATTRIBUTION"};
  defines = &set;
}

bool LuaHelper::CheckDefine(const std::string& define) {
  // Fills the set on first use, so the define functions work in whatever order they are called.
  if (!defines) InitAppDefine();
  return defines->count(define) != 0;
}

void LuaHelper::AddDefine(const std::string& define) {
  if (!defines) InitAppDefine();
  defines->insert(define);
}

void LuaHelper::RemoveDefine(const std::string& define) {
  if (!defines) InitAppDefine();
  defines->erase(define);
}

// Returns the registered type's name, or nothing when the registry does not know the class.
std::optional<std::string> LuaHelper::GetType(const std::string& classname) {
  const engine::TypeInfo* t = engine::TypeRegistry::Find(classname);
  if (!t) return std::nullopt;
  return std::string(t->name);
}

// Casts again at the pointer's position and names the first hit object other than the one the
// event already reports. The result is empty when there is no event system or no other object was
// hit.
std::string LuaHelper::CheckOverHitObjectName(const engine::PointerEventData& data) {
  auto* es = engine::EventSystem::current();
  if (!es) return {};
  const engine::GameObject* current = data.pointerCurrentRaycast.gameObject.get();
  for (const auto& hit : es->RaycastAll(data.position)) {
    const engine::GameObject* go = hit.gameObject.get();
    if (go && go != current) return go->name();
  }
  return {};
}

// ---- text ----------------------------------------------------------------

namespace {

// UTF-16 code units of UTF-8 text, as offsets: units[i] is the byte offset
// where code unit i starts (the second unit of a surrogate pair starts at
// its character's byte offset too, so a cut there keeps the whole character
// on one side).
std::vector<size_t> UnitOffsets(const std::string& s) {
  std::vector<size_t> units;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the character's length: 110xxxxx starts two bytes, 1110xxxx three,
    // 11110xxx four. Anything else, such as a stray continuation byte, counts as one byte and one
    // unit.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A character cut off by the end of the text is taken byte by byte, so the walk stays inside
    // the string.
    if (i + n > s.size()) n = 1;
    units.push_back(i);
    // Four-byte characters lie above U+FFFF and take two UTF-16 units.
    if (n == 4) units.push_back(i);
    i += n;
  }
  return units;
}

// Cuts by UTF-16 units and returns whole UTF-8 characters. For "a😀b" the offsets are 0, 1, 1, 5:
// start 1 with length 1 gives an empty text, because both ends fall on byte 1, while start 2 with
// length 1 gives the whole emoji.
std::string CutUnits(const std::string& value, int start, int length) {
  const auto units = UnitOffsets(value);
  const int count = static_cast<int>(units.size());
  // Comparing length with count - start avoids the overflow that start + length could have. A
  // start equal to count is allowed with length 0 and gives an empty text.
  if (start < 0 || length < 0 || start > count || length > count - start)
    throw std::out_of_range("GetUnicodeSubstring: startIndex " + std::to_string(start) + ", length " +
                            std::to_string(length) + " outside a text of " + std::to_string(count));
  const size_t from = start == count ? value.size() : units[start];
  const size_t to = start + length == count ? value.size() : units[start + length];
  return value.substr(from, to - from);
}

}  // namespace

std::string LuaHelper::GetUnicodeString(const std::vector<uint8_t>& bytes) {
  return TextEncoding::Unicode().GetString(bytes);
}

int LuaHelper::GetUnicodeLength(const std::string& value) { return static_cast<int>(TextEncoding::Utf16Length(value)); }

std::string LuaHelper::GetUnicodeSubstring(const std::string& value, int startIndex) {
  // A start beyond the end makes the length negative, so CutUnits throws instead of returning an
  // empty text.
  return CutUnits(value, startIndex, GetUnicodeLength(value) - startIndex);
}

std::string LuaHelper::GetUnicodeSubstring(const std::string& value, int startIndex, int length) {
  return CutUnits(value, startIndex, length);
}

// Measures the text in Big5 bytes, where an ASCII letter takes one and a Chinese character two:
// "A中" gives 3. Returns 0 when the encoding is not available.
int LuaHelper::GetBig5ToCharLength(const std::string& value) {
  const TextEncoding* big5 = TextEncoding::Find("big5");
  if (!big5) return 0;
  return static_cast<int>(big5->GetBytes(value).size());
}

// Strips ASCII white space only; a full-width space (U+3000) stays. A text of nothing but white
// space gives an empty one.
std::string LuaHelper::StringTrim(const std::string& text) {
  const char* ws = " \t\n\r\f\v";
  const size_t a = text.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  const size_t b = text.find_last_not_of(ws);
  return text.substr(a, b - a + 1);
}

std::string LuaHelper::StringReplace(const std::string& text, const std::string& oldValue, const std::string& newValue) {
  // An empty search text would match at the same position forever, as the scan advances by its
  // length.
  if (oldValue.empty()) throw std::invalid_argument("StringReplace: oldValue is empty");
  std::string out;
  size_t pos = 0;
  // The search goes on in the source text after each match, so inserted text is never matched
  // again: replacing "aa" by "b" in "aaa" gives "ba".
  for (size_t at; (at = text.find(oldValue, pos)) != std::string::npos; pos = at + oldValue.size())
    out.append(text, pos, at - pos).append(newValue);
  return out.append(text, pos, std::string::npos);
}

std::string LuaHelper::GetMoneyString(double value) {
  // Written as a negated test so that NaN gives "0" too, along with zero and negative amounts.
  if (!(value > 0)) return "0";
  // Rounded half away from zero, then grouped by three.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", std::round(value));
  std::string d = digits, out;
  for (size_t i = 0; i < d.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three. 1234567.5 rounds to 1234568;
    // its seven digits get commas before index 1 and index 4, giving "1,234,568".
    if (i && (d.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(d[i]);
  }
  return out == "0" ? "0" : out;
}

// Works on single bytes, so a multi-byte character becomes several escapes: "a+é" gives
// "a%2B%C3%A9". Separators such as "/" and ":" are escaped as well, so pass one component rather
// than a whole address.
std::string LuaHelper::EscapeURL(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out += "%20";  // form style gives "+", which every "+" then becomes
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string LuaHelper::MD5(const std::string& value) { return CommonUtils::MD5(value); }

// ---- scene tree ----------------------------------------------------------

void LuaHelper::SetLayerRecursively(engine::Transform* transform, int layer) {
  // The list includes the starting transform, so its own object changes layer too.
  for (engine::Transform* t : GetChildRecursively(transform))
    if (t->gameObject()) t->gameObject()->setLayer(layer);
}

// Lists the transform itself and all its descendants, parents before children. An explicit stack
// replaces recursion, so a deep tree does not use up the call stack.
std::vector<engine::Transform*> LuaHelper::GetChildRecursively(engine::Transform* transform) {
  std::vector<engine::Transform*> out;
  if (!transform) return out;
  std::vector<engine::Transform*> stack{transform};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    out.push_back(t);
    // Pushed last to first, so the first child is popped first. For A with children B and C, where
    // B has a child D, the order is A, B, D, C.
    for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
  }
  return out;
}

// The starting transform can match as well. With duplicate names the first in tree order wins, so
// a match deep under the first child comes before a direct second child.
engine::Transform* LuaHelper::FindChildRecursively(engine::Transform* transform, const std::string& name) {
  for (engine::Transform* t : GetChildRecursively(transform))
    if (t->gameObject() && t->gameObject()->name() == name) return t;
  return nullptr;
}

// Reads a flat list of layer and distance pairs into a table of 32 layers: {8, 50, 10, 20} sets
// entry 8 to 50 and entry 10 to 20, and the others stay 0. A last value without a partner is
// ignored, and the later of two pairs for one layer wins.
std::vector<float> LuaHelper::GetLayerDistances(const std::vector<double>& layers) {
  std::vector<float> out(32, 0.0f);
  for (size_t i = 0; i + 1 < layers.size(); i += 2) {
    const double layer = layers[i];
    // The range check guards the index; a pair outside 0 to 31 is skipped, and a fractional layer
    // is cut to its whole part.
    if (layer >= 0 && layer < 32) out[static_cast<size_t>(layer)] = static_cast<float>(layers[i + 1]);
  }
  return out;
}

// Copies the fields into the first component of exactly the same type on the destination. It does
// not add a component, so false also means that the destination has none to receive them.
bool LuaHelper::CopyComponent(engine::Component* original, engine::GameObject* destination) {
  if (!original || !destination) return false;
  for (const auto& c : destination->components())
    if (&c->Type() == &original->Type() && c.get() != original) {
      engine::TypeRegistry::CopyFields(*original, *c);
      return true;
    }
  return false;
}

void LuaHelper::SetLayoutGroupPadding(int type, engine::GameObject* go, int left, int right, int top, int bottom) {
  if (!go) return;
  // Type 1 is vertical, 2 horizontal and 3 grid. Another number, or an object without that group,
  // leaves this null and changes nothing.
  engine::LayoutGroup* group = nullptr;
  if (type == 1) group = go->GetComponent<engine::VerticalLayoutGroup>();
  else if (type == 2) group = go->GetComponent<engine::HorizontalLayoutGroup>();
  else if (type == 3) group = go->GetComponent<engine::GridLayoutGroup>();
  if (group) group->setPadding({left, right, top, bottom});
}

float LuaHelper::GetPreferredWidth(engine::RectTransform* rect) {
  if (!rect) return 0;
  return engine::LayoutUtility::GetPreferredSize(rect, engine::RectTransform::Axis::Horizontal);
}

void LuaHelper::SetPreferredWidth(engine::GameObject* item, float width) {
  auto* e = item ? item->GetComponent<engine::LayoutElement>() : nullptr;
  if (!e) return;
  e->preferredWidthValue = width;
  e->SetDirty();
  // Runs the layout at once, so sizes read right after this call reflect the new width. The cost
  // covers all canvases, so avoid calling this in a loop.
  engine::CanvasUpdateRegistry::PerformUpdate();  // every canvas, now
}

void LuaHelper::SetPreferredHeight(engine::GameObject* item, float height) {
  auto* e = item ? item->GetComponent<engine::LayoutElement>() : nullptr;
  if (!e) return;
  e->preferredHeightValue = height;
  // Only marks the element dirty; unlike SetPreferredWidth, no layout pass runs here.
  e->SetDirty();
}

void LuaHelper::SetMainCameraRaycasterEnabled(bool enabled) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam || !cam->gameObject()) return;
  // The raycaster is looked up by type name, and a camera without one is left alone.
  if (engine::Component* caster = cam->gameObject()->GetComponent("PhysicsRaycaster")) caster->setEnabled(enabled);
}

void LuaHelper::ShaderKeywordSwitch(engine::GameObject* go, const std::string& key, bool switchOn) {
  if (!go) return;
  auto apply = [&](engine::Material* m) {
    if (!m) return;
    if (switchOn) m->EnableKeyword(key);
    else m->DisableKeyword(key);
  };
  for (auto* r : go->GetComponentsInChildren<engine::SpriteRenderer>(true)) apply(r->material().get());
  for (auto* r : go->GetComponentsInChildren<engine::LineRenderer>(true)) apply(r->material().get());
}

void LuaHelper::SetAnimator(engine::Animator* animator, std::shared_ptr<engine::AnimatorController> controller) {
  if (animator) animator->setRuntimeAnimatorController(std::move(controller));
}

engine::Color LuaHelper::GetColor(int r, int g, int b, int a) {
  // Clamped before narrowing: 300 becomes 255, where a plain cast would wrap it to 44.
  auto byte = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return engine::Color::FromBytes(byte(r), byte(g), byte(b), byte(a));
}

void LuaHelper::SetColor(engine::Graphic* graphic, const engine::Color& color) {
  if (graphic) graphic->setColor(color);
}

// Returns 0 for Sunday up to 6 for Saturday. For 1 January 2024, y becomes 2023 and the sum is
// 2023 + 505 - 20 + 5 + 0 + 1 = 2514, which leaves 1, a Monday.
int LuaHelper::DayOfWeek(const engine::DateTime& d) {
  // Sakamoto's method.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = d.year;
  // January and February count with the year before, so that a leap day affects only the dates
  // after it.
  if (d.month < 3) y -= 1;
  // A month out of range uses January's entry, which keeps the table index valid.
  const int m = d.month < 1 || d.month > 12 ? 1 : d.month;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d.day) % 7;
}

// ---- tweens --------------------------------------------------------------

namespace {
template <class T>
std::shared_ptr<engine::Tweener> Finish(std::shared_ptr<engine::Tweener> t, engine::Ease ease, std::function<void()> done) {
  t->SetEase(ease);
  // An empty callback is not attached, since calling an empty std::function throws.
  if (done) t->OnComplete(std::move(done));
  return t;
}
}  // namespace

std::shared_ptr<engine::Tweener> LuaHelper::TweenColor(std::function<void(engine::Color)> setter, engine::Color startValue,
                                                       engine::Color endValue, double duration, engine::Ease easeType,
                                                       std::function<void()> onComplete) {
  return Finish<engine::Color>(engine::Tweens::To(startValue, endValue, duration, std::move(setter)), easeType,
                               std::move(onComplete));
}

std::shared_ptr<engine::Tweener> LuaHelper::TweenVector3(std::function<void(glm::vec3)> setter, glm::vec3 startValue,
                                                         glm::vec3 endValue, double duration, engine::Ease easeType,
                                                         std::function<void()> onComplete) {
  return Finish<glm::vec3>(engine::Tweens::To(startValue, endValue, duration, std::move(setter)), easeType,
                           std::move(onComplete));
}

std::shared_ptr<engine::Tweener> LuaHelper::TweenVector3s(std::function<void(glm::vec3)> setter, glm::vec3 startValue,
                                                          std::vector<glm::vec3> endValues, double duration,
                                                          engine::Ease easeType, std::function<void()> onComplete) {
  // The path begins at startValue, so endValues need hold only the points after it.
  return Finish<glm::vec3>(engine::Tweens::Path(startValue, std::move(endValues), duration, std::move(setter)), easeType,
                           std::move(onComplete));
}

// ---- input widgets -------------------------------------------------------

void LuaHelper::AddDropDownOption(engine::Dropdown* dropdown, const std::string& option) {
  if (dropdown) dropdown->AddOption({option, nullptr});
}

void LuaHelper::AddToggleOnValueChangeEvent(engine::Toggle* toggle, std::function<void(bool)> fn) {
  if (toggle && fn) toggle->onValueChanged().AddListener(std::move(fn));
}

namespace {
// The first character of UTF-8 text as a code point; 0 for an empty text.
char32_t FirstChar(const std::string& s) {
  if (s.empty()) return 0;
  const auto c = static_cast<unsigned char>(s[0]);
  int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A malformed lead byte or a cut-off character gives U+FFFD, the replacement character.
  if (n == 0 || static_cast<int>(s.size()) < n) return 0xFFFD;
  // The mask keeps the payload bits of the lead byte, and each continuation byte then adds six.
  // For "é" (C3 A9), C3 & 1F is 3, and 3 << 6 | 29 gives E9.
  char32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}
// The reverse of FirstChar: encodes one code point in one to four bytes. U+4E2D becomes E4 B8 AD.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) out += static_cast<char>(c);
  else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
  else if (c < 0x10000)
    out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
        out += static_cast<char>(0x80 | (c & 0x3F));
  else
    out += static_cast<char>(0xF0 | (c >> 18)), out += static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}
}  // namespace

void LuaHelper::SetInputFieldOnValidateInput(engine::InputField* inputField,
                                             std::function<std::string(const std::string&, int, const std::string&)> fn) {
  if (!inputField || !fn) return;
  // Assigned rather than added, so a new validator replaces the previous one, while the value and
  // end-edit functions below add listeners. Only the first character of the returned text is used.
  inputField->onValidateInput = [fn](const std::string& text, int index, char32_t c) -> char32_t {
    try {
      return FirstChar(fn(text, index, Utf8(c)));
    } catch (const std::exception& e) {
      Log::Exception(e.what());
      return 0;
    }
  };
}

void LuaHelper::AddInputFieldValueChangeEvent(engine::InputField* inputField, std::function<void(const std::string&)> fn) {
  if (inputField && fn) inputField->onValueChanged().AddListener(std::move(fn));
}

void LuaHelper::AddInputFieldOnEndEdit(engine::InputField* inputField, std::function<void(const std::string&)> fn) {
  if (inputField && fn) inputField->onEndEdit().AddListener(std::move(fn));
}

void LuaHelper::AddSliderValueChangeEvent(engine::Slider* slider, std::function<void(float)> fn) {
  if (slider && fn) slider->onValueChanged().AddListener(std::move(fn));
}

// ---- platform ------------------------------------------------------------

float LuaHelper::TouchScreenKeyboardHeightRatio() {
  // The desktop stand-in draws its input bar inside the area it covers.
  if (!engine::TouchScreenKeyboard::isSupported() || !engine::TouchScreenKeyboard::visible()) return 0;
  const float h = static_cast<float>(engine::Screen::height());
  // Keeps a screen height of zero out of the division. A keyboard 270 high on a screen of 1080
  // gives 0.25.
  if (!(h > 0)) return 0;
  const float r = engine::TouchScreenKeyboard::area().height / h;
  return std::isfinite(r) ? r : 0;
}

// The name is ignored: all of the application's notifications are cancelled.
void LuaHelper::ClearAllNotifications(const std::string& /*fileName*/) { engine::LocalNotifications::CancelAll(); }

void LuaHelper::AddNotifications(double secondsFromNow, const std::string& title, const std::string& subtitle,
                                 const std::string& content) {
  static std::mt19937 rng{std::random_device{}()};
  engine::LocalNotification n;
  // A random id makes it unlikely that two notifications share one. It is not stored, so
  // ClearAllNotifications is the way to withdraw a notification from here.
  n.id = std::uniform_int_distribution<int32_t>(0, 2147483646)(rng);
  n.title = title;
  n.message = subtitle;
  n.ticker = content;
  n.largeIcon = "app_icon";
  engine::LocalNotifications::Schedule(std::move(n), secondsFromNow);
}

// A fixed text that does not depend on the define set: removing "TW" there does not change it.
std::string LuaHelper::GetBuildVer() { return "TW"; }

std::string LuaHelper::GetResourceVersion() { return OrvResource::resourceVersion; }

namespace {

// The strings are taken by value because the coroutine goes on after its caller has returned;
// references could dangle by then.
engine::Routine CaptureToGallery(std::string album, std::string imgName) {
  // Waits until the frame is complete, so that the capture shows all of it.
  co_yield engine::WaitForEndOfFrame{};
  auto tex = engine::ScreenCapture::CaptureScreenshotAsTexture();
  // A failed capture is reported as Denied, although no permission was refused.
  const auto result = tex ? engine::PhotoGallery::SaveImageToGallery(tex->EncodeToPNG(), album, imgName)
                          : engine::GalleryPermission::Denied;
  Log::Info(std::string("Permission result: ") + engine::GalleryPermissionName(result));
  if (tex) engine::Engine::Get().Destroy(tex.get());
}

engine::Routine CaptureAndShare() {
  co_yield engine::WaitForEndOfFrame{};
  auto tex = engine::ScreenCapture::CaptureScreenshotAsTexture();
  if (!tex) co_return;
  const std::string path = engine::Application::temporaryCachePath() + "/shared img.png";
  const auto png = tex->EncodeToPNG();
  // The PNG bytes are a separate copy, so the texture can go before the file is written.
  engine::Engine::Get().Destroy(tex.get());
  if (!FileHelper::WriteAllBytes(path, png)) {
    Log::Error("Share: cannot write " + path);
    co_return;
  }
  // The file is left in place for the receiving side to read; the next share uses the same path.
  engine::DesktopShare::ShareFile(path, "", "");
}

}  // namespace

// True means only that the capture was started. It runs at the end of the frame, and whether the
// image was saved appears only in the log.
bool LuaHelper::TakeScreenShot(const std::string& album, const std::string& imgName) {
  Log::Info("檢查權限");
  auto state = engine::PhotoGallery::CheckPermission();
  if (state == engine::GalleryPermission::ShouldAsk) {
    // The player is asked only when the settings can be opened; otherwise the call gives up
    // without a prompt.
    if (!engine::PhotoGallery::CanOpenSettings()) return false;
    if (engine::PhotoGallery::RequestPermission() != engine::GalleryPermission::Granted) return false;
    state = engine::GalleryPermission::Granted;
  }
  if (state == engine::GalleryPermission::Denied) {
    // After an earlier refusal the settings are opened and this call still returns false, so the
    // caller has to try again.
    if (engine::PhotoGallery::CanOpenSettings()) engine::PhotoGallery::OpenSettings();
    return false;
  }
  Log::Info("已經確認完權限，要開始截圖");
  Coroutines::Start(CaptureToGallery(album, imgName));
  return true;
}

void LuaHelper::Share() { Coroutines::Start(CaptureAndShare()); }

void LuaHelper::PlayMovie(const std::string& fileName) { PlayVedio::player().Play(fileName, false); }

}  // namespace orv
