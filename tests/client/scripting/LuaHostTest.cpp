// SPDX-License-Identifier: MIT
// The Lua host end to end: packaged enciphered scripts, the calls into
// scripts, teardown and rebuild, the download extension point, behaviours.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ScriptingTestSupport.h"
#include "client/core/Coroutines.h"
#include "client/core/OrvConfig.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/Lua.h"
#include "client/scripting/LuaBehaviour.h"
#include "client/scripting/LuaHelper.h"
#include "client/scripting/LuaLocalizer.h"
#include "client/scripting/ScriptPackage.h"
#include "engine/core/GameObject.h"

using namespace orv;
using engine::LogLevel;

namespace {

// Drives the static Lua host through its life. Typically a test writes an enciphered main script
// with Main, calls Lua::Initialize to build the state and run it, and then calls in through
// DoFunction, LazyDoFunction or DoString. The host, the update flag and the installed package
// updater are shared by the whole process, so the fixture resets the flag before each test and
// tears the host down after it. The tests of the written API files and of the developer run start
// the client as a separate process instead.
class LuaHostTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The flag is static and some tests set it to true, so it is reset for each test.
    OrvResource::WasUpdated = false;  // packaged scripts
  }
  void TearDown() override {
    // The host owns components on an engine object, so it goes before the engine does.
    Lua::Teardown();
    EngineTest::TearDown();
  }
  std::filesystem::path packaged(const std::string& rel) { return folders().streaming() / "Lua" / rel; }
  // Has to run before Lua::Initialize, which loads this script while building the state.
  void Main(const std::string& code) { test::WriteEnciphered(packaged("Logic/LuaArtifact.lua"), code); }
  // Counts the components that drive Lua each frame. Destruction is deferred, so after a rebuild
  // an old one can still be in the list; the pending check keeps it out of the count. Needs an
  // initialised host, since it goes through Lua::instance.
  int Loopers() {
    int n = 0;
    for (const auto& c : Lua::instance->gameObject()->components())
      if (dynamic_cast<lua::LuaLooper*>(c.get()) && !c->IsDestroyPending()) ++n;
    return n;
  }
};

TEST_F(LuaHostTest, BuildsFromPackagedScriptsAndCallsIntoThem) {
  Main(R"(
    local helper = require('Logic.Helper')
    LuaArtifact = {}
    function LuaArtifact.Initialize() inited = true end
    function LuaArtifact.Three(a) return a, 'two', {3} end
    function LuaArtifact.Fail() helper.fail() end
  )");
  test::WriteEnciphered(packaged("Logic/Helper.lua"), "local M = {}\nfunction M.fail()\n  error('helper failed')\nend\nreturn M\n");
  Lua::Initialize();
  ASSERT_TRUE(Lua::initialized);
  ASSERT_TRUE(Lua::luaState);

  Lua::DoFunction("LuaArtifact", "Initialize");
  // The answer is an optional holding a vector with every return value in order, so a call that
  // found nothing differs from a function that returned nothing.
  auto r = Lua::LazyDoFunction("LuaArtifact", "Three", {1});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0].asNumber(), 1);
  EXPECT_EQ((*r)[1].asString(), "two");
  EXPECT_EQ((*r)[2].kind(), lua::Value::Kind::Table);

  log().Clear();
  // Neither an unknown function nor an unknown module is an error: DoFunction does nothing and
  // LazyDoFunction gives an empty optional.
  Lua::DoFunction("LuaArtifact", "Missing");
  Lua::DoFunction("NoModule", "Initialize");
  EXPECT_FALSE(Lua::LazyDoFunction("LuaArtifact", "Missing"));
  EXPECT_EQ(log().Records().size(), 0u) << "a missing function is silent";

  // Errors propagate with the file and line of the script that raised.
  try {
    Lua::DoFunction("LuaArtifact", "Fail");
    // Reached just when the call above did not throw.
    FAIL();
  } catch (const lua::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("Logic/Helper.lua:3: helper failed"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Logic/LuaArtifact.lua:6"), std::string::npos) << e.what();
  }

  Lua::DoString("fromString = 1 + 1");
  // The module name can be any global table, here Lua's own string library.
  EXPECT_EQ((*Lua::LazyDoFunction("string", "format", {"%d", 5}))[0].asString(), "5");
  try {
    Lua::DoString("error('x')");
    FAIL();
  } catch (const lua::ScriptError& e) {
    // Code run through DoString has no file, so its errors carry this chunk name.
    EXPECT_NE(std::string(e.what()).find("LuaState"), std::string::npos) << e.what();
  }
  Lua::MemoryCollect();
}

// Before Initialize the entry points return quietly. The chunk passed to DoString would throw if
// it were run.
TEST_F(LuaHostTest, NothingHappensBeforeInitialisation) {
  EXPECT_FALSE(Lua::LazyDoFunction("LuaArtifact", "Anything"));
  Lua::DoFunction("LuaArtifact", "Anything");
  Lua::DoString("error('never runs')");
  Lua::MemoryCollect();
  EXPECT_FALSE(Lua::initialized);
}

TEST_F(LuaHostTest, PackagedLookupAppendsLuaExactlyOnce) {
  ArtifactLuaFileUtils loader;  // no search path: everything comes from the packaged fallback
  test::WriteEnciphered(packaged("Logic/LuaArtifact.lua"), "a");
  // This file can be reached only if .lua is added to a name that already ends in .lua, which the
  // loader must not do.
  test::WriteEnciphered(packaged("Logic/Other.lua.lua"), "b");
  EXPECT_EQ(loader.ReadFile("Logic/LuaArtifact"), "a");
  EXPECT_EQ(loader.ReadFile("Logic/LuaArtifact.lua"), "a");
  EXPECT_FALSE(loader.ReadFile("Logic/Other.lua")) << "a name ending in .lua is not extended";
  OrvResource::WasUpdated = true;  // an update was installed: downloaded scripts
  // The same name was found a moment ago: with the flag set, the packaged fallback is switched off
  // and there is no search path to take over.
  EXPECT_FALSE(loader.ReadFile("Logic/LuaArtifact"));
}

TEST_F(LuaHostTest, RequireLoadfileAndDofileAllGoThroughTheDecipheringLoader) {
  Main("LuaArtifact = {}");
  test::WriteEnciphered(packaged("Lib/A.lua"), "return 'A'");
  test::WriteEnciphered(packaged("Lib/B.lua"), "return 'B'");
  test::WriteEnciphered(packaged("Lib/C.lua"), "return 'C'");
  test::WriteEnciphered(packaged("Lib/Bad.lua"), "return +");
  Lua::Initialize();
  // The plain Lua loader would fail on enciphered bytes, so the three values prove that the
  // functions use the host's loader. require turns dots into slashes, and both error messages name
  // the slashed path. The broken script reports its own file and line.
  Lua::DoString(R"(
    assert(require('Lib.A') == 'A')
    assert(loadfile('Lib/B')() == 'B')
    assert(dofile('Lib/C.lua') == 'C')
    local ok, err = pcall(require, 'Lib.Missing')
    assert(not ok and err:find('Lib/Missing'), err)
    local ok2, err2 = pcall(require, 'Lib.Bad')
    assert(not ok2 and err2:find('Lib/Bad.lua:1'), err2)
  )");
}

TEST_F(LuaHostTest, InitializeTwiceLeavesOneFreshStateAndOneDriver) {
  Main(R"(
    LuaArtifact = {}
    ticks = 0
    UpdateBeat:Add(function() ticks = ticks + 1 end)
    coroutine.start(function() coroutine.wait(0.1); waited = true end)
  )");
  Lua::Initialize();
  // A global left in the first state, used below to show that the second Initialize did not keep
  // it.
  Lua::DoString("marker = true");
  Lua::Initialize();
  // Checked before and after a frame, because the first driver is removed by deferred destruction.
  EXPECT_EQ(Loopers(), 1);
  runFrames(1);
  EXPECT_EQ(Loopers(), 1);
  runFrames(4);
  // One tick per frame gives 1 + 4 = 5; updating a state twice per frame would give more. The five
  // frames must also cover the 0.1 s that the coroutine waits.
  Lua::DoString("assert(marker == nil, 'a fresh state'); assert(ticks == 5, ticks); assert(waited)");
}

TEST_F(LuaHostTest, MainScriptErrorsAreLoggedWithTraceback) {
  Main("LuaArtifact = {}\nlocal x = nil\nx.y = 1\n");
  Lua::Initialize();
  // An error in the main script is logged and does not stop initialisation, whereas DoFunction and
  // DoString let errors through to the caller.
  EXPECT_TRUE(Lua::initialized);
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "Logic/LuaArtifact.lua:3:"));
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "stack traceback"));
}

TEST_F(LuaHostTest, DownloadPathWaitsForTheScriptPackageUpdater) {
  OrvResource::WasUpdated = true;  // an update was installed: downloaded scripts
  OrvResource::resourceVersion = "1.0.7";
  // Without an installed updater the update pipeline fetches the package.
  const int tasks = Coroutines::coroutineCount();
  Lua::Initialize();
  EXPECT_FALSE(Lua::initialized);
  EXPECT_EQ(Coroutines::coroutineCount(), tasks + 1);

  ScriptPackageRequest seen;
  std::function<void()> finish;
  ScriptPackage::SetUpdater([&](const ScriptPackageRequest& r, std::function<void()> done) {
    seen = r;
    // Keeping the callback lets the test decide when the package counts as delivered.
    finish = std::move(done);
  });
  test::WriteEnciphered(folders().persistent() / "Lua/Logic/LuaArtifact.lua", "LuaArtifact = {} fromPersistent = true");
  Lua::Initialize();
  // The version part is the resourceVersion set above.
  EXPECT_EQ(seen.url, "TW/1.0.7/LuaScripts/");
  EXPECT_EQ(seen.listFile, "LuaScripts.txt");
  EXPECT_FALSE(seen.decompress || seen.ask);
  EXPECT_FALSE(Lua::initialized) << "nothing until the package is in place";
  // Completion runs the rest of the initialisation inside this call, so the flag can be checked
  // without running a frame.
  finish();
  EXPECT_TRUE(Lua::initialized);
  Lua::DoString("assert(fromPersistent)");
  // The updater refers to local variables and is stored statically, so it must be removed here.
  ScriptPackage::SetUpdater(nullptr);
}

TEST_F(LuaHostTest, BehaviourModuleNamesComeFromTheObjectName) {
  struct Case {
    const char* object;
    // Repeated parts are handled too: Shop(Clone)(Clone) loses both suffixes and UI_UI_X both
    // underscores. An empty name stays empty.
    const char* module;
  } cases[] = {{"UI_Login(Clone)", "UILogin"}, {"UI_Bag", "UIBag"}, {"Shop(Clone)(Clone)", "Shop"},
               {"UI_UI_X", "UIUIX"}, {"Plain", "Plain"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(LuaBehaviour::ModuleName(c.object), c.module) << c.object;
}

TEST_F(LuaHostTest, BehavioursCallTheirModule) {
  auto* early = engine::GameObject::Create("UI_Early");
  early->AddComponent<LuaBehaviour>();
  // Initialising the host later does not make up for the skipped calls, which is why 'early' is
  // absent from the expected list.
  runFrames(1);  // Start ran before the host: nothing was called
  // The functions live in UILogin, the name without the underscore, while gameObject and transform
  // are read from UI_Login, the table named after the object. Start compares the two transforms,
  // so those fields must be filled in before it runs.
  Main(R"(
    LuaArtifact = {}
    calls = {}
    UIEarly = {}
    function UIEarly.Awake() calls[#calls + 1] = 'early' end
    function UIEarly.Start() calls[#calls + 1] = 'early' end
    UILogin = {}
    UI_Login = {}
    function UILogin.Awake(go) calls[#calls + 1] = 'Awake:' .. go.name end
    function UILogin.Start() calls[#calls + 1] = 'Start:' .. tostring(UI_Login.transform == UI_Login.gameObject.transform) end
    function UILogin.OnClick(go) calls[#calls + 1] = 'OnClick:' .. (go and go.name or 'none') end
    function joined() return table.concat(calls, ',') end
  )");
  Lua::Initialize();
  auto* window = engine::GameObject::Create("UI_Login");
  // Awake reports the object passed to it; Start follows in the next frame.
  auto* behaviour = window->AddComponent<LuaBehaviour>();
  runFrames(1);
  behaviour->OnClick();
  // OnClick passes no object to the script, while OnClickEvent passes the one that was clicked.
  behaviour->OnClickEvent(engine::GameObject::Create("Button"));
  window->setName("UI_Login(Clone)");  // same module: the name is read at each call
  behaviour->OnClick();
  // The name _G makes the global table itself the module, which reaches the free function joined.
  EXPECT_EQ((*Lua::LazyDoFunction("_G", "joined"))[0].asString(),
            "Awake:UI_Login,Start:true,OnClick:none,OnClick:Button,OnClick:none");
  // A missing function in the module is ignored.
  window->setName("Unknown");
  behaviour->OnClick();
}

TEST_F(LuaHostTest, LocalizerCopiesListedScriptsSkippingEmptyLines) {
  // Splitting this text at line breaks gives four entries: A, an empty one, B and an empty one
  // after the last break. The logged file count of 4 includes the empty ones.
  test::WriteFile(folders().streaming() / "LuaScriptPathList.txt", "Lua/Logic/A.lua\r\n\r\nLua/UI/B.lua\r\n");
  test::WriteEnciphered(packaged("Logic/A.lua"), "a");
  test::WriteEnciphered(packaged("UI/B.lua"), "b");
  test::WriteFile(folders().persistent() / "Lua/old.lua", "old");
  bool done = false;
  LuaLocalizer::CopyLuaFilesToPersistent([&] { done = true; });
  // The clearing and its messages happen inside the call, before any frame runs; the copying needs
  // frames and ends with the callback.
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "※ PersistentDataPath 已存在 Lua Script，清除中..."));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "※ Copy .lua Files Over."));
  ASSERT_TRUE(runUntil([&] { return done; }, 50));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "※ LuaFileCount : 4"));
  // The number in brackets is how many files have been copied so far, not the position in the
  // list.
  EXPECT_EQ(log().Count(LogLevel::Warning, "※ FilePath[1] is Empty."), 1);  // after one copied file
  EXPECT_EQ(log().Count(LogLevel::Warning, "※ FilePath[2] is Empty."), 1);  // the trailing line
  EXPECT_TRUE(log().Contains(LogLevel::Log, "※ Copy .lua Files Over.2"));
  EXPECT_FALSE(std::filesystem::exists(folders().persistent() / "Lua/old.lua"));
  // The copy keeps the enciphered bytes as they are; deciphering is left to the loader.
  EXPECT_EQ(test::ReadFile(folders().persistent() / "Lua/Logic/A.lua"), test::ReadFile(packaged("Logic/A.lua")));
  EXPECT_TRUE(std::filesystem::exists(folders().persistent() / "Lua/UI/B.lua"));
}

TEST_F(LuaHostTest, DefinesStartWithTheBuildSet) {
  EXPECT_TRUE(LuaHelper::CheckDefine("TW"));
  EXPECT_FALSE(LuaHelper::CheckDefine("CN"));
  LuaHelper::AddDefine("CN");
  LuaHelper::AddDefine("CN");
  EXPECT_TRUE(LuaHelper::CheckDefine("CN"));
  LuaHelper::RemoveDefine("TW");
  EXPECT_FALSE(LuaHelper::CheckDefine("TW"));
  // One name was added and one removed, so the build set also has 4 entries. Keeping the second CN
  // would make it 5.
  EXPECT_EQ(LuaHelper::defines->size(), 4u);
}

TEST_F(LuaHostTest, EmittedApiAnnotatesTheExposedClasses) {
  test::TempDir dir;
  const auto file = dir / "api.lua";
  std::string out;
  ASSERT_EQ(test::RunCommand(std::string(ORV_CLIENT_EXE) + " --emit-lua-api " + file.string(), &out), 0) << out;
  const std::string api = test::ReadFile(file);
  // The samples cover inheritance, a plain and a read-only field, static functions, a parameter, a
  // return type and classes from several areas.
  for (const char* line : {"---@class GameObject : Object", "---@class Transform : Component",
                           "---@field position Vector3", "---@field transform Transform The object's transform. (read-only)",
                           "function Object.Instantiate(original) end", "---@param define string",
                           "function LuaHelper.CheckDefine(define) end", "---@return boolean", "---@class LuaBehaviour",
                           "function OrvNetwork.Connect(address, port) end"})
    EXPECT_NE(api.find(line), std::string::npos) << line;
  // The name of the key setting must not leak into a file meant for script writers.
  EXPECT_EQ(api.find("encryptKey"), std::string::npos);
}

TEST_F(LuaHostTest, TheApiReferenceInDocsIsTheOneTheClientWrites) {
  // docs/api is written by the client from its bindings: a class or member
  // that changed without the pages being written again shows here.
  test::TempDir dir;
  std::string out;
  ASSERT_EQ(test::RunCommand(std::string(ORV_CLIENT_EXE) + " --emit-api-docs " + (dir / "api").string(), &out), 0)
      << out;
  const std::filesystem::path committed = std::filesystem::path(ORV_SOURCE_DIR) / "docs" / "api";
  std::set<std::string> written, kept;
  for (const auto& e : std::filesystem::directory_iterator(dir / "api")) written.insert(e.path().filename().string());
  for (const auto& e : std::filesystem::directory_iterator(committed)) kept.insert(e.path().filename().string());
  // Comparing the name sets first catches a page that exists on one side only; the loop below then
  // compares contents for names found on both.
  EXPECT_EQ(written, kept) << "run: orv-client --emit-api-docs docs/api";
  for (const auto& name : written) {
    if (kept.count(name)) {
      EXPECT_EQ(test::ReadFile(dir / "api" / name), test::ReadFile(committed / name))
          << name << " is out of date; run: orv-client --emit-api-docs docs/api";
    }
  }
}

TEST_F(LuaHostTest, DeveloperRunCallsInitializeAndUpdate) {
  // Update stops printing after two calls. Three frames are run, so finding 'Update called 2'
  // proves that it is called repeatedly and not just once.
  test::WriteEnciphered(packaged("Logic/LuaArtifact.lua"), R"(
    LuaArtifact = {}
    local n = 0
    function LuaArtifact.Initialize() print('Initialize called') end
    function LuaArtifact.Update() n = n + 1; if n <= 2 then print('Update called ' .. n) end end
  )");
  const auto logFile = folders().root() / "client.log";
  std::string out;
  // The client gets this test's folders on its command line, so it loads the script enciphered
  // above.
  ASSERT_EQ(test::RunCommand(std::string(ORV_CLIENT_EXE) + " --headless --frames 3 --dev-lua-host --streaming " +
                                 folders().streaming().string() + " --data " + folders().persistent().string() +
                                 " --log-file " + logFile.string(), &out), 0) << out;
  const std::string text = test::ReadFile(logFile);
  EXPECT_NE(text.find("Initialize called"), std::string::npos) << text;
  EXPECT_NE(text.find("Update called 2"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST_F(LuaHostTest, CoreClassesAreVisibleToScripts) {
  Main("LuaArtifact = {}");
  Lua::Initialize();
  // Fills the class-wide instance, which the script then reads; calling OrvConfig() makes a
  // separate object whose text is still empty.
  OrvConfig::Instance()->Deserilize(R"({"PlayLoadingVideo": true})");
  Lua::DoString(R"(
    assert(OrvConfig.Instance.OriginalJson:find('PlayLoadingVideo'))
    assert(OrvConfig.Instance == OrvConfig.Instance, 'one userdata for the class-wide instance')
    assert(OrvConfig().OriginalJson == '')
    assert(TextChecker.Check('abc123', TextChecker.AlphaNumeric, 0, 0))
    assert(not TextChecker.Check('abc!', TextChecker.AlphaNumeric, 0, 0))
    assert(TextChecker.GetLength('ab') == 2 and TextChecker() ~= nil)
    assert(ConstString == nil and ProjectSetting == nil, 'classes scripts are not given stay hidden')
    assert(LuaHelper.CheckDefine('TW') and LuaHelper.isAndroidPlatform)
  )");
}

}  // namespace
