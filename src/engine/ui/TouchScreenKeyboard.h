// SPDX-License-Identifier: MIT
// The on-screen keyboard a phone shows while a text field is being edited,
// and its desktop stand-in. When supported (off by default on a desktop;
// SetSupported turns it on, as the app does on a touch screen), an input
// field that gains focus opens one with its text, and the keys typed go to
// the keyboard's own editor (the caret at its end, as on a phone); the field
// takes the keyboard's text each frame. The stand-in covers the bottom of
// the screen by `standInHeight` (a fraction of the screen height, 0.4 unless
// set) while it is visible: area() is where it would be drawn, which UI
// that must stay visible (and scripts, through their helper) reads.
//
// One keyboard at a time: opening one closes the one before (LostFocus).
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Rect.h"

namespace orv::engine {

class KeyEventData;

class TouchScreenKeyboard {
 public:
  enum class Status { Visible = 0, Done = 1, Canceled = 2, LostFocus = 3 };

  static bool isSupported();
  static void SetSupported(bool supported);
  static float standInHeight();
  static void SetStandInHeight(float fractionOfScreen);
  // True while a keyboard is open.
  static bool visible();
  // [Unit: screen pixels, y up] The part of the screen the keyboard covers;
  // empty while none is open.
  static Rect area();
  // The open keyboard, or nullptr.
  static std::shared_ptr<TouchScreenKeyboard> current();

  static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text, bool multiline = false);

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  bool active() const { return status_ == Status::Visible; }
  Status status() const { return status_; }
  // Closes it: Done (accepted) or Canceled.
  void Close(bool canceled);
  // Edits its text like a phone keyboard: typed text at the end, Backspace
  // removes the last character, Return accepts (a new line when multiline),
  // Escape cancels. Returns true when it used the key.
  bool HandleKey(KeyEventData& k);
  // The composition shown while an IME composes (not part of text yet).
  const std::string& composition() const { return composition_; }

  static void ResetClassStateForTests();

 private:
  std::string text_;
  std::string composition_;
  Status status_ = Status::Visible;
  bool multiline_ = false;
};

}  // namespace orv::engine
