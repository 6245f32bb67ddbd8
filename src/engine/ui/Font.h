// SPDX-License-Identifier: MIT
// A TrueType font (SDL2_ttf on FreeType and HarfBuzz), opened once per pixel
// size and kept open for the run.
//
// The UI's default font is the CJK font of Debian's fonts-droid-fallback
// ("DroidSansFallbackFull.ttf"), so Chinese texts show before any game
// resource is loaded. It is looked for at its packaged place, then in the
// system and user font folders; other CJK fonts and, last, any TrueType font
// stand in with a warning. That font has no Latin letters (on a phone they
// come from the system font), so the default font falls back to DejaVu Sans
// (fonts-dejavu-core) for every character it lacks; a text is drawn in runs,
// each with the first font of the chain that has its characters.
// Each (pixel size, style) of a font has its glyph atlas (GlyphAtlas),
// made on first use and kept as long as the font.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/ByteBuffer.h"

typedef struct _TTF_Font TTF_Font;

namespace orv::engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
class GlyphAtlas;

class Font {
 public:
  // [Limit: 1..512] pixel sizes; others are clamped.
  static constexpr int kMinPixelSize = 1;
  static constexpr int kMaxPixelSize = 512;

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The default font; nullptr (logged once) when no font file can be found.
  static std::shared_ptr<Font> Default();
  // Makes `path` the default font (a setting of the app); empty: search again.
  static void SetDefaultPath(std::string path);
  // Where the default font would be read from; empty when none is found.
  static std::string FindDefaultPath();
  // A font file; nullptr with an error line when it cannot be opened.
  static std::shared_ptr<Font> Load(const std::string& path);
  // A font held in memory (a font asset); the bytes are shared with their owner.
  static std::shared_ptr<Font> FromBytes(std::string name, std::shared_ptr<const ByteBuffer> bytes);

  // Where the default font's Latin fallback would be read from; empty when none.
  static std::string FindFallbackPath();

  const std::string& name() const { return name_; }
  // The font at a pixel size (opened on first use); nullptr on failure.
  TTF_Font* Get(int pixelSize);
  // Fonts asked, in order, for characters this font lacks (one level: a
  // fallback's own fallbacks are not asked).
  void AddFallback(std::shared_ptr<Font> fallback);
  const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }
  // This font and its fallbacks at one pixel size, leaving out those that do
  // not open; empty when this font does not open.
  std::vector<TTF_Font*> Chain(int pixelSize);
  // The glyph atlas of this font and its fallbacks at a pixel size (clamped
  // to the limits above) and style; never nullptr (an atlas of a font that
  // does not open has ok() false).
  GlyphAtlas& Atlas(int pixelSize, FontStyle style);

 private:
  Font() = default;
  std::string name_;
  std::string path_;                  // file fonts
  std::shared_ptr<const ByteBuffer> bytes_;  // memory fonts
  std::map<int, TTF_Font*> sizes_;
  std::map<std::pair<int, int>, std::unique_ptr<GlyphAtlas>> atlases_;
  std::vector<std::shared_ptr<Font>> fallbacks_;
  bool failed_ = false;
};

}  // namespace orv::engine
