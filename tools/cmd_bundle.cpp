// SPDX-License-Identifier: MIT
// orv-tools bundle build MANIFEST OUT | list FILE | extract FILE DIR: the
// asset bundles (docs/formats/bundle.md) and their resource index.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "BundleBuilder.h"
#include "ToolRegistry.h"
#include "client/core/FileHelper.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using orv::engine::Log;

// One set of arguments shared by the three sub-commands: build fills manifest and out, list fills
// file, extract fills file and dir. The others stay empty.
struct BundleOptions {
  std::string manifest, out, file, dir;
};

int RunBuild(const BundleOptions& o) {
  try {
    const auto built = orv::tools::BuildBundles(o.manifest, o.out);
    std::printf("%zu bundles and ResourceList.txt written to %s\n", built.files.size(), o.out.c_str());
    return 0;
  } catch (const std::exception& e) {
    Log::Error(std::string("bundle build: ") + e.what());
    return 1;
  }
}

// Turns the reader's exception into a log line and a null result, which RunList and RunExtract
// answer with exit code 1.
std::shared_ptr<orv::engine::AssetBundle::Data> Open(const std::string& file) {
  try {
    return orv::engine::AssetBundle::ReadFile(file);
  } catch (const std::exception& e) {
    Log::Error("bundle: " + file + ": " + e.what());
    return nullptr;
  }
}

int RunList(const BundleOptions& o) {
  auto data = Open(o.file);
  if (!data) return 1;
  std::printf("%-40s %-14s %5s %12s %12s  %s\n", "name", "type", "flags", "stored", "size", "dependencies");
  for (const auto& e : data->table.entries) {
    std::string deps;
    // Only the first name goes without a comma, so "a" and "b" print as "a,b".
    for (const auto& d : e.dependencies) deps += (deps.empty() ? "" : ",") + d;
    // The widths are minimums: a name over 40 characters is printed whole and shifts the columns
    // after it. The casts are needed because printf arguments are not converted to match %u and
    // %llu.
    std::printf("%-40s %-14s %5u %12llu %12llu  %s\n", e.name.c_str(), orv::engine::AssetTypeName(e.type),
                static_cast<unsigned>(e.flags), static_cast<unsigned long long>(e.size),
                static_cast<unsigned long long>(e.rawSize), deps.c_str());
  }
  return 0;
}

// A failing entry is logged and counted while the loop goes on, so one bad asset does not stop the
// others. Exit code 1 therefore can still leave files written in the output folder.
int RunExtract(const BundleOptions& o) {
  auto data = Open(o.file);
  if (!data) return 1;
  int failed = 0;
  for (const auto& e : data->table.entries) {
    // Entry names were checked by the reader: relative, no "..".
    const fs::path target = fs::path(o.dir) / e.name;
    try {
      const auto bytes = orv::engine::ReadBundleEntry(data->bytes, e);
      std::error_code ec;
      // The error_code overload does not throw for a file system error, and ec is not read:
      // whether the entry counts as failed is decided by the write below.
      fs::create_directories(target.parent_path(), ec);
      const std::string err = orv::FileHelper::ReplaceFile(
          target.string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      // ReplaceFile reports failure as text, empty meaning success. Throwing it sends write errors
      // through the same catch as read errors, so both are logged with the entry's name and
      // counted once.
      if (!err.empty()) throw std::runtime_error(err);
    } catch (const std::exception& ex) {
      Log::Error("bundle extract: " + e.name + ": " + ex.what());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

// The options live in a shared_ptr because parsing happens after this function has returned: CLI11
// writes into the bound fields then, and the copies of `o` held by the callbacks keep them alive.
void SetupBundle(CLI::App& app) {
  auto o = std::make_shared<BundleOptions>();
  auto* cmd = app.add_subcommand("bundle", "Build, list or extract asset bundles");
  // Exactly one of build, list and extract must follow; "bundle" alone is a parse error.
  cmd->require_subcommand(1);
  auto* build = cmd->add_subcommand("build", "bundle build MANIFEST OUT: the bundles and ResourceList.txt");
  build->add_option("MANIFEST", o->manifest, "manifest (JSON); asset paths are relative to its folder")
      ->required()
      ->check(CLI::ExistingFile);
  build->add_option("OUT", o->out, "output folder")->required();
  // The callback returns nothing, so the result is handed on through SetExitCode.
  build->callback([o] { orv::tools::SetExitCode(RunBuild(*o)); });
  auto* list = cmd->add_subcommand("list", "bundle list FILE: the bundle's table");
  list->add_option("FILE", o->file, "bundle file")->required()->check(CLI::ExistingFile);
  list->callback([o] { orv::tools::SetExitCode(RunList(*o)); });
  auto* extract = cmd->add_subcommand("extract", "bundle extract FILE DIR: every asset written back out");
  extract->add_option("FILE", o->file, "bundle file")->required()->check(CLI::ExistingFile);
  extract->add_option("DIR", o->dir, "output folder")->required();
  extract->callback([o] { orv::tools::SetExitCode(RunExtract(*o)); });
}

}  // namespace

// Runs during static initialisation, adding SetupBundle to Commands() under the name "bundle".
ORV_TOOL_COMMAND(bundle, SetupBundle)
