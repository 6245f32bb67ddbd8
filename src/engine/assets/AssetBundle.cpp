// SPDX-License-Identifier: MIT
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace orv::engine {

namespace {

// Open bundles stay alive until they are unloaded, held or not.
std::vector<std::shared_ptr<AssetBundle>>& OpenList() {
  // Built on the first call, so the list exists before any other static initializer could need it.
  static std::vector<std::shared_ptr<AssetBundle>> list;
  return list;
}

// Closed means data_ is null, so this relies on Unload having reset data_ first. Erasing can
// release the last reference to a bundle and destroy it here.
void DropClosed() {
  auto& list = OpenList();
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& b) { return !b->isLoaded(); }), list.end());
  if (list.empty()) list.shrink_to_fit();  // nothing open: no capacity kept either
}

// A flagged texture entry fits a request for Texture, Sprite or Any. Without the flag, Sprite is
// refused, and a Sprite entry never fits a request for Texture.
bool TypeFits(const BundleEntry& e, AssetType wanted) {
  if (wanted == AssetType::Any || wanted == e.type) return true;
  return wanted == AssetType::Sprite && e.type == AssetType::Texture && (e.flags & BundleFormat::kFlagSprite);
}

}  // namespace

// Works only on its own arguments and a new Data, so ReadFile can run it on a worker thread. What
// the table check throws passes to the caller, and the half-filled Data is freed on the way.
std::shared_ptr<AssetBundle::Data> AssetBundle::ReadMemory(std::vector<uint8_t> bytes, std::string name) {
  auto d = std::make_shared<Data>();
  d->path = std::move(name);
  d->bytes = std::move(bytes);
  d->table = ReadBundleTable(d->bytes);
  return d;
}

// Opening at the end makes tellg give the file size. A failed tellg gives -1, which is clamped to
// 0 so the vector size cannot wrap around; the empty buffer then goes on to the table check.
std::shared_ptr<AssetBundle::Data> AssetBundle::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("Cannot open " + path);
  const auto size = static_cast<std::streamoff>(in.tellg());
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(size, 0)));
  in.seekg(0);
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) throw std::runtime_error("Cannot read " + path);
  return ReadMemory(std::move(bytes), path);
}

// Registers the bundle in the open list, which keeps it alive without other holders. Null data
// gives no bundle. The object is named after the last path part: "data/ui/common.bundle" gives
// "common.bundle", and a path without a slash is used whole.
std::shared_ptr<AssetBundle> AssetBundle::Open(std::shared_ptr<Data> data) {
  if (!data) return nullptr;
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<AssetBundle> b(new AssetBundle());
  b->path_ = data->path;
  const size_t slash = b->path_.find_last_of('/');
  b->setName(slash == std::string::npos ? b->path_ : b->path_.substr(slash + 1));
  // Must be set before the bundle is listed: without data it counts as closed and the next
  // DropClosed would remove it.
  b->data_ = std::move(data);
  DropClosed();
  OpenList().push_back(b);
  return b;
}

// Turns the exceptions of ReadFile into nullptr plus a message; *error is left untouched on
// success.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
  try {
    return Open(ReadFile(path));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string name,
                                                         std::string* error) {
  try {
    return Open(ReadMemory(std::move(bytes), std::move(name)));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string path) {
  return AssetBundleCreateRequest::ForFile(std::move(path));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromUrlAsync(std::string url) {
  constexpr std::string_view kFile = "file://";
  if (url.compare(0, kFile.size(), kFile) == 0) return AssetBundleCreateRequest::ForFile(url.substr(kFile.size()));
  return AssetBundleCreateRequest::ForWeb(std::move(url));
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  DropClosed();
  return OpenList();
}

size_t AssetBundle::OpenCount() {
  DropClosed();
  return OpenList().size();
}

// Walks a copy of the list, because each Unload erases from the list itself.
void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  for (const auto& b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
}

AssetBundle::~AssetBundle() = default;

// A closed bundle shows an empty table instead of failing, which the lookups rely on. The
// reference points into data_, so do not keep it across Unload.
const std::vector<BundleEntry>& AssetBundle::entries() const {
  static const std::vector<BundleEntry> kNone;
  return data_ ? data_->table.entries : kNone;
}

// Three full passes, so an exact path anywhere in the table beats a stem match in an earlier
// entry. An entry whose type does not fit is passed over and the search goes on.
int AssetBundle::FindEntry(std::string_view name, AssetType type) const {
  const auto& es = entries();
  for (size_t i = 0; i < es.size(); ++i)
    if (es[i].name == name && TypeFits(es[i], type)) return static_cast<int>(i);
  for (size_t i = 0; i < es.size(); ++i)
    if (AssetStem(es[i].name) == name && TypeFits(es[i], type)) return static_cast<int>(i);
  // "ui/icons.atlas.json" is also found as "icons".
  for (size_t i = 0; i < es.size(); ++i) {
    const std::string stem = AssetStem(es[i].name);
    // The length test comes first so that stem[name.size()] is in range. For "ui/icons.atlas.json"
    // the stem is "icons.atlas": "icons" matches because character 5 is a dot, while "icon" fails
    // because character 4 is "s".
    if (stem.size() > name.size() && stem.compare(0, name.size(), name) == 0 && stem[name.size()] == '.' &&
        TypeFits(es[i], type))
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<size_t> AssetBundle::EntriesOfType(AssetType type) const {
  std::vector<size_t> out;
  const auto& es = entries();
  for (size_t i = 0; i < es.size(); ++i)
    if (TypeFits(es[i], type)) out.push_back(i);
  return out;
}

bool AssetBundle::Contains(std::string_view name) const { return FindEntry(name, AssetType::Any) >= 0; }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const auto& e : entries()) out.push_back(e.name);
  return out;
}

// The set only filters repeats while the vector keeps the order: entries depending on (a, b) and
// (b, c) give a, b, c.
std::vector<std::string> AssetBundle::GetAllDependencies() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& e : entries())
    for (const auto& d : e.dependencies)
      if (seen.insert(d).second) out.push_back(d);
  return out;
}

// Expects a concrete type, since callers replace Any by the entry's own type before they ask. An
// asset that was freed or destroyed counts as absent, so the caller makes a new one and overwrites
// the stale key.
std::shared_ptr<Object> AssetBundle::Cached(size_t index, AssetType type) const {
  auto it = loaded_.find({index, type});
  if (it == loaded_.end()) return nullptr;
  auto a = it->second.lock();
  return a && !a->IsDestroyed() ? a : nullptr;
}

// Shared by the direct loads and the background requests. Decoding errors reported as nullptr are
// not cached, so a later call tries again.
std::shared_ptr<Object> AssetBundle::MakeAsset(size_t index, AssetType type, ByteBuffer bytes) {
  if (!data_ || index >= data_->table.entries.size()) return nullptr;
  const BundleEntry& e = data_->table.entries[index];
  // Asking with Any and asking with the entry's own type must give the same cache key, or one
  // asset would be made twice.
  const AssetType as = type == AssetType::Any ? e.type : type;
  // Checked again although LoadAsset has already looked: a background request may arrive with
  // bytes of an entry that was loaded in the meantime, and both must get the same object.
  if (auto a = Cached(index, as)) return a;
  AssetSource src;
  src.name = e.name;
  src.type = e.type;
  src.flags = e.flags;
  src.bytes = std::move(bytes);
  // References between assets (templates) look in this bundle, then in the other open ones.
  std::weak_ptr<AssetBundle> self = std::static_pointer_cast<AssetBundle>(shared_from_this());
  // Holds the bundle weakly, so a resolver that is kept does not keep the bundle alive. The first
  // bundle that has a fitting entry decides: if that entry fails to load, the result is nullptr
  // and no other bundle is tried.
  src.resolve = [self](const std::string& name, AssetType t) -> std::shared_ptr<Object> {
    if (auto b = self.lock(); b && b->FindEntry(name, t) >= 0) return b->LoadAsset(name, t);
    for (const auto& other : GetAllLoadedAssetBundles())
      if (other->FindEntry(name, t) >= 0) return other->LoadAsset(name, t);
    return nullptr;
  };
  auto asset = DecodeAsset(std::move(src), as);
  if (!asset) return nullptr;
  // Tracking gives the asset an owner in Resources; loaded_ below holds it only weakly and would
  // not keep it alive.
  Resources::Track(asset);
  // The type is part of the key because one texture entry can live as a Texture and as a Sprite,
  // two separate objects.
  loaded_[{index, as}] = asset;
  return asset;
}

// A found index also proves that data_ is set, because a closed bundle has no entries. The cache
// is asked before ReadBundleEntry so that a live asset costs no decompression.
std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, AssetType type) {
  const int i = FindEntry(name, type);
  if (i < 0) return nullptr;
  const auto index = static_cast<size_t>(i);
  const AssetType as = type == AssetType::Any ? data_->table.entries[index].type : type;
  if (auto a = Cached(index, as)) return a;
  try {
    return MakeAsset(index, as, ReadBundleEntry(data_->bytes, data_->table.entries[index]));
  } catch (const std::exception& e) {
    Log::Error("Bundle " + path_ + ": " + e.what());
    return nullptr;
  }
}

// An entry that fails is logged or skipped and the rest still load, so the result can be shorter
// than EntriesOfType.
std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets(AssetType type) {
  std::vector<std::shared_ptr<Object>> out;
  for (size_t i : EntriesOfType(type)) {
    const AssetType as = type == AssetType::Any ? data_->table.entries[i].type : type;
    std::shared_ptr<Object> a = Cached(i, as);
    if (!a) {
      try {
        a = MakeAsset(i, as, ReadBundleEntry(data_->bytes, data_->table.entries[i]));
      } catch (const std::exception& e) {
        Log::Error("Bundle " + path_ + ": " + e.what());
      }
    }
    if (a) out.push_back(std::move(a));
  }
  return out;
}

// The name is looked up now, not when the worker runs. A name that is not found still gives a
// request, which completes with no assets.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string name, AssetType type) {
  std::vector<size_t> which;
  if (const int i = FindEntry(name, type); i >= 0) which.push_back(static_cast<size_t>(i));
  return std::make_shared<AssetBundleRequest>(std::static_pointer_cast<AssetBundle>(shared_from_this()),
                                              std::move(which), type);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(AssetType type) {
  return std::make_shared<AssetBundleRequest>(std::static_pointer_cast<AssetBundle>(shared_from_this()),
                                              EntriesOfType(type), type);
}

// Requests still running hold their own reference to the data, so closing does not pull the bytes
// from under a worker. Unloading twice does nothing more the second time.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloadAllLoadedObjects)
    for (auto& [key, weak] : loaded_)
      if (auto a = weak.lock(); a && Engine::Exists()) Engine::Get().Destroy(a.get());
  loaded_.clear();
  // From here isLoaded() is false, which is what makes DropClosed below remove this bundle.
  data_.reset();
  // The list may hold the last reference to this bundle.
  const auto self = shared_from_this();
  DropClosed();
}

}  // namespace orv::engine
