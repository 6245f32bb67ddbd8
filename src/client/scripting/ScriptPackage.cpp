// SPDX-License-Identifier: MIT
#include "client/scripting/ScriptPackage.h"

#include "client/core/Coroutines.h"
#include "client/resources/OrvResource.h"
#include "engine/platform/Application.h"

namespace orv {

namespace {
ScriptPackage::Updater& TheUpdater() {
  static ScriptPackage::Updater u;
  return u;
}
}  // namespace

bool ScriptPackage::LoadFromStreamingAsset() { return OrvResource::LoadFromStreamingAsset(); }
std::string ScriptPackage::resourceVersion() { return OrvResource::resourceVersion; }

void ScriptPackage::SetUpdater(Updater updater) { TheUpdater() = std::move(updater); }

ScriptPackage::Updater ScriptPackage::updater() {
  if (TheUpdater()) return TheUpdater();
  // The update pipeline as a task; `done` is its callback, so it runs only
  // when the update ended normally (a failed update never builds the state).
  return [](const ScriptPackageRequest& r, std::function<void()> done) {
    Coroutines::Start(OrvResource::UpdateDataByUrl(std::move(done), r.url, r.listFile, r.decompress, r.ask,
                                                   r.regexFilters, r.subPath));
  };
}

std::string ScriptPackage::StreamingAssetsLuaPath() { return engine::Application::streamingAssetsPath() + "/Lua"; }

}  // namespace orv
