// SPDX-License-Identifier: MIT
// An editable text. It shows its text in textComponent (or the placeholder
// graphic while it is empty) and, while it has focus, a blinking caret and
// the selection.
//
// Focus: a press on it selects it (EventSystem), which activates it in the
// next LateUpdate: SDL text input starts (so the IME composes into it), or,
// when an on-screen keyboard is supported, a TouchScreenKeyboard opens with
// the text. Losing focus, Return on a single-line field, or the keyboard
// closing deactivates it and raises onEndEdit; Escape restores the text it
// had when activated (wasCanceled) and deactivates it.
//
// Editing without a keyboard: typed text goes in at the caret, replacing
// the selection; Backspace, Delete, Left/Right (with Shift: extends the
// selection), Home/End, Ctrl+A, Ctrl+C/X/V (the SDL clipboard; not for
// passwords), Return for a new line in a MultiLineNewline field. An IME
// composition shows at the caret until it is committed as typed text.
// With a keyboard, the keyboard edits and the field takes its text every
// LateUpdate, through the same checks.
//
// Every character going in passes the content type's check (digits for
// IntegerNumber, and so on), then onValidateInput (return 0 to refuse it),
// then characterLimit (> 0: most characters kept). onValueChanged gets the
// text after every change.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/ValueEvent.h"

namespace orv::engine {

class Image;
class Text;
class TouchScreenKeyboard;

enum class ContentType {
  Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4,
  Name = 5, EmailAddress = 6, Password = 7, Pin = 8,
};
enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IKeyboardHandler,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler,
                   public IDragHandler,
                   public IInitializePotentialDragHandler {
  ORV_COMPONENT(InputField)

 public:
  // (text so far, caret index in characters, character) -> the character to
  // insert, or 0 to refuse it.
  using Validator = std::function<char32_t(const std::string& text, int index, char32_t c)>;

  InputField() = default;
  InputField(const InputField& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  Text* textComponent() const { return textComponent_.get(); }
  void setTextComponent(Text* t);
  Graphic* placeholder() const { return placeholder_.get(); }
  void setPlaceholder(Graphic* g);

  const std::string& text() const { return text_; }
  // Replaces the text (limited by characterLimit, not checked by content
  // type); notifies onValueChanged when it changed.
  void setText(const std::string& t) { SetText(t, true); }
  void SetTextWithoutNotify(const std::string& t) { SetText(t, false); }
  int characterLimit() const { return characterLimit_; }
  void setCharacterLimit(int n);
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  float caretBlinkRate = 0.85f;  // [Unit: blinks per second] 0: always on
  float caretWidth = 2.0f;       // [Unit: local units]
  Color caretColor = Color::FromBytes(50, 50, 50);
  Color selectionColor = Color::FromBytes(168, 206, 255, 192);
  Validator onValidateInput;
  bool multiLine() const { return lineType != LineType::SingleLine; }

  ValueEvent<std::string>& onValueChanged() { return onValueChanged_; }
  ValueEvent<std::string>& onEndEdit() { return onEndEdit_; }

  bool isFocused() const { return focused_; }
  bool wasCanceled() const { return wasCanceled_; }
  // The open keyboard while focused with one; nullptr otherwise.
  TouchScreenKeyboard* touchScreenKeyboard() const { return keyboard_.get(); }
  // [Unit: characters] Caret and selection (anchor .. caret, either order).
  int caretPosition() const { return caret_; }
  void setCaretPosition(int p);
  int selectionAnchorPosition() const { return anchor_; }
  void setSelectionAnchorPosition(int p);
  const std::string& compositionString() const { return composition_; }

  void ActivateInputField();
  void DeactivateInputField();
  // Shows the current text in the label now.
  void ForceLabelUpdate();
  // The caret's rect in the text's local space, as last placed.
  Rect caretRect() const { return caretRect_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnKeyboard(KeyEventData& eventData) override;
  void OnUpdateSelected(BaseEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnDisable() override;
  // The field's per-frame step: activation and the keyboard's text.
  void LateUpdate() override;

 protected:
  void SetText(const std::string& t, bool notify);
  // Sets the text as it is, without notifying or telling an open keyboard
  // (a field that rewrites its own text around the keyboard's step).
  void SetTextRaw(const std::string& t);
  // Inserts typed text at the caret through the checks; returns true when
  // something went in.
  bool Insert(const std::u32string& typed);

 private:
  char32_t Validate(const std::u32string& text, int pos, char32_t c) const;
  std::u32string Filtered(const std::u32string& in) const;
  void DeleteSelection(std::u32string& s);
  void Changed(const std::u32string& s);
  int CaretFromScreen(glm::vec2 screen);
  void PlaceCaret();
  void EnsureCaretObjects();

  Handle<Text> textComponent_;
  Handle<Graphic> placeholder_;
  Handle<Image> caretImage_, selectionImage_;
  std::string text_;
  std::string original_;
  std::string composition_;
  int compositionCaret_ = 0;
  int characterLimit_ = 0;
  int caret_ = 0, anchor_ = 0;
  bool focused_ = false;
  bool wasCanceled_ = false;
  bool activateNext_ = false;
  double blinkStart_ = 0;
  Rect caretRect_;
  std::shared_ptr<TouchScreenKeyboard> keyboard_;
  ValueEvent<std::string> onValueChanged_, onEndEdit_;
};

}  // namespace orv::engine
