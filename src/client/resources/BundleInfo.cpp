// SPDX-License-Identifier: MIT
#include "client/resources/BundleInfo.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace orv {

// Describes one bundle and converts it to and from its JSON object. Writing puts out the complete
// set of members, while reading tolerates missing or null ones and throws on a wrong type.
BundleInfo::BundleInfo(std::string n, std::string p, int64_t c, int64_t s, bool l,
                       const std::optional<std::vector<std::string>>& a, const std::vector<std::string>& d)
    : name(std::move(n)), path(std::move(p)), crc(c), size(s), late(l), dependencies(d) {
  // An absent list and an empty one differ: without a list, a bundle named "ui" gets the assets
  // {"ui"}, but a given empty list stays empty.
  if (a) assets = *a;
  else assets = {name};
}

nlohmann::json BundleInfo::ToJson() const {
  return nlohmann::json{{"name", name}, {"path", path}, {"crc", crc}, {"size", size},
                        {"late", late}, {"assets", assets}, {"dependencies", dependencies}};
}

namespace {
std::vector<std::string> Texts(const nlohmann::json& j, const char* member) {
  std::vector<std::string> out;
  const auto it = j.find(member);
  // Absent and null both mean an empty list; any other value that is not an array is an error.
  if (it == j.end() || it->is_null()) return out;
  if (!it->is_array()) throw std::runtime_error(std::string("\"") + member + "\" is not an array");
  for (const auto& v : *it) out.push_back(v.get<std::string>());
  return out;
}
}  // namespace

BundleInfo BundleInfo::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("a bundle entry is not an object");
  BundleInfo b;
  if (auto it = j.find("name"); it != j.end() && !it->is_null()) b.name = it->get<std::string>();
  if (auto it = j.find("path"); it != j.end() && !it->is_null()) b.path = it->get<std::string>();
  if (auto it = j.find("crc"); it != j.end() && !it->is_null()) b.crc = it->get<int64_t>();
  if (auto it = j.find("size"); it != j.end() && !it->is_null()) b.size = it->get<int64_t>();
  if (auto it = j.find("late"); it != j.end() && !it->is_null()) b.late = it->get<bool>();
  // No fallback to the bundle's name here, unlike in the constructor: an entry without "assets"
  // has none.
  b.assets = Texts(j, "assets");
  b.dependencies = Texts(j, "dependencies");
  return b;
}

}  // namespace orv
