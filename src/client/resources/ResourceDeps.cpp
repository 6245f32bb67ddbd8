// SPDX-License-Identifier: MIT
#include "client/resources/ResourceDeps.h"

#include <fmt/format.h>

#include <filesystem>

#include "client/core/CommonUtils.h"
#include "client/core/ConstString.h"
#include "client/core/ConstString_Basic.h"
#include "client/core/OrvConfig.h"
#include "client/core/ProjectSetting.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

namespace orv::resdeps {

std::string ServerUrl() { return "https://" + ProjectSetting::Project_FTP_Address() + "/" + ProjectSetting::ProjectName + "/"; }

std::string AssetPath(const std::string& assetName) {
  return (std::filesystem::path(engine::Application::persistentDataPath()) / assetName).string();
}

std::string AssetUrl(const std::string& assetName) { return "file://" + AssetPath(assetName); }

std::string CacheBuster() { return fmt::format("{}", engine::Time::Now().ToOADate()); }

std::string CommonPath(const std::string& assetName, bool withPlatformText) {
  return ServerUrl() + (withPlatformText ? std::string(ProjectSetting::PLATFORM_TEXT) + "/" : std::string()) +
         assetName + "?" + CacheBuster();
}

std::string Md5(const std::string& bytes) { return CommonUtils::MD5(std::string_view(bytes)); }
std::string Md5(const std::vector<uint8_t>& bytes) { return CommonUtils::MD5(bytes); }

void ConfigDeserialize(const std::string& text) { OrvConfig::Instance()->Deserilize(text); }
bool ConfigEnableDownloadTimeOutBreak() { return OrvConfig::Instance()->EnableDownloadTimeOutBreak(); }
bool ConfigEnableLoadFromStreamingAsset() { return OrvConfig::Instance()->EnableLoadFromStreaminAsset(); }
bool ConfigCopyResourceFromStreamingAsset() { return OrvConfig::Instance()->CopyResourceFromStreamingAsset(); }

RedirectTexts StoreRedirectTexts(bool chinese) {
  const ConstString_Basic* t = ConstString::Inst();
  if (chinese) return {t->ERRORTEXT_SYSTEM, t->ERRORTEXT_DOWNLOAD, t->ERRORTEXT_BUTTON};
  return {t->ERRORTEXT_SYSTEM_EN, t->ERRORTEXT_DOWNLOAD_EN, t->ERRORTEXT_BUTTON_EN};
}

engine::Routine UnpackPack(std::shared_ptr<std::vector<uint8_t>> data, std::shared_ptr<bool> everyEntryWritten) {
  (void)data;
  engine::Log::Error("No pack unpacker in this build");
  *everyEntryWritten = false;
  co_return;
}

float UnpackProgress() { return 0.0f; }

}  // namespace orv::resdeps
