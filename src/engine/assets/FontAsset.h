// SPDX-License-Identifier: MIT
// A TrueType font as stored in a bundle. font() opens it with SDL2_ttf (once)
// for the UI's texts; it falls back to the default font's chain for the
// characters it lacks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class Font;

class FontAsset final : public Asset {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<FontAsset>(); }
  FontAsset(std::string name, ByteBuffer bytes);
  ~FontAsset() override;

  const ByteBuffer& bytes() const { return *bytes_; }
  // The font for drawing; nullptr when the bytes are not a font SDL2_ttf reads.
  // It reads the asset's own bytes (shared, not copied).
  std::shared_ptr<Font> font();
  size_t byteSize() const override { return bytes_->size(); }

  // True when the bytes start like a TrueType or OpenType font.
  static bool LooksLikeFont(std::span<const uint8_t> bytes);

 protected:
  void ReleaseResources() override;

 private:
  std::shared_ptr<const ByteBuffer> bytes_;  // never null
  std::shared_ptr<Font> font_;
};

}  // namespace orv::engine
