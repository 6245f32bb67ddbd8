// SPDX-License-Identifier: MIT
// OrvResource: state and events, the start-up sequence (version check, store
// redirect, configuration) and the resource-list rules.
#include "client/resources/OrvResource.h"
#include "client/resources/ResourceText.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/resources/ResourceDeps.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/SafePath.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopShare.h"

namespace orv {

namespace fs = std::filesystem;
using engine::Log;

namespace {

using restext::IsBlank;
using restext::Split;
using restext::Trim;

// Runs the start-up of the resource system and works out which files have to be fetched.
// Initialize resets the state and starts the version check, a routine that looks up the running
// program in a table from the server and then either requests the configuration or shows the store
// redirect. The list functions compare server lists with a local list by digest, return the lines
// that differ, and can rewrite the local list to the lines that match. Most state is static and
// shared, while the component instance gives the version check something to run on.
engine::Handle<OrvResource> g_instance;
std::shared_ptr<StoreRedirectPresenter> g_presenter;
// When set, it takes the place of DecompressStreammingAssetBundle in OnConfigLoaded.
std::function<void()> g_streamingCopy;

// Calls f(line) for every line-feed separated line of text (no copy).
template <class F>
void ForEachLine(const std::string& text, F&& f) {
  size_t start = 0;
  // The comparison includes the end of the text, so "a\n" gives "a" and then an empty line, and an
  // empty text gives one empty line. The functions passed in must cope with empty lines.
  while (start <= text.size()) {
    size_t p = text.find('\n', start);
    if (p == std::string::npos) p = text.size();
    f(std::string_view(text).substr(start, p - start));
    start = p + 1;
  }
}

// The result points into the text of s, so it must not be kept longer than that text.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool IsBlankView(std::string_view s) { return TrimView(s).empty(); }

// The first three "|" fields of a line, as views into it (no allocation).
struct Fields {
  std::string_view f[3];
  // Counts the fields beyond the third too: "a|b|c|d" gives count 4 with a, b and c stored.
  // Entries of f that the line does not reach stay empty views.
  size_t count = 0;
  explicit Fields(std::string_view line) {
    size_t start = 0;
    for (;;) {
      const size_t p = line.find('|', start);
      if (count < 3) f[count] = line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
      ++count;
      if (p == std::string_view::npos) break;
      start = p + 1;
    }
  }
};

// The local list being rewritten: collected in memory, then written to a
// temporary file that is renamed over the list at Close.
class ListWriter {
 public:
  // The size is only a hint for reserving memory; a rewritten list may grow past it.
  ListWriter(const std::string& localFile, size_t expectedBytes)
      : path_(Trim(resdeps::AssetPath(Trim(localFile)))) {
    buf_.reserve(expectedBytes);
  }
  void Line(std::string_view a, std::string_view b) { buf_.append(a).append("|").append(b).append("\n"); }
  // Puts what was written in place of the list (also after an error: every line in it is valid).
  void Close() {
    if (closed_) return;
    // Set before the work starts, so a second Close after a failed one does nothing. The error
    // handlers of the list functions depend on this when they call Close again.
    closed_ = true;
    // The temporary file lies beside the list, which keeps the rename within one folder and lets
    // it replace the list in a single step.
    const std::string tmp = path_ + ".tmp";
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    FILE* out = std::fopen(tmp.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot open " + tmp + " for writing");
    bool ok = buf_.empty() || std::fwrite(buf_.data(), 1, buf_.size(), out) == buf_.size();
    // The call stands before "&& ok" here and in the next two lines, so flush, sync and close run
    // even after an earlier failure and the file handle is not leaked.
    ok = std::fflush(out) == 0 && ok;
    // The content has to reach the disk before the rename; otherwise a crash could leave the new
    // name on an incomplete file.
    ok = fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
      fs::remove(tmp, ec);
      throw std::runtime_error("write failed: " + tmp);
    }
    fs::rename(tmp, path_, ec);
    if (ec) {
      fs::remove(tmp, ec);
      throw std::runtime_error("cannot replace " + path_ + ": " + ec.message());
    }
  }

 private:
  std::string path_, buf_;
  bool closed_ = false;
};

// key -> digest of a local list (step 1 of the list rules), as views into `src`.
std::unordered_map<std::string_view, std::string_view> ReadLocalTable(const std::string& src) {
  // Keys and digests are views, so the table is usable only while src exists unchanged.
  std::unordered_map<std::string_view, std::string_view> table;
  table.reserve(static_cast<size_t>(std::count(src.begin(), src.end(), '\n')) + 1);
  ForEachLine(src, [&](std::string_view line) {
    if (line.empty()) return;
    const Fields f(line);
    const std::string_view key = TrimView(f.f[0]);
    // The first entry of a key wins. Looking up both the raw and the trimmed form makes "a|1"
    // followed by "a |2" a repeat, with digest 1 kept.
    if (table.count(f.f[0]) || table.count(key)) {
      Log::Error("List Item Repeat!! item:" + std::string(f.f[0]));
      return;
    }
    // A line without a digest is stored with an empty one, so a server line with a real digest
    // counts as different.
    table.emplace(key, f.count > 1 ? TrimView(f.f[1]) : std::string_view());
  });
  return table;
}

// A missing or empty field counts as 0 and " 120 " as 120. Text such as "12x", a field of blanks
// only, or a value outside the 32-bit range throws, which ends the comparison that called it.
int64_t SizeField(const Fields& f, std::string_view line) {
  if (f.count < 3 || f.f[2].empty()) return 0;
  const std::string_view t = TrimView(f.f[2]);
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || v < INT32_MIN || v > INT32_MAX)
    throw std::runtime_error("bad size field in " + std::string(line));
  return v;
}

// A server line of a download list: false when refused (logged).
bool CheckServerLine(const Fields& f, std::string_view line) {
  if (f.count < 2) {
    Log::Error("List Item Error!! item:" + std::string(line));
    return false;
  }
  // The key comes from a server list and names a file, so one that is not accepted as a relative
  // path is dropped before it can enter a result or the rewritten local list.
  if (!OrvResource::IsSafeListKey(TrimView(f.f[0]))) {
    Log::Error("List Item Refused!! item:" + std::string(f.f[0]));
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- ResourceList

void OrvResource::ResourceList::Set(const std::string& key, ResourceInfo info) {
  // index_ stores positions in entries_. Replacing an entry keeps its place; removing or
  // reordering entries would make the stored positions wrong.
  auto it = index_.find(key);
  if (it != index_.end()) {
    entries_[it->second].second = std::move(info);
    return;
  }
  index_.emplace(key, entries_.size());
  entries_.emplace_back(key, std::move(info));
}

// The pointer leads into entries_, so it should be used before the next Set, which may overwrite
// or move the entry.
const OrvResource::ResourceInfo* OrvResource::ResourceList::Find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// ---------------------------------------------------------------- component and state

OrvResource::OrvResource() = default;
OrvResource::~OrvResource() = default;

// Creates the component on first use, on an object that survives scene changes. HasInstance is the
// way to ask without creating it.
OrvResource* OrvResource::instance() {
  if (OrvResource* r = g_instance.get()) return r;
  engine::GameObject* go = engine::GameObject::Create("OrvResource");
  engine::Engine::Get().DontDestroyOnLoad(go);
  auto* r = go->AddComponent<OrvResource>();
  g_instance = r;
  return r;
}

void OrvResource::Awake() { g_instance = this; }

bool OrvResource::HasInstance() { return g_instance.get() != nullptr; }

void OrvResource::OnDestroy() {
  // An instance clears the handle only if it is the registered one, so destroying an older
  // component does not unregister a newer one.
  if (g_instance.get() == this) g_instance = nullptr;
}

const char* OrvResource::StateName(EState s) {
  switch (s) {
    case EState::Normal: return "Normal";
    case EState::Downloading: return "Downloading";
    case EState::Downloaded: return "Downloaded";
    case EState::LoadCheckError: return "LoadCheckError";
    case EState::LoadDataError: return "LoadDataError";
    case EState::SaveDataError: return "SaveDataError";
  }
  return "Unknown";
}

// The state is stored before the event runs, so a handler already reads the new value. The three
// error states also clear loaded, and a standard exception from a handler is logged and not passed
// to whoever set the state.
void OrvResource::setState(EState value) {
  m_State = value;
  OrvResourceEvent* event = nullptr;
  switch (value) {
    case EState::LoadCheckError: event = &onLoadCheckError; break;
    case EState::LoadDataError: event = &onLoadDataError; break;
    case EState::SaveDataError: event = &onSaveDataError; break;
    default: break;
  }
  if (event) {
    loaded = false;
    if (*event) {
      try {
        (*event)();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
  }
  Log::Warning(std::string("Resource State : ") + StateName(value));
}

// These values are static and outlive the component, so without this reset one test would see what
// another left behind, including handlers, hooks and pending requests.
void OrvResource::ResetClassStateForTests() {
  initialized = loading = loaded = false;
  resourceVersion.clear();
  WasUpdated = IsReleasing = false;
  onLoadDataError = onLoadCheckError = onSaveDataError = onResourceVersionError = nullptr;
  m_State = EState::Normal;
  need_download_size = download_size = 0;
  need_download_sizeKB = need_download_sizeMB = need_download_sizeGB = 0;
  download_sizeKB = download_sizeMB = download_sizeGB = 0;
  check_start_downloadBase = false;
  cCheckDownLoadTime = 30;
  cCheckReDownLoadCount = 3;
  cdecCompressQueseCount = 10;
  decCompressQuese.clear();
  decompressCoroutine = false;
  errorMsg.clear();
  loadProgress = luaProgress = 0;
  loadFileCount = loadFiles = 0;
  g_presenter.reset();
  g_streamingCopy = nullptr;
  SetGarbageCollector(nullptr);
  SetFreeSpaceProbe(nullptr);
  bundleContainer.Clear();
  assets.clear();
  assetRequests.clear();
  bundleRequests.clear();
  unloadRequests.clear();
  m_BuList.clear();
  m_loadList.clear();
  decompressStreamAssetProgress = 0;
}

// Once an update has been found on disk, the packaged assets are no longer the source, whatever
// the configuration says.
bool OrvResource::LoadFromStreamingAsset() { return !WasUpdated && resdeps::ConfigEnableLoadFromStreamingAsset(); }

void OrvResource::CheckWasUpdate() {
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as not updated and nothing is
  // thrown.
  WasUpdated = fs::exists(fs::path(engine::Application::persistentDataPath()) / "BasePackageList.txt", ec);
}

void OrvResource::SetStoreRedirectPresenter(std::shared_ptr<StoreRedirectPresenter> presenter) {
  g_presenter = std::move(presenter);
}

void OrvResource::SetStreamingAssetCopy(std::function<void()> start) { g_streamingCopy = std::move(start); }

// ---------------------------------------------------------------- start-up

void OrvResource::Initialize() {
  // The extra CA of the settings applies to every request from here on.
  engine::WebRequest::SetExtraCaFile(Settings::GetString("web.caFile", ""));
  setState(EState::Normal);
  // Must be empty before the check starts: a version left here would be compared with the server's
  // and a difference would end the start-up.
  resourceVersion.clear();
  loading = false;
  loaded = false;
  initialized = false;
  CheckVersion();
}

void OrvResource::CheckVersion(VersionCallback callback) {
  instance()->StartCoroutine(CheckVersionCoroutine(std::move(callback)));
}

// The callback gets true when a version is accepted and false when it differs from the one already
// held. It is not called when the request fails, the table cannot be read or the program version
// is not listed, so a caller must not depend on an answer. Without a callback, an accepted version
// leads on to the configuration.
engine::Routine OrvResource::CheckVersionCoroutine(VersionCallback callback) {
  const std::string url = resdeps::ServerUrl() + ProjectSetting::Project_FTP_DirNo + "/ResourcePath_ANDROID.txt?" +
                          resdeps::CacheBuster();
  Log::Info("Load " + url);
  auto req = engine::WebRequest::Get(url)->Send();
  while (!req->isDone()) co_yield engine::WaitForFixedUpdate{};
  if (req->result() != engine::WebRequest::Result::Success) {
    Log::Error(req->error());
    co_return;
  }
  // ExeVer -> DataVer; a later entry for the same version replaces an earlier one.
  std::map<std::string, std::string> table;
  try {
    const auto j = nlohmann::json::parse(req->text());
    if (!j.is_array()) throw std::runtime_error("the version table is not an array");
    for (const auto& e : j)
      if (e.is_object() && e.contains("ExeVer") && e["ExeVer"].is_string())
        table[e["ExeVer"].get<std::string>()] = e.value("DataVer", std::string());
  } catch (const std::exception& e) {
    Log::Exception(e);
    co_return;
  }
  // The program version is matched as exact text, so "1.2" does not find an entry "1.2.0".
  auto found = table.find(ProjectSetting::BundleVersion);
  if (found == table.end()) {
    co_yield StoreRedirect();
    co_return;
  }
  Log::Warning("Online Reosurce Version : " + found->second);
  // Applies to later checks only. With "5" held and "6" on the server the callback receives false
  // and "5" stays in place, so the mismatch is found again next time.
  if (!resourceVersion.empty()) {
    Log::Warning("Current Reosurce Version : " + resourceVersion);
    if (resourceVersion != found->second) {
      Log::Error("ResourceVersion Error");
      if (callback) callback(false);
      co_return;
    }
  }
  resourceVersion = found->second;
  if (callback) {
    callback(true);
    co_return;
  }
  Log::Info("Start Donwload Config");
  // Reached only without a callback; a check made with one stops before this and does not load the
  // configuration again.
  DownloadText_Async("config.txt", true, true, [](const std::string& text) { OnConfigLoaded(text); });
}

engine::Routine OrvResource::StoreRedirect() {
  // This stays the target when the request fails or no entry fits. If several entries fit, the
  // last one is used, as the loop does not stop at the first.
  std::string target = "https://";
  const std::string url = resdeps::ServerUrl() + ProjectSetting::Project_FTP_DirNo + "/DownloadUrl_ANDROID.txt?" +
                          resdeps::CacheBuster();
  Log::Info("Load " + url);
  auto req = engine::WebRequest::Get(url)->Send();
  while (!req->isDone()) co_yield engine::WaitForFixedUpdate{};
  if (req->result() == engine::WebRequest::Result::Success) {
    try {
      const auto j = nlohmann::json::parse(req->text());
      if (j.is_array())
        for (const auto& e : j)
          if (e.is_object() && e.value("Version", std::string()) == ToString(ProjectSetting::VersionForUrl))
            target = e.value("Url", std::string());
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  } else {
    Log::Error(url + " : " + req->error());
  }
  const auto lang = engine::Application::systemLanguage();
  const bool chinese = lang == engine::SystemLanguage::Chinese || lang == engine::SystemLanguage::ChineseSimplified ||
                       lang == engine::SystemLanguage::ChineseTraditional;
  const auto texts = resdeps::StoreRedirectTexts(chinese);
  // The target is copied into the function because the presenter may call it after this routine
  // has ended.
  auto open = [target] { OpenStoreAddress(target); };
  if (g_presenter)
    g_presenter->Show(texts.title, texts.content, texts.button, target, open);
  else
    Log::Error(texts.title + " : " + texts.content + " " + target);
}

void OrvResource::OnConfigLoaded(const std::string& configText) {
  // Refreshes WasUpdated, which LoadFromStreamingAsset depends on, before the configuration is
  // applied.
  CheckWasUpdate();
  resdeps::ConfigDeserialize(configText);
  // Valid only after ConfigDeserialize, since it asks for a value of the configuration just read.
  // If files are to be copied first, initialized stays false here and is not set by this function.
  if (resdeps::ConfigCopyResourceFromStreamingAsset()) {
    initialized = false;
    if (g_streamingCopy) g_streamingCopy();
    else Coroutines::Start(DecompressStreammingAssetBundle());
  } else {
    initialized = true;
  }
}

bool OpenStoreAddress(const std::string& url) {
  // The address comes from the server: only a plain web address reaches the
  // desktop's opener (started without a shell).
  if (!engine::DesktopShare::IsWebUrl(url)) {
    Log::Error("Store address refused (not an http or https address, or with spaces or control characters)");
    return false;
  }
  return engine::DesktopShare::OpenUrl(url);
}

// ---------------------------------------------------------------- lists

bool OrvResource::IsSafeListKey(std::string_view key) { return engine::IsSafeRelativePath(key); }

OrvResource::ResourceList OrvResource::GetDownList(const std::string& aTargetList, const std::string& aLocalPath,
                                                   int64_t& adownSize, bool bReWriteLocal) {
  // The old list is read completely before the comparison, so rewriting the same file afterwards
  // loses nothing. An empty path in the next call means that no list is rewritten.
  const std::string local = ReadText(aLocalPath, true);
  return GetDiffList(local, aTargetList, adownSize, bReWriteLocal ? aLocalPath : std::string());
}

// With the local list "a|1", "b|2" and the target "a|1|10", "b|3|20", "c|4|30", the result holds b
// and c, adownSize is 50 and the rewritten list is just "a|1". A changed file thus leaves the
// local list and counts as different in later comparisons until its line is added again.
OrvResource::ResourceList OrvResource::GetDiffList(const std::string& aSrcList, const std::string& aTargetList,
                                                   int64_t& adownSize, const std::string& aLocalFile) {
  adownSize = 0;
  ResourceList result;
  const auto table = ReadLocalTable(aSrcList);
  std::unique_ptr<ListWriter> writer;
  try {
    if (!aLocalFile.empty()) writer = std::make_unique<ListWriter>(aLocalFile, aSrcList.size());
    ForEachLine(aTargetList, [&](std::string_view line) {
      if (IsBlankView(line)) return;
      const Fields f(line);
      if (!CheckServerLine(f, line)) return;
      auto it = table.find(f.f[0]);
      if (it != table.end() && it->second == TrimView(f.f[1])) {
        if (writer) writer->Line(f.f[0], f.f[1]);
        return;
      }
      // The size is read before the line is stored, so a line with a bad size is not in the
      // result. The exception also ends the loop, and the lines after it are not looked at.
      adownSize += SizeField(f, line);
      result.Set(std::string(TrimView(f.f[0])), ResourceInfo{std::string(line), false});
    });
    if (writer) writer->Close();
  } catch (const std::exception& e) {
    Log::Error("GetDownList File:" + aLocalFile + " Fail !! Exception : " + e.what());
    try {
      // After an error in the loop, this writes the matching lines gathered so far. If Close
      // itself failed, the call does nothing. The caller gets the partial result, and the error
      // shows only in the log.
      if (writer) writer->Close();
    } catch (const std::exception&) {
    }
  }
  return result;
}

// Merges two server lists and compares the outcome with the local one; the flag in ResourceInfo is
// true for lines taken from the sub list. With master "a|1|10", "b|2|10", sub "b|5|20", "c|6|30"
// and local "a|1", the result is b and c, both flagged, with adownSize 50.
OrvResource::ResourceList OrvResource::GetResourceList(const std::string& aMasterList, const std::string& aSubList,
                                                       const std::string& aSrcList, int64_t& adownSize,
                                                       const std::string& aLocalFile) {
  adownSize = 0;
  ResourceList table;
  ResourceList result;
  // Master list, with the duplicate rule of the local lists.
  ForEachLine(aMasterList, [&](std::string_view lineView) {
    const std::string line(lineView);
    if (line.empty()) return;
    const auto f = Split(line, '|');
    if (table.Contains(f[0]) || table.Contains(Trim(f[0]))) {
      Log::Error("List Item Repeat!! item:" + f[0]);
      return;
    }
    table.Set(Trim(f[0]), ResourceInfo{line, false});
  });
  ForEachLine(aSubList, [&](std::string_view lineView) {
    const std::string line(lineView);
    if (line.empty()) return;
    const auto f = Split(line, '|');
    if (const ResourceInfo* master = table.Find(f[0])) {
      const auto mf = Split(master->info, '|');
      const std::string masterDigest = mf.size() > 1 ? Trim(mf[1]) : std::string();
      const std::string subDigest = f.size() > 1 ? Trim(f[1]) : std::string();
      // On equal digests the master line stays, with its own size and a false flag. The digests
      // are copied out before this Set, which overwrites the entry that master points to.
      if (masterDigest != subDigest) table.Set(f[0], ResourceInfo{line, true});
      return;
    }
    // A key new to the table is added, so the sub list can bring files the master list does not
    // name.
    table.Set(Trim(f[0]), ResourceInfo{line, true});
  });
  const auto local = ReadLocalTable(aSrcList);
  std::unique_ptr<ListWriter> writer;
  try {
    if (!aLocalFile.empty()) writer = std::make_unique<ListWriter>(aLocalFile, aSrcList.size());
    for (const auto& [key, entry] : table) {
      if (IsBlank(entry.info)) continue;
      const Fields f(entry.info);
      // Checked after the merge, so a refused sub line has already replaced its master line and
      // the key is then missing from the result altogether.
      if (!CheckServerLine(f, entry.info)) continue;
      auto it = local.find(f.f[0]);
      if (it != local.end() && it->second == TrimView(f.f[1])) {
        if (writer) writer->Line(f.f[0], f.f[1]);
        continue;
      }
      adownSize += SizeField(f, entry.info);
      // The entry is copied with its flag, so the caller can still tell which list a file came
      // from.
      result.Set(key, entry);
    }
    if (writer) writer->Close();
  } catch (const std::exception& e) {
    Log::Error("GetResourceList File:" + aLocalFile + " Fail !! Exception : " + e.what());
    try {
      // As in GetDiffList, the matches found before the error are saved and the partial result is
      // returned.
      if (writer) writer->Close();
    } catch (const std::exception&) {
    }
  }
  return result;
}

}  // namespace orv
