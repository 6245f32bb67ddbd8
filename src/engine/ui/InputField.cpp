// SPDX-License-Identifier: MIT
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/ui/Utf8.h"

namespace orv::engine {

namespace {
// Edits a line or block of text and mirrors it into a Text component. The stored text is UTF-8,
// while the caret and anchor count decoded characters, and the span between them is the selection.
// Activation only raises a flag that LateUpdate turns into focus; from then on either OnKeyboard
// edits directly or, when keyboard_ is set, LateUpdate copies the on-screen keyboard's text. Edits
// end in Changed or SetText, which refresh the label before notifying listeners.
// DeactivateInputField closes the session, restores the starting text after a cancel and reports
// the end of editing.
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Covers ASCII letters only; Name accepts characters from 0x80 up by a separate test.
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Counts decoded characters, not bytes: "é" takes two bytes but counts as one. Caret positions use
// this unit.
int Count(const std::string& s) { return static_cast<int>(DecodeUtf8(s).size()); }
}  // namespace

// Copies settings, references and text. Focus, caret, keyboard, caret images, listeners and the
// validation hook are left out, so a copy starts with no editing session and builds its own caret
// objects.
InputField::InputField(const InputField& other)
    : Selectable(other), contentType(other.contentType), lineType(other.lineType), readOnly(other.readOnly),
      caretBlinkRate(other.caretBlinkRate), caretWidth(other.caretWidth), caretColor(other.caretColor),
      selectionColor(other.selectionColor), textComponent_(other.textComponent_),
      placeholder_(other.placeholder_), text_(other.text_), characterLimit_(other.characterLimit_) {}

void InputField::setTextComponent(Text* t) {
  textComponent_ = t;
  ForceLabelUpdate();
}

void InputField::setPlaceholder(Graphic* g) {
  placeholder_ = g;
  ForceLabelUpdate();
}

void InputField::setCharacterLimit(int n) {
  // A negative limit becomes 0, meaning none. SetText then trims the existing text and notifies if
  // that shortened it.
  characterLimit_ = std::max(0, n);
  SetText(text_, true);
}

void InputField::setCaretPosition(int p) {
  caret_ = std::clamp(p, 0, Count(text_));
  // Moving the caret collapses the selection, so to select a range set the caret first and the
  // anchor second.
  anchor_ = caret_;
  PlaceCaret();
}

void InputField::setSelectionAnchorPosition(int p) {
  anchor_ = std::clamp(p, 0, Count(text_));
  PlaceCaret();
}

// Applies the character limit but not Validate, so text set from code may hold characters that
// typing would refuse.
void InputField::SetText(const std::string& t, bool notify) {
  std::u32string s = DecodeUtf8(t);
  if (characterLimit_ > 0 && static_cast<int>(s.size()) > characterLimit_) s.resize(static_cast<size_t>(characterLimit_));
  std::string utf8 = EncodeUtf8(s);
  const int n = static_cast<int>(s.size());
  // Both ends are pulled back before the label update, which places the caret from them: cutting 7
  // characters to 5 moves a caret at 7 to 5.
  caret_ = std::min(caret_, n);
  anchor_ = std::min(anchor_, n);
  // An open keyboard must receive the new text, or the next LateUpdate would see a difference and
  // copy the old text back.
  if (keyboard_ && keyboard_->active()) keyboard_->setText(utf8);
  if (utf8 == text_) {
    ForceLabelUpdate();
    return;
  }
  text_ = std::move(utf8);
  ForceLabelUpdate();
  // Listeners run last, when the text, caret and label already agree.
  if (notify) onValueChanged_.Invoke(text_);
}

// Replaces the text without limit, label update, keyboard update or notification. The decode and
// encode round trip gives it the same form as the other paths, which compare encoded strings.
void InputField::SetTextRaw(const std::string& t) {
  text_ = EncodeUtf8(DecodeUtf8(t));
  const int n = Count(text_);
  caret_ = std::min(caret_, n);
  anchor_ = std::min(anchor_, n);
}

// Returns the character to insert, or 0 to refuse it. `text` is what has been accepted so far and
// `pos` the place of insertion.
char32_t InputField::Validate(const std::u32string& text, int pos, char32_t c) const {
  if (c == 0) return 0;
  if ((c == '\n' || c == '\r') && lineType != LineType::MultiLineNewline) return 0;
  // A carriage return that passed the line type test is dropped here, so pasted CRLF line ends
  // become plain newlines.
  if (c < 0x20 && c != '\n' && c != '\t') return 0;
  switch (contentType) {
    case ContentType::IntegerNumber:
    case ContentType::Pin:
      if (IsDigit(c)) break;
      // One minus sign, at the front only. Insert removes the selection first, so typing a minus
      // over a selected one works.
      if (contentType == ContentType::IntegerNumber && c == '-' && pos == 0 && text.find(U'-') == std::u32string::npos) break;
      return 0;
    case ContentType::DecimalNumber:
      if (IsDigit(c)) break;
      if (c == '-' && pos == 0 && text.find(U'-') == std::u32string::npos) break;
      if (c == '.' && text.find(U'.') == std::u32string::npos) break;
      return 0;
    case ContentType::Alphanumeric:
      if (IsDigit(c) || IsLetter(c)) break;
      return 0;
    case ContentType::Name:
      if (IsLetter(c) || c == ' ' || c == '\'' || c >= 0x80) break;
      return 0;
    case ContentType::EmailAddress:
      if (IsDigit(c) || IsLetter(c) || std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.").find(c) != std::u32string_view::npos) break;
      if (c == '@' && text.find(U'@') == std::u32string::npos) break;
      return 0;
    default: break;
  }
  // The hook sees only characters that passed the rules above. It may replace the character, and
  // its answer isn't checked against those rules again.
  if (onValidateInput) {
    try {
      c = onValidateInput(EncodeUtf8(text), pos, c);
    } catch (const std::exception&) {
      return 0;  // a failing check refuses the character (logged by nobody: the caller's hook)
    }
  }
  return c;
}

// Rebuilds the text from empty, testing each character against those already kept: "1.2.3" as a
// DecimalNumber becomes "1.23".
std::u32string InputField::Filtered(const std::u32string& in) const {
  std::u32string out;
  for (char32_t c : in) {
    if (characterLimit_ > 0 && static_cast<int>(out.size()) >= characterLimit_) break;
    if (char32_t v = Validate(out, static_cast<int>(out.size()), c)) out.push_back(v);
  }
  return out;
}

// Changes the given copy and the caret but not text_, so the caller must pass the copy to Changed.
// Caret 5 and anchor 2 erase three characters and leave both at 2.
void InputField::DeleteSelection(std::u32string& s) {
  const int a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
  if (a == b) return;
  s.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  caret_ = anchor_ = a;
}

// Stores an edited copy. The caret must already fit the new text, because the label update places
// it before this returns.
void InputField::Changed(const std::u32string& s) {
  const std::string utf8 = EncodeUtf8(s);
  if (utf8 == text_) {
    ForceLabelUpdate();
    return;
  }
  text_ = utf8;
  ForceLabelUpdate();
  onValueChanged_.Invoke(text_);
}

bool InputField::Insert(const std::u32string& typed) {
  std::u32string s = DecodeUtf8(text_);
  // Removing the selection first makes room under the limit: a full field with two characters
  // selected can take two new ones. The selection goes even if the typed characters are then
  // refused.
  DeleteSelection(s);
  bool any = false;
  for (char32_t c : typed) {
    if (characterLimit_ > 0 && static_cast<int>(s.size()) >= characterLimit_) break;
    const char32_t v = Validate(s, caret_, c);
    // A refused character is skipped and the rest go on: "12a3" in an IntegerNumber field inserts
    // 123.
    if (!v) continue;
    s.insert(s.begin() + caret_, v);
    ++caret_;
    any = true;
  }
  anchor_ = caret_;
  Changed(s);
  return any;
}

void InputField::ActivateInputField() {
  if (!textComponent_.get() || readOnly || focused_) return;
  // Focus waits for LateUpdate, and a DeactivateInputField call before then withdraws the request.
  activateNext_ = true;
}

void InputField::DeactivateInputField() {
  activateNext_ = false;
  if (!focused_) return;
  // Cleared before any callback, so a listener that deactivates the field again returns at the
  // check above.
  focused_ = false;
  composition_.clear();
  if (keyboard_) {
    if (keyboard_->active()) keyboard_->Close(wasCanceled_);
    // Dropped before the text is restored, so SetText no longer writes to the closed keyboard.
    keyboard_.reset();
  }
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  // The starting text comes back before onEndEdit_, so its listeners receive the restored text.
  if (wasCanceled_) SetText(original_, true);
  anchor_ = caret_;
  ForceLabelUpdate();
  onEndEdit_.Invoke(text_);
}

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

void InputField::OnDisable() {
  DeactivateInputField();
  // The images are created on first need, so either may be absent here.
  if (Image* c = caretImage_.get()) c->setTint(Color::Clear());
  if (Image* s = selectionImage_.get()) s->setTint(Color::Clear());
  Selectable::OnDisable();
}

void InputField::OnSubmit(BaseEventData& e) {
  if (!IsInteractable() || focused_) return;
  e.Use();
  ActivateInputField();
}

void InputField::LateUpdate() {
  if (activateNext_) {
    activateNext_ = false;
    // Tested again because the text component, readOnly or focus may have changed since the
    // request.
    if (!focused_ && textComponent_.get() && !readOnly) {
      focused_ = true;
      wasCanceled_ = false;
      original_ = text_;
      blinkStart_ = Time::realtimeSinceStartup();
      // Whether keyboard_ is set decides the input path from here on: set, it owns the text;
      // unset, SDL text events drive OnKeyboard.
      if (TouchScreenKeyboard::isSupported())
        keyboard_ = TouchScreenKeyboard::Open(text_, lineType == LineType::MultiLineNewline);
      else if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StartTextInput();
      caret_ = Count(text_);
      anchor_ = 0;  // a field gaining focus selects its text
      ForceLabelUpdate();
    }
  }
  if (!focused_ || !keyboard_) return;
  // The keyboard edits; the field follows it.
  if (keyboard_->text() != text_) {
    // The keyboard may hold refused characters, so its text is filtered, and the caret goes to the
    // end before Changed draws it.
    const std::u32string s = Filtered(DecodeUtf8(keyboard_->text()));
    caret_ = anchor_ = static_cast<int>(s.size());
    Changed(s);
    const std::string accepted = EncodeUtf8(s);
    // Written back only when filtering altered something, so the keyboard stops showing refused
    // characters.
    if (accepted != keyboard_->text()) keyboard_->setText(accepted);
  }
  if (keyboard_->composition() != composition_) {
    composition_ = keyboard_->composition();
    ForceLabelUpdate();
  }
  // Checked after the text is copied, so a last edit made as the keyboard closes is kept. The
  // status is read before DeactivateInputField releases the keyboard.
  if (!keyboard_->active()) {
    wasCanceled_ = keyboard_->status() == TouchScreenKeyboard::Status::Canceled;
    DeactivateInputField();
    // Gives up selection only if this object still holds it, leaving a newer selection alone.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  }
}

// Calling Use claims the event; returning without it leaves the key to others, such as navigation.
void InputField::OnKeyboard(KeyEventData& k) {
  if (!focused_ || readOnly) return;
  if (keyboard_) {
    if (keyboard_->HandleKey(k)) k.Use();
    // While the keyboard is up, key presses are claimed even if it ignored them, except Tab, which
    // can still move on.
    if (k.kind == KeyEventData::Kind::KeyDown && k.key != SDLK_TAB) k.Use();
    return;
  }
  // Restarting the blink keeps the caret visible while keys are being pressed.
  blinkStart_ = Time::realtimeSinceStartup();
  if (k.kind == KeyEventData::Kind::TextInput) {
    // The committed text replaces the composition; clearing it first keeps the label from showing
    // both.
    composition_.clear();
    Insert(DecodeUtf8(k.text));
    k.Use();
    return;
  }
  if (k.kind == KeyEventData::Kind::TextEditing) {
    // Composing text is kept apart from text_ and appears only in the label, so no change is
    // notified yet.
    composition_ = k.text;
    compositionCaret_ = k.editStart;
    ForceLabelUpdate();
    k.Use();
    return;
  }
  // While the IME composes, its keys are its own.
  if (!composition_.empty()) {
    k.Use();
    return;
  }
  const bool shift = (k.modifiers & KMOD_SHIFT) != 0;
  // The GUI key (Command on macOS) counts as Ctrl for the shortcuts below.
  const bool ctrl = (k.modifiers & (KMOD_CTRL | KMOD_GUI)) != 0;
  std::u32string s = DecodeUtf8(text_);
  const int n = static_cast<int>(s.size());
  const bool secret = contentType == ContentType::Password || contentType == ContentType::Pin;
  // With Shift the anchor stays and the selection grows or shrinks; without it the selection
  // collapses to the caret.
  auto move = [&](int to) {
    caret_ = std::clamp(to, 0, n);
    if (!shift) anchor_ = caret_;
    PlaceCaret();
  };
  switch (k.key) {
    case SDLK_BACKSPACE:
      if (caret_ != anchor_)
        DeleteSelection(s);
      else if (caret_ > 0) {
        s.erase(static_cast<size_t>(caret_ - 1), 1);
        anchor_ = --caret_;
      }
      Changed(s);
      break;
    case SDLK_DELETE:
      if (caret_ != anchor_)
        DeleteSelection(s);
      else if (caret_ < n)
        s.erase(static_cast<size_t>(caret_), 1);
      Changed(s);
      break;
    case SDLK_LEFT:
      // Without Shift, an existing selection collapses to its left end instead of moving one step:
      // caret 5 and anchor 2 go to 2.
      move(!shift && caret_ != anchor_ ? std::min(caret_, anchor_) : caret_ - 1);
      break;
    case SDLK_RIGHT:
      move(!shift && caret_ != anchor_ ? std::max(caret_, anchor_) : caret_ + 1);
      break;
    case SDLK_HOME: move(0); break;
    case SDLK_END: move(n); break;
    case SDLK_UP:
    case SDLK_DOWN:
      if (!multiLine()) return;  // a single line lets navigation have them
      break;
    case SDLK_a:
      if (!ctrl) return;
      anchor_ = 0;
      caret_ = n;
      PlaceCaret();
      break;
    case SDLK_c:
    case SDLK_x:
      if (!ctrl) return;
      // Password and Pin fields don't copy their text, and the cut below leaves it in place too,
      // so nothing is removed without reaching the clipboard.
      if (!secret && caret_ != anchor_ && SDL_WasInit(SDL_INIT_VIDEO)) {
        const int a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
        SDL_SetClipboardText(EncodeUtf8(s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a))).c_str());
      }
      if (k.key == SDLK_x && !secret) {
        DeleteSelection(s);
        Changed(s);
      }
      break;
    case SDLK_v:
      if (!ctrl) return;
      if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        std::string pasted = clip ? clip : "";
        // SDL hands over ownership of the clipboard string, so it is freed once copied.
        SDL_free(clip);
        // Validate drops newlines in a single line field, which would join words; as spaces,
        // "a\nb" pastes as "a b" where the content type allows spaces.
        if (!multiLine()) std::replace(pasted.begin(), pasted.end(), '\n', ' ');
        Insert(DecodeUtf8(pasted));
      }
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Plain Enter adds a line in MultiLineNewline, and Ctrl with Enter finishes editing; in the
      // other line types Enter always finishes.
      if (lineType == LineType::MultiLineNewline && !ctrl) {
        Insert(U"\n");
        break;
      }
      DeactivateInputField();
      break;
    case SDLK_ESCAPE:
      // Must be set first, because DeactivateInputField reads it to decide whether to restore the
      // text.
      wasCanceled_ = true;
      DeactivateInputField();
      break;
    default:
      return;  // Tab and the rest go on to navigation
  }
  k.Use();
}

void InputField::OnUpdateSelected(BaseEventData&) {
  if (!focused_) return;
  // The blink is worked out from the clock inside PlaceCaret, so it must be called repeatedly for
  // the caret to flash.
  PlaceCaret();
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // The press that gives focus doesn't place the caret, since focused_ is still off until
  // LateUpdate, which then selects the whole text.
  if (!focused_ || e.button != PointerEventData::InputButton::Left) return;
  caret_ = anchor_ = CaretFromScreen(e.position);
  blinkStart_ = Time::realtimeSinceStartup();
  PlaceCaret();
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  if (!focused_) ActivateInputField();
}

// Without the threshold a selection can start at the first small movement.
void InputField::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void InputField::OnDrag(PointerEventData& e) {
  if (!focused_ || keyboard_ || e.button != PointerEventData::InputButton::Left) return;
  // Only the caret follows the pointer; the anchor stays where the press put it, which forms the
  // selection.
  caret_ = CaretFromScreen(e.position);
  PlaceCaret();
}

int InputField::CaretFromScreen(glm::vec2 screen) {
  Text* t = textComponent_.get();
  if (!t || !t->rectTransform()) return caret_;
  // Positions are read from the mesh, so pending text changes must be built first.
  if (t->verticesDirty()) t->Rebuild();
  const glm::vec2 local(t->rectTransform()->worldToLocalMatrix() * glm::vec4(screen, 0.0f, 1.0f));
  const auto& v = t->mesh().vertices();
  // The mesh holds four vertices per character. Taking the smaller count keeps the indexing in
  // range when the mesh and the text differ in length.
  const int n = std::min(Count(text_), static_cast<int>(v.size() / 4));
  // The character boundary nearest the point on the nearest line.
  int best = n;
  float bestD = 1e30f;
  for (int i = 0; i <= n; ++i) {
    // The boundary after the last character has no quad of its own, so it uses the right edge of
    // the last one. With no characters the loop stops at once and 0 is returned.
    const int q = std::min(i, n - 1);
    if (q < 0) break;
    const UIVertex& tl = v[static_cast<size_t>(q) * 4];
    const UIVertex& br = v[static_cast<size_t>(q) * 4 + 2];
    const float x = i < n ? tl.position.x : v[static_cast<size_t>(q) * 4 + 1].position.x;
    const float cy = (tl.position.y + br.position.y) * 0.5f;
    // Vertical distance weighs four times as much, so the pointer's line tends to win: being 10
    // off vertically costs as much as 40 sideways.
    const float d = std::fabs(x - local.x) + std::fabs(cy - local.y) * 4.0f;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

void InputField::EnsureCaretObjects() {
  Text* t = textComponent_.get();
  // Both images are made together, so testing one is enough.
  if (!t || caretImage_.get()) return;
  auto make = [&](const char* name) {
    RectTransform* rt = RectTransform::Create(name, t->transform());
    rt->gameObject()->setName(std::string(name));
    auto* img = rt->gameObject()->AddComponent<Image>();
    // Keeps the caret and selection from catching clicks meant for the field.
    img->raycastTarget = false;
    img->setTint(Color::Clear());
    return img;
  };
  selectionImage_ = make("Selection");
  caretImage_ = make("Caret");
}

void InputField::PlaceCaret() {
  Text* t = textComponent_.get();
  if (!t || !t->rectTransform()) return;
  EnsureCaretObjects();
  Image* caret = caretImage_.get();
  Image* sel = selectionImage_.get();
  if (!caret || !sel) return;
  if (!focused_ || !isActiveAndEnabled()) {
    caret->setTint(Color::Clear());
    sel->setTint(Color::Clear());
    return;
  }
  RectTransform* trt = t->rectTransform();
  Canvas* canvas = t->canvas();
  // The layout is measured in canvas pixels; at a scale factor of 2, a width of 200 becomes 100
  // local units.
  const float upp = canvas ? 1.0f / canvas->scaleFactor() : 1.0f;
  const TextLayout& layout = t->CurrentLayout();
  const Rect box = trt->rect();
  const float bw = static_cast<float>(layout.width) * upp, bh = static_cast<float>(layout.height) * upp;
  // Alignment is a three by three grid stored row by row: value 5 gives 2 across (right) and 1
  // down (middle).
  const int ha = static_cast<int>(t->alignment()) % 3, va = static_cast<int>(t->alignment()) / 3;
  const float left = ha == 0 ? box.xMin() : ha == 1 ? box.center().x - bw * 0.5f : box.xMax() - bw;
  const float top = va == 0 ? box.yMax() : va == 1 ? box.center().y + bh * 0.5f : box.yMin() + bh;
  const float lineH = (layout.lineHeight > 0 ? static_cast<float>(layout.lineHeight) * upp : static_cast<float>(t->fontSize()) * 1.2f);
  // Where boundary i of the shown string is: x, and the top of its line.
  auto at = [&](int i, float& x, float& y, float& h) {
    const int n = static_cast<int>(layout.characters.size());
    // With no characters to measure, the caret stands where the alignment would put the first one.
    if (n == 0 || layout.lines.empty()) {
      x = ha == 0 ? box.xMin() : ha == 1 ? box.center().x : box.xMax();
      y = va == 0 ? box.yMax() : va == 1 ? box.center().y + lineH * 0.5f : box.yMin() + lineH;
      h = lineH;
      return;
    }
    const bool end = i >= n;
    const TextCharacter& c = layout.characters[static_cast<size_t>(std::clamp(end ? n - 1 : i, 0, n - 1))];
    const int li = std::clamp(c.line, 0, static_cast<int>(layout.lines.size()) - 1);
    const TextLine& line = layout.lines[static_cast<size_t>(li)];
    float px = static_cast<float>(line.x + c.x + (end ? c.advance : 0));
    float ly = static_cast<float>(line.y);
    // After a final newline the caret belongs at the start of the next line, not after the
    // newline's advance.
    if (end && c.codepoint == '\n' && li + 1 < static_cast<int>(layout.lines.size())) {
      px = static_cast<float>(layout.lines[static_cast<size_t>(li + 1)].x);
      ly = static_cast<float>(layout.lines[static_cast<size_t>(li + 1)].y);
    }
    x = left + px * upp;
    // Layout y grows downwards and the rect's y upwards, hence the subtraction.
    y = top - ly * upp;
    h = line.height > 0 ? static_cast<float>(line.height) * upp : lineH;
  };
  // The caret sits after the composition's own caret while an IME composes.
  const int shownCaret = caret_ + (composition_.empty() ? 0 : std::clamp(compositionCaret_, 0, Count(composition_)));
  float x, y, h;
  at(shownCaret, x, y, h);
  caretRect_ = {x - caretWidth * 0.5f, y - h, caretWidth, h};
  auto place = [&](Image* img, const Rect& r) {
    auto* rt = img->rectTransform();
    // Anchoring to the text's pivot, with the image's own pivot in its corner, lets the rect's
    // minimum in text space serve directly as the anchored position.
    rt->setAnchors(trt->pivot(), trt->pivot());
    rt->setPivot({0, 0});
    rt->setSizeDelta(r.size());
    rt->setAnchoredPosition(r.min());
  };
  place(caret, caretRect_);
  caret->setColor(caretColor);
  const double period = caretBlinkRate > 0 ? 1.0 / caretBlinkRate : 0;
  // Visible for the first half of each period: a rate of 2 gives half a second, with the caret on
  // for 0.25. A rate of 0 keeps it steady.
  const bool on = period <= 0 || std::fmod(Time::realtimeSinceStartup() - blinkStart_, period) < period * 0.5;
  const bool hasSelection = caret_ != anchor_ && composition_.empty();
  caret->setTint(on && !hasSelection ? Color::White() : Color::Clear());
  if (hasSelection) {
    float x0, y0, h0, x1, y1, h1;
    at(std::min(caret_, anchor_), x0, y0, h0);
    at(std::max(caret_, anchor_), x1, y1, h1);
    // On one line a band between the two; across lines, from the first to the line's end.
    const float right = y0 == y1 ? x1 : box.xMax();
    place(sel, {x0, y0 - h0, std::max(0.0f, right - x0), h0});
    sel->setColor(selectionColor);
    sel->setTint(Color::White());
  } else {
    sel->setTint(Color::Clear());
  }
}

// Builds the shown string from text_, the mask and any composition. It must run after each change
// to one of them, and it never writes to text_.
void InputField::ForceLabelUpdate() {
  Text* t = textComponent_.get();
  const bool secret = contentType == ContentType::Password || contentType == ContentType::Pin;
  std::u32string shown = DecodeUtf8(text_);
  // One asterisk per character keeps label positions equal to text positions, which
  // CaretFromScreen and PlaceCaret rely on.
  if (secret) shown.assign(shown.size(), U'*');
  if (!composition_.empty()) {
    const std::u32string comp = DecodeUtf8(composition_);
    shown.insert(static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(shown.size()))), comp);
  }
  if (t) t->setText(EncodeUtf8(shown));
  // Tested on the shown string, so a composition hides the placeholder before anything is
  // committed.
  if (Graphic* p = placeholder_.get()) p->setTint(shown.empty() ? Color::White() : Color::Clear());
  // Comes after setText because the caret is placed from the label's new layout.
  if (focused_) PlaceCaret();
}

// Fields with a setter refresh the label when written. contentType and lineType are plain members,
// so changing them neither rechecks the existing text nor redraws it; a new mask appears with the
// next label update.
ORV_TYPE(InputField, Selectable) {
  type.Enum<ContentType>("ContentType", {{"Standard", ContentType::Standard},
                                         {"Autocorrected", ContentType::Autocorrected},
                                         {"IntegerNumber", ContentType::IntegerNumber},
                                         {"DecimalNumber", ContentType::DecimalNumber},
                                         {"Alphanumeric", ContentType::Alphanumeric},
                                         {"Name", ContentType::Name},
                                         {"EmailAddress", ContentType::EmailAddress},
                                         {"Password", ContentType::Password},
                                         {"Pin", ContentType::Pin}})
      .Enum<LineType>("LineType", {{"SingleLine", LineType::SingleLine},
                                   {"MultiLineSubmit", LineType::MultiLineSubmit},
                                   {"MultiLineNewline", LineType::MultiLineNewline}})
      .Field("textComponent", &InputField::textComponent, &InputField::setTextComponent)
      .Doc("The text that shows what is typed.")
      .Field("placeholder", &InputField::placeholder, &InputField::setPlaceholder)
      .Doc("Shown while the field is empty.")
      .Field("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
      .Doc("Most characters kept (0: no limit).")
      .Field("contentType", &InputField::contentType)
      .Doc("What may be typed: Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin.")
      .Field("lineType", &InputField::lineType)
      .Doc("SingleLine, MultiLineSubmit or MultiLineNewline.")
      .Field("readOnly", &InputField::readOnly)
      .Doc("Shows the text without letting it be edited.")
      .Field("caretBlinkRate", &InputField::caretBlinkRate)
      .Doc("Caret blinks per second (0: steady).")
      .Field("caretWidth", &InputField::caretWidth)
      .Doc("The caret's width.")
      .Field("caretColor", &InputField::caretColor)
      .Doc("The caret's colour.")
      .Field("selectionColor", &InputField::selectionColor)
      .Doc("The colour behind selected text.")
      .Field("text", &InputField::text, &InputField::setText)
      .Doc("The text; setting it notifies when it changes.");
}

}  // namespace orv::engine
