// SPDX-License-Identifier: MIT
#include "client/resources/ResourceDeps.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <filesystem>
#include <nlohmann/json.hpp>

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

std::string Md5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string Md5(const std::vector<uint8_t>& bytes) {
  return Md5(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {
struct Config {
  bool copyResource = false;
  bool enableLoadFromStreaming = true;
  bool enableTimeOutBreak = true;
};
Config g_config;
}  // namespace

void ConfigDeserialize(const std::string& text) {
  Config c;
  try {
    const auto j = nlohmann::json::parse(text);
    if (j.is_object()) {
      c.copyResource = j.value("CopyResourceFromStreamingAsset", false);
      c.enableLoadFromStreaming = j.value("EnableLoadFromStreaminAsset", true);
      c.enableTimeOutBreak = j.value("EnableDownloadTimeOutBreak", true);
    }
  } catch (const std::exception& e) {
    if (!text.empty()) engine::Log::Exception(e);
  }
  g_config = c;
}

bool ConfigEnableDownloadTimeOutBreak() { return g_config.enableTimeOutBreak; }
bool ConfigEnableLoadFromStreamingAsset() { return g_config.enableLoadFromStreaming; }
bool ConfigCopyResourceFromStreamingAsset() { return false; }  // never in this build

RedirectTexts StoreRedirectTexts(bool chinese) {
  if (chinese) return {"系統", "遊戲版本不符，前往下載新版本？", "確定"};
  return {"System", "Game vision not matched, go to download new vision?", "Confirm"};
}

engine::Routine UnpackPack(std::shared_ptr<std::vector<uint8_t>> data, std::shared_ptr<bool> everyEntryWritten) {
  (void)data;
  engine::Log::Error("No pack unpacker in this build");
  *everyEntryWritten = false;
  co_return;
}

float UnpackProgress() { return 0.0f; }

}  // namespace orv::resdeps
