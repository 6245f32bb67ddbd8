// SPDX-License-Identifier: MIT
// Small operations the scripts call. For now the build defines, which switch
// features for the scripts (and the boot component reads "CN"); the rest of
// the helper library comes with the UI work.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace orv::engine {
class Transform;
}

namespace orv {

class LuaHelper {
 public:
  // The build defines, created on first use by InitAppDefine; live for the process.
  static std::set<std::string>* defines;

  // Creates the set with the four build defines: "TW", "SOCIAL_LOGIN" (the
  // social-login SDK is present), "Release", "INSTALL_ATTRIBUTION" (the
  // install-attribution SDK is present).
  static void InitAppDefine();
  // True when `define` is set (creating the set first when needed).
  static bool CheckDefine(const std::string& define);
  // No effect when already present / absent.
  static void AddDefine(const std::string& define);
  static void RemoveDefine(const std::string& define);
  // Sets `layer` on the object of `transform` and on all its descendants,
  // depth first. Nothing for nullptr.
  static void SetLayerRecursively(engine::Transform* transform, int32_t layer);

  static constexpr bool isApplePlatform = false;
  static constexpr bool isAndroidPlatform = true;
  static constexpr bool isStandalone = false;
  static constexpr bool isEditor = false;
};

}  // namespace orv
