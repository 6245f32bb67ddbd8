// SPDX-License-Identifier: MIT
// Small operations the scripts call for what Lua cannot do by itself or
// does badly: build defines, text measures in UTF-16 and Big5, money
// formatting, MD5, URL escaping, scene-tree helpers, value tweens with a
// completion callback, keyboard geometry, local notifications, screenshots
// to the photo gallery and sharing. Class-wide; almost no state.
//
// Text crosses as UTF-8; "length" means UTF-16 code units unless said
// otherwise. Movie playback joins with the movie player.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Clock.h"
#include "engine/gfx/Color.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweener.h"

namespace orv::engine {
class Animator;
class Dropdown;
class InputField;
class Slider;
class Toggle;
class AnimatorController;
class GameObject;
class Graphic;
class PointerEventData;
class RectTransform;
class Transform;
}  // namespace orv::engine

namespace orv {

class LuaHelper {
 public:
  // The build defines, created on first use by InitAppDefine; live for the process.
  static std::set<std::string>* defines;

  static constexpr int TextureFormat_RGBA32 = 4;
  static constexpr int TextureFormat_RGBA4444 = 13;
  static constexpr int32_t ApkMethodForLuaVer = 20190411;
  static bool initNotification;
  static std::vector<int32_t> notificationIndex;  // not used by the client side

  // Creates the set with the four build defines: "TW", "SOCIAL_LOGIN" (the
  // social-login SDK is present), "Release", "INSTALL_ATTRIBUTION" (the
  // install-attribution SDK is present).
  static void InitAppDefine();
  // True when `define` is set (creating the set first when needed).
  static bool CheckDefine(const std::string& define);
  // No effect when already present / absent.
  static void AddDefine(const std::string& define);
  static void RemoveDefine(const std::string& define);
  // True when `date` (yyyymmdd) is not after ApkMethodForLuaVer.
  static bool CheckApkMethodVer(int64_t date) { return date < 20190412; }

  static constexpr bool isApplePlatform = false;
  static constexpr bool isAndroidPlatform = true;
  static constexpr bool isStandalone = false;
  static constexpr bool isEditor = false;

  // The registered type of that name (engine or client), or nothing.
  static std::optional<std::string> GetType(const std::string& classname);
  // The name of the first object under the pointer, in ray order, that is not
  // the pointer's current hit object; empty when none.
  static std::string CheckOverHitObjectName(const engine::PointerEventData& data);

  // Text measures.
  static std::string GetUnicodeString(const std::vector<uint8_t>& utf16le);
  static int GetUnicodeLength(const std::string& value);
  // By UTF-16 positions; throws std::out_of_range when the range leaves the text.
  static std::string GetUnicodeSubstring(const std::string& value, int startIndex);
  static std::string GetUnicodeSubstring(const std::string& value, int startIndex, int length);
  static int GetUnicodeToBytesLength(const std::string& value) { return 2 * GetUnicodeLength(value); }
  // Bytes of the text in Big5 (a character Big5 lacks counts as its
  // one-byte replacement); 0 when the Big5 encoding is not available.
  static int GetBig5ToCharLength(const std::string& value);
  static std::string StringTrim(const std::string& text);
  static std::string StringReplace(const std::string& text, const std::string& oldValue, const std::string& newValue);
  // "#,#" of the value rounded to an integer for value > 0, else "0".
  static std::string GetMoneyString(double value);
  // Form-style escaping with every "+" then made "%20".
  static std::string EscapeURL(const std::string& url);
  static std::string MD5(const std::string& value);

  // Scene-tree helpers.
  static void SetLayerRecursively(engine::Transform* transform, int layer);
  // `transform` and everything below it, depth first, inactive included.
  static std::vector<engine::Transform*> GetChildRecursively(engine::Transform* transform);
  static engine::Transform* FindChildRecursively(engine::Transform* transform, const std::string& name);
  // [in] layers: layer, distance, layer, distance, ...; a trailing odd number is ignored.
  static std::vector<float> GetLayerDistances(const std::vector<double>& layers);
  // Copies every registered field of `original` into the component of the
  // same type on `destination`; false when there is none.
  static bool CopyComponent(engine::Component* original, engine::GameObject* destination);
  // type 1 vertical, 2 horizontal, 3 grid layout group of `go`.
  static void SetLayoutGroupPadding(int type, engine::GameObject* go, int left, int right, int top, int bottom);
  static float GetPreferredWidth(engine::RectTransform* rect);
  static void SetPreferredWidth(engine::GameObject* item, float width);
  static void SetPreferredHeight(engine::GameObject* item, float height);
  static void SetMainCameraRaycasterEnabled(bool enabled);
  static void ShaderKeywordSwitch(engine::GameObject* go, const std::string& key, bool switchOn);
  static void SetAnimator(engine::Animator* animator, std::shared_ptr<engine::AnimatorController> controller);
  static engine::Color GetColor(int r, int g, int b, int a);
  static void SetColor(engine::Graphic* graphic, const engine::Color& color);
  // 0 = Sunday ... 6 = Saturday.
  static int DayOfWeek(const engine::DateTime& dateTime);

  // Tweens. Each update calls `setter` with the current value; completion
  // calls `onComplete`. Durations in seconds; easeType is an Ease number.
  static std::shared_ptr<engine::Tweener> TweenColor(std::function<void(engine::Color)> setter, engine::Color startValue,
                                                     engine::Color endValue, double duration, engine::Ease easeType,
                                                     std::function<void()> onComplete);
  static std::shared_ptr<engine::Tweener> TweenVector3(std::function<void(glm::vec3)> setter, glm::vec3 startValue,
                                                       glm::vec3 endValue, double duration, engine::Ease easeType,
                                                       std::function<void()> onComplete);
  // Through the points, each leg lasting duration / number of points.
  static std::shared_ptr<engine::Tweener> TweenVector3s(std::function<void(glm::vec3)> setter, glm::vec3 startValue,
                                                        std::vector<glm::vec3> endValues, double duration,
                                                        engine::Ease easeType, std::function<void()> onComplete);
  static bool TweenIsPlaying(engine::Tween* tweener) { return tweener && tweener->IsPlaying(); }
  static void TweenKill(engine::Tween* tweener, bool complete) {
    if (tweener) tweener->Kill(complete);
  }

  // The input widgets.
  static void AddDropDownOption(engine::Dropdown* dropdown, const std::string& option);
  static void AddToggleOnValueChangeEvent(engine::Toggle* toggle, std::function<void(bool)> fn);
  // fn(text, charIndex, character) answers the character to insert (its
  // first one), or nothing / "" to refuse the typed character.
  static void SetInputFieldOnValidateInput(engine::InputField* inputField,
                                           std::function<std::string(const std::string&, int, const std::string&)> fn);
  static void AddInputFieldValueChangeEvent(engine::InputField* inputField, std::function<void(const std::string&)> fn);
  static void AddInputFieldOnEndEdit(engine::InputField* inputField, std::function<void(const std::string&)> fn);
  static void AddSliderValueChangeEvent(engine::Slider* slider, std::function<void(float)> fn);

  // The fraction of the screen height the on-screen keyboard and its input
  // bar cover; 0 without one or on any error.
  static float TouchScreenKeyboardHeightRatio();

  // Local notifications.
  static void InitNotification() { initNotification = true; }
  static void SaveNotifications(const std::string& /*fileName*/) {}
  static void ClearAllNotifications(const std::string& fileName);
  static void AddNotifications(double secondsFromNow, const std::string& title, const std::string& subtitle,
                               const std::string& content);

  static std::string GetBuildVer();
  static std::string GetResourceVersion();

  // Screenshot to the gallery album `album` as `imgName`, at the end of the
  // frame; false (no capture) without the permission.
  static bool TakeScreenShot(const std::string& album, const std::string& imgName);
  // Screenshot written to "shared img.png" in the temporary cache folder and
  // shared through the desktop.
  static void Share();
  // Plays a video file full screen on black, scaled to fit with its aspect
  // kept, with no controls (it cannot be cancelled).
  static void PlayMovie(const std::string& fileName);
};

}  // namespace orv
