// SPDX-License-Identifier: MIT
// orv-tools content build SRC OUT: turns a game's content sources into the
// tree a resource server serves below "/QDX/":
//
//   OUT/TW/ResourcePath_ANDROID.txt        version table (application -> resource version)
//   OUT/TW/DownloadUrl_ANDROID.txt         store addresses per edition
//   OUT/TW/<ver>/Android/config.txt        the run-time configuration
//   OUT/TW/<ver>/LuaScripts/LuaScripts.txt the script list (path|MD5|size)
//   OUT/TW/<ver>/LuaScripts/Lua/...        the scripts, enciphered
//   OUT/TW/<ver>/BasePackage/BasePackageList.txt and the .zfp packs, when
//                                          SRC has base-package sources
//   OUT/TW/<ver>/Bundles/BundleList.txt    the asset bundles and their index
//                                          ResourceList.txt, when SRC has a
//                                          bundle manifest
//   --streaming DIR: DIR/InitialAsset/AssetsBundles_ANDROID/ gets the bundles
//   that are not "late", their ResourceList.txt and InitialAssetList.txt
//   OUT/TW/<ver>/Pictures/PictureList.txt  the character picture files (man/NAME.pic),
//                                          built from SRC/Pictures/NAME.json manifests
//   the bundle "story" among the bundles    the nine story tables, from SRC/Story/events.json
//
// SRC/content.json says what to build (docs/content.md). The script key and
// IV are those of the settings file given with --settings (or the defaults),
// so a studio enciphers with the same values its client deciphers with.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "BundleBuilder.h"
#include "ManPicBuild.h"
#include "ToolRegistry.h"
#include "client/map/MapBuilder.h"
#include "client/core/CommonUtils.h"
#include "client/core/FileHelper.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/packing/RMSPacker.h"
#include "client/scripting/CryptUtils.h"
#include "client/story/EventTableJson.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using orv::engine::Log;

namespace {

struct ContentOptions {
  std::string source;
  std::string out;
  std::string settings;
  std::string streaming;
};

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  return orv::FileHelper::WriteAllBytes(p.string(), bytes);
}

bool WriteText(const fs::path& p, const std::string& text) {
  return WriteBytes(p, std::vector<uint8_t>(text.begin(), text.end()));
}

// Every regular file below `root`, as sorted paths relative to it with "/".
std::vector<std::string> ListFiles(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string ListLine(const std::string& key, const std::vector<uint8_t>& bytes) {
  return key + "|" + orv::CommonUtils::MD5(bytes) + "|" + std::to_string(bytes.size()) + "\n";
}

int BuildScripts(const fs::path& src, const fs::path& dst) {
  const auto& key = orv::ProjectSetting::Project_EnCrypt_Key();
  const auto& iv = orv::ProjectSetting::Project_EnCrypt_IV();
  std::string list;
  int n = 0;
  for (const std::string& rel : ListFiles(src)) {
    auto cipher = orv::CryptUtils::EnCrypt(ReadBytes(src / rel), key, iv);
    if (!cipher) {
      Log::Error("content: cannot encipher " + rel);
      return 1;
    }
    const std::string k = "Lua/" + rel;
    if (!WriteBytes(dst / k, *cipher)) return 1;
    list += ListLine(k, *cipher);
    ++n;
  }
  if (!WriteText(dst / "LuaScripts.txt", list)) return 1;
  std::printf("%d scripts enciphered into %s\n", n, dst.string().c_str());
  return 0;
}

int BuildBasePackage(const fs::path& src, const fs::path& dst) {
  const fs::path staging = dst / ".packs";
  std::error_code ec;
  fs::remove_all(staging, ec);
  const auto r = orv::RMSPacker::PackBasePackage(src.string(), staging.string() + "/", {});
  if (r.errors > 0) {
    Log::Error("content: the base package had " + std::to_string(r.errors) + " failures");
    return 1;
  }
  std::string list;
  for (const std::string& rel : ListFiles(staging)) {
    if (fs::path(rel).extension() != ".zfp") continue;
    const auto bytes = ReadBytes(staging / rel);
    if (!WriteBytes(dst / rel, bytes)) return 1;
    list += ListLine(rel, bytes);
  }
  fs::remove_all(staging, ec);
  if (!WriteText(dst / "BasePackageList.txt", list)) return 1;
  std::printf("%d packs (%d files) written into %s\n", r.packs, r.files, dst.string().c_str());
  return 0;
}

// Every map source below `maps` into `staging`, and the bundles their folders make.
int BuildMaps(const fs::path& maps, const fs::path& staging, std::vector<orv::tools::ExtraBundle>& bundles) {
  std::error_code ec;
  fs::remove_all(staging, ec);
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(maps, ec))
    if (fs::is_regular_file(e.path() / "map.json")) sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  std::set<std::string> folders;
  try {
    for (const auto& m : sources) {
      const auto r = orv::MapBuilder::Build(m, staging);
      folders.insert(r.folders.begin(), r.folders.end());
      std::printf("map %s built from %s\n", r.map.MapId.c_str(), m.string().c_str());
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("content: maps: ") + e.what());
    return 1;
  }
  for (const std::string& f : folders) {
    orv::tools::ExtraBundle b;
    b.name = f;
    b.path = "map/" + f;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(staging / f, ec))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) b.assets.emplace_back("map/" + f + "/" + file.filename().string(), file);
    bundles.push_back(std::move(b));
  }
  return 0;
}

// Whether the manifest lists a bundle of this name.
bool ManifestHasBundle(const fs::path& manifest, const std::string& name) {
  std::ifstream in(manifest, std::ios::binary);
  if (!in) return false;
  const auto m = nlohmann::json::parse(in, nullptr, false);
  if (!m.is_object() || !m.contains("bundles") || !m["bundles"].is_array()) return false;
  for (const auto& b : m["bundles"])
    if (b.is_object() && b.value("name", "") == name) return true;
  return false;
}

// The story tables: the nine files built from one JSON source (the form of
// orv-tools events build) into `staging`, as the data assets of one bundle
// "story" ("Client_k1.bytes" ... "Client_Npc.bytes", keys without ".bytes").
int BuildStories(const fs::path& source, const fs::path& staging, std::vector<orv::tools::ExtraBundle>& bundles) {
  std::error_code ec;
  fs::remove_all(staging, ec);
  try {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + source.string());
    const nlohmann::json src = nlohmann::json::parse(in);
    if (!src.is_object()) throw std::runtime_error(source.string() + ": the source must be an object of tables");
    for (const auto& [key, value] : src.items())
      if (!orv::EventFileByName(key)) throw std::runtime_error(source.string() + ": unknown table \"" + key + "\"");
    fs::create_directories(staging);
    orv::tools::ExtraBundle b;
    b.name = "story";
    b.path = "story/story";
    for (int i = 0; i < orv::kEventFileCount; ++i) {
      const auto file = static_cast<orv::EventFile>(i);
      const std::string name = std::string(orv::EventFileName(file)) + ".bytes";
      const auto bytes = orv::EventTableJson::Build(file, src.value(orv::EventFileName(file), nlohmann::json::array()));
      const std::string error = orv::FileHelper::ReplaceFile(
          (staging / name).string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      if (!error.empty()) throw std::runtime_error(error);
      b.assets.emplace_back("story/" + name, staging / name);
    }
    bundles.push_back(std::move(b));
    std::printf("story tables built from %s\n", source.string().c_str());
  } catch (const std::exception& e) {
    Log::Error(std::string("content: stories: ") + e.what());
    return 1;
  }
  return 0;
}

// The bundles of SRC's manifest below dst, with BundleList.txt listing them
// and ResourceList.txt for the update pipeline; the initial set (bundles not
// marked late) into the streaming-assets folder when asked for.
int BuildBundleSet(const fs::path& manifest, const fs::path& dst, const std::string& streaming,
                   const std::vector<orv::tools::ExtraBundle>& extra = {}) {
  orv::tools::BuiltBundles built;
  try {
    built = orv::tools::BuildBundles(manifest, dst, extra);
  } catch (const std::exception& e) {
    Log::Error(std::string("content: bundles: ") + e.what());
    return 1;
  }
  std::string list = ListLine("ResourceList.txt", ReadBytes(dst / "ResourceList.txt"));
  for (const auto& f : built.files) list += ListLine(f, ReadBytes(dst / f));
  if (!WriteText(dst / "BundleList.txt", list)) return 1;
  std::printf("%zu bundles written into %s\n", built.files.size(), dst.string().c_str());
  if (streaming.empty()) return 0;
  const fs::path initial = fs::path(streaming) / "InitialAsset" / "AssetsBundles_ANDROID";
  orv::BundleContainer index;
  index.version = built.index.version;
  std::string files;
  for (const auto& [key, info] : built.index.bundles) {
    if (info.late) continue;
    index.bundles[key] = info;
    if (!WriteBytes(initial / info.path, ReadBytes(dst / info.path))) return 1;
    files += info.path + "\n";
  }
  if (!WriteText(initial / "ResourceList.txt", index.ToJsonText()) || !WriteText(initial / "InitialAssetList.txt", files))
    return 1;
  std::printf("initial asset set (%zu bundles) written into %s\n", index.bundles.size(), initial.string().c_str());
  return 0;
}

// Every manifest SRC/<pictures>/NAME.json becomes the picture file
// man/NAME.pic, listed in PictureList.txt for the update pipeline.
int BuildPictures(const fs::path& src, const fs::path& dst) {
  std::string list;
  for (const std::string& rel : ListFiles(src)) {
    if (fs::path(rel).extension() != ".json") continue;
    const std::string key = "man/" + fs::path(rel).stem().string() + ".pic";
    std::error_code ec;
    fs::create_directories((dst / key).parent_path(), ec);
    if (orv::tools::BuildManPicFile((src / rel).string(), (dst / key).string()) != 0) return 1;
    list += ListLine(key, ReadBytes(dst / key));
  }
  if (!WriteText(dst / "PictureList.txt", list)) return 1;
  return 0;
}

int RunContentBuild(const ContentOptions& o) {
  if (!o.settings.empty() && !orv::Settings::LoadFile(o.settings)) return 2;
  const fs::path src(o.source), out(o.out);
  std::ifstream in(src / "content.json");
  if (!in) {
    Log::Error("content: " + (src / "content.json").string() + " not found");
    return 2;
  }
  nlohmann::json c = nlohmann::json::parse(in, nullptr, false, true);
  if (c.is_discarded() || !c.is_object()) {
    Log::Error("content: content.json is not a JSON object");
    return 2;
  }
  const std::string ver = c.value("resourceVersion", "1.0.0");
  if (ver.empty() || ver.find('/') != std::string::npos || ver.find("..") != std::string::npos) {
    Log::Error("content: resourceVersion must be a plain folder name");
    return 2;
  }
  const std::string dir = orv::ProjectSetting::Project_FTP_DirNo;
  const std::string platform = orv::ProjectSetting::PLATFORM_TEXT;

  nlohmann::json versions = c.value("versions", nlohmann::json::array(
                                                    {{{"ExeVer", orv::ProjectSetting::BundleVersion}, {"DataVer", ver}}}));
  nlohmann::json stores = c.value("storeUrls", nlohmann::json::array());
  nlohmann::json config = c.value("config", nlohmann::json::object());
  const fs::path top = out / dir;
  if (!WriteText(top / "ResourcePath_ANDROID.txt", versions.dump(2)) ||
      !WriteText(top / "DownloadUrl_ANDROID.txt", stores.dump(2)) ||
      !WriteText(top / ver / platform / "config.txt", config.dump(2)))
    return 1;

  const fs::path scripts = src / c.value("scripts", "Lua");
  std::error_code ec;
  if (fs::is_directory(scripts, ec)) {
    if (int rc = BuildScripts(scripts, top / ver / "LuaScripts"); rc != 0) return rc;
  }
  const fs::path base = src / c.value("basePackage", "BasePackage");
  if (fs::is_directory(base, ec)) {
    if (int rc = BuildBasePackage(base, top / ver / "BasePackage"); rc != 0) return rc;
  }
  // Maps: each SRC/<maps>/NAME/map.json is built (orv-tools map build) into a
  // staging folder whose bundle folders join the manifest's bundles as map/<folder>.
  std::vector<orv::tools::ExtraBundle> mapBundles;
  const fs::path maps = src / c.value("maps", "Maps");
  const fs::path staging = out / ".map-staging";
  if (fs::is_directory(maps, ec)) {
    if (int rc = BuildMaps(maps, staging, mapBundles); rc != 0) return rc;
  }
  // Story tables: SRC/<stories> (a JSON source of the nine tables) joins as the bundle "story".
  const fs::path stories = src / c.value("stories", "Story/events.json");
  const fs::path storyStaging = out / ".story-staging";
  const fs::path manifestPath = src / c.value("bundles", "Bundles") / "manifest.json";
  if (fs::is_regular_file(stories, ec)) {
    if (ManifestHasBundle(manifestPath, "story"))
      std::printf("story tables: the manifest has its own bundle \"story\"; %s not built\n", stories.string().c_str());
    else if (int rc = BuildStories(stories, storyStaging, mapBundles); rc != 0)
      return rc;
  }
  const fs::path manifest = src / c.value("bundles", "Bundles") / "manifest.json";
  if (fs::is_regular_file(manifest, ec)) {
    const int rc = BuildBundleSet(manifest, top / ver / "Bundles", o.streaming, mapBundles);
    fs::remove_all(staging, ec);
    fs::remove_all(storyStaging, ec);
    if (rc != 0) return rc;
  }
  fs::remove_all(staging, ec);
  fs::remove_all(storyStaging, ec);
  const fs::path pictures = src / c.value("pictures", "Pictures");
  if (fs::is_directory(pictures, ec)) {
    if (int rc = BuildPictures(pictures, top / ver / "Pictures"); rc != 0) return rc;
  }
  std::printf("server tree for resource version %s written to %s\n", ver.c_str(), out.string().c_str());
  return 0;
}

void SetupContent(CLI::App& app) {
  auto o = std::make_shared<ContentOptions>();
  auto* content = app.add_subcommand("content", "Build the resource-server tree of a game's content");
  content->require_subcommand(1);
  auto* build = content->add_subcommand("build", "content build SRC OUT");
  build->add_option("SRC", o->source, "content sources (with content.json)")->required()->check(CLI::ExistingDirectory);
  build->add_option("OUT", o->out, "output folder: served below /QDX/")->required();
  build->add_option("--settings", o->settings, "settings file with the script key and IV")->check(CLI::ExistingFile);
  build->add_option("--streaming", o->streaming, "streaming-assets folder to put the initial asset set into");
  build->callback([o] { orv::tools::SetExitCode(RunContentBuild(*o)); });
}

}  // namespace

ORV_TOOL_COMMAND(content, SetupContent)
