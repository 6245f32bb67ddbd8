// SPDX-License-Identifier: MIT
// The boot stages on the manual clock, against an in-process HTTPS resource
// server and packaged (enciphered) scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "client/boot/Artifact.h"
#include "client/core/CommonUtils.h"
#include "client/core/ConstString.h"
#include "client/core/Coroutines.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/CryptUtils.h"
#include "client/scripting/Lua.h"
#include "client/scripting/LuaHelper.h"
#include "engine/platform/Application.h"
#include "client/scripting/ScriptPackage.h"
#include "client/ui/LoadingScreen.h"
#include "client/ui/UIWait.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/LogViewer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

using namespace orv;
using engine::LogLevel;
using engine::Time;
namespace fs = std::filesystem;

namespace {

// The main module records the frames of its calls.
const char* kMain = R"(
LuaArtifact = { initFrame = -1, updates = 0, firstUpdate = -1, pauses = {} }
function LuaArtifact.Initialize() LuaArtifact.initFrame = Time.frameCount end
function LuaArtifact.Update()
  if LuaArtifact.firstUpdate < 0 then LuaArtifact.firstUpdate = Time.frameCount end
  LuaArtifact.updates = LuaArtifact.updates + 1
end
function LuaArtifact.OnApplicationPause(p) table.insert(LuaArtifact.pauses, p) end
)";

// Boots an Artifact component against a local HTTPS server and an enciphered main script, and lets
// a test advance the engine with runFrames, or with pump until a condition holds. SetUp publishes
// the version file, the config and the script before a test calls Boot, because the stages need
// them as they advance. Much of what is checked is static state of Artifact, Lua and OrvResource.
// Values inside the scripts are read by evaluating Lua expressions through a probe function.
class ArtifactTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Must come before the settings below: it yields both the port for ftpAddress and the
    // certificate for caFile.
    server_ = test::HttpTestServer::StartTrusted(certDir_.path(), certs_);
    Settings::Set("project.ftpAddress", server_->hostPort());
    Settings::Set("web.caFile", certs_.caCert.string());
    // DataVer becomes part of later paths: the config on the next line and the script list of the
    // loading screen test are both served below /QDX/TW/2.0.1/.
    server_->SetFile("/QDX/TW/ResourcePath_ANDROID.txt", R"([{"ExeVer":"1.5.0","DataVer":"2.0.1"}])");
    server_->SetFile("/QDX/TW/2.0.1/Android/config.txt", "{}");
    WriteScript(folders().streaming() / "Lua/Logic/LuaArtifact.lua", kMain);
  }
  void TearDown() override {
    server_->Stop();
    EngineTest::TearDown();
  }
  // Enciphers the text with the project's current key and IV, so settings that change these must
  // be made before the call. ASSERT_TRUE leaves only this helper on failure; the test is marked as
  // failed, but its caller goes on.
  void WriteScript(const fs::path& path, const std::string& plain) {
    fs::create_directories(path.parent_path());
    auto c = CryptUtils::EnCrypt(std::vector<uint8_t>(plain.begin(), plain.end()),
                                 ProjectSetting::Project_EnCrypt_Key(), ProjectSetting::Project_EnCrypt_IV());
    ASSERT_TRUE(c);
    test::WriteFile(path, std::string(c->begin(), c->end()));
  }
  // Evaluates a Lua expression through ArtifactProbe.Get and returns it as a number. InstallProbe
  // must have run in the same Lua state. A failed call, an empty result or a value that is no
  // number gives -999, which can't be confused with the -1 that the main module starts its frame
  // fields with.
  double Global(const std::string& expr) {
    auto r = Lua::LazyDoFunction("ArtifactProbe", "Get", {lua::Value(expr)});
    return r && !r->empty() ? (*r)[0].asNumber(-999) : -999;
  }
  // Get compiles "return " plus the given text and runs it, so "#LuaArtifact.pauses" yields the
  // length of that table. The probe is a global of one Lua state and has to be installed again
  // once a restart has built a new one.
  void InstallProbe() {
    Lua::DoString("ArtifactProbe = { Get = function(e) return loadstring('return ' .. e)() end }");
  }
  // Only creates the component; the state is still None afterwards, and the stages move as the
  // test runs frames.
  Artifact* Boot() { return engine::GameObject::Create("Boot")->AddComponent<Artifact>(); }

  // Members are destroyed in reverse order, so the server is gone before the directory its
  // certificates were made in.
  test::TempDir certDir_;
  test::TestCertificates certs_;
  std::unique_ptr<test::HttpTestServer> server_;
};

TEST_F(ArtifactTest, StagesAdvanceOneAFrameAndTheMainModuleIsCalledInOrder) {
  Boot();
  EXPECT_EQ(Artifact::state(), Artifact::EState::None);
  runFrames(1);
  EXPECT_EQ(Artifact::state(), Artifact::EState::Initializing);
  EXPECT_TRUE(Artifact::initialized());
  runFrames(1);
  EXPECT_EQ(Artifact::state(), Artifact::EState::RMSInitializing);

  ASSERT_TRUE(pump([] { return Artifact::state() == Artifact::EState::LuaInitializing; }));
  // Packaged scripts: the state is built in the frame the stage is entered.
  EXPECT_TRUE(Lua::initialized);
  // pump stopped in the frame that entered LuaInitializing, and the next one calls Initialize. If
  // frameCount is 50 here, initFrame is 51, the first Update falls in frame 52, and the three
  // frames run below end at 53, which makes two updates.
  const int luaSeen = Time::frameCount() + 1;
  runFrames(3);
  EXPECT_EQ(Artifact::state(), Artifact::EState::HotfixRunning);
  InstallProbe();
  EXPECT_EQ(Global("LuaArtifact.initFrame"), luaSeen);
  EXPECT_EQ(Global("LuaArtifact.firstUpdate"), luaSeen + 1);
  EXPECT_EQ(Global("LuaArtifact.updates"), 2);
  std::vector<std::string> stages;
  // Other warnings may be in the log, so only the four stage names are picked out. Comparing the
  // whole list then checks their order and that each was logged just once.
  for (const auto& m : log().Messages(LogLevel::Warning))
    if (m == "Initializing" || m == "RMSInitializing" || m == "LuaInitializing" || m == "HotfixRunning")
      stages.push_back(m);
  EXPECT_EQ(stages, (std::vector<std::string>{"Initializing", "RMSInitializing", "LuaInitializing", "HotfixRunning"}));

  // Pausing and resuming each call OnApplicationPause, hence two entries for one round trip.
  engine().SetPaused(true);
  engine().SetPaused(false);
  EXPECT_EQ(Global("#LuaArtifact.pauses"), 2);
}

TEST_F(ArtifactTest, TheLoadingScreenShowsTheScriptDownloadAndGoesOnceInitializeHasRun) {
  // An installed base package: the four script files come from the server,
  // one at a time, so the progress moves in quarters.
  test::WriteFile(folders().persistent() / "BasePackageList.txt", "");
  std::string list;
  const std::pair<const char*, const char*> files[] = {
      {"Lua/Logic/LuaArtifact.lua", kMain}, {"Lua/Logic/A.lua", "A = 1"}, {"Lua/Logic/B.lua", "B = 2"},
      {"Lua/Logic/C.lua", "C = 3"}};
  // A line of the list reads key|MD5|size. Digest and size are taken from the enciphered bytes,
  // because these are what the server sends, not the plain script.
  for (const auto& [key, plain] : files) {
    const std::string text = plain;
    auto c = CryptUtils::EnCrypt(std::vector<uint8_t>(text.begin(), text.end()), ProjectSetting::Project_EnCrypt_Key(),
                                 ProjectSetting::Project_EnCrypt_IV());
    ASSERT_TRUE(c);
    const std::string bytes(c->begin(), c->end());
    server_->SetFile(std::string("/QDX/TW/2.0.1/LuaScripts/") + key, bytes);
    list += std::string(key) + "|" + CommonUtils::MD5(bytes) + "|" + std::to_string(bytes.size()) + "\n";
  }
  server_->SetFile("/QDX/TW/2.0.1/LuaScripts/LuaScripts.txt", list);
  // Spreads the answers out, so that frames run between the files and the steps of the progress
  // can be seen.
  server_->SetAnswerDelay(20);

  auto* screen = Boot()->gameObject()->AddComponent<LoadingScreen>();
  runFrames(1);
  UIWait* wait = screen->screen();
  ASSERT_NE(wait, nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Log, "Boot: loading screen shown"));
  EXPECT_EQ(wait->TipTitle->text(), ConstString::Inst()->LoadingTipTitle);
  EXPECT_EQ(wait->TipContent->text(), ConstString::Inst()->LoadingTipContent);
  EXPECT_EQ(wait->ProgressTip->text(), ConstString::Inst()->LoadingProgressTip);

  std::vector<std::string> percents;  // each new percentage while the scripts download
  bool sliderHiddenAtZero = false;
  // The condition also serves as a sampler: each time pump evaluates it, it first records what the
  // screen shows and only then tests for the end.
  ASSERT_TRUE(pump([&] {
    if (UIWait* w = screen->screen(); w && Artifact::state() == Artifact::EState::LuaInitializing) {
      const std::string p = w->text_ProgressPercent->text();
      // Only a change is stored, so a percentage that stays up for many frames counts once.
      if (percents.empty() || percents.back() != p) percents.push_back(p);
      // Assigned anew at each sample, so the last one taken at zero progress decides.
      if (OrvResource::luaProgress == 0) sliderHiddenAtZero = !w->slider_Progress->gameObject()->activeSelf();
    }
    return Artifact::state() == Artifact::EState::HotfixRunning;
  }));
  // Progress in quarters offers five readings, from nothing to complete. Three are enough here, as
  // sampling may miss a step.
  EXPECT_GE(percents.size(), 3u) << "the progress moves file by file";
  EXPECT_TRUE(sliderHiddenAtZero);
  // Gone at the end of the frame that called Initialize, after it had run.
  EXPECT_EQ(screen->screen(), nullptr);
  InstallProbe();
  // The frame that reaches HotfixRunning is the one that called Initialize, and pump stopped in
  // it, so the two numbers are equal.
  EXPECT_EQ(Global("LuaArtifact.initFrame"), Time::frameCount());
  const auto lines = log().Messages(LogLevel::Log);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Boot: loading screen hidden"), 1);
  runFrames(3);
  // A few frames later the object must still be gone, which shows that the component doesn't build
  // a new screen while the scripts are running.
  EXPECT_EQ(engine::GameObject::Find("UIWait"), nullptr);

  // A restart shows it again; a script that takes over destroys it itself.
  Lua::DoString("Artifact.Restart()");
  runFrames(1);
  ASSERT_NE(screen->screen(), nullptr);
  Lua::DoString("Object.Destroy(GameObject.Find('UIWait'))");
  // Gives the destruction time to take effect and the component time to notice that its screen has
  // gone.
  runFrames(2);
  EXPECT_EQ(screen->screen(), nullptr);
  const auto after = log().Messages(LogLevel::Log);
  // The log covers the whole test: one showing from the first boot and one from the restart. The
  // count of hidden lines shows that a screen destroyed by a script is reported in the same way.
  EXPECT_EQ(std::count(after.begin(), after.end(), "Boot: loading screen shown"), 2);
  EXPECT_EQ(std::count(after.begin(), after.end(), "Boot: loading screen hidden"), 2);
  ASSERT_TRUE(pump([] { return Artifact::state() == Artifact::EState::HotfixRunning; }));
  EXPECT_EQ(screen->screen(), nullptr) << "not built again once a script took it away";
}

TEST_F(ArtifactTest, RestartWaitsInInitializingUntilTheReleaseHasEnded) {
  Boot();
  ASSERT_TRUE(pump([] { return Artifact::state() == Artifact::EState::HotfixRunning; }));
  // Later compared with the count after the restart, since the first boot has already made a
  // request of its own.
  const int versionRequests = server_->RequestCount("/QDX/TW/ResourcePath_ANDROID.txt");

  // A bundle still opening is never released by the queue: the wait holds.
  OrvResource::bundleRequests["held"].state = orv::ELoadState::Loading;
  Artifact::Restart();
  EXPECT_EQ(Artifact::state(), Artifact::EState::None);
  EXPECT_FALSE(Artifact::initialized());
  EXPECT_TRUE(OrvResource::IsReleasing);
  // In an undisturbed boot the second frame already enters RMSInitializing, so being in
  // Initializing after five frames shows that the stage is waiting.
  runFrames(5);
  EXPECT_EQ(Artifact::state(), Artifact::EState::Initializing);
  EXPECT_TRUE(Artifact::initialized());
  // Takes away the held request, so the release can end and the boot can go on.
  OrvResource::bundleRequests.clear();
  ASSERT_TRUE(pump([] { return Artifact::state() == Artifact::EState::HotfixRunning; }));
  EXPECT_EQ(server_->RequestCount("/QDX/TW/ResourcePath_ANDROID.txt"), versionRequests + 1)
      << "OrvResource.Initialize ran exactly once after the release";
}

TEST_F(ArtifactTest, PauseBeforeTheHostIsUpCallsNothing) {
  Boot();
  // One frame reaches Initializing only. The Lua state is built later, on entering
  // LuaInitializing, so the pause comes when there is no script to call and must pass without an
  // error.
  runFrames(1);
  engine().SetPaused(true);
  EXPECT_EQ(log().Count(LogLevel::Error), 0);
  EXPECT_EQ(log().Count(LogLevel::Exception), 0);
}

TEST_F(ArtifactTest, VersionFileUnreachableKeepsTheBootWaiting) {
  server_->RemoveFile("/QDX/TW/ResourcePath_ANDROID.txt");
  Boot();
  runFrames(2);
  // Waits for the request as well as the logged 404, so the frames run next start from a failure
  // that has already been handled.
  ASSERT_TRUE(pump([&] { return server_->RequestCount("/QDX/TW/ResourcePath_ANDROID.txt") > 0 &&
                                log().Contains(LogLevel::Error, "404"); }));
  runFrames(30);
  // The boot neither moves on without a version nor falls back to an earlier stage.
  EXPECT_EQ(Artifact::state(), Artifact::EState::RMSInitializing);
}

TEST_F(ArtifactTest, LogViewerFollowsTheDebugModeFolder) {
  // The order matters: the debugmode folder isn't removed between the rounds, so the case without
  // it has to come first.
  for (bool debug : {false, true}) {
    engine::LogViewer* viewer = engine::LogViewer::Create();
    if (debug) fs::create_directories(folders().persistent() / "debugmode");
    auto* go = engine::GameObject::Create("Boot");
    go->AddComponent<Artifact>();
    runFrames(1);
    EXPECT_EQ(viewer->gameObject()->activeSelf(), debug);
    engine().Destroy(viewer->gameObject());
    engine().Destroy(go);
    // Runs a frame so that the destroyed viewer and boot object are gone before the next round
    // creates its own.
    runFrames(1);
  }
}

TEST_F(ArtifactTest, StartupSettingsAndTheCnDefineHideTheLogo) {
  auto* logo = engine::GameObject::Create("UILogo");
  LuaHelper::AddDefine("CN");
  // No frame is run before the checks, so the start-up settings must be in place when AddComponent
  // returns. For the same reason the logo and the CN define are set up before it.
  auto* a = engine::GameObject::Create("Boot")->AddComponent<Artifact>();
  EXPECT_FALSE(logo->activeSelf());
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
  EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  EXPECT_EQ(Lua::luaMainScriptName, a->luaEntryName);
}

// The script cipher key and IV never reach the log, in any usual spelling,
// whether the settings hold good values or ones of the wrong length.
struct CipherCase {
  // Becomes the last part of the test's name, where gtest accepts only letters, digits and
  // underscores.
  const char* name;
  std::string key, iv;
};
// gtest finds this overload by argument-dependent lookup and uses it to print the parameter.
// Showing the name alone keeps key and IV out of the parameter text in the test output.
void PrintTo(const CipherCase& c, std::ostream* os) { *os << c.name; }

// Repeats the whole boot fixture for each CipherCase, with the case's key and IV in the settings.
class ArtifactCipherLogTest : public ArtifactTest, public ::testing::WithParamInterface<CipherCase> {
 protected:
  void SetUp() override {
    // Before the fixture enciphers the main module: it must use these settings.
    Settings::Set("project.encryptKey", GetParam().key);
    Settings::Set("project.encryptIV", GetParam().iv);
    ArtifactTest::SetUp();
  }
};

// Writes two digits a byte, high half first: the byte 0x2F gives "2f", or "2F" with upper set.
std::string HexOf(const std::string& bytes, bool upper) {
  static const char* lower = "0123456789abcdef";
  static const char* higher = "0123456789ABCDEF";
  const char* digits = upper ? higher : lower;
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Without the unsigned type a byte above 0x7F could be negative, and the shift below would
    // index before the start of the table.
    const auto c = static_cast<unsigned char>(bytes[i]);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Packs three bytes into 24 bits and cuts them into four groups of six. Missing bytes at the end
// count as zero and their places become "=": "M" gives "TQ==", "Ma" gives "TWE=", and empty input
// gives an empty string.
std::string Base64Of(const std::string& bytes) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? table[v & 63] : '=';
  }
  return out;
}

TEST_P(ArtifactCipherLogTest, TheKeyAndIvNeverReachTheLog) {
  Boot();
  ASSERT_TRUE(pump([] { return Artifact::state() == Artifact::EState::HotfixRunning; }));
  runFrames(3);
  const auto& key = ProjectSetting::Project_EnCrypt_Key();
  const auto& iv = ProjectSetting::Project_EnCrypt_IV();
  // Searches for the text of the settings and also for the bytes ProjectSetting hands out, since
  // the two may differ when a setting has the wrong length.
  std::vector<std::string> secrets = {GetParam().key, GetParam().iv, std::string(key.begin(), key.end()),
                                      std::string(iv.begin(), iv.end())};
  std::vector<std::string> spellings;
  // Strings below four bytes are left out: they could turn up in a log by chance, and an empty one
  // would be found in any text.
  for (const auto& s : secrets)
    if (s.size() >= 4) spellings.insert(spellings.end(), {s, HexOf(s, false), HexOf(s, true), Base64Of(s)});
  std::string all;
  // Records of every level are joined, and the line break keeps a match from arising across two
  // messages.
  for (const auto& r : log().Records()) all += r.message + "\n";
  for (const auto& spelling : spellings) EXPECT_EQ(all.find(spelling), std::string::npos) << spelling << "\n" << all;
}

// The first case has a key and an IV of sixteen bytes, while in the second neither has that
// length. The test asserts that the boot reaches HotfixRunning in both.
INSTANTIATE_TEST_SUITE_P(
    Settings, ArtifactCipherLogTest,
    ::testing::Values(CipherCase{"Valid", "k3y-of-16-bytes!", "iv-of-16-bytes!!"},
                      CipherCase{"WrongLength", "short-key", "an-iv-of-seventeen"}),
    [](const ::testing::TestParamInfo<CipherCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Loads a bundle after each boot; the test restarts the client from the script.
const char* kRestartMain = R"(
LuaArtifact = {}
function LuaArtifact.Initialize()
  OrvResource.loadSourceList()
  OrvResource.LoadRes("item", "keep", function(name, asset) LuaArtifact.loaded = asset ~= nil end)
end
function LuaArtifact.Update() end
)";

// Adds nothing to the fixture; it only gives the restart test a suite name of its own.
class ArtifactRestartTest : public ArtifactTest {};

TEST_F(ArtifactRestartTest, RestartFromAScriptTwiceLeavesNothingOfTheEarlierBoots) {
  // Replaces the main module that SetUp wrote to the same path, so it must come before Boot.
  WriteScript(folders().streaming() / "Lua/Logic/LuaArtifact.lua", kRestartMain);
  const fs::path initial = folders().streaming() / "InitialAsset/AssetsBundles_ANDROID";
  engine::BundleWriter w;
  w.Add("data/item.bytes", engine::AssetType::TextAsset, {'x', 'y'});
  const auto bytes = w.ToBytes();
  test::WriteFile(initial / "data/item.ab", std::string(bytes.begin(), bytes.end()));
  // Ties the names together: the script asks for "item", the list leads from it to data/item.ab,
  // and the asset named there must match the one added to the writer.
  test::WriteFile(initial / "ResourceList.txt",
                  R"({"version":"1","bundles":{"item":{"name":"item","path":"data/item.ab","assets":["data/item.bytes"]}}})");

  Boot();
  // True once the script's load callback has received an asset. The stage and luaState are tested
  // first, as there may be no Lua state to call during a restart.
  auto booted = [] {
    if (Artifact::state() != Artifact::EState::HotfixRunning || !Lua::luaState) return false;
    auto r = Lua::LazyDoFunction("LuaArtifactProbe", "Loaded", {});
    return r && !r->empty() && (*r)[0].asBool();
  };
  // Has to run again after each boot, since the function lives in that boot's Lua state.
  auto probe = [] { Lua::DoString("LuaArtifactProbe = { Loaded = function() return LuaArtifact.loaded end }"); };
  // Two waits are needed: the probe can be installed only once the scripts are running, and the
  // asset may arrive later still.
  ASSERT_TRUE(pump([&] { return Artifact::state() == Artifact::EState::HotfixRunning; }));
  probe();
  ASSERT_TRUE(pump(booted));
  runFrames(3);
  // Taken after the load and three more frames. Each round measures at the same point, so the
  // counts can be compared exactly.
  const int objects = engine::Object::LiveCount();
  EXPECT_EQ(engine::AssetBundle::OpenCount(), 1u);
  const auto* firstState = Lua::luaState.get();
  // The handle tests false once its object has been freed, so it can show the end of the first
  // asset without keeping it alive.
  engine::Handle<engine::Object> firstAsset(engine::Resources::FindLoaded("item", engine::AssetType::TextAsset).get());
  ASSERT_TRUE(firstAsset);

  // The second round catches leftovers that add up with each restart, and shows that a restarted
  // client can itself be restarted.
  for (int round = 1; round <= 2; ++round) {
    Lua::DoString("Artifact.Restart()");
    EXPECT_EQ(Artifact::state(), Artifact::EState::None) << round;
    ASSERT_TRUE(pump([] { return Artifact::state() == Artifact::EState::HotfixRunning; })) << round;
    probe();
    ASSERT_TRUE(pump(booted)) << round;
    runFrames(3);
    EXPECT_FALSE(firstAsset) << "the first boot's asset was freed, round " << round;
    EXPECT_EQ(engine::AssetBundle::OpenCount(), 1u) << "only this boot's bundle is open, round " << round;
    // Just the request for "item" made by this boot; an entry kept from an earlier one would raise
    // the count.
    EXPECT_EQ(OrvResource::bundleRequests.size(), 1u) << round;
    EXPECT_EQ(engine::Object::LiveCount(), objects) << "no engine object of an earlier boot survives, round " << round;
  }
  EXPECT_NE(Lua::luaState.get(), firstState) << "a new Lua state";
}

}  // namespace
