// SPDX-License-Identifier: MIT
#include "client/resources/BundleContainer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "client/core/FileHelper.h"
#include "engine/core/Log.h"

namespace orv {

using engine::Log;

// Holds the resource index in memory and moves it between JSON text and disk. Load reads a whole
// file and hands it to Parse; Save writes what ToJsonText produces, and BundleInfo converts the
// single entries in both directions. Reading, parsing and writing report failure by exception,
// whereas adding an entry only logs.
void BundleContainer::AddAssetsInfo(const std::string& key, const BundleInfo& data) {
  try {
    if (bundles.count(key)) {
      Log::Warning("Repeat to add : " + data.path + " : " + key);
      return;
    }
    bundles.emplace(key, data);
  } catch (const std::exception&) {
    Log::Error("Add Data Error : " + key);
  }
}

void BundleContainer::Clear() {
  bundles.clear();
  version.clear();
}

void BundleContainer::Parse(const std::string& text) {
  const auto j = nlohmann::json::parse(text);
  if (!j.is_object()) throw std::runtime_error("the resource index is not an object");
  // Filled aside and moved in at the end, so a throw halfway leaves the present index untouched. A
  // missing or null member ends up empty; it does not keep its old value.
  BundleContainer next;
  if (auto it = j.find("version"); it != j.end() && !it->is_null()) next.version = it->get<std::string>();
  if (auto it = j.find("bundles"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw std::runtime_error("\"bundles\" is not an object");
    for (const auto& [key, value] : it->items()) next.bundles[key] = BundleInfo::FromJson(value);
  }
  *this = std::move(next);
}

void BundleContainer::Load(const std::string& filePath) {
  std::ifstream in(filePath, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + filePath);
  Parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::string BundleContainer::ToJsonText() const {
  // Created as an object so that an index without bundles is written as {} and not as null.
  nlohmann::json b = nlohmann::json::object();
  for (const auto& [key, info] : bundles) b[key] = info.ToJson();
  return nlohmann::json{{"version", version}, {"bundles", b}}.dump(2);
}

void BundleContainer::Save(const std::string& directoryPath, const std::string& fileName, bool) const {
  std::filesystem::create_directories(directoryPath);
  const std::string error = FileHelper::ReplaceFile(directoryPath + "/" + fileName + ".txt", ToJsonText());
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace orv
