// SPDX-License-Identifier: MIT
#include "app/ClientApp.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/DevLuaHost.h"
#include "luabind/BindingRegistry.h"

#include "client/boot/Artifact.h"
#include "client/core/Settings.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/Lua.h"
#include "client/ui/LoadingScreen.h"
#include "client/ui/StoreRedirectPanel.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/FedCaptureSource.h"
#include "engine/audio/Microphone.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/InputScriptPlayer.h"
#include "engine/ui/LogViewer.h"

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

// Ends the run a number of frames after the boot reached HotfixRunning (for
// scripted runs: the end-to-end tests and the headless demo).
class ExitAfterBoot final : public Component {
 public:
  explicit ExitAfterBoot(int frames) : frames_(frames) {}
  void Update() override {
    if (Artifact::state() != Artifact::EState::HotfixRunning) return;
    if (frames_-- <= 0) Application::Quit();
  }

 private:
  int frames_;
};

// Quits after the frame in which a log line containing a text was written:
// tests and the demo wait for a script's own marker, not a frame count.
class ExitOnLog final : public Component {
 public:
  class Watch final : public LogSink {
   public:
    explicit Watch(std::string text) : text_(std::move(text)) {}
    void Write(const LogRecord& record) override {
      if (record.message.find(text_) != std::string::npos) seen = true;
    }
    std::atomic<bool> seen{false};

   private:
    std::string text_;
  };
  explicit ExitOnLog(std::shared_ptr<Watch> watch) : watch_(std::move(watch)) {}
  void LateUpdate() override {
    if (watch_->seen) Application::Quit();
  }

 private:
  std::shared_ptr<Watch> watch_;
};

// Writes the loading progress to the log while the boot waits for the
// resources and the script package (the waiting panel shows the same values).
class BootProgressLog final : public Component {
 public:
  void Update() override {
    const Artifact::EState s = Artifact::state();
    if (s != Artifact::EState::RMSInitializing && s != Artifact::EState::LuaInitializing) return;
    const int files = OrvResource::loadFiles;
    const int64_t bytes = OrvResource::download_size;
    if (files == lastFiles_ && bytes == lastBytes_) return;
    lastFiles_ = files;
    lastBytes_ = bytes;
    const double need = static_cast<double>(OrvResource::need_download_size);
    const double pct = need > 0 ? std::min(100.0, static_cast<double>(bytes) * 100.0 / need) : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "Loading: %d/%d files, %.1f of %.1f KB (%.0f %%)", files,
                  OrvResource::loadFileCount, OrvResource::download_sizeKB, OrvResource::need_download_sizeKB, pct);
    Log::Info(line);
  }

 private:
  int lastFiles_ = 0;
  int64_t lastBytes_ = 0;
};

// The first scene: the camera, the (hidden) log viewer and the boot object.
void BuildBootScene(const ClientOptions& o) {
  GameObject* cameraObject = GameObject::Create("Main Camera");
  cameraObject->AddComponent<Camera>();
  LogViewer::Create();
  StoreRedirectPanel::Install();
  OrvResource::SetGarbageCollector([] { Lua::MemoryCollect(); });
  if (o.devLuaHost) {
    StartDevLuaHost();
    return;
  }
  GameObject* boot = GameObject::Create("Artifact");
  Engine::Get().DontDestroyOnLoad(boot);
  boot->AddComponent<Artifact>();
  boot->AddComponent<LoadingScreen>();
  boot->AddComponent<BootProgressLog>();
  if (o.exitAfterBoot >= 0) boot->AddComponent<ExitAfterBoot>(o.exitAfterBoot);
  if (!o.exitOnLog.empty()) {
    auto watch = std::make_shared<ExitOnLog::Watch>(o.exitOnLog);
    Log::AddSink(watch);
    boot->AddComponent<ExitOnLog>(watch);
  }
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
  if (!o.emitApiDocs.empty()) {
    if (!lua::BindingRegistry::WriteReference(o.emitApiDocs)) {
      Log::Error("orv-client: cannot write the reference pages into " + o.emitApiDocs);
      return 1;
    }
    return 0;
  }

  InputScript input;
  if (!o.inputFile.empty()) {
    std::string error;
    if (!InputScript::Load(o.inputFile, input, error)) {
      Log::Error("orv-client: the input file is refused: " + error);
      return 2;
    }
  }

  ApplicationPaths paths;
  paths.persistentDataPath = !o.dataDir.empty() ? o.dataDir : Settings::GetString("folders.data", "");
  paths.streamingAssetsPath = !o.streamingDir.empty() ? o.streamingDir : Settings::GetString("folders.streaming", "");
  paths.temporaryCachePath = !o.cacheDir.empty() ? o.cacheDir : Settings::GetString("folders.cache", "");
  // The built-in resources ("Resources/", the loading screen's pictures) are
  // packaged beside the executable.
  paths.dataPath = Settings::GetString("folders.app", "");
  if (paths.dataPath.empty()) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) paths.dataPath = exe.parent_path().string();
  }
  Application::SetPaths(paths);

  // The manual clock starts at the real date, so that what the game shows
  // of today stays true; it moves by one frame's worth as each frame starts.
  std::shared_ptr<ManualClock> manualClock;
  if (o.manualClock) {
    manualClock = std::make_shared<ManualClock>(std::chrono::system_clock::now());
    Time::SetClock(manualClock);
  }
  Engine engine(MakeDevice(o));
  if (manualClock) engine.AddFrameHook([manualClock] { manualClock->Advance(1.0 / 30.0); });
  // Sound on the hardware only with a window; headless runs use the dummy driver.
  AudioMixer::SetUseSoundHardware(!engine.device().headless());
  // A microphone that hears a sound file instead of a device (the headless demo).
  if (const std::string mic = Settings::GetString("audio.microphoneFile", ""); !mic.empty()) {
    std::ifstream in(mic, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto fed = std::make_shared<FedCaptureSource>(AudioMixer::kFrequency);
    if (fed->FeedClip(bytes)) {
      Microphone::SetCaptureSource(fed);
      Log::Info("Microphone: hears " + mic);
    } else {
      Log::Error("Microphone: " + mic + " is not a sound file");
    }
  }
  Log::Info(std::string("orv-client: ") + (engine.device().headless() ? "headless" : "windowed") + " " +
            std::to_string(engine.device().width()) + "x" + std::to_string(engine.device().height()));

  BuildBootScene(o);
  std::unique_ptr<InputScriptPlayer> player;
  if (!o.inputFile.empty()) {
    Log::Info("orv-client: playing " + std::to_string(input.steps().size()) + " input steps from " + o.inputFile);
    player = std::make_unique<InputScriptPlayer>(std::move(input));
  }

  const int ran = engine.Run(o.frames);
  Log::Info("orv-client: ran " + std::to_string(ran) + " frames");
  Log::Info("orv-client: frame work time over " + engine.frameTimes().Summary());
  if (player && player->failed()) return 1;
  if (player && !player->finished()) {
    Log::Error("orv-client: the input file was not played through, the run ended waiting on " + player->waitingOn());
    return 1;
  }
  if (!o.screenshot.empty()) {
    if (!engine.device().SaveScreenshot(o.screenshot)) return 1;
    Log::Info("orv-client: screenshot written to " + o.screenshot);
  }
  return 0;
}

}  // namespace orv::app
