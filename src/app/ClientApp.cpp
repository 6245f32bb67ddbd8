// SPDX-License-Identifier: MIT
#include "app/ClientApp.h"

#include <fstream>
#include <memory>

#include "app/DevLuaHost.h"
#include "luabind/BindingRegistry.h"

#include "client/core/Settings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/platform/Application.h"

namespace orv::app {

using namespace orv::engine;

namespace {
std::unique_ptr<RenderDevice> MakeDevice(const ClientOptions& o) {
  if (!o.headless && DisplayAvailable()) {
    if (auto d = SdlRenderDevice::CreateWindowed("Orv", o.width, o.height, false)) return d;
    Log::Warning("Falling back to headless rendering");
  }
  if (auto d = SdlRenderDevice::CreateHeadless(o.width, o.height)) return d;
  return std::make_unique<NullRenderDevice>(o.width, o.height);
}
}  // namespace

int RunClient(const ClientOptions& o) {
  if (!o.logFile.empty()) Log::SetFile(o.logFile);
  if (!o.settingsFile.empty() && !Settings::LoadFile(o.settingsFile)) return 2;
  if (!o.emitLuaApi.empty()) {
    std::ofstream out(o.emitLuaApi, std::ios::binary | std::ios::trunc);
    lua::BindingRegistry::WriteAnnotations(out);
    out.close();
    if (!out) {
      Log::Error("orv-client: cannot write " + o.emitLuaApi);
      return 1;
    }
    return 0;
  }

  ApplicationPaths paths;
  paths.persistentDataPath = !o.dataDir.empty() ? o.dataDir : Settings::GetString("folders.data", "");
  paths.streamingAssetsPath = !o.streamingDir.empty() ? o.streamingDir : Settings::GetString("folders.streaming", "");
  paths.temporaryCachePath = !o.cacheDir.empty() ? o.cacheDir : Settings::GetString("folders.cache", "");
  Application::SetPaths(paths);

  Engine engine(MakeDevice(o));
  Log::Info(std::string("orv-client: ") + (engine.device().headless() ? "headless" : "windowed") + " " +
            std::to_string(engine.device().width()) + "x" + std::to_string(engine.device().height()));

  GameObject* cameraObject = GameObject::Create("Main Camera");
  cameraObject->AddComponent<Camera>();
  if (o.devLuaHost) StartDevLuaHost();

  const int ran = engine.Run(o.frames);
  Log::Info("orv-client: ran " + std::to_string(ran) + " frames");
  if (!o.screenshot.empty()) {
    if (!engine.device().SaveScreenshot(o.screenshot)) return 1;
    Log::Info("orv-client: screenshot written to " + o.screenshot);
  }
  return 0;
}

}  // namespace orv::app
