// SPDX-License-Identifier: MIT
#include "client/ui/UIInputField.h"

#include <regex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/TouchScreenKeyboard.h"

namespace orv {

namespace {

// The inline image placeholder of rich text, in single-line mode ('.' also
// matches line breaks, hence [\s\S]).
const std::regex& ImagePattern() {
  static const std::regex re(
      R"(<quad id=(\d*\.?\d+%?) a=([\s\S]+?) s=([\s\S]+?) w=(\d*\.?\d+%?) h=(\d*\.?\d+%?) c=(\d*\.?\d+%?) o=(\d*\.?\d+%?) size=(\d*\.?\d+%?) />)");
  return re;
}

const std::regex& RevertPattern() {
  static const std::regex re(UIInputField::Revert);
  return re;
}

// Replaces every match of `re` in `text`, in order, by what `with` makes of it.
template <class F>
std::string ReplaceEach(const std::string& text, const std::regex& re, F with) {
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), re);
  size_t at = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.append(text, at, static_cast<size_t>(m.position(0)) - at);
    out += with(m);
    at = static_cast<size_t>(m.position(0) + m.length(0));
  }
  out.append(text, at, std::string::npos);
  return out;
}

}  // namespace

std::string UIInputField::Shorten(const std::string& text) {
  return ReplaceEach(text, ImagePattern(), [](const std::smatch& m) { return "<\u24BA=" + m[1].str() + ">"; });
}

std::string UIInputField::Widen(const std::string& text) const {
  std::string out = ReplaceEach(text, RevertPattern(), [this](const std::smatch& m) {
    std::optional<std::string> quad = makeQuadString ? makeQuadString(m[1].str()) : std::nullopt;
    // Marked, so that a later token is not matched inside a refused one.
    return quad ? *quad : "<\u24BA!=" + m[1].str() + ">";
  });
  const std::string marked = "<\u24BA!=", plain = "<\u24BA=";
  for (size_t p = out.find(marked); p != std::string::npos; p = out.find(marked, p + plain.size()))
    out.replace(p, marked.size(), plain);
  return out;
}

void UIInputField::LateUpdate() {
  if (!engine::TouchScreenKeyboard::isSupported() || !makeQuadString) {
    engine::InputField::LateUpdate();
    return;
  }
  const std::string full = text();
  const std::string shortText = Shorten(full);
  SetTextRaw(shortText);
  engine::InputField::LateUpdate();  // the keyboard edits the short form
  engine::TouchScreenKeyboard* kb = touchScreenKeyboard();
  if (kb && kb->active()) {
    if (!keyboardWasOpen_) original = full;
    const std::string& k = kb->text();
    std::string result;
    try {
      result = k.empty() ? std::string() : k == shortText ? full : Widen(k);
    } catch (const std::exception& e) {
      engine::Log::Exception(e.what());
      result = full;  // a failing script hook leaves the text as it was
    }
    SetTextRaw(result);
    ForceLabelUpdate();
    keyboardWasOpen_ = true;
    return;
  }
  keyboardWasOpen_ = false;
  if (!wasCanceled()) {
    // Nothing was edited through a keyboard (or it was accepted): the field
    // keeps the full text it had.
    if (text() == shortText) SetTextRaw(full);
    return;
  }
  SetTextRaw(original);
  ForceLabelUpdate();
}

ORV_TYPE(UIInputField, engine::InputField) {}

}  // namespace orv
