// SPDX-License-Identifier: MIT
#include "engine/platform/InputScriptPlayer.h"

#include <SDL.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace orv::engine {

// Every message logged while the script plays; each wait-log takes the
// earliest one that holds its text and that no earlier wait-log took.
class InputScriptPlayer::LogWatch final : public LogSink {
 public:
  void Write(const LogRecord& record) override {
    // Write and Take both hold this lock, so a message may be logged on another thread while the
    // script searches the list.
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({record.message, false});
  }
  bool Take(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [line, taken] : lines_) {
      // A plain substring test, oldest line first; a taken line stays in the list with its flag
      // set. With "ready" logged twice, two waits for "ready" pass and a third waits for a new
      // line.
      if (taken || line.find(text) == std::string::npos) continue;
      taken = true;
      return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, bool>> lines_;
};

namespace {

SDL_Event MouseButton(Uint32 type, int x, int y) {
  SDL_Event e;
  // SDL_Event is a union, so every byte is cleared first: fields not set below, such as windowID,
  // then read as zero.
  std::memset(&e, 0, sizeof e);
  e.button.type = type;
  e.button.timestamp = SDL_GetTicks();
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y, bool pressed) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.which = 0;
  e.motion.state = pressed ? SDL_BUTTON_LMASK : 0;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event KeyEvent(Uint32 type, int32_t key, uint16_t mods) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.key.type = type;
  e.key.timestamp = SDL_GetTicks();
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mods;
  return e;
}

// Text in SDL_TEXTINPUT events: each holds at most 31 bytes, cut between
// whole UTF-8 sequences.
void PushText(Engine& engine, const std::string& text) {
  constexpr size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
  for (size_t at = 0; at < text.size();) {
    // A cut must not fall inside a character: while the byte after the cut is a continuation byte
    // (10xxxxxx), the piece shrinks. With 30 ASCII bytes and then a three-byte character, n goes
    // from 31 to 30 and the character opens the next event.
    size_t n = std::min(kRoom, text.size() - at);
    while (at + n < text.size() && n > 0 && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.text.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    // At most 31 bytes go into the zeroed array, so the terminating NUL is already in place.
    std::memcpy(e.text.text, text.data() + at, n);
    engine.PushEvent(e);
    at += n;
  }
}

}  // namespace

InputScriptPlayer::InputScriptPlayer(InputScript script)
    : script_(std::move(script)), watch_(std::make_shared<LogWatch>()) {
  Log::AddSink(watch_);
  // The hook captures this, so the destructor has to remove it before the object goes away.
  hook_ = Engine::Get().AddFrameHook([this] { Frame(); });
}

InputScriptPlayer::~InputScriptPlayer() {
  // watch_ is already null when the script ran to its end.
  if (watch_) Log::RemoveSink(watch_);
  if (Engine::Exists()) Engine::Get().RemoveFrameHook(hook_);
}

std::string InputScriptPlayer::waitingOn() const {
  if (finished()) return {};
  const InputScript::Step& s = script_.steps()[next_];
  return "line " + std::to_string(s.line) + ": " + InputScript::Describe(s);
}

void InputScriptPlayer::Frame() {
  inputThisFrame_ = false;
  while (!failed_ && !finished()) {
    const InputScript::Step& s = script_.steps()[next_];
    const bool input = s.kind == InputScript::Kind::Move || s.kind == InputScript::Kind::Press ||
                       s.kind == InputScript::Kind::Release || s.kind == InputScript::Kind::Click ||
                       s.kind == InputScript::Kind::Type || s.kind == InputScript::Kind::Key;
    // One input step a frame: the events of the last one are handled first.
    if (input && inputThisFrame_) return;
    if (!Run(s)) return;
    // Steps that are not input leave the flag as it is. In click, screenshot, click, the
    // screenshot runs in the first click's frame and the second click waits for the next one.
    inputThisFrame_ = inputThisFrame_ || input;
    ++next_;
  }
  // After the last step nothing reads the log lines, so they need not pile up any longer. Run may
  // use watch_ only while steps remain.
  if (finished() && watch_) {
    Log::RemoveSink(watch_);
    watch_.reset();
  }
}

bool InputScriptPlayer::Run(const InputScript::Step& s) {
  Engine& engine = Engine::Get();
  using K = InputScript::Kind;
  switch (s.kind) {
    case K::WaitLog:
      return watch_->Take(s.text);
    case K::WaitFrames:
      if (framesLeft_ < 0) framesLeft_ = s.frames;
      // The count lives across frames, with -1 for no wait begun. For wait-frames 2 the calls see
      // 2, 1 and 0: the first two return false, the third resets to -1 so that the next
      // wait-frames loads its own count.
      if (framesLeft_-- > 0) return false;
      framesLeft_ = -1;
      return true;
    case K::Move:
      engine.PushEvent(MouseMotion(s.x, s.y, false));
      return true;
    case K::Press:
      engine.PushEvent(MouseMotion(s.x, s.y, false));
      engine.PushEvent(MouseButton(SDL_MOUSEBUTTONDOWN, s.x, s.y));
      return true;
    case K::Release:
      // The motion reports the left button as held, so a release away from the press arrives as a
      // drag to that point.
      engine.PushEvent(MouseMotion(s.x, s.y, true));
      engine.PushEvent(MouseButton(SDL_MOUSEBUTTONUP, s.x, s.y));
      return true;
    case K::Click:
      engine.PushEvent(MouseMotion(s.x, s.y, false));
      engine.PushEvent(MouseButton(SDL_MOUSEBUTTONDOWN, s.x, s.y));
      engine.PushEvent(MouseButton(SDL_MOUSEBUTTONUP, s.x, s.y));
      return true;
    case K::Type:
      PushText(engine, s.text);
      return true;
    case K::Key:
      engine.PushEvent(KeyEvent(SDL_KEYDOWN, s.key, s.modifiers));
      engine.PushEvent(KeyEvent(SDL_KEYUP, s.key, s.modifiers));
      return true;
    case K::Screenshot:
      if (engine.device().SaveScreenshot(s.text)) {
        Log::Info("Input: screenshot " + s.text);
      } else {
        Log::Error("Input: line " + std::to_string(s.line) + ": the screenshot " + s.text + " cannot be written");
        // This ends the loop in Frame, although the step itself counts as done.
        failed_ = true;
        engine.Quit();
      }
      return true;
    case K::Quit:
      Log::Info("Input: quit at line " + std::to_string(s.line));
      engine.Quit();
      return true;
  }
  return true;
}

}  // namespace orv::engine
