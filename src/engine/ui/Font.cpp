// SPDX-License-Identifier: MIT
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/ui/GlyphAtlas.h"

namespace orv::engine {

namespace fs = std::filesystem;

namespace {

// Locates font files on disk and opens them through SDL_ttf, one handle per pixel size, for the
// glyph atlases to draw from. A Font starts as just a path or shared bytes; Get opens a size when
// it is first asked for, and starts SDL_ttf if needed. Default() searches once, keeps the result
// in a function-local static and adds a Latin fallback, until SetDefaultPath clears that state.
// Atlas creates a GlyphAtlas, whose constructor calls back into Chain and so into Get.
bool EnsureTtf() {
  if (TTF_WasInit() > 0) return true;
  if (TTF_Init() != 0) {
    Log::Error(std::string("Cannot start the font library: ") + TTF_GetError());
    return false;
  }
  return true;
}

// `searched` stays true after a failed search, so later Default() calls return null without
// walking the folders or logging again.
struct DefaultState {
  std::string overridePath;
  std::shared_ptr<Font> font;
  bool searched = false;
};
DefaultState& Defaults() {
  static DefaultState s;
  return s;
}

// The error_code overload does not throw: a missing or unreadable path simply counts as no file.
bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::vector<fs::path> FontFolders() {
  std::vector<fs::path> out{"/usr/share/fonts", "/usr/local/share/fonts"};
  const char* home = std::getenv("HOME");
  // XDG_DATA_HOME replaces ~/.local/share rather than adding to it; a variable that is set but
  // empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    out.push_back(fs::path(xdg) / "fonts");
  else if (home && *home)
    out.push_back(fs::path(home) / ".local/share/fonts");
  if (home && *home) out.push_back(fs::path(home) / ".fonts");
  if (const char* dirs = std::getenv("XDG_DATA_DIRS"); dirs && *dirs) {
    std::string all(dirs);
    size_t start = 0;
    // Splits at colons and skips empty parts: "/a::/b" gives "/a/fonts" and "/b/fonts". With a
    // trailing colon, start equals all.size(), where substr is still valid and returns an empty
    // string.
    while (start <= all.size()) {
      const size_t colon = all.find(':', start);
      const std::string d = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (!d.empty()) out.push_back(fs::path(d) / "fonts");
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  return out;
}

// The first file below the font folders whose name is one of `names`, by
// the order of `names`.
std::string SearchFolders(const std::vector<fs::path>& folders, const std::vector<std::string>& names) {
  // found[i] keeps the first match for names[i] over all folders, so rank in `names` beats folder
  // order: with names {A, B}, B in the first folder and A in the second, the result is A. `names`
  // must not be empty, as found[0] is read.
  std::vector<std::string> found(names.size());
  for (const auto& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    // A failed increment ends the walk of this folder only. An error from is_regular_file does
    // not, because increment resets ec before the loop tests it.
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string file = it->path().filename().string();
      for (size_t i = 0; i < names.size(); ++i)
        if (found[i].empty() && file == names[i]) found[i] = it->path().string();
      // Nothing outranks names[0], so the rest of the tree need not be read.
      if (!found[0].empty()) return found[0];
    }
  }
  for (const auto& f : found)
    if (!f.empty()) return f;
  return {};
}

// Directory order is unspecified, so which font is returned can differ between machines. The
// extension is lowered first, so "X.TTF" matches; .ttc collections do not.
std::string AnyTrueTypeFont(const std::vector<fs::path>& folders) {
  for (const auto& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".ttf" || ext == ".otf") return it->path().string();
    }
  }
  return {};
}

}  // namespace

// The atlases also hold raw handles of the fallback fonts; fallbacks_ is released only after this
// body, so those handles are still open here.
Font::~Font() {
  atlases_.clear();  // before the fonts they read from are closed
  // Fonts may outlive the font library at process exit; it is never shut down.
  for (auto& [size, f] : sizes_)
    if (f && TTF_WasInit() > 0) TTF_CloseFont(f);
}

std::string Font::FindDefaultPath() {
  const std::string& o = Defaults().overridePath;
  // An override that is not a file gives an empty path instead of starting the search, so
  // Default() then reports that no font was found.
  if (!o.empty()) return IsFile(o) ? o : std::string();
  static const std::array<const char*, 2> known = {
      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
      "/usr/share/fonts/truetype/droid/DroidSansFallback.ttf",
  };
  // Trying the fixed paths first avoids a recursive walk of the font folders when the package is
  // installed there.
  for (const char* k : known)
    if (IsFile(k)) return k;
  const auto folders = FontFolders();
  std::string p = SearchFolders(folders, {"DroidSansFallbackFull.ttf", "DroidSansFallback.ttf"});
  if (!p.empty()) return p;
  p = SearchFolders(folders, {"NotoSansCJK-Regular.ttc", "NotoSansSC-Regular.otf", "NotoSansTC-Regular.otf",
                              "wqy-microhei.ttc", "wqy-zenhei.ttc", "uming.ttc", "ukai.ttc"});
  if (!p.empty()) {
    Log::Warning("UI font: DroidSansFallbackFull.ttf not found, using " + p);
    return p;
  }
  p = AnyTrueTypeFont(folders);
  if (!p.empty()) Log::Warning("UI font: no CJK font found, Chinese text will not show; using " + p);
  return p;
}

std::string Font::FindFallbackPath() {
  static const std::array<const char*, 2> known = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
  };
  for (const char* k : known)
    if (IsFile(k)) return k;
  return SearchFolders(FontFolders(), {"DejaVuSans.ttf", "NotoSans-Regular.ttf", "LiberationSans-Regular.ttf",
                                       "DroidSans.ttf", "FreeSans.ttf"});
}

// Only the cached reference is dropped; whoever still holds the old font keeps it alive and
// usable.
void Font::SetDefaultPath(std::string path) {
  auto& d = Defaults();
  d.overridePath = std::move(path);
  d.font.reset();
  d.searched = false;
}

std::shared_ptr<Font> Font::Default() {
  auto& d = Defaults();
  if (d.font || d.searched) return d.font;
  // Set before the search, so that each early return below also counts as searched.
  d.searched = true;
  const std::string path = FindDefaultPath();
  if (path.empty()) {
    Log::Error("UI font: no font file found (install fonts-droid-fallback); texts are not drawn");
    return nullptr;
  }
  // Load checks only that the file exists; damaged data shows up later, in Get.
  d.font = Load(path);
  if (!d.font) return nullptr;
  // The search may have settled on the same file for both roles. The paths are compared here
  // because AddFallback compares only pointers and would accept a second Font of that file.
  const std::string fallback = FindFallbackPath();
  if (fallback.empty())
    Log::Warning("UI font: no Latin font found (install fonts-dejavu-core); Latin letters may not show");
  else if (fs::path(fallback) != fs::path(path))
    d.font->AddFallback(Load(fallback));
  return d.font;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  if (!IsFile(path)) {
    Log::Error("UI font: cannot open " + path);
    return nullptr;
  }
  // The constructor is private, which std::make_shared could not reach.
  std::shared_ptr<Font> f(new Font());
  f->name_ = fs::path(path).stem().string();
  f->path_ = path;
  return f;
}

// path_ stays empty, and that is how Get knows to read from bytes_.
std::shared_ptr<Font> Font::FromBytes(std::string name, std::shared_ptr<const ByteBuffer> bytes) {
  if (!bytes || bytes->empty()) {
    Log::Error("UI font: empty font data " + name);
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  f->name_ = std::move(name);
  f->bytes_ = std::move(bytes);
  return f;
}

// A GlyphAtlas copies the chain when it is constructed, so fallbacks must be added before the
// first Atlas call for a size and style to count there.
void Font::AddFallback(std::shared_ptr<Font> fallback) {
  if (fallback && fallback.get() != this) fallbacks_.push_back(std::move(fallback));
}

std::vector<TTF_Font*> Font::Chain(int pixelSize) {
  std::vector<TTF_Font*> out;
  // The font's own handle must come first: GlyphAtlas takes the first font that has a character,
  // and index 0 for characters none has.
  TTF_Font* own = Get(pixelSize);
  if (!own) return out;
  out.push_back(own);
  for (const auto& fb : fallbacks_)
    if (TTF_Font* f = fb->Get(pixelSize)) out.push_back(f);
  return out;
}

GlyphAtlas& Font::Atlas(int pixelSize, FontStyle style) {
  // Clamping before the lookup makes 600 and 512 share one atlas. The map holds pointers, so
  // returned references stay valid as more atlases are added.
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  auto& slot = atlases_[{pixelSize, static_cast<int>(style)}];
  if (!slot) slot = std::make_unique<GlyphAtlas>(*this, pixelSize, style);
  return *slot;
}

TTF_Font* Font::Get(int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  // Looked up before failed_, so sizes already open keep working after another size has failed.
  if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second;
  if (failed_ || !EnsureTtf()) return nullptr;
  TTF_Font* f = nullptr;
  if (!path_.empty()) {
    f = TTF_OpenFont(path_.c_str(), pixelSize);
  } else {
    // SDL reads this memory in place without copying, so bytes_ must outlive each handle; the
    // destructor closes them before members are released. The 1 passed below makes SDL_ttf close
    // the stream, also when opening fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_->data(), static_cast<int>(bytes_->size()));
    f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
  }
  if (!f) {
    // Bad font data stays bad: say so once, then draw nothing with it.
    failed_ = true;
    Log::Error("UI font: cannot read " + (path_.empty() ? name_ : path_) + " : " + TTF_GetError());
    return nullptr;
  }
  sizes_[pixelSize] = f;
  return f;
}

}  // namespace orv::engine
