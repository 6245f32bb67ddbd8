// SPDX-License-Identifier: MIT
// The resource service: the start-up version check (with the store redirect
// when this application version is too old, then the configuration
// download), the resource lists and the rules that decide which files an
// update fetches, the update download itself and the small text and file
// transfer helpers the scripts use.
//
// One engine component with class-wide state, as the scripts see it.
// OrvResource.cpp holds the state, the start-up sequence and the list rules;
// OrvResource_Update.cpp the update task and the decompression queue;
// OrvResource_Files.cpp the text and file helpers.
//
// Paths and safety: a list key is a path relative to the persistent data
// folder. A key that is absolute, has a ".." component or a backslash is
// refused with an error line and skipped: never fetched, never written.
// Stored files and rewritten local lists are replaced through a temporary
// file and a rename, so an interrupted update leaves each file old or new.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <map>
#include <set>

#include "client/core/Coroutines.h"
#include "client/resources/AssetRequestInfo.h"
#include "client/resources/BundleContainer.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/web/WebRequest.h"

namespace orv::engine {
class GameObject;
class Text;
}  // namespace orv::engine

namespace orv::engine {
class Asset;
}  // namespace orv::engine

namespace orv {

class DataReader;
// (asset name, a reader over the data; valid during the call only).
using OrvDataLoadCallback = std::function<void(const std::string& assetName, DataReader& aReader)>;

// Puts the store-redirect panel on screen (the UI side implements it). The
// panel stays up; onButton is to be called on every click of its button
// (it opens the store address).
class StoreRedirectPresenter {
 public:
  virtual ~StoreRedirectPresenter() = default;
  virtual void Show(const std::string& title, const std::string& content, const std::string& button,
                    const std::string& url, std::function<void()> onButton) = 0;
};

// Opens an http:// or https:// address with the desktop's opener (xdg-open,
// the address as its one argument, no shell). Any other address is refused
// with an error line. False when refused or the opener could not start.
bool OpenStoreAddress(const std::string& url);

using OrvResourceEvent = std::function<void()>;

class OrvResource final : public engine::Component {
  ORV_COMPONENT(OrvResource)

 public:
  enum class EState : uint8_t {
    Normal = 0,
    Downloading = 5,
    Downloaded = 6,
    LoadCheckError = 7,
    LoadDataError = 8,
    SaveDataError = 9,
  };
  static const char* StateName(EState s);

  // One entry of a computed download list.
  struct ResourceInfo {
    std::string info;    // the whole list line as read
    bool isSub = false;  // from the sub-folder list: fetched from the sub-folder
  };
  // A download list: trimmed key -> entry, in insertion order.
  class ResourceList {
   public:
    // Adds, or replaces the entry of a key already present (keeping its place).
    void Set(const std::string& key, ResourceInfo info);
    const ResourceInfo* Find(const std::string& key) const;
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

   private:
    std::vector<std::pair<std::string, ResourceInfo>> entries_;
    std::unordered_map<std::string, size_t> index_;
  };

  // One received file waiting for decompression.
  struct DecCompressinfo {
    std::shared_ptr<std::vector<uint8_t>> handler;  // the received bytes
    std::string writefile;                          // list file whose local copy records it
    std::string md5txt;                             // the record line to append once unpacked
  };

  OrvResource();
  ~OrvResource() override;

  // The component; creates a scene object "OrvResource" (kept across scene changes) when none exists.
  static OrvResource* instance();

  // ---- state (class-wide)
  static inline bool initialized = false;  // the start-up sequence has ended
  static inline bool loading = false;
  static inline bool loaded = false;       // the last update finished; cleared by error states
  static inline std::string resourceVersion;
  static std::string resourcePath() { return resourceVersion + "/"; }
  static inline bool WasUpdated = false;   // "BasePackageList.txt" exists in the persistent folder
  static bool LoadFromStreamingAsset();
  static inline bool IsReleasing = false;
  static inline OrvResourceEvent onLoadDataError, onLoadCheckError, onSaveDataError, onResourceVersionError;
  static EState state() { return m_State; }
  // Stores the state; 7, 8, 9 clear `loaded` and raise their event; logs "Resource State : <name>".
  static void setState(EState value);
  // Only the test harness calls this (tests/support): every class-wide value
  // above and below back to its initial value, the script events and the
  // installed hooks (presenter, collector, probe, copy, bundle count) unset,
  // so cases can share one process. Logs nothing, raises nothing.
  static void ResetClassStateForTests();

  // ---- update progress and limits (class-wide)
  static inline int64_t need_download_size = 0;  // [Unit: bytes]
  static inline float need_download_sizeKB = 0, need_download_sizeMB = 0, need_download_sizeGB = 0;
  static inline int64_t download_size = 0;       // [Unit: bytes]
  static inline float download_sizeKB = 0, download_sizeMB = 0, download_sizeGB = 0;
  static inline bool check_start_downloadBase = false;
  static inline int32_t cCheckDownLoadTime = 30;    // [Unit: seconds] stall window
  static inline int32_t cCheckReDownLoadCount = 3;  // retries of a stalled file
  static inline int32_t cdecCompressQueseCount = 10;
  static inline std::deque<DecCompressinfo> decCompressQuese;
  static inline bool decompressCoroutine = false;
  static inline std::string errorMsg;
  static inline float loadProgress = 0;  // fetched bytes / need_download_size
  static inline int32_t loadFileCount = 0;
  static inline int32_t loadFiles = 0;
  static inline float luaProgress = 0;   // finished files / loadFileCount

  // ---- start-up
  // State Normal, version empty, flags cleared, then CheckVersion without callback.
  static void Initialize();
  // Starts the version check as a routine on the component. With a callback
  // the result is reported as callback(ok) instead of continuing the start-up
  // (a script binding keeps its login function in the closure).
  using VersionCallback = std::function<void(bool ok)>;
  static void CheckVersion(VersionCallback callback = {});
  // The body of that routine, not started: the caller starts it on a
  // component of its choice and may wait for it (CheckVersion starts it on
  // the resource component).
  static engine::Routine CheckVersionCoroutine(VersionCallback callback = {});
  static void OnConfigLoaded(const std::string& configText);
  static void CheckWasUpdate();
  static void CheckRequireInitialUpdate() { CheckWasUpdate(); }

  // ---- resource lists. Each writes the byte total of the files to fetch into adownSize.
  // Reads the local copy named aLocalPath; rewrites it (when bReWriteLocal) with the still valid entries.
  static ResourceList GetDownList(const std::string& aTargetList, const std::string& aLocalPath, int64_t& adownSize,
                                  bool bReWriteLocal = true);
  // aSrcList: the local list text; aTargetList: the server's; aLocalFile: list name to rewrite ("" = none).
  static ResourceList GetDiffList(const std::string& aSrcList, const std::string& aTargetList, int64_t& adownSize,
                                  const std::string& aLocalFile);
  static ResourceList GetResourceList(const std::string& aMasterList, const std::string& aSubList,
                                      const std::string& aSrcList, int64_t& adownSize, const std::string& aLocalFile);
  // A list key that may be fetched and written (relative, no "..", no backslash, not empty).
  static bool IsSafeListKey(std::string_view key);

  // ---- update download
  // The update task; the caller starts it (Coroutines::Start). aUrl: folder below the server base
  // ending in "/"; aFileName: the list in it; regexFilters: keys must match one (none: all);
  // aSubPath: sub-folder of aUrl whose list of the same name overrides the main list.
  static engine::Routine UpdateDataByUrl(std::function<void()> callback, std::string aUrl, std::string aFileName,
                                         bool bDecCompress, bool bAsk, std::vector<std::string> regexFilters = {},
                                         std::string aSubPath = {});
  // For scripts: runs the update as a task, logs its start and end, then calls callback (also
  // after an update that ended early on an error).
  static Coroutines::CoroutineInfoPtr DownLoadUpdateUrl(std::string aPathDir, std::string aFileUrl, bool bDepress,
                                                        bool bAsk, std::vector<std::string> regexFilters,
                                                        std::string aSubPath, std::function<void()> callback);
  static void SetCheckDownLoadTime(int32_t aValue) { cCheckDownLoadTime = aValue; }
  static void SetReDownLoadCount(int32_t aValue) { cCheckReDownLoadCount = aValue; }
  static void SetdecCompressQueseCount(int32_t aValue) { cdecCompressQueseCount = aValue; }
  static int32_t GetdecCompressQueseCount() { return cdecCompressQueseCount; }
  static int32_t GetDecQueseCount() { return static_cast<int32_t>(decCompressQuese.size()); }
  static float decompressProgress();
  // Starts the next decompression when none runs; whether decompression work runs or was started.
  static bool DeCompressUpdate();

  // ---- text and file helpers
  static Coroutines::CoroutineInfoPtr DownloadText_Async(const std::string& fileName, bool withBuildCount,
                                                         bool withPlatformText,
                                                         std::function<void(const std::string&)> callback);
  // Blocking (hold the calling thread until the request ends).
  static std::optional<std::string> DownloadText(const std::string& fileName, bool withPlatformText,
                                                 const std::string& wwwpath);
  static std::shared_ptr<engine::ImageRGBA> DownloadTexture(const std::string& fileName, bool withPlatformText,
                                                            const std::string& wwwpath);
  static std::optional<std::vector<uint8_t>> DownloadFile(const std::string& fileName, bool withPlatformText,
                                                          const std::string& wwwpath);
  static std::string ReadTextUWR(const std::string& path);
  static std::string ReadTextFormStreammingAssetPath(const std::string& fileName);
  static std::string ReadText(const std::string& fileName, bool bLocal);
  static std::string GetStreamingAssetsPath(const std::string& assetName);
  static void WriteText(const std::string& fileName, const std::string& text, bool bLocal);
  // False when the text could not be appended (it is logged).
  static bool AppendText(const std::string& fileName, const std::string& text, bool bLocal);
  static void RemoveFile(const std::string& fileName, bool bLocal);
  static std::string GetUrlPath(const std::string& afilepath);
  static std::string GetLuaPath(const std::string& assetName);
  static float getBatteryLevel();
  static int32_t getBatteryStatus();
  // 0 not reachable, 1 local network, 2 carrier data, -1 otherwise.
  static int32_t GetNetWrokStatus();

  // ---- asset loading (OrvResource_Assets.cpp)
  // Requests: each returns at once, the asset arrives through the callback
  // (nothing happens while `initialized` is false). lockName keeps the
  // bundle loaded until Unload(lockName); empty: unloaded once the queue is idle.
  static void LoadRes(const std::string& assetName, const std::string& lockName, OrvResourceLoadCallback callback,
                      lua::Args args = {});
  static void LoadRes(const std::string& assetName, const std::string& lockName, lua::Callback callback,
                      lua::Args args = {});
  // From the named bundle file, without the index.
  static void LoadResByAB(const std::string& assetName, const std::string& lockName, const std::string& aAbName,
                          OrvResourceLoadCallback callback, lua::Args args = {});
  static void LoadResByAB(const std::string& assetName, const std::string& lockName, const std::string& aAbName,
                          lua::Callback callback, lua::Args args = {});
  // Data tables: the callback reads the asset's bytes through a DataReader.
  static void LoadData(const std::string& assetName, OrvDataLoadCallback callback);
  // A script callback: with a non-empty `extra` it is called (name, reader,
  // extra), otherwise (reader).
  static void LoadData(const std::string& assetName, lua::Callback callback, lua::Value extra = {});
  static void LoadDataByAB(const std::string& assetName, const std::string& aAbName, OrvDataLoadCallback callback);
  static void LoadDataByAB(const std::string& assetName, const std::string& aAbName, lua::Callback callback,
                           lua::Value extra = {});
  // Built-in resources (engine::Resources).
  static void ResourcesLoadData(const std::string& path, const std::string& aAbName, lua::Callback callback,
                                lua::Value extra = {});
  static void ResourcesLoadData(const std::string& path, lua::Callback callback);
  // A built-in resource: a copy of an object template (instantiated), the
  // asset itself for other types; nullptr when missing.
  static std::shared_ptr<engine::Object> ResourcesLoad(const std::string& path);
  // Blocking load from a bundle file (opened once, kept in m_BuList).
  static std::shared_ptr<engine::Object> LoadResImmediately(const std::string& assetName, const std::string& aAbFile);
  static std::shared_ptr<engine::Object> LoadResImmediately(const std::string& assetName, const std::string& aAbFile,
                                                            lua::Callback callback, lua::Args args);
  static void Unload(const std::string& lockName);
  // Frees the assets nobody holds, then a garbage collection.
  static void UnLoadRes();
  // Reads the index, requests the three base fonts, builds the asset index.
  static void loadSourceList();
  // Refreshes the index from aUrl + "ResourceList.txt": bundles whose path, or
  // one of whose asset keys, matches a filter are taken in.
  static Coroutines::CoroutineInfoPtr UpdateResourceList(std::string aUrl, std::vector<std::string> regexFilters,
                                                         std::function<void()> callback);
  static std::string GetAssetPath(const std::string& assetName);
  static std::string GetAssetUrl(const std::string& assetName);
  // with kind >= 0: the text from (last index of chkstr) + kind on, or all of
  // it when chkstr does not occur; kind < 0: the text before the last
  // occurrence, or empty when it is at 0 or absent.
  static std::string GetSubString(const std::string& path, const std::string& chkstr, int kind);
  // The asset key of an asset path ("ui/Icons/hero.png" -> "hero").
  static std::string AssetKey(const std::string& path);

  // The dispatcher: once per fixed step.
  static void CheckLoadRequest();

  // Set by the script face: calls a script data callback with
  // (name, reader, extra) when extra is given, else with (reader).
  using ScriptDataCall = std::function<void(const lua::Callback& callback, const std::string& name,
                                            const std::shared_ptr<DataReader>& reader, const lua::Value* extra)>;
  static inline ScriptDataCall scriptDataCall;

  // The queue's state.
  static inline BundleContainer bundleContainer;
  static inline std::map<std::string, BundleInfo> assets;  // asset key -> its bundle
  static inline std::map<std::string, AssetRequestInfo> assetRequests;
  static inline std::map<std::string, AssetRequestInfo> bundleRequests;
  static inline std::set<std::string> unloadRequests;
  static inline std::map<std::string, std::shared_ptr<engine::AssetBundle>> m_BuList;
  static inline std::vector<std::string> m_loadList;  // base fonts still awaited
  static inline const char* const kBaseFonts[3] = {"font_common", "font_title", "font_time"};

  // ---- streaming assets, release and reload (OrvResource_Reload.cpp)
  static inline float decompressStreamAssetProgress = 0;
  // Copies the packaged initial asset set into the persistent folder on a
  // fresh installation; always ends with `initialized` set.
  static engine::Routine DecompressStreammingAssetBundle();
  // `initialized` = false, release every loaded asset, then start the release
  // wait: `IsReleasing` stays true until no bundle request is left. The boot
  // machine waits for it after Artifact.Restart.
  static void PrepareReload();
  // Takes every lock away (the dispatcher then unloads every bundle at its
  // next idle step), closes the bundles of immediate loads, frees unused assets.
  static void UnloadAllAsset();

  // ---- hooks for the boot integration
  static void SetStoreRedirectPresenter(std::shared_ptr<StoreRedirectPresenter> presenter);
  // The full garbage collection run at the end of each update (the Lua host's).
  static void SetGarbageCollector(std::function<void()> collect);
  // [Unit: bytes] Free space of the file system holding a folder; the default asks the system.
  static void SetFreeSpaceProbe(std::function<int64_t(const std::string& folder)> probe);
  // Replaces the copy of the packaged resources that the configuration may
  // ask for (DecompressStreammingAssetBundle by default; must set `initialized`).
  static void SetStreamingAssetCopy(std::function<void()> start);

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // The scene's store-redirect panel (assigned by the scene or a script): the
  // panel object, inactive until needed, its three texts and the button's
  // event hub. When they are not all set, the client builds a plain panel.
  engine::Handle<engine::GameObject> uiOrvResource;
  engine::Handle<engine::Text> text_Title, text_Content, text_Button;
  engine::Handle<class UIEvent> event_Check;

 private:
  static inline EState m_State = EState::Normal;
  static engine::Routine StoreRedirect();
  static engine::Routine DecompressTask(DecCompressinfo info);
  static void RunGarbageCollection();
  static engine::Routine ReleaseWait();
  static bool HasInstance();
  static void LoadAsset(const std::string& assetName, const std::string& lockName, const std::string& aAbName,
                        AssetRequestHandler handler, ELoadState aLoadState);
  static engine::Routine DoLoadAsset(std::string assetName, std::optional<std::string> lockName, bool dependenciesLoad,
                                     std::shared_ptr<std::set<std::string>> chain = {});
  static engine::Routine DownLoadAssetRequest(std::string bundleKey, std::string abName, std::string assetName,
                                              bool dependenciesLoad);
  static void LoadAllAssetsList();
  static engine::Routine UpdateResourceListTask(std::string aUrl, std::vector<std::string> regexFilters,
                                                std::function<void()> callback);
};

}  // namespace orv
