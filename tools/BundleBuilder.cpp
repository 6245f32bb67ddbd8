// SPDX-License-Identifier: MIT
#include "BundleBuilder.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "client/core/FileHelper.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/io/SafePath.h"

namespace orv::tools {

namespace fs = std::filesystem;
using engine::AssetType;

namespace {

// Packs source files into bundle files and writes an index that records their checksums, sizes and
// dependencies. BuildBundles works in two passes: the first turns the manifest and the extra
// bundles into a plan and notes which bundle holds each asset key, and the second writes the
// bundles. The split is needed because a template may refer to an asset in a bundle listed later,
// whose owner is known only once the plan is complete.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The asset names a template refers to: every {"asset": "<name>"} object in it.
void CollectReferences(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    // At most two keys, so an object that merely has an asset field among several others is not
    // taken for a reference.
    if (auto it = j.find("asset"); it != j.end() && it->is_string() && j.size() <= 2) out.insert(it->get<std::string>());
    for (const auto& [k, v] : j.items()) CollectReferences(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectReferences(v, out);
  }
}

struct Planned {
  std::string name, path;
  bool late = false;
  std::vector<std::string> assets;
  std::set<std::string> references;  // asset keys its templates name
};

}  // namespace

BuiltBundles BuildBundles(const fs::path& manifestPath, const fs::path& out, const std::vector<ExtraBundle>& extra) {
  std::ifstream in(manifestPath);
  if (!in) throw std::runtime_error("manifest " + manifestPath.string() + " not found");
  const auto manifest = nlohmann::json::parse(in, nullptr, true, true);
  const fs::path root = manifestPath.parent_path();
  // Sources kept outside the folder (system fonts): asset path -> file.
  std::map<std::string, fs::path> sources;
  const auto sourceMap = manifest.value("sources", nlohmann::json::object());
  for (const auto& [asset, file] : sourceMap.items())
    sources[asset] = root / file.get<std::string>();
  auto source = [&](const std::string& asset) {
    auto it = sources.find(asset);
    return it == sources.end() ? root / asset : it->second;
  };

  std::vector<Planned> plan;
  std::map<std::string, std::string> bundleOfKey;  // asset key -> bundle name
  std::set<std::string> names;
  for (const auto& b : manifest.at("bundles")) {
    Planned p;
    p.name = b.at("name").get<std::string>();
    p.path = b.value("path", p.name + ".ab");
    p.late = b.value("late", false);
    // insert reports false for a name already there. The set is shared with the extra bundles
    // below, so a clash between the two lists is caught as well.
    if (!names.insert(p.name).second) throw std::runtime_error("bundle " + p.name + " named twice");
    if (!engine::IsSafeRelativePath(p.path)) throw std::runtime_error("bundle path " + p.path + " is not relative");
    for (const auto& a : b.at("assets")) {
      const std::string asset = a.get<std::string>();
      if (!engine::IsSafeRelativePath(asset)) throw std::runtime_error("asset path " + asset + " is not relative");
      p.assets.push_back(asset);
      // emplace keeps the first owner when two bundles have the same key, so the order of the
      // bundles decides where a reference leads.
      bundleOfKey.emplace(OrvResource::AssetKey(asset), p.name);
      // Templates are read already in this pass, so a missing or malformed one throws before any
      // bundle file is written.
      if (engine::Resources::AssetTypeForFile(asset) == AssetType::ObjectTemplate)
        CollectReferences(nlohmann::json::parse(ReadAll(source(asset))), p.references);
    }
    plan.push_back(std::move(p));
  }
  for (const ExtraBundle& b : extra) {
    Planned p;
    p.name = b.name;
    p.path = b.path;
    if (!names.insert(p.name).second) throw std::runtime_error("bundle " + p.name + " named twice");
    if (!engine::IsSafeRelativePath(p.path)) throw std::runtime_error("bundle path " + p.path + " is not relative");
    for (const auto& [asset, file] : b.assets) {
      if (!engine::IsSafeRelativePath(asset)) throw std::runtime_error("asset path " + asset + " is not relative");
      // Replaces an entry of the manifest's sources for the same asset path, also for the
      // manifest's own bundles when they are packed below.
      sources[asset] = file;
      p.assets.push_back(asset);
      bundleOfKey.emplace(OrvResource::AssetKey(asset), p.name);
    }
    plan.push_back(std::move(p));
  }

  BuiltBundles built;
  built.index.version = manifest.value("version", std::string());
  for (const auto& p : plan) {
    std::vector<std::string> depAssets;  // assets of other bundles, in name order
    std::vector<std::string> depBundles;
    for (const auto& ref : p.references) {
      auto it = bundleOfKey.find(ref);
      // A key that no bundle has is skipped without an error, and a reference within the same
      // bundle is no dependency.
      if (it == bundleOfKey.end() || it->second == p.name) continue;
      depAssets.push_back(ref);
      // Two textures from one bundle give two entries in depAssets but a single one in depBundles.
      if (std::find(depBundles.begin(), depBundles.end(), it->second) == depBundles.end())
        depBundles.push_back(it->second);
    }
    engine::BundleWriter writer;
    for (const auto& asset : p.assets) {
      const AssetType type = engine::Resources::AssetTypeForFile(asset);
      const uint8_t flags = type == AssetType::Texture ? engine::BundleFormat::kFlagSprite : 0;
      // Each template gets the dependency list of the whole bundle, not just the part it refers to
      // itself.
      writer.Add(asset, type, ReadAll(source(asset)),
                 type == AssetType::ObjectTemplate ? depBundles : std::vector<std::string>{}, flags);
    }
    const auto bytes = writer.ToBytes();
    const fs::path file = out / p.path;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (const std::string err = FileHelper::ReplaceFile(
            file.string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        !err.empty())
      throw std::runtime_error("cannot write " + file.string() + ": " + err);
    // The checksum is unsigned, and int64_t holds it without turning large values negative.
    const auto crc = static_cast<int64_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    built.index.bundles[p.name] =
        BundleInfo(p.name, p.path, crc, static_cast<int64_t>(bytes.size()), p.late, p.assets, depAssets);
    built.files.push_back(p.path);
  }
  // The index is saved last, so a throw in the loop above leaves no new index naming bundles that
  // were not written.
  built.index.Save(out.string(), "ResourceList");
  return built;
}

}  // namespace orv::tools
