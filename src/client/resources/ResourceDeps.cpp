// SPDX-License-Identifier: MIT
#include "client/resources/ResourceDeps.h"

#include <algorithm>

#include "client/core/CommonUtils.h"
#include "client/core/ConstString.h"
#include "client/core/ConstString_Basic.h"
#include "client/core/OrvConfig.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/packing/CompressManager.h"
#include "client/packing/RMSGlobal.h"
#include "engine/core/Log.h"

namespace orv::resdeps {

std::string ServerUrl() { return RMSGlobal::GetServerUrl(); }
std::string AssetPath(const std::string& assetName) { return RMSGlobal::GetAssetPath(assetName); }
std::string AssetUrl(const std::string& assetName) { return RMSGlobal::GetAssetUrl(assetName); }
std::string CacheBuster() { return RMSGlobal::CacheBuster(); }
std::string CommonPath(const std::string& assetName, bool withPlatformText) {
  return RMSGlobal::GetCommonPath(assetName, withPlatformText);
}

std::string Md5(const std::string& bytes) { return CommonUtils::MD5(std::string_view(bytes)); }
std::string Md5(const std::vector<uint8_t>& bytes) { return CommonUtils::MD5(bytes); }

void ConfigDeserialize(const std::string& text) { OrvConfig::Instance()->Deserilize(text); }
bool ConfigEnableDownloadTimeOutBreak() { return OrvConfig::Instance()->EnableDownloadTimeOutBreak(); }
bool ConfigEnableLoadFromStreamingAsset() { return OrvConfig::Instance()->EnableLoadFromStreaminAsset(); }
bool ConfigCopyResourceFromStreamingAsset() { return OrvConfig::Instance()->CopyResourceFromStreamingAsset(); }

size_t UpdateRequestsInFlight() {
  const int64_t n = Settings::GetInt("update.requestsInFlight", 1);
  // A setting of 0 or -3 becomes 1, and 100 becomes 32. The lower bound matters to
  // UpdateDataByUrl: with 0 its topUp would send nothing, the window would stay empty and the
  // update would end as loaded without fetching a file.
  return static_cast<size_t>(std::clamp<int64_t>(n, 1, 32));
}

RedirectTexts StoreRedirectTexts(bool chinese) {
  const ConstString_Basic* t = ConstString::Inst();
  if (chinese) return {t->ERRORTEXT_SYSTEM, t->ERRORTEXT_DOWNLOAD, t->ERRORTEXT_BUTTON};
  return {t->ERRORTEXT_SYSTEM_EN, t->ERRORTEXT_DOWNLOAD_EN, t->ERRORTEXT_BUTTON_EN};
}

// The flag stays false on every path but the last line, so true means that the unpack routine ran
// to its end and its result reported all entries written.
engine::Routine UnpackPack(std::shared_ptr<std::vector<uint8_t>> data, std::shared_ptr<bool> everyEntryWritten) {
  *everyEntryWritten = false;
  auto result = std::make_shared<UnpackResult>();
  // Driven here, nested routines included, so that a failing pack ends as
  // "not every entry written" instead of ending the decompression task.
  std::vector<engine::Routine> stack;
  // The back of the stack is the innermost routine; those below it wait for it to end.
  stack.push_back(CompressManager::DataReadAndDecompress(std::move(data), "", result));
  while (!stack.empty()) {
    bool more = false;
    try {
      more = stack.back().MoveNext();
    } catch (const std::exception& e) {
      // Returning here destroys the whole stack and leaves the flag false, so DecompressTask takes
      // its failure branch and still clears decompressCoroutine.
      engine::Log::Exception(e);
      co_return;
    }
    if (!more) {
      // The finished routine is dropped and its parent resumes on the next turn, without a yield
      // in between.
      stack.pop_back();
      continue;
    }
    engine::Wait& w = stack.back().Current();
    // A nested routine is taken over rather than yielded onward, since an exception in it would
    // otherwise pass by the catch above.
    if (w.kind() == engine::Wait::Kind::Nested) {
      stack.push_back(w.TakeRoutine());
      continue;
    }
    co_yield std::move(w);
  }
  *everyEntryWritten = result->allWritten();
}

float UnpackProgress() { return CompressManager::decompressProgress(); }

}  // namespace orv::resdeps
