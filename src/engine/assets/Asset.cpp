// SPDX-License-Identifier: MIT
// The asset base, the type names and the one place that turns stored bytes
// into assets by type.
#include "engine/assets/Asset.h"

#include <exception>

#include "engine/assets/AudioClip.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/NavMeshAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"

#include <nlohmann/json.hpp>

namespace orv::engine {

namespace {

// Turns stored bytes into engine objects, finds assets for a named kind, and reports an object's
// type and size. DecodeAsset picks a reader by the stored type, while AssetForKind leaves the
// search to a function it is given and wraps the result. The name table links types and text both
// ways by position, so its order must match the AssetType values.
constexpr const char* kTypeNames[kAssetTypeCount] = {
    "Any",      "Texture", "Sprite",      "SpriteAtlas", "TextAsset",
    "AudioClip", "Material", "Font",      "NavMeshData", "ObjectTemplate",
};
}  // namespace

const char* AssetTypeName(AssetType type) {
  const auto i = static_cast<size_t>(type);
  // A value beyond the table gives an empty string instead of a read past its end.
  return i < kAssetTypeCount ? kTypeNames[i] : "";
}

// The match is exact, case included: "Sprite" is found, "sprite" is not. "Any" counts as a name
// too.
std::optional<AssetType> AssetTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kAssetTypeCount; ++i)
    if (name == kTypeNames[i]) return static_cast<AssetType>(i);
  return std::nullopt;
}

Asset::Asset(AssetType type, std::string name) : type_(type) { name_ = std::move(name); }
Asset::~Asset() = default;

// Cuts the folders and the last extension: "ui/icons/star.on.png" gives "star.on".
std::string AssetStem(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  // A dot in first place does not start an extension, so "ui/.cfg" gives ".cfg" rather than an
  // empty name.
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::string(file);
}

// Returns null in two ways: silently when the stored type is not the wanted one, and with a logged
// error through refuse when the bytes cannot be read. The source is taken by value so that its
// bytes can be moved into the asset.
std::shared_ptr<Object> DecodeAsset(AssetSource src, AssetType wanted) {
  const std::string name = AssetStem(src.name);
  const AssetType stored = src.type;
  auto refuse = [&](const std::string& why) -> std::shared_ptr<Object> {
    Log::Error("Asset \"" + src.name + "\" (" + AssetTypeName(stored) + "): " + why);
    return nullptr;
  };
  // The one pair of differing types let through: a stored texture asked for as a sprite.
  const bool spriteOfTexture = wanted == AssetType::Sprite && stored == AssetType::Texture;
  if (wanted != AssetType::Any && wanted != stored && !spriteOfTexture) return nullptr;  // not asked for: no line
  try {
    if (stored == AssetType::Texture) {
      auto tex = Texture::FromImage(src.bytes, name);
      if (!tex) return refuse("not a PNG or JPEG picture");
      // Asked for as Any or Texture, the picture stays a texture. A 64 by 32 picture wanted as a
      // sprite gets the rectangle 0, 0, 64, 32.
      if (!spriteOfTexture) return tex;
      // A sprite over the whole texture; the texture itself is asked for separately.
      return Sprite::Create(tex, Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                            {0.5f, 0.5f}, 100.0f, name);
    }
    // The JSON kinds read their bytes as text; the others keep them as they are.
    auto text = [&] { return std::string(src.bytes.begin(), src.bytes.end()); };
    switch (stored) {
      case AssetType::Material: {
        const auto j = nlohmann::json::parse(text());
        const std::string blend = j.value("blend", std::string("Default"));
        // Any text other than "Additive" means alpha blending, and so does a missing entry.
        auto m = std::make_shared<Material>(blend == "Additive" ? BlendMode::Additive : BlendMode::Alpha, name);
        // An array of another length is ignored and the material keeps its own colour, but a text
        // entry among four throws and refuses the whole material.
        if (auto c = j.find("color"); c != j.end() && c->is_array() && c->size() == 4)
          m->setColor(Color{(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(), (*c)[3].get<float>()});
        return m;
      }
      case AssetType::SpriteAtlas: return SpriteAtlas::Parse(name, text(), src);
      case AssetType::ObjectTemplate: return std::make_shared<ObjectTemplate>(name, text(), src.resolve);
      case AssetType::TextAsset: return std::make_shared<TextAsset>(name, std::move(src.bytes));
      case AssetType::AudioClip: {
        // The format is checked before the next line moves the bytes away.
        if (AudioClip::Sniff(src.bytes) == AudioClip::Format::Unknown) return refuse("not OGG or WAV data");
        return std::make_shared<AudioClip>(name, std::move(src.bytes));
      }
      case AssetType::Font: {
        if (!FontAsset::LooksLikeFont(src.bytes)) return refuse("not TrueType or OpenType data");
        return std::make_shared<FontAsset>(name, std::move(src.bytes));
      }
      case AssetType::NavMeshData: return std::make_shared<NavMeshAsset>(name, std::move(src.bytes));
      default: return refuse("no reader for this type");
    }
  } catch (const std::exception& e) {
    // Malformed JSON and other standard exceptions from the readers end here as a log line and
    // null, so callers need only test the pointer.
    return refuse(e.what());
  }
}

// The any holds a different type for each kind, and a reader must cast to exactly that type. An
// empty any means nothing was found.
std::any AssetForKind(std::string_view kind, const std::string& name,
                      const std::function<std::shared_ptr<Object>(const std::string&, AssetType)>& find) {
  if (!find) return {};
  if (kind == "Font") {
    auto f = std::dynamic_pointer_cast<FontAsset>(find(name, AssetType::Font));
    return f && f->font() ? std::any(f->font()) : std::any();
  }
  if (kind == "Sprite") {
    // The whole name is tried first, so an asset with '#' in its own name wins. After that
    // "ui#star" means sprite "star" of atlas "ui"; the first '#' splits, and a name that starts
    // with one is not split.
    if (auto s = std::dynamic_pointer_cast<Sprite>(find(name, AssetType::Sprite))) return s;
    // "atlas#sprite": a sprite of an atlas (sliced frames keep their borders there).
    if (const auto hash = name.find('#'); hash != std::string::npos && hash > 0)
      if (auto a = std::dynamic_pointer_cast<SpriteAtlas>(find(name.substr(0, hash), AssetType::SpriteAtlas)))
        if (auto s = a->GetSprite(name.substr(hash + 1))) return s;
    return {};
  }
  if (kind == "Texture") {
    if (auto t = std::dynamic_pointer_cast<Texture>(find(name, AssetType::Texture))) return t;
    return {};
  }
  if (kind == "Material") {
    // A material that find supplies comes before the built-in blend of the same name.
    if (auto m = std::dynamic_pointer_cast<Material>(find(name, AssetType::Material))) return m;
    // The two built-in blends by their shader names, as templates name them.
    if (name == "Sprites/Additive") return Material::Additive();
    if (name == "Sprites/Default") return Material::Default();
    return {};
  }
  // Kinds not handled above go by type name, and the any then holds a pointer to Object, not to
  // the concrete class.
  if (auto type = AssetTypeFromName(kind))
    if (auto o = find(name, *type)) return o;
  return {};
}

// Assets carry their type; textures, sprites and materials are told by class, and anything else
// gives Any.
AssetType AssetTypeOf(const Object& o) {
  if (auto* a = dynamic_cast<const Asset*>(&o)) return a->type();
  if (dynamic_cast<const Texture*>(&o)) return AssetType::Texture;
  if (dynamic_cast<const Sprite*>(&o)) return AssetType::Sprite;
  if (dynamic_cast<const Material*>(&o)) return AssetType::Material;
  return AssetType::Any;
}

size_t AssetByteSize(const Object& o) {
  if (auto* a = dynamic_cast<const Asset*>(&o)) return a->byteSize();
  // Counts four bytes a pixel, so 256 by 128 gives 131072. Each side is widened before multiplying
  // to keep a large picture from overflowing int. A texture that is not readable counts as 0.
  if (auto* t = dynamic_cast<const Texture*>(&o); t && t->isReadable())
    return static_cast<size_t>(t->width()) * static_cast<size_t>(t->height()) * 4;
  return 0;
}

}  // namespace orv::engine
