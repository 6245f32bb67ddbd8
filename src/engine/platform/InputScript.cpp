// SPDX-License-Identifier: MIT
#include "engine/platform/InputScript.h"

#include <SDL.h>

#include <array>
#include <charconv>
#include <fstream>

namespace orv::engine {

namespace {

// Turns the text of an input script into a list of steps, one per line, and a step back into text.
// Load reads a file up to a size limit and hands it to Parse, which checks each line's first word
// and its argument; key names go through the tables here to become SDL codes and modifier bits.
// The first bad line ends the parse with its line number in the error. The output script is
// replaced only after the whole text has passed, so a failed call leaves it as it was.
struct KeyName {
  const char* name;
  SDL_Keycode code;
};
// Names match exactly, case included. A new one also needs the array size raised and a place in
// the error text for "key" in Parse, which lists them.
constexpr std::array<KeyName, 16> kKeys = {{{"Return", SDLK_RETURN},
                                            {"Escape", SDLK_ESCAPE},
                                            {"Tab", SDLK_TAB},
                                            {"Backspace", SDLK_BACKSPACE},
                                            {"Delete", SDLK_DELETE},
                                            {"Space", SDLK_SPACE},
                                            {"Left", SDLK_LEFT},
                                            {"Right", SDLK_RIGHT},
                                            {"Up", SDLK_UP},
                                            {"Down", SDLK_DOWN},
                                            {"Home", SDLK_HOME},
                                            {"End", SDLK_END},
                                            {"PageUp", SDLK_PAGEUP},
                                            {"PageDown", SDLK_PAGEDOWN},
                                            {"Insert", SDLK_INSERT},
                                            {"KeypadEnter", SDLK_KP_ENTER}}};

struct Modifier {
  const char* prefix;
  uint16_t mod;
};
// Each prefix adds its left-hand modifier as a bit, so several can be combined.
constexpr std::array<Modifier, 3> kModifiers = {{{"Shift+", KMOD_LSHIFT}, {"Ctrl+", KMOD_LCTRL}, {"Alt+", KMOD_LALT}}};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF;
// and no control characters (a line's text is printable).
bool IsPrintableUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // Tab is let through because it may separate a step's word from its argument.
      if (c < 0x20 && c != '\t') return false;
      if (c == 0x7F) return false;
      ++i;
      continue;
    }
    // n is the number of bytes that follow the lead byte, and cp collects the code point. For C3
    // A9: n is 1, cp starts as 3, and (3 << 6) | 0x29 gives 0xE9.
    int n = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      // A continuation byte without a lead byte, or a lead byte that UTF-8 does not have.
      return false;
    }
    // The last byte needed is at i + n, so this must come before the loop that reads it.
    if (i + static_cast<size_t>(n) >= s.size()) return false;  // cut short
    for (int k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The smallest code point that needs n following bytes; a lower one is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

// The whole text must be the number: "12x", "+5", an empty text and a value too big for int all
// fail, and out then keeps its old value.
bool ParseInt(std::string_view s, int lo, int hi, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "Shift+Tab", "Return", "a": the key code and modifiers; false when unknown.
bool ParseKey(std::string_view name, int32_t& key, uint16_t& mods) {
  mods = 0;
  // Strips prefixes until a pass finds none, so their order does not matter: "Alt+Shift+Tab" loses
  // "Alt+" in the first pass and "Shift+" in the second, leaving "Tab".
  for (bool more = true; more;) {
    more = false;
    for (const Modifier& m : kModifiers) {
      const std::string_view p(m.prefix);
      // Strictly longer, so that something is left to name the key; "Shift+" alone ends as
      // unknown.
      if (name.size() > p.size() && name.substr(0, p.size()) == p) {
        mods |= m.mod;
        name.remove_prefix(p.size());
        more = true;
      }
    }
  }
  for (const KeyName& k : kKeys) {
    if (name == k.name) {
      key = k.code;
      return true;
    }
  }
  // One letter or digit: its lower-case key code, as SDL reports it.
  if (name.size() == 1) {
    // "A" gives the same key as "a" and adds no Shift; that has to be written as "Shift+a".
    const char c = name[0];
    if (c >= 'a' && c <= 'z') key = c;
    else if (c >= 'A' && c <= 'Z') key = c - 'A' + 'a';
    else if (c >= '0' && c <= '9') key = c;
    else return false;
    return true;
  }
  return false;
}

// These are the words Parse accepts, so its messages and Describe show a step as the script writes
// it; keep both in step.
const char* StepName(InputScript::Kind k) {
  switch (k) {
    case InputScript::Kind::WaitLog: return "wait-log";
    case InputScript::Kind::WaitFrames: return "wait-frames";
    case InputScript::Kind::Move: return "move";
    case InputScript::Kind::Press: return "press";
    case InputScript::Kind::Release: return "release";
    case InputScript::Kind::Click: return "click";
    case InputScript::Kind::Type: return "type";
    case InputScript::Kind::Key: return "key";
    case InputScript::Kind::Screenshot: return "screenshot";
    case InputScript::Kind::Quit: return "quit";
  }
  return "?";
}

}  // namespace

bool InputScript::Parse(std::string_view text, const std::string& name, InputScript& out, std::string& error) {
  if (text.size() > kMaxBytes) {
    error = name + ": larger than " + std::to_string(kMaxBytes) + " bytes";
    return false;
  }
  std::vector<Step> steps;
  int lineNo = 0;
  // Returns false so that a check can report and leave in one statement. It sees lineNo by
  // reference and so names the current line.
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  for (size_t at = 0; at <= text.size();) {
    const size_t nl = text.find('\n', at);
    const std::string_view raw = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    // After the last line this goes one past the end, which stops the loop. A text ending in a
    // newline gives one more, empty line, which is skipped.
    at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    // Counted before blank lines and comments are skipped, so the numbers match an editor's.
    ++lineNo;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (!IsPrintableUtf8(line)) return fail("not printable UTF-8 text");
    const size_t gap = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, gap);
    // All after the first word, inner spaces kept: "type hello  world" gives "hello  world".
    const std::string_view arg = gap == std::string_view::npos ? std::string_view() : Trim(line.substr(gap));
    Step s;
    s.line = lineNo;
    // The kind is set before the checks, since the messages name the step by it. The length limit
    // counts bytes, not characters.
    auto needText = [&](Kind k) {
      s.kind = k;
      if (arg.empty()) return fail(std::string(StepName(k)) + " needs a text");
      if (arg.size() > kMaxText) return fail(std::string(StepName(k)) + ": text longer than " + std::to_string(kMaxText) + " bytes");
      s.text = std::string(arg);
      return true;
    };
    auto needPoint = [&](Kind k) {
      s.kind = k;
      const size_t sep = arg.find_first_of(" \t");
      const std::string_view xs = arg.substr(0, sep);
      // A missing Y is an empty text, and a third number stays in ys as "20 30"; ParseInt refuses
      // both.
      const std::string_view ys = sep == std::string_view::npos ? std::string_view() : Trim(arg.substr(sep));
      if (!ParseInt(xs, 0, kMaxCoordinate, s.x) || !ParseInt(ys, 0, kMaxCoordinate, s.y))
        return fail(std::string(StepName(k)) + " needs two whole numbers X Y from 0 to " + std::to_string(kMaxCoordinate) +
                    " (window pixels from the top-left)");
      return true;
    };
    // The helpers have already written the error when they return false, so the check after the
    // chain only has to leave.
    bool ok = true;
    if (word == "wait-log") {
      ok = needText(Kind::WaitLog);
    } else if (word == "type") {
      ok = needText(Kind::Type);
    } else if (word == "screenshot") {
      ok = needText(Kind::Screenshot);
    } else if (word == "wait-frames") {
      s.kind = Kind::WaitFrames;
      if (!ParseInt(arg, 1, kMaxFrames, s.frames))
        return fail("wait-frames needs a whole number from 1 to " + std::to_string(kMaxFrames));
    } else if (word == "move") {
      ok = needPoint(Kind::Move);
    } else if (word == "press") {
      ok = needPoint(Kind::Press);
    } else if (word == "release") {
      ok = needPoint(Kind::Release);
    } else if (word == "click") {
      ok = needPoint(Kind::Click);
    } else if (word == "key") {
      s.kind = Kind::Key;
      // Kept as written because Describe prints the text, not the key code.
      s.text = std::string(arg);
      if (!ParseKey(arg, s.key, s.modifiers))
        return fail("key needs a key name (Return, Escape, Tab, Backspace, Delete, Space, Left, Right, Up, Down, Home, "
                    "End, PageUp, PageDown, Insert, KeypadEnter, a letter or a digit; Shift+, Ctrl+, Alt+ before it)");
    } else if (word == "quit") {
      s.kind = Kind::Quit;
      if (!arg.empty()) return fail("quit takes nothing after it");
    } else {
      return fail("unknown step \"" + std::string(word) + "\"");
    }
    if (!ok) return false;
    steps.push_back(std::move(s));
  }
  // Reached only when no line failed. A text with only blank lines and comments succeeds with no
  // steps.
  out.steps_ = std::move(steps);
  return true;
}

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string text;
  char buf[65536];
  // The last block is usually short: read then fails, but gcount still tells how many bytes
  // arrived. A 70000-byte file comes as 65536 and then 4464.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    // Checked per block, so a huge or endless file is dropped at most one block past the limit.
    if (text.size() > kMaxBytes) {
      error = path + ": larger than " + std::to_string(kMaxBytes) + " bytes";
      return false;
    }
  }
  // The loop also ends on a read error; bad() tells that from the normal end of the file.
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  // The path serves as the name, so errors read "path:line: reason".
  return Parse(text, path, out, error);
}

// Rebuilds the script's form of a step, for example "click 10 20".
std::string InputScript::Describe(const Step& s) {
  std::string d = StepName(s.kind);
  switch (s.kind) {
    case Kind::Move:
    case Kind::Press:
    case Kind::Release:
    case Kind::Click: return d + " " + std::to_string(s.x) + " " + std::to_string(s.y);
    case Kind::WaitFrames: return d + " " + std::to_string(s.frames);
    case Kind::Quit: return d;
    // The kinds left here, wait-log, type, key and screenshot, carry their argument in text.
    default: return d + " " + s.text;
  }
}

}  // namespace orv::engine
