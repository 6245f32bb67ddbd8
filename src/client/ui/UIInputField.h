// SPDX-License-Identifier: MIT
// An input field that keeps inline image placeholders intact while the
// on-screen keyboard edits its text. The keyboard gets a short form of the
// text, each placeholder markup ("<quad id=3 a=... />", see UIText) turned
// into "<Ⓔ=3>"; what comes back is widened again, each "<Ⓔ=n>" into the
// markup makeQuadString(n) gives (or left as "<Ⓔ=n>" when it gives none).
// Without a keyboard, or without makeQuadString, it is a plain input field.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>

#include "engine/ui/InputField.h"

namespace orv {

class UIInputField : public engine::InputField {
  ORV_COMPONENT(UIInputField)

 public:
  // The short form's pattern (the circled letter E is U+24BA).
  static constexpr const char* Revert = "<\u24BA=(\\d*\\.?\\d+%?)>";
  // Image id -> placeholder markup; nothing when the id has none.
  using MakeQuadString = std::function<std::optional<std::string>(const std::string& id)>;

  UIInputField() = default;
  UIInputField(const UIInputField& other) : engine::InputField(other) {}
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  void Initialize(MakeQuadString make) { makeQuadString = std::move(make); }
  MakeQuadString makeQuadString;
  // What the script face keeps of a script function set as makeQuadString.
  std::any makeQuadStringScript;
  std::string original;

  // Each placeholder markup of `text` in its short form.
  static std::string Shorten(const std::string& text);
  // Each short form widened through makeQuadString (see above).
  std::string Widen(const std::string& text) const;

  void LateUpdate() override;

 private:
  bool keyboardWasOpen_ = false;
};

}  // namespace orv
