// SPDX-License-Identifier: MIT
// What the on-screen keyboard covers. A desktop has none; the input field's
// keyboard stand-in (or a test) installs a provider that reports the visible
// display frame and the keyboard's input-dialog height while it is open.
#pragma once

#include <functional>
#include <optional>

namespace orv::engine {

class TouchScreenKeyboard {
 public:
  struct Geometry {
    int screenHeight = 0;         // [Unit: pixels]
    int visibleFrameHeight = 0;   // the part of the screen the keyboard leaves visible
    int inputDialogHeight = 0;    // the keyboard's input bar
  };
  using Provider = std::function<std::optional<Geometry>()>;

  static bool isSupported() { return static_cast<bool>(provider()); }
  // Nothing when unsupported or when the provider cannot tell.
  static std::optional<Geometry> Current() {
    if (!provider()) return std::nullopt;
    return provider()();
  }
  static void SetProvider(Provider p) { provider() = std::move(p); }

 private:
  static Provider& provider() {
    static Provider p;
    return p;
  }
};

}  // namespace orv::engine
