// SPDX-License-Identifier: MIT
#include "engine/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/SafePath.h"
#include "engine/platform/Application.h"

namespace orv::engine {

namespace fs = std::filesystem;

namespace {

// Finds files below the resources folder, decodes them into assets and holds a shared reference to
// each in one function-local list. Load checks the path, picks the file, reads it and hands the
// bytes to DecodeAsset with a resolver that calls Load again for whatever the asset depends on.
// The first Track call also installs the registry's resolver, which answers through FindLoaded.
// UnloadUnusedAssets works from reference counts, so a plain shared_ptr kept elsewhere is what
// keeps an asset in the list.
std::vector<std::shared_ptr<Object>>& Tracked() {
  static std::vector<std::shared_ptr<Object>> list;
  return list;
}

// Only s is lowered, so tail must be given in lower case: "Hero.PNG" matches ".png", but nothing
// matches ".PNG".
bool EndsWith(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

// The file of a resource path: the path itself, else the one file in its
// folder whose name is the path's last part followed by an extension.
fs::path FindResourceFile(const fs::path& root, std::string_view path) {
  std::error_code ec;
  const fs::path exact = root / fs::path(std::string(path));
  if (fs::is_regular_file(exact, ec)) return exact;
  const fs::path dir = exact.parent_path();
  // The dot belongs to the prefix: "items" then finds "items.bytes" but not "items2.bytes".
  const std::string leaf = exact.filename().string() + ".";
  std::vector<fs::path> found;
  // The error_code overloads keep a missing folder from throwing; the loop is skipped and the
  // result is an empty path.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, leaf.size(), leaf) == 0 && it->is_regular_file(ec)) found.push_back(it->path());
  }
  if (found.empty()) return {};
  // Directory order is unspecified, so sorting makes the choice repeatable: "items.bytes" wins
  // over "items.json".
  std::sort(found.begin(), found.end());
  return found.front();
}

}  // namespace

std::string Resources::Folder() { return (fs::path(Application::dataPath()) / "Resources").string(); }

AssetType Resources::AssetTypeForFile(std::string_view path) {
  if (EndsWith(path, ".png") || EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return AssetType::Texture;
  if (EndsWith(path, ".ttf") || EndsWith(path, ".otf")) return AssetType::Font;
  if (EndsWith(path, ".ogg") || EndsWith(path, ".wav")) return AssetType::AudioClip;
  if (EndsWith(path, ".nav")) return AssetType::NavMeshData;
  if (EndsWith(path, ".mat") || EndsWith(path, ".mat.json")) return AssetType::Material;
  if (EndsWith(path, ".atlas") || EndsWith(path, ".atlas.json")) return AssetType::SpriteAtlas;
  if (EndsWith(path, ".prefab") || EndsWith(path, ".prefab.json")) return AssetType::ObjectTemplate;
  return AssetType::TextAsset;
}

std::shared_ptr<Object> Resources::Load(std::string_view path, AssetType type) {
  if (!IsSafeRelativePath(path)) {
    Log::Error("Resources.Load refused the path \"" + std::string(path) + "\"");
    return nullptr;
  }
  const fs::path file = FindResourceFile(Folder(), path);
  if (file.empty()) return nullptr;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  // Opened at the end, so tellg is the file's size; -1 marks a file that did not open. A size of 0
  // is no error: the read is skipped and empty bytes go to DecodeAsset.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  AssetSource src;
  if (size > 0) {
    src.bytes = ByteBuffer::ForOverwrite(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(src.bytes.data()), size);
    // A file that shrank meanwhile gives what it had.
    src.bytes.Shrink(static_cast<size_t>(in.gcount()));
  }
  if (size < 0 || in.bad()) {
    Log::Error("Resources.Load cannot read " + file.string());
    return nullptr;
  }
  // The name handed on has the extension and forward slashes even when the caller left the
  // extension out: "Data/items" becomes "Data/items.bytes". The asset type below is read from that
  // extension.
  src.name = fs::relative(file, Folder()).generic_string();
  src.type = AssetTypeForFile(src.name);
  // Dependencies pass through Load as well, so they are path-checked and enter the tracked list
  // before the asset that asked for them.
  src.resolve = [](const std::string& name, AssetType t) { return Load(name, t); };
  auto asset = DecodeAsset(std::move(src), type);
  if (asset) Track(asset);
  return asset;
}

void Resources::Track(const std::shared_ptr<Object>& asset) {
  InstallAssetResolver();
  if (asset) Tracked().push_back(asset);
}

size_t Resources::UnloadUnusedAssets() {
  auto& list = Tracked();
  size_t freed = 0;
  // A pass that freed something is followed by another. With a texture listed before the sprite
  // that holds it, the first pass sees the texture still in use and frees the sprite; the second
  // frees the texture.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < list.size();) {
      // A count of 1 is the list's own reference. Destroyed assets leave the list even while
      // others still hold them, and count in the result too.
      if (list[i].use_count() == 1 || list[i]->IsDestroyed()) {
        // Moved out first: its destructor may release other tracked assets.
        auto gone = std::move(list[i]);
        // The next entry slides into slot i, so i is not advanced here.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        gone.reset();
        ++freed;
        again = true;
      } else {
        ++i;
      }
    }
  }
  if (list.empty()) list.shrink_to_fit();  // nothing tracked: no capacity kept either
  return freed;
}

std::shared_ptr<Object> Resources::FindLoaded(const std::string& name, AssetType type) {
  for (const auto& a : Tracked())
    if (!a->IsDestroyed() && a->name() == name && (type == AssetType::Any || AssetTypeOf(*a) == type)) return a;
  // A bundle entry that matches is loaded on the spot, so this lookup can create an asset. An
  // entry that fails to load lets the search go on to the next bundle.
  for (const auto& b : AssetBundle::GetAllLoadedAssetBundles())
    if (b->FindEntry(name, type) >= 0)
      if (auto a = b->LoadAsset(name, type)) return a;
  return nullptr;
}

void Resources::InstallAssetResolver() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  TypeRegistry::SetAssetResolver([](std::string_view kind, std::string_view name) {
    return AssetForKind(kind, std::string(name), &Resources::FindLoaded);
  });
}

size_t Resources::TrackedCount() { return Tracked().size(); }

size_t Resources::TrackedBytes() {
  size_t n = 0;
  for (const auto& a : Tracked()) n += AssetByteSize(*a);
  return n;
}

}  // namespace orv::engine
