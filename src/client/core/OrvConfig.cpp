// SPDX-License-Identifier: MIT
#include "client/core/OrvConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace orv {

std::atomic<OrvConfig*> OrvConfig::instance{nullptr};
std::mutex OrvConfig::singleton;

OrvConfig* OrvConfig::Instance() {
  OrvConfig* p = instance.load(std::memory_order_acquire);
  if (!p) {
    std::lock_guard lock(singleton);
    p = instance.load(std::memory_order_relaxed);
    if (!p) {
      p = new OrvConfig();  // lives for the whole run
      instance.store(p, std::memory_order_release);
    }
  }
  return p;
}

namespace {
// Reads one boolean member when present. A member of another type is an
// error of the document, as it would be for any typed reader.
void ReadBool(const nlohmann::json& doc, const char* name, bool& out) {
  auto it = doc.find(name);
  if (it != doc.end()) out = it->get<bool>();
}
}  // namespace

void OrvConfig::Deserilize(std::string_view text) {
  originalJson_.clear();
  try {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, true);
    if (!doc.is_object()) throw std::runtime_error("the configuration is not a JSON object");
    JsonData d;
    ReadBool(doc, "PlayLoadingVideo", d.PlayLoadingVideo);
    ReadBool(doc, "CopyResourceFromStreamingAsset", d.CopyResourceFromStreamingAsset);
    ReadBool(doc, "EnableLoadFromStreaminAsset", d.EnableLoadFromStreaminAsset);
    ReadBool(doc, "EnableDownloadTimeOutBreak", d.EnableDownloadTimeOutBreak);
    originalJson_ = std::string(text);
    jsonData_ = d;
    return;
  } catch (const std::exception& e) {
    // An empty or blank text (a failed download) yields no document and no error.
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) engine::Log::Error(e.what());
  }
  jsonData_ = JsonData{};
}

const OrvConfig::JsonData& OrvConfig::data() const {
  static const JsonData defaults;
  return jsonData_ ? *jsonData_ : defaults;
}

}  // namespace orv
