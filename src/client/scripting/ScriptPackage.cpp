// SPDX-License-Identifier: MIT
#include "client/scripting/ScriptPackage.h"

#include "engine/platform/Application.h"

namespace orv {

bool ScriptPackage::LoadFromStreamingAsset = false;
std::string ScriptPackage::resourceVersion;

namespace {
ScriptPackage::Updater& TheUpdater() {
  static ScriptPackage::Updater u;
  return u;
}
}  // namespace

void ScriptPackage::SetUpdater(Updater updater) { TheUpdater() = std::move(updater); }
const ScriptPackage::Updater& ScriptPackage::updater() { return TheUpdater(); }

std::string ScriptPackage::StreamingAssetsLuaPath() { return engine::Application::streamingAssetsPath() + "/Lua"; }

}  // namespace orv
