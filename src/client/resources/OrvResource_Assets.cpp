// SPDX-License-Identifier: MIT
// The asset request queue: requests by asset name, one shared load per name,
// bundles opened once (with the bundles they depend on) and kept while their
// lock is held, the dispatcher once per fixed step, immediate loads, data
// tables through a DataReader, the resource index and its filtered refresh.
//
// Requests, bundle requests and the index are class-wide maps; every task is
// a routine on the resource component. Entries of a map may be removed while
// a task waits, so a task looks its request up again after every wait.
#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "client/net/DataReader.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "client/resources/RegexFilter.h"
#include "client/resources/ResourceDeps.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/SafePath.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"

namespace orv {

using engine::Log;

namespace {

// The size test has to come first: for an `s` shorter than the tail the unsigned subtraction would
// wrap to a huge offset.
bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs one requester's callback, the native handler taking precedence over the script one.
// Exceptions stop here and are logged with the handler's name, so in CheckLoadRequest one failing
// requester does not keep the others of the same request from being called.
void CallHandler(const std::string& name, const AssetRequestHandler& h, const std::shared_ptr<engine::Object>& res) {
  try {
    if (h.handler) {
      h.handler(name, res, h.args);
    } else if (h.script.valid()) {
      // The script gets the name and the asset ahead of its own arguments: extra arguments (7,
      // "x") on a request for "hero" arrive as ("hero", asset, 7, "x"). The value is built from a
      // bare pointer, which `res` keeps valid for the length of the call.
      lua::Args all{lua::Value(name), lua::Value(res.get())};
      all.insert(all.end(), h.args.begin(), h.args.end());
      h.script.Call(all);
    }
  } catch (const std::exception& e) {
    Log::Error(fmt::format("Load \"{0}\" Fail !! Callback Name:{1}, Exception : {2}", name, h.name, e.what()));
  }
}

// Wraps a native callback as a handler; `name` is what CallHandler prints when the callback
// throws, so the data loaders pass "DataReader" to be told apart.
AssetRequestHandler Native(OrvResourceLoadCallback cb, lua::Args args, std::string name = "OrvResourceLoadCallback") {
  AssetRequestHandler h;
  h.handler = std::move(cb);
  h.args = std::move(args);
  h.name = std::move(name);
  return h;
}

AssetRequestHandler Script(lua::Callback cb, lua::Args args) {
  AssetRequestHandler h;
  h.script = std::move(cb);
  h.args = std::move(args);
  h.name = "script function";
  return h;
}

// Marks the asset request of a name done (when there is one).
void MarkDone(const std::string& assetName, bool attemptEnded) {
  auto it = OrvResource::assetRequests.find(assetName);
  // A bundle that is loaded as a dependency usually has no asset request under its name, so
  // finding none is normal here.
  if (it == OrvResource::assetRequests.end()) return;
  it->second.state = ELoadState::Loaded;
  // With attemptEnded the dispatcher calls the handlers even though there is no asset. Without it
  // `bAssetLoaded` stays as it was, and a request that has no resource is then dropped without
  // calling them.
  if (attemptEnded) it->second.bAssetLoaded = true;
}

// Runs `call` with a reader over a text asset's bytes; the reader is emptied
// afterwards, so a script that keeps it reads nothing rather than freed memory.
using ReaderCall = std::function<void(const std::string& name, const std::shared_ptr<DataReader>& reader)>;
void RunDataReader(const std::string& name, const std::shared_ptr<engine::Object>& asset, const ReaderCall& call) {
  // The cast gives null for a missing asset as well as for one of another type, so in both cases
  // the data callback is not called.
  auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
  if (!text || !call) return;
  auto reader = std::make_shared<DataReader>(text->bytes().data(), text->bytes().size());
  try {
    call(name, reader);
  } catch (const std::exception& e) {
    Log::Error("Read Data " + name + " Fial !! " + e.what());
  }
  *reader = DataReader(std::vector<uint8_t>{});
}

OrvResourceLoadCallback NativeDataReader(OrvDataLoadCallback callback) {
  return [callback](const std::string& name, const std::shared_ptr<engine::Object>& asset, const lua::Args&) {
    if (!callback) return;
    // The native callback sees the reader by reference only, which is why it may be used during
    // the call but not kept.
    RunDataReader(name, asset, [&](const std::string& n, const std::shared_ptr<DataReader>& r) { callback(n, *r); });
  };
}

OrvResourceLoadCallback ScriptDataReader(lua::Callback callback, lua::Value extra) {
  return [callback, extra](const std::string& name, const std::shared_ptr<engine::Object>& asset, const lua::Args&) {
    if (!callback.valid()) return;
    // Nil and the empty string both count as "no extra", so the script is then called with the
    // reader alone. The closure owns `extra`, so the pointer passed below stays valid during the
    // call.
    const bool withExtra = !extra.isNil() && !(extra.kind() == lua::Value::Kind::String && extra.asString().empty());
    RunDataReader(name, asset, [&](const std::string& n, const std::shared_ptr<DataReader>& r) {
      if (OrvResource::scriptDataCall) OrvResource::scriptDataCall(callback, n, r, withExtra ? &extra : nullptr);
    });
  };
}

}  // namespace

// ---------------------------------------------------------------- keys and paths

std::string OrvResource::GetSubString(const std::string& path, const std::string& chkstr, int kind) {
  // The search is for the last occurrence. In "ui/Icons/hero.png" the last "/" is at 8, so kind 1
  // starts at 9 and returns "hero.png", while kind 0 would keep the slash. An empty chkstr counts
  // as not found.
  const size_t at = chkstr.empty() ? std::string::npos : path.rfind(chkstr);
  if (kind >= 0) {
    if (at == std::string::npos) return path;
    const size_t from = at + static_cast<size_t>(kind);
    // A path that ends in the separator, such as "ui/" with kind 1, leaves nothing behind it and
    // gives an empty string.
    return from >= path.size() ? std::string() : path.substr(from);
  }
  if (at == std::string::npos || at == 0) return {};
  return path.substr(0, at);
}

// The folder goes first, so a dot in a folder name cannot be taken for the extension. Only the
// last extension is cut: "ui/hero.v2.png" gives "hero.v2". A file name without a dot gives an
// empty key.
std::string OrvResource::AssetKey(const std::string& path) { return GetSubString(GetSubString(path, "/", 1), ".", -1); }

std::string OrvResource::GetAssetPath(const std::string& assetName) {
  if (LoadFromStreamingAsset()) {
    std::string name = assetName;
    // Every pass shortens the name by one character and searches from the start again, so longer
    // runs collapse too: "a///b" becomes "a//b", then "a/b".
    for (size_t at; (at = name.find("//")) != std::string::npos;) name.replace(at, 2, "/");
    return GetStreamingAssetsPath("InitialAsset/AssetsBundles_ANDROID/" + name);
  }
  return RMSGlobal::GetAssetPath(assetName);
}

std::string OrvResource::GetAssetUrl(const std::string& assetName) {
  if (LoadFromStreamingAsset()) return "file://" + GetAssetPath(assetName);
  return RMSGlobal::GetAssetUrl(assetName);
}

// ---------------------------------------------------------------- requests

void OrvResource::LoadAsset(const std::string& assetName, const std::string& lockName, const std::string& aAbName,
                            AssetRequestHandler handler, ELoadState aLoadState) {
  // Both the queued and the direct requests pass through here, so this one test covers them all;
  // the callback of a dropped request is never called.
  if (!initialized) return;
  // One request exists per asset name. A later caller joins it and only adds a handler, so the
  // bundle is chosen by the first caller, even when a later one names another bundle file.
  auto [it, created] = assetRequests.try_emplace(assetName);
  AssetRequestInfo& req = it->second;
  if (created) {
    req.assetName = assetName;
    req.SetLock(lockName);
  } else if (!lockName.empty()) {
    // A joining caller may set a lock but not take one away: after a request locked "menu", a
    // second one with an empty lock leaves "menu" in place.
    req.SetLock(lockName);
  }
  req.AddHandler(std::move(handler));
  // A request in state New is left for CheckLoadRequest, which starts DoLoadAsset to look the
  // bundle up in the index. Only a new request with a named bundle goes on and starts its download
  // at once.
  if (!created || aLoadState != ELoadState::Loading) return;
  // Keeps the dispatcher from starting an index lookup for a request that already has its bundle.
  req.state = ELoadState::Loading;
  auto [bit, bcreated] = bundleRequests.try_emplace(aAbName);
  if (bcreated) {
    bit->second.assetName = assetName;
    bit->second.SetLock(lockName);
  }
  // Without the index the bundle file name serves as the key in `bundleRequests` and as the path
  // to open. No dependencies are loaded on this route.
  instance()->StartCoroutine(DownLoadAssetRequest(aAbName, aAbName, assetName, false));
}

void OrvResource::LoadRes(const std::string& assetName, const std::string& lockName, OrvResourceLoadCallback callback,
                          lua::Args args) {
  LoadAsset(assetName, lockName, {}, Native(std::move(callback), std::move(args)), ELoadState::New);
}
void OrvResource::LoadRes(const std::string& assetName, const std::string& lockName, lua::Callback callback,
                          lua::Args args) {
  LoadAsset(assetName, lockName, {}, Script(std::move(callback), std::move(args)), ELoadState::New);
}
void OrvResource::LoadResByAB(const std::string& assetName, const std::string& lockName, const std::string& aAbName,
                              OrvResourceLoadCallback callback, lua::Args args) {
  LoadAsset(assetName, lockName, aAbName, Native(std::move(callback), std::move(args)), ELoadState::Loading);
}
void OrvResource::LoadResByAB(const std::string& assetName, const std::string& lockName, const std::string& aAbName,
                              lua::Callback callback, lua::Args args) {
  LoadAsset(assetName, lockName, aAbName, Script(std::move(callback), std::move(args)), ELoadState::Loading);
}

void OrvResource::LoadData(const std::string& assetName, OrvDataLoadCallback callback) {
  // Data requests carry no lock, so their bundle can go at the next idle step; the callback has to
  // take what it needs out of the reader.
  LoadAsset(assetName, {}, {}, Native(NativeDataReader(std::move(callback)), {}, "DataReader"), ELoadState::New);
}
void OrvResource::LoadData(const std::string& assetName, lua::Callback callback, lua::Value extra) {
  LoadAsset(assetName, {}, {}, Native(ScriptDataReader(std::move(callback), std::move(extra)), {}, "DataReader"),
            ELoadState::New);
}
void OrvResource::LoadDataByAB(const std::string& assetName, const std::string& aAbName, OrvDataLoadCallback callback) {
  LoadAsset(assetName, {}, aAbName, Native(NativeDataReader(std::move(callback)), {}, "DataReader"),
            ELoadState::Loading);
}
void OrvResource::LoadDataByAB(const std::string& assetName, const std::string& aAbName, lua::Callback callback,
                               lua::Value extra) {
  LoadAsset(assetName, {}, aAbName, Native(ScriptDataReader(std::move(callback), std::move(extra)), {}, "DataReader"),
            ELoadState::Loading);
}

void OrvResource::ResourcesLoadData(const std::string& path, const std::string& aAbName, lua::Callback callback,
                                    lua::Value extra) {
  // With a bundle name the request goes through the queue like any other bundle load, so the
  // callback comes later. The overload without a bundle name reads engine::Resources and calls
  // back before it returns.
  LoadDataByAB(path, aAbName, std::move(callback), std::move(extra));
}

void OrvResource::ResourcesLoadData(const std::string& path, lua::Callback callback) {
  auto asset = engine::Resources::Load(path, engine::AssetType::TextAsset);
  ScriptDataReader(std::move(callback), {})(path, asset, {});
}

std::shared_ptr<engine::Object> OrvResource::ResourcesLoad(const std::string& path) {
  auto asset = engine::Resources::Load(path);
  if (!asset) return nullptr;
  if (auto* tpl = dynamic_cast<engine::ObjectTemplate*>(asset.get())) {
    engine::GameObject* copy = tpl->Instantiate();
    // shared_from_this joins the ownership the object already has; a new shared_ptr made from the
    // raw pointer would count separately and delete the object a second time.
    return copy ? std::static_pointer_cast<engine::Object>(copy->shared_from_this()) : nullptr;
  }
  return asset;
}

// Only records the name. CheckLoadRequest compares it with the bundle locks once no asset request
// is pending, so an unload asked for in the middle of loading waits.
void OrvResource::Unload(const std::string& lockName) { unloadRequests.insert(lockName); }

void OrvResource::UnLoadRes() {
  engine::Resources::UnloadUnusedAssets();
  RunGarbageCollection();
}

// ---------------------------------------------------------------- dispatcher

void OrvResource::FixedUpdate() { CheckLoadRequest(); }

void OrvResource::CheckLoadRequest() {
  // Works on a snapshot of the names, because the handlers called below may add or remove requests
  // and so invalidate a map iterator. Each name is looked up again before use, and a name first
  // requested by a handler waits for the next step.
  std::vector<std::string> names;
  names.reserve(assetRequests.size());
  for (const auto& [name, req] : assetRequests) names.push_back(name);
  for (const auto& name : names) {
    auto it = assetRequests.find(name);
    if (it == assetRequests.end()) continue;
    AssetRequestInfo& req = it->second;
    if (req.state == ELoadState::New) {
      // Set before the task starts, so that a later step does not start it again and a result the
      // task marks is not overwritten.
      req.state = ELoadState::Loading;
      instance()->StartCoroutine(DoLoadAsset(name, req.lockName, false));
    } else if (req.state == ELoadState::Loaded) {
      // A failed bundle open or an asset missing from its bundle sets `bAssetLoaded`, so the
      // handlers run with a null asset. A name missing from the index, or one that depends on
      // itself, does not set it, and the request ends without a call.
      const bool call = (req.resource && req.handlers) || req.bAssetLoaded;
      // Taken out before the calls: a requester that asks for the same name
      // again starts a new request instead of joining one about to vanish.
      auto handlers = std::move(req.handlers);
      auto resource = std::move(req.resource);
      assetRequests.erase(it);
      if (call && handlers)
        for (const auto& h : *handlers) CallHandler(name, h, resource);
    }
  }
  // While even one asset request is pending no bundle is released here, so the dependencies a task
  // has already opened stay open until its asset has arrived.
  if (!assetRequests.empty() || bundleRequests.empty()) return;
  for (auto it = bundleRequests.begin(); it != bundleRequests.end();) {
    const AssetRequestInfo& b = it->second;
    // A bundle still opening is left to its task.
    const bool release = b.state != ELoadState::Loading && (!b.lockName || unloadRequests.count(*b.lockName));
    if (!release) {
      ++it;
      continue;
    }
    if (b.assetBundle) b.assetBundle->Unload(false);
    it = bundleRequests.erase(it);
  }
  unloadRequests.clear();
}

// ---------------------------------------------------------------- tasks

engine::Routine OrvResource::DoLoadAsset(std::string assetName, std::optional<std::string> lockName,
                                         bool dependenciesLoad, std::shared_ptr<std::set<std::string>> chain) {
  // The chain of assets whose dependencies are being loaded: a dependency
  // cycle in the index would otherwise nest without end.
  if (!chain) chain = std::make_shared<std::set<std::string>>();
  // A copy, not a reference: the task waits below, and the index maps can be rebuilt or refreshed
  // in the meantime.
  BundleInfo info;
  if (auto a = assets.find(assetName); a != assets.end()) {
    info = a->second;
  } else if (auto b = bundleContainer.bundles.find(assetName); b != bundleContainer.bundles.end()) {
    info = b->second;
  } else {
    Log::Error(fmt::format("Assets & bundleContainer.bundles not find {0}", assetName));
    MarkDone(assetName, false);
    co_return;
  }
  co_yield nullptr;
  if (std::find(info.dependencies.begin(), info.dependencies.end(), assetName) != info.dependencies.end()) {
    Log::Error(fmt::format("Asset's[{0}] bundleInfo.dependencies have duplicate assetname[{1}]", info.name, assetName));
    MarkDone(assetName, false);
    co_return;
  }
  const std::string lock = lockName.value_or(std::string());
  // Bundles with "font/font_" in their path are opened without loading their listed dependencies.
  if (info.path.find("font/font_") == std::string::npos) {
    // `chain` holds just the path from the requested asset down to this one. With A -> B -> A, the
    // inner A is found in it and skipped. The erase after the loop lets two branches share a
    // dependency: with A -> B -> D and A -> C -> D, the second D is not a cycle.
    chain->insert(assetName);
    for (const auto& dep : info.dependencies) {
      if (chain->count(dep)) {
        Log::Error("Dependency cycle: " + assetName + " -> " + dep + " skipped");
        continue;
      }
      // Dependencies load one after another, each waited for, so they have been dealt with before
      // this asset's own bundle is opened.
      co_yield DoLoadAsset(dep, lockName, true, chain);
    }
    chain->erase(assetName);
  }
  // Assets from the same bundle share one entry under the bundle's name; only the task that adds
  // the entry sets its lock.
  if (!bundleRequests.count(info.name)) {
    AssetRequestInfo& b = bundleRequests[info.name];
    b.assetName = assetName;
    b.SetLock(lock);
  }
  // A dependency is waited for, because its parent must not go on before it. The requested asset
  // itself is last, so its download can run as a task of its own.
  if (dependenciesLoad)
    co_yield DownLoadAssetRequest(info.name, info.path, assetName, true);
  else
    instance()->StartCoroutine(DownLoadAssetRequest(info.name, info.path, assetName, false));
}

// `bundleKey` finds the entry in `bundleRequests`, `abName` is the path to open. The strings are
// taken by value because the routine lives on after its caller's strings may be gone.
engine::Routine OrvResource::DownLoadAssetRequest(std::string bundleKey, std::string abName, std::string assetName,
                                                  bool dependenciesLoad) {
  // The pointer it returns is good only until the next wait, during which the entry may be erased;
  // hence the new call after each one.
  auto find = [&]() -> AssetRequestInfo* {
    auto it = bundleRequests.find(bundleKey);
    return it == bundleRequests.end() ? nullptr : &it->second;
  };
  AssetRequestInfo* b = find();
  if (!b) {
    Log::Error(fmt::format("DownLoadAssetRequest \"{0}\" Fail !! assetRequest Not Found.", assetName));
    MarkDone(assetName, true);
    co_return;
  }
  // The first task to find the bundle New opens it. Tasks that find it Loading poll once per
  // resume until it is Loaded, and for one already Loaded they go straight on, so the file is
  // opened once per entry.
  if (b->state == ELoadState::New) {
    b->state = ELoadState::Loading;
    std::shared_ptr<engine::AssetBundleCreateRequest> op;
    std::string error;
    if (!engine::IsSafeRelativePath(abName)) {
      Log::Error("Bundle path refused: \"" + abName + "\"");
      error = "the bundle path is not a relative path";
    } else {
      op = engine::AssetBundle::LoadFromUrlAsync(GetAssetUrl(abName));
      co_yield op;
    }
    b = find();
    if (!b) {
      MarkDone(assetName, true);
      co_return;
    }
    // Set even when the path was refused or the opening failed. The tasks polling this entry wait
    // for Loaded and would otherwise never end; they then find no bundle and mark their own
    // requests done.
    b->state = ELoadState::Loaded;
    auto bundle = op ? op->assetBundle() : nullptr;
    if (!bundle) {
      if (op) error = op->error();
      Log::Error(fmt::format("Load \"{0}\" Fail !! WWW Error : {1}", assetName, error));
    } else {
      b->assetBundle = bundle;
      // For a dependency the bundle's whole content is loaded, since no single asset of it was
      // asked for.
      if (dependenciesLoad) {
        auto all = bundle->LoadAllAssetsAsync();
        co_yield all;
        all->allAssets();
      }
    }
  } else if (b->state == ELoadState::Loading) {
    while ((b = find()) && b->state != ELoadState::Loaded) co_yield nullptr;
  }
  // A dependency has no requester to answer, so the task ends before the single-asset part.
  if (dependenciesLoad) co_return;
  b = find();
  auto bundle = b ? b->assetBundle : nullptr;
  if (!bundle) {
    MarkDone(assetName, true);
    co_return;
  }
  try {
    auto op = bundle->LoadAssetAsync(assetName);
    co_yield op;
    auto it = assetRequests.find(assetName);
    if (it == assetRequests.end()) {
      Log::Error(fmt::format("DownLoadAssetRequest \"{0}\" Fail !! assetRequest Not Found.", assetName));
      co_return;
    }
    it->second.state = ELoadState::Loaded;
    // Set before it is known whether the asset exists: a null resource still reaches the handlers,
    // so requesters learn that the load has ended.
    it->second.bAssetLoaded = true;
    it->second.resource = op->asset();
    if (!it->second.resource)
      Log::Error(fmt::format("Load \"{0}\" Fail !! Asset Not Found In {1} Bundle.", assetName, abName));
  } catch (const std::exception& e) {
    Log::Error(fmt::format("DownLoadAssetRequest \"{0}\" Fail !! Exception : {1}", assetName, e.what()));
    MarkDone(assetName, true);
  }
}

// ---------------------------------------------------------------- immediate loads

std::shared_ptr<engine::Object> OrvResource::LoadResImmediately(const std::string& assetName,
                                                                const std::string& aAbFile) {
  if (!initialized) return nullptr;
  std::shared_ptr<engine::AssetBundle> bundle;
  // An opened bundle is reused as long as it is still loaded; one unloaded elsewhere is opened
  // again and replaces its entry. These bundles are kept apart from `bundleRequests`, so the
  // dispatcher's idle step does not release them.
  if (auto it = m_BuList.find(aAbFile); it != m_BuList.end() && it->second->isLoaded()) {
    bundle = it->second;
  } else if (!engine::IsSafeRelativePath(aAbFile)) {
    Log::Error("Bundle path refused: \"" + aAbFile + "\"");
  } else {
    std::string error;
    bundle = engine::AssetBundle::LoadFromFile(GetAssetPath(aAbFile), &error);
    if (bundle) m_BuList[aAbFile] = bundle;
    else Log::Error("LoadResImmediately error:" + error);
  }
  if (!bundle) {
    Log::Error(fmt::format("Load \"{0}\" Fail, bundle is null. ", assetName));
    Log::Error(fmt::format("Asset \"{0}\" Path \"{1}\"", assetName, aAbFile));
    return nullptr;
  }
  return bundle->LoadAsset(assetName);
}

std::shared_ptr<engine::Object> OrvResource::LoadResImmediately(const std::string& assetName,
                                                                const std::string& aAbFile, lua::Callback callback,
                                                                lua::Args args) {
  auto asset = LoadResImmediately(assetName, aAbFile);
  // The callback runs before this function returns, also with a null asset. CallHandler catches
  // what it throws, so the asset is still returned.
  if (callback.valid()) CallHandler(assetName, Script(std::move(callback), std::move(args)), asset);
  return asset;
}

// ---------------------------------------------------------------- the index

void OrvResource::loadSourceList() {
  const std::string path = GetAssetPath("ResourceList.txt");
  Log::Info("DownloadSourceList file:" + path);
  try {
    bundleContainer.Parse(ReadText(path, false));
  } catch (const std::exception& e) {
    Log::Error("Resource index " + path + " unreadable: " + e.what());
    // Drops whatever a failed parse may have left, so that the index is empty rather than partly
    // filled.
    bundleContainer.Clear();
  }
  for (const char* font : kBaseFonts) {
    // Handlers are called by the dispatcher, not from within LoadRes, so all three names are in
    // the list before the first can be removed. The list is therefore empty only when the last
    // font has reported, with or without an asset.
    m_loadList.push_back(font);
    LoadRes(font, font, [](const std::string& name, const std::shared_ptr<engine::Object>&, const lua::Args&) {
      m_loadList.erase(std::remove(m_loadList.begin(), m_loadList.end(), name), m_loadList.end());
      if (m_loadList.empty()) initialized = true;
    });
  }
  // May follow the font requests, because these stay New until the dispatcher's next step looks
  // them up.
  LoadAllAssetsList();
}

void OrvResource::LoadAllAssetsList() {
  Log::Warning("DoLoadAllAssets");
  assets.clear();
  for (const auto& [key, bundle] : bundleContainer.bundles) {
    // An unusable bundle path rules out the whole bundle; a bad asset path further down costs only
    // that asset.
    if (!engine::IsSafeRelativePath(bundle.path)) {
      Log::Error("Bundle path refused: \"" + bundle.path + "\" (" + key + ")");
      continue;
    }
    for (const auto& path : bundle.assets) {
      if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        Log::Error("Asset path refused: \"" + path + "\" (" + key + ")");
        continue;
      }
      const std::string assetKey = AssetKey(path);
      // Leaves out thumbnail files that were packed along: "ui/Thumbs.db" has the key "Thumbs".
      if (EndsWith(assetKey, "Thumbs")) continue;
      // Keys have neither folder nor extension, so "ui/hero.png" and "fx/hero.prefab" both become
      // "hero". The first one met in the order of the bundle table keeps the key.
      if (assets.count(assetKey)) {
        Log::Warning("Asset Duplicate !! " + path + "/" + assetKey);
        continue;
      }
      assets.emplace(assetKey, bundle);
    }
  }
  Log::Warning("LoadAllAssetsList Do Over !!");
}

Coroutines::CoroutineInfoPtr OrvResource::UpdateResourceList(std::string aUrl, std::vector<std::string> regexFilters,
                                                             std::function<void()> callback) {
  return Coroutines::Start(UpdateResourceListTask(std::move(aUrl), std::move(regexFilters), std::move(callback)));
}

engine::Routine OrvResource::UpdateResourceListTask(std::string aUrl, std::vector<std::string> regexFilters,
                                                    std::function<void()> callback) {
  Log::Info(fmt::format("UpdateResourceList Path:{0}", aUrl));
  std::vector<RegexFilter> filters;
  // An expression that does not compile is logged and left out; the others still apply.
  for (const auto& expr : regexFilters) {
    if (auto f = RegexFilter::Compile(expr)) filters.push_back(std::move(*f));
    else Log::Error("Regex Filter Error : " + expr);
  }
  // Without a usable filter no bundle could be selected, so the task reports its end without
  // fetching anything.
  if (filters.empty()) {
    if (callback) callback();
    co_return;
  }
  const std::string address = GetUrlPath(aUrl + "ResourceList.txt");
  Log::Info("Load " + address);
  auto req = engine::WebRequest::Get(address)->Send();
  co_yield req;
  if (req->result() != engine::WebRequest::Result::Success) {
    Log::Error(address + " : " + req->error());
    co_return;
  }
  // Parsed into a container of its own, so an unreadable answer leaves the live index untouched.
  BundleContainer fetched;
  try {
    fetched.Parse(req->text());
  } catch (const std::exception& e) {
    Log::Error(address + " : " + e.what());
    co_return;
  }
  auto matches = [&](const std::string& s) {
    return std::any_of(filters.begin(), filters.end(), [&](const RegexFilter& f) { return f.Matches(s); });
  };
  for (const auto& [key, bundle] : fetched.bundles) {
    // A match on the bundle path takes the bundle in at once. Otherwise its asset keys are tried
    // until one matches, and that one match selects the whole bundle with all its assets.
    bool selected = matches(bundle.path);
    for (size_t i = 0; !selected && i < bundle.assets.size(); ++i) selected = matches(AssetKey(bundle.assets[i]));
    if (!selected) continue;
    if (!engine::IsSafeRelativePath(bundle.path)) {
      Log::Error("Bundle path refused: \"" + bundle.path + "\" (" + key + ")");
      continue;
    }
    Log::Warning(bundle.name);
    // Merges into the live index: an entry of the same name is replaced, and bundles that no
    // filter selected stay as they were.
    bundleContainer.bundles[bundle.name] = bundle;
    for (const auto& path : bundle.assets) {
      const std::string assetKey = AssetKey(path);
      if (!EndsWith(assetKey, "Thumbs") && !assets.count(assetKey)) assets.emplace(assetKey, bundle);
    }
  }
  if (callback) callback();
}

}  // namespace orv
