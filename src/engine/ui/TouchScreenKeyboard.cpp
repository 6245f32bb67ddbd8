// SPDX-License-Identifier: MIT
#include "engine/ui/TouchScreenKeyboard.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/Application.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Utf8.h"

namespace orv::engine {

namespace {
// Holds the process-wide keyboard settings and the one open keyboard, whose text is edited from
// key events. Open marks the previous keyboard LostFocus and replaces it, and HandleKey then edits
// the text until Close sets a final status. Closing does not clear the shared pointer: current()
// drops it on the next query, and visible() and area() ask through current(). Whoever still holds
// the keyboard can read its last text and status.
struct State {
  bool supported = false;
  float height = 0.4f;
  std::shared_ptr<TouchScreenKeyboard> current;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool TouchScreenKeyboard::isSupported() { return S().supported; }
void TouchScreenKeyboard::SetSupported(bool supported) { S().supported = supported; }
float TouchScreenKeyboard::standInHeight() { return S().height; }
// NaN would pass through clamp, so any non-finite value falls back to 0.4; 1.5 becomes 1.
void TouchScreenKeyboard::SetStandInHeight(float f) { S().height = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.4f; }

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::current() {
  auto& c = S().current;
  if (c && !c->active()) c.reset();
  return c;
}

bool TouchScreenKeyboard::visible() { return current() != nullptr; }

Rect TouchScreenKeyboard::area() {
  if (!visible()) return {};
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // With y up, the origin is the bottom left corner: a screen 1080 high at 0.4 gives a strip 432
  // high.
  return {0, 0, w, std::round(h * S().height)};
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, bool multiline) {
  if (auto old = current()) old->status_ = Status::LostFocus;
  auto k = std::make_shared<TouchScreenKeyboard>();
  k->text_ = text;
  k->multiline_ = multiline;
  S().current = k;
  return k;
}

void TouchScreenKeyboard::setText(const std::string& t) { text_ = t; }

void TouchScreenKeyboard::Close(bool canceled) {
  if (!active()) return;
  status_ = canceled ? Status::Canceled : Status::Done;
  composition_.clear();
}

bool TouchScreenKeyboard::HandleKey(KeyEventData& k) {
  if (!active()) return false;
  switch (k.kind) {
    case KeyEventData::Kind::TextInput:
      text_ += k.text;
      composition_.clear();
      return true;
    case KeyEventData::Kind::TextEditing:
      composition_ = k.text;
      return true;
    case KeyEventData::Kind::KeyDown:
      if (k.key == SDLK_BACKSPACE) {
        // Removes a whole code point, not a byte, so a two-byte "é" goes in one press. On empty
        // text the key still counts as used.
        std::u32string s = DecodeUtf8(text_);
        if (!s.empty()) s.pop_back();
        text_ = EncodeUtf8(s);
        return true;
      }
      if (k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER) {
        if (multiline_)
          text_ += "\n";
        else
          Close(false);
        return true;
      }
      if (k.key == SDLK_ESCAPE) {
        Close(true);
        return true;
      }
      return false;
  }
  return false;
}

void TouchScreenKeyboard::ResetClassStateForTests() { S() = State{}; }

}  // namespace orv::engine
