// SPDX-License-Identifier: MIT
#include "client/resources/CheckFile.h"

#include <cctype>
#include <vector>

#include "client/resources/ResourceDeps.h"
#include "client/resources/ResourceText.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

namespace orv {

using engine::Log;
using engine::WebRequest;

// Downloads a list, then the files it names one after another, and logs whether each digest
// matches. The parameters are taken by value because the routine is suspended during requests and
// outlives the caller's arguments. A failed list ends the run without a progress call; a failed
// file is logged and skipped.
engine::Routine CheckFile::CheckDownload(std::string aFtpUrl, std::string aListFile,
                                         std::function<void(int32_t, int32_t)> progressBar) {
  Log::Info("Start Download " + aListFile);
  const std::string listUrl = aFtpUrl + aListFile + "?" + resdeps::CacheBuster();
  auto req = WebRequest::Get(listUrl)->Send();
  co_yield req;
  if (req->result() != WebRequest::Result::Success) {
    Log::Error(listUrl + " : " + req->error());
    co_return;
  }
  Log::Info("Get " + aListFile);
  std::vector<std::string> lines;
  {
    const std::string text = req->text();
    size_t start = 0;
    for (;;) {
      const size_t p = text.find('\n', start);
      // Text ending in a line feed yields a last empty line, which is included in the total.
      lines.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
      if (p == std::string::npos) break;
      start = p + 1;
    }
  }
  const int32_t total = static_cast<int32_t>(lines.size());
  int32_t count = 0;
  for (const auto& line : lines) {
    if (progressBar) progressBar(count, total);
    // Counted before the checks that skip a line, so the final progress call reports count equal
    // to total.
    ++count;
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
      const size_t p = line.find('|', start);
      f.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
      if (p == std::string::npos) break;
      start = p + 1;
    }
    // Only lines of exactly three fields are checked: "a.bin|digest|120" is, "a.bin|digest" is
    // passed over silently.
    if (f.size() != 3) continue;
    Log::Info("Start Download " + f[0]);
    const std::string url = aFtpUrl + restext::EscapePath(f[0]) + "?" + resdeps::CacheBuster();
    auto fileReq = WebRequest::Get(url)->Send();
    co_yield fileReq;
    if (fileReq->result() != WebRequest::Result::Success) {
      Log::Error(url + " : " + fileReq->error());
      continue;
    }
    const std::string digest = resdeps::Md5(fileReq->data());
    if (digest.find(f[1]) != std::string::npos)
      Log::Warning(f[0] + " md5 is True");
    else
      Log::Error(f[0] + " md5 is False " + digest + " " + f[1]);
  }
  Log::Info("檢查 完成 ！!");
  if (progressBar) progressBar(count, total);
}

}  // namespace orv
