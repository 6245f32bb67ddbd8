// SPDX-License-Identifier: MIT
#include "client/core/ProjectSetting.h"

#include <mutex>
#include <optional>

#include "client/core/Settings.h"
#include "engine/core/Log.h"

namespace orv {

namespace {
// Defaults for a development set-up; a shipped build sets its own values in
// the settings file.
constexpr const char* kDefaultKey = "OrvScriptKey2026";
constexpr const char* kDefaultIV = "OrvScriptIVec026";
constexpr const char* kDefaultFtp = "127.0.0.1";
constexpr const char* kDefaultUpload = "127.0.0.1";
constexpr const char* kDefaultFacebookId = "000000000000000";

// The length is counted in bytes of the UTF-8 text, so 16 characters with one accented letter
// among them are refused. A setting that is absent or not a string gives the fallback without an
// error line. The fallback's own length is not checked, so both defaults must stay 16 bytes long.
std::vector<uint8_t> SixteenBytes(const char* key, const char* fallback) {
  std::string v = Settings::GetString(key, fallback);
  if (v.size() != 16) {
    engine::Log::Error(std::string("Setting ") + key + " must be 16 bytes; using the default");
    v = fallback;
  }
  return {v.begin(), v.end()};
}
}  // namespace

const char* ToString(EArea v) {
  switch (v) {
    case EArea::TW: return "TW";
    case EArea::CN: return "CN";
    case EArea::QA_TW: return "QA_TW";
    case EArea::QA_CN: return "QA_CN";
    case EArea::Varrow: return "Varrow";
    case EArea::OFFICE: return "OFFICE";
    case EArea::CN_Office: return "CN_Office";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "";
}
const char* ToString(EVersion v) { return v == EVersion::Debug ? "Debug" : "Release"; }
const char* ToString(EPlatform v) { return v == EPlatform::IOS ? "IOS" : "Android"; }
const char* ToString(EVersionForUrl v) {
  switch (v) {
    case EVersionForUrl::TW: return "TW";
    case EVersionForUrl::CN: return "CN";
    case EVersionForUrl::HK: return "HK";
  }
  return "";
}

// The key and IV, read once on first use.
struct CipherSettings {
  std::mutex lock;
  // An empty optional means "not read yet".
  std::optional<std::vector<uint8_t>> key, iv;
};
CipherSettings& Cipher() {
  static CipherSettings c;
  return c;
}

// The first call fixes the key: later changes to the settings have no effect on it. The reference
// stays valid after the lock is released, because the stored vector is not touched again until
// ResetClassStateForTests.
const std::vector<uint8_t>& ProjectSetting::Project_EnCrypt_Key() {
  auto& c = Cipher();
  std::lock_guard lock(c.lock);
  if (!c.key) c.key = SixteenBytes("project.encryptKey", kDefaultKey);
  return *c.key;
}

const std::vector<uint8_t>& ProjectSetting::Project_EnCrypt_IV() {
  auto& c = Cipher();
  std::lock_guard lock(c.lock);
  if (!c.iv) c.iv = SixteenBytes("project.encryptIV", kDefaultIV);
  return *c.iv;
}

// References handed out earlier by the two getters dangle after this call.
void ProjectSetting::ResetClassStateForTests() {
  auto& c = Cipher();
  std::lock_guard lock(c.lock);
  c.key.reset();
  c.iv.reset();
}

// Asks Settings directly and leaves the cached key and IV alone, so calling it does not fix their
// values. Two bad settings are joined with "; ".
std::string ProjectSetting::EnCryptSettingsProblem() {
  std::string problem;
  for (const char* key : {"project.encryptKey", "project.encryptIV"}) {
    if (!Settings::Has(key)) continue;
    // A value that is present but not a string reads as "" here and is reported with length 0.
    const size_t n = Settings::GetString(key, "").size();
    if (n == 16) continue;
    if (!problem.empty()) problem += "; ";
    problem += std::string("setting ") + key + " must be 16 bytes, it is " + std::to_string(n);
  }
  return problem;
}

// Not cached, unlike the key and IV: each call looks the value up again.
std::string ProjectSetting::Project_FTP_Address() { return Settings::GetString("project.ftpAddress", kDefaultFtp); }
std::string ProjectSetting::Project_Upload_Address() {
  return Settings::GetString("project.uploadAddress", kDefaultUpload);
}
std::string ProjectSetting::FacebookId() { return Settings::GetString("project.facebookId", kDefaultFacebookId); }

}  // namespace orv
