// SPDX-License-Identifier: MIT
// The update download: fetch a list, work out what changed, fetch those files
// one at a time with stall detection on the engine clock, verify each against
// its listed MD5, store it (as it is, or through the pack unpacker behind a
// bounded queue) and record it in the local copy of the list.
//
// Ordering rules that keep an interrupted update resumable: a file is stored
// (temporary file, then rename) before its record line is appended, and a
// pack is recorded only after every entry of it was written. A file that
// fails, stalls out or does not match its digest is not recorded, so the
// next update fetches it again.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "client/core/ProjectSetting.h"
#include "client/core/FileHelper.h"
#include "client/resources/OrvResource.h"
#include "client/resources/RegexFilter.h"
#include "client/resources/ResourceText.h"
#include "client/resources/ResourceDeps.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

namespace orv {

namespace fs = std::filesystem;
using engine::Log;
using engine::WebRequest;

namespace {

using restext::Split;
using restext::Trim;

std::function<void()> g_collect;
std::function<int64_t(const std::string&)> g_freeSpace;

bool IEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

void SetUnits(int64_t bytes, float& kb, float& mb, float& gb) {
  kb = static_cast<float>(bytes / 1024.0);
  mb = static_cast<float>(bytes / (1024.0 * 1024.0));
  gb = static_cast<float>(bytes / (1024.0 * 1024.0 * 1024.0));
}

void SetDownloaded(int64_t bytes) {
  OrvResource::download_size = bytes;
  SetUnits(bytes, OrvResource::download_sizeKB, OrvResource::download_sizeMB, OrvResource::download_sizeGB);
}

int64_t FreeSpace(const std::string& folder) {
  if (g_freeSpace) return g_freeSpace(folder);
  struct statvfs st {};
  if (statvfs(folder.c_str(), &st) != 0) return INT64_MAX;  // unknown: do not refuse
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}


}  // namespace

void OrvResource::SetGarbageCollector(std::function<void()> collect) { g_collect = std::move(collect); }
void OrvResource::SetFreeSpaceProbe(std::function<int64_t(const std::string&)> probe) { g_freeSpace = std::move(probe); }

void OrvResource::RunGarbageCollection() {
  if (g_collect) g_collect();
}

engine::Routine OrvResource::UpdateDataByUrl(std::function<void()> callback, std::string aUrl, std::string aFileName,
                                             bool bDecCompress, bool bAsk, std::vector<std::string> regexFilters,
                                             std::string aSubPath) {
  // 1.
  loaded = false;
  loadProgress = 0;
  loadFileCount = 0;
  loadFiles = 0;
  const double startedAt = engine::Time::realtimeSinceStartup();

  // 2. The server list.
  const std::string listUrl = GetUrlPath(aUrl + aFileName);
  Log::Info("Load " + listUrl);
  auto listReq = WebRequest::Get(listUrl)->Send();
  co_yield listReq;
  if (listReq->result() != WebRequest::Result::Success) {
    Log::Error(listUrl + " : " + listReq->error());
    co_return;
  }
  const std::string serverList = listReq->text();
  listReq.reset();

  // 3. The sub-folder list.
  std::string subList;
  if (!aSubPath.empty()) {
    const std::string subUrl = GetUrlPath(aUrl + aSubPath + aFileName);
    Log::Info("Load " + subUrl);
    auto subReq = WebRequest::Get(subUrl)->Send();
    co_yield subReq;
    if (subReq->result() == WebRequest::Result::Success)
      subList = subReq->text();
    else
      Log::Warning(subUrl + " : " + subReq->error());
  }

  // 4. What to fetch (the local list is rewritten with the entries still valid).
  ResourceList downList;
  if (!aSubPath.empty())
    downList = GetResourceList(serverList, subList, ReadText(aFileName, true), need_download_size, aFileName);
  else
    downList = GetDownList(serverList, aFileName, need_download_size);

  // 5. Filters.
  std::vector<RegexFilter> filters;
  for (const auto& expr : regexFilters) {
    auto f = RegexFilter::Compile(expr);
    if (f)
      filters.push_back(std::move(*f));
    else
      Log::Error("Regex Filter Error : " + expr);
  }

  // 6.
  if (need_download_size > 0) {
    SetUnits(need_download_size, need_download_sizeKB, need_download_sizeMB, need_download_sizeGB);
    SetDownloaded(0);

    // Room for the files, with a small margin, before anything is fetched.
    const std::string folder = engine::Application::persistentDataPath();
    const int64_t margin = std::max<int64_t>(1 << 20, need_download_size / 100);
    const int64_t room = FreeSpace(folder);
    if (room < need_download_size + margin) {
      Log::Error(fmt::format("Not enough free space for the update {}{}: need {} bytes, free {} bytes", aUrl,
                             aFileName, need_download_size + margin, room));
      setState(EState::SaveDataError);
      co_return;
    }

    if (bAsk) {
      check_start_downloadBase = true;
      while (check_start_downloadBase) co_yield engine::WaitForFixedUpdate{};
    }

    loadFileCount = static_cast<int32_t>(downList.size());
    int64_t fetched = 0;
    int64_t shown = 0;  // byte progress shown so far: never goes back within this update
    int32_t finished = 0;
    auto show = [&](int64_t bytes) {
      shown = std::max(shown, bytes);
      loadProgress = static_cast<float>(static_cast<double>(shown) / static_cast<double>(need_download_size));
      SetDownloaded(shown);
    };

    // The files go through a window of requests in list order: up to
    // `inFlight` transfers run at once (one by default, so files are fetched
    // one at a time), and each file is checked, stored and recorded in list
    // order once it is the oldest of the window and done. The next request
    // goes out before the finished file is stored, so the transfer and the
    // store overlap instead of taking a frame each.
    const size_t inFlight = resdeps::UpdateRequestsInFlight();
    struct Fetch {
      std::vector<std::string> fields;
      std::string key, localPath, address;
      std::shared_ptr<WebRequest> req;
      engine::Stopwatch sw;
      double deadline = 0;
      int attempt = 0;
      int64_t lastCheckBytes = 0;  // not reset between attempts of one file
      bool gaveUp = false;
    };
    std::deque<Fetch> window;
    auto send = [&](Fetch& f) {
      Log::Info("Load " + f.address);
      f.req = WebRequest::Get(f.address + "?" + resdeps::CacheBuster())->Send();
      f.sw.Restart();
      f.deadline = cCheckDownLoadTime;
    };
    auto nextEntry = downList.begin();
    // Visits list entries and sends their requests until `inFlight` run.
    auto topUp = [&] {
      size_t running = static_cast<size_t>(
          std::count_if(window.begin(), window.end(), [](const Fetch& f) { return !f.req->isDone(); }));
      while (running < inFlight && nextEntry != downList.end()) {
        const auto& entry = (nextEntry++)->second;
        ++loadFiles;
        Fetch f;
        f.fields = Split(entry.info, '|');
        f.key = Trim(f.fields[0]);
        if (!filters.empty() &&
            std::none_of(filters.begin(), filters.end(), [&](const RegexFilter& r) { return r.Matches(f.key); }))
          continue;
        if (!IsSafeListKey(f.key)) {
          Log::Error("List Item Refused!! item:" + f.fields[0]);
          continue;
        }
        f.localPath = Trim(resdeps::AssetPath(f.key));
        {
          std::error_code ec;
          const fs::path parent = fs::path(f.localPath).parent_path();
          if (!parent.empty()) fs::create_directories(parent, ec);
        }
        // The local path is the key itself; the address carries it percent-encoded.
        f.address = entry.isSub ? GetUrlPath(aUrl + aSubPath + restext::EscapePath(f.key))
                                : GetUrlPath(aUrl + restext::EscapePath(f.key));
        send(f);
        window.push_back(std::move(f));
        ++running;
      }
    };
    auto dropWindow = [&] {
      for (auto& f : window) f.req->Abort();
      window.clear();
    };

    topUp();
    while (!window.empty()) {
      // Wait for the oldest, watching every running request for stalls.
      while (!window.front().req->isDone()) {
        int64_t receiving = 0;
        for (auto& f : window) {
          if (f.req->isDone()) continue;
          receiving += f.req->downloadedBytes();
          if (f.sw.Elapsed() <= f.deadline) continue;
          if (f.req->downloadedBytes() > f.lastCheckBytes) {
            f.lastCheckBytes = f.req->downloadedBytes();
            f.deadline = f.sw.Elapsed() + cCheckDownLoadTime;
            continue;
          }
          Log::Error("Time Out, File ReLoad: " + f.address);
          f.sw.Stop();
          f.req->Abort();
          if (f.attempt < cCheckReDownLoadCount || !resdeps::ConfigEnableDownloadTimeOutBreak()) {
            if (++f.attempt >= 100)
              f.gaveUp = true;  // done (aborted): logged and skipped below
            else
              send(f);
          } else {
            dropWindow();
            setState(EState::LoadDataError);
            co_return;
          }
        }
        show(fetched + receiving);
        topUp();
        // Looked at again in the next frame, right after the transfers were
        // pumped, rather than at the next fixed step: a request done early
        // in a 0.02 s step would otherwise sit until the step is over, which
        // caps an update at 50 files a second however fast the frames run
        // (and stops it altogether while the time scale is 0). Stall checks
        // and progress read the same values either way.
        co_yield nullptr;
      }
      Fetch f = std::move(window.front());
      window.pop_front();
      topUp();
      std::shared_ptr<WebRequest> req = std::move(f.req);
      const auto& fields = f.fields;
      const std::string& key = f.key;
      const std::string& address = f.address;

      // 6.6
      ++finished;
      luaProgress = static_cast<float>(finished) / static_cast<float>(downList.size());
      std::string record = fields[0] + "|" + (fields.size() > 1 ? fields[1] : std::string());
      if (fields.size() > 2) record += "|" + fields[2];
      record += "\n";

      // 6.7
      if (f.gaveUp || req->result() != WebRequest::Result::Success) {
        Log::Error(address + " : " + req->error());
        continue;
      }
      // A file is stored only when it is the file the list names.
      const std::string listed = fields.size() > 1 ? Trim(fields[1]) : std::string();
      const std::string actual = resdeps::Md5(req->data());
      if (!IEquals(actual, listed)) {
        Log::Error("MD5 Error!! file:" + key + " list:" + listed + " download:" + actual);
        continue;
      }

      // 6.8
      fetched += req->downloadedBytes();
      show(fetched);

      if (!bDecCompress) {
        // 6.9
        const std::string err = FileHelper::ReplaceFile(
            f.localPath, std::string_view(reinterpret_cast<const char*>(req->data().data()), req->data().size()),
            true);
        req.reset();
        if (!err.empty() || !AppendText(aFileName, record, true)) {
          if (!err.empty()) Log::Error("Save " + key + " Fail !! " + err);
          dropWindow();
          setState(EState::SaveDataError);
          co_return;
        }
      } else {
        // 6.10
        auto bytes = std::make_shared<std::vector<uint8_t>>(req->TakeData());
        req.reset();
        decCompressQuese.push_back(DecCompressinfo{std::move(bytes), aFileName, record});
        DeCompressUpdate();
        while (static_cast<int32_t>(decCompressQuese.size()) >= cdecCompressQueseCount)
          co_yield engine::WaitForFixedUpdate{};
        co_yield nullptr;
      }
    }
  }

  // 7.
  loadProgress = 0;
  co_yield nullptr;
  // 8.
  while (DeCompressUpdate()) co_yield engine::WaitForFixedUpdate{};
  // 9.
  loaded = true;
  check_start_downloadBase = false;
  Log::Warning("Update " + aUrl + aFileName + " Done !! Time = " +
               fmt::format("{}", engine::Time::realtimeSinceStartup() - startedAt));
  if (callback) callback();
  RunGarbageCollection();
  CheckWasUpdate();
}

Coroutines::CoroutineInfoPtr OrvResource::DownLoadUpdateUrl(std::string aPathDir, std::string aFileUrl, bool bDepress,
                                                            bool bAsk, std::vector<std::string> regexFilters,
                                                            std::string aSubPath, std::function<void()> callback) {
  auto task = [](std::string dir, std::string file, bool dec, bool ask, std::vector<std::string> filters,
                 std::string sub, std::function<void()> cb) -> engine::Routine {
    Log::Info("DownloadFile Path:" + dir + " File:" + file + " Start.");
    co_yield UpdateDataByUrl({}, dir, file, dec, ask, std::move(filters), sub);
    Log::Info("DownloadFile Path:" + dir + " File:" + file + " Done.");
    if (cb) cb();
    co_yield engine::WaitForEndOfFrame{};
  };
  return Coroutines::Start(task(std::move(aPathDir), std::move(aFileUrl), bDepress, bAsk, std::move(regexFilters),
                                std::move(aSubPath), std::move(callback)));
}

float OrvResource::decompressProgress() {
  const float p = resdeps::UnpackProgress();
  if (loadFileCount == 1) return p;
  const int32_t queued = GetDecQueseCount();
  if (queued == 0 && !(p > 0.0f && p < 1.0f)) return 0.0f;
  return static_cast<float>(loadFileCount - queued - 1) / static_cast<float>(loadFileCount);
}

bool OrvResource::DeCompressUpdate() {
  if (cdecCompressQueseCount <= 1) RunGarbageCollection();
  if (decompressCoroutine) return true;
  if (decCompressQuese.empty()) return false;
  decompressCoroutine = true;
  DecCompressinfo info = std::move(decCompressQuese.front());
  decCompressQuese.pop_front();
  const std::string record = info.md5txt;
  try {
    Coroutines::Start(DecompressTask(std::move(info)));
  } catch (const std::exception& e) {
    errorMsg = e.what();
    decompressCoroutine = false;
    Log::Error("DeCompressUpdate fail " + record);
    return false;
  }
  return true;
}

engine::Routine OrvResource::DecompressTask(DecCompressinfo info) {
  auto everyEntryWritten = std::make_shared<bool>(false);
  co_yield resdeps::UnpackPack(info.handler, everyEntryWritten);  // never throws: a failure reads as false
  info.handler.reset();
  if (*everyEntryWritten) {
    if (!AppendText(info.writefile, info.md5txt, true)) setState(EState::SaveDataError);
  } else {
    // Not recorded: the next update fetches the pack again.
    std::string line = info.md5txt;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    Log::Error("DeCompress Fail, not recorded: " + line);
  }
  decompressCoroutine = false;
  DeCompressUpdate();
  co_yield nullptr;
}

}  // namespace orv
