// SPDX-License-Identifier: MIT
#include "engine/assets/FontAsset.h"

#include <cstring>

#include "engine/ui/Font.h"

namespace orv::engine {

FontAsset::FontAsset(std::string name, ByteBuffer bytes)
    : Asset(AssetType::Font, std::move(name)), bytes_(std::make_shared<const ByteBuffer>(std::move(bytes))) {}
FontAsset::~FontAsset() = default;

bool FontAsset::LooksLikeFont(std::span<const uint8_t> b) {
  if (b.size() < 12) return false;
  // The first tag contains zero bytes, so the tags are compared as four raw bytes and not as C
  // strings.
  static const char* const kTags[] = {"\x00\x01\x00\x00", "OTTO", "true", "ttcf"};
  for (const char* tag : kTags)
    if (std::memcmp(b.data(), tag, 4) == 0) return true;
  return false;
}

std::shared_ptr<Font> FontAsset::font() {
  // After a release the bytes are empty and this returns nullptr. A failed open is not remembered,
  // so the next call tries again.
  if (font_ || bytes_->empty()) return font_;
  font_ = Font::FromBytes(name(), bytes_);
  if (!font_) return nullptr;
  // Characters the game font lacks come from the default font and its Latin fallback.
  if (auto def = Font::Default()) {
    font_->AddFallback(def);
    for (const auto& fb : def->fallbacks()) font_->AddFallback(fb);
  }
  return font_;
}

void FontAsset::ReleaseResources() {
  font_.reset();
  // An empty buffer takes the place of the old one because bytes() and byteSize() dereference the
  // pointer without a test.
  bytes_ = std::make_shared<const ByteBuffer>();
}

}  // namespace orv::engine
