// SPDX-License-Identifier: MIT
// The real orv-client, headless, booting against a real nginx that serves the
// demo content over HTTPS with a certificate from a CA made for the test; and
// once windowed under Xvfb, where real pointer input (xdotool) clicks the
// demo's login button.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/GoldenImage.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using orv::test::FreePort;
using orv::test::ReadFile;
using orv::test::RunCommand;
using orv::test::TempDir;
using orv::test::WriteFile;

namespace {

// True when the list holds a record "key|<32 upper-case hex digits>|<size>".
bool HasRecord(const std::string& list, const std::string& key) {
  std::istringstream in(list);
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('|'), b = line.rfind('|');
    if (a == std::string::npos || b == a || line.substr(0, a) != key) continue;
    const std::string digest = line.substr(a + 1, b - a - 1), size = line.substr(b + 1);
    const bool hex = digest.size() == 32 && digest.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    if (hex && !size.empty() && size.find_first_not_of("0123456789") == std::string::npos) return true;
  }
  return false;
}

int Count(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

// The demo script's last step: after its base package is in place it logs in to the
// game server and sends a move, which the server confirms.
const char* const kDone = "Demo: the game server confirms the move";

class BootE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(ORV_NGINX_EXE).empty()) GTEST_SKIP() << "nginx not found";
    content_ = dir_ / "content";
    fs::copy(fs::path(ORV_SOURCE_DIR) / "content/demo", content_, fs::copy_options::recursive);
    port_ = FreePort();
    WriteFile(dir_ / "settings.json", "{\"project\": {\"ftpAddress\": \"127.0.0.1:" + std::to_string(port_) +
                                          "\"}, \"web\": {\"caFile\": \"" + (dir_ / "server/ca.pem").string() +
                                          "\"}}");
  }
  void TearDown() override {
    if (started_) RunCommand(Script() + " stop " + (dir_ / "server").string());
    if (simPid_ > 0) kill(simPid_, SIGTERM);
  }
  // The demo's game server (orv-tools gamesim with content/demo/server/gamesim.lua), its
  // address published in the tree as the demo's scripts expect it.
  void StartGameSim() {
    const int port = FreePort();
    WriteFile(dir_ / "tree/TW/GameServer.txt", "127.0.0.1:" + std::to_string(port) + "\n");
    std::string out;
    ASSERT_EQ(RunCommand(std::string(ORV_TOOLS_EXE) + " gamesim --port " + std::to_string(port) + " --settings " +
                             (dir_ / "settings.json").string() + " --script " +
                             (content_ / "server/gamesim.lua").string() + " > " + (dir_ / "gamesim.log").string() +
                             " 2>&1 & echo $!",
                         &out),
              0);
    simPid_ = std::stoi(out);
    for (int i = 0; i < 100 && ReadFile(dir_ / "gamesim.log").find("listening") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(ReadFile(dir_ / "gamesim.log").find("listening"), std::string::npos) << ReadFile(dir_ / "gamesim.log");
  }
  static std::string Script() { return std::string(ORV_SOURCE_DIR) + "/scripts/resource-server"; }

  void BuildTree() {
    std::string out;
    ASSERT_EQ(RunCommand(std::string(ORV_TOOLS_EXE) + " content build " + content_.string() + " " +
                             (dir_ / "tree").string(),
                         &out),
              0)
        << out;
  }
  // Serves the tree; the server certificate comes from caDir's CA (default:
  // the CA whose certificate the client's settings name).
  void StartServer(const fs::path& caDir = {}) {
    std::string out;
    const std::string cmd = Script() + " start " + (dir_ / "tree").string() + " " + std::to_string(port_) + " " +
                            (dir_ / "server").string() + (caDir.empty() ? "" : " " + caDir.string());
    ASSERT_EQ(RunCommand(cmd, &out), 0) << out;
    started_ = true;
  }
  // One client run, until the demo script says its base package is in place
  // (the last thing its first frames do; or writes `until`) or `frames` have gone by;
  // returns its log.
  std::string RunClient(int frames, const std::string& env = "LANG=zh_TW.UTF-8", const std::string& until = kDone) {
    const fs::path logFile = dir_ / ("client" + std::to_string(++runs_) + ".log");
    std::string out;
    const std::string cmd = env + " " + ORV_CLIENT_EXE + " --headless --settings " + (dir_ / "settings.json").string() +
                            " --data " + (dir_ / "persistent").string() + " --cache " + (dir_ / "cache").string() +
                            " --frames " + std::to_string(frames) + " --exit-on-log '" + until + "' --log-file " +
                            logFile.string();
    EXPECT_EQ(RunCommand(cmd, &out), 0) << out;
    return ReadFile(logFile);
  }
  int ScriptFetches(const std::string& log) { return Count(log, "/LuaScripts/Lua/"); }
  // The demo's script files (every one is fetched on the first run).
  int DemoScripts() const {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(content_ / "Lua")) n += e.is_regular_file();
    return n;
  }

  TempDir dir_{"orv-e2e"};
  fs::path content_;
  int port_ = 0;
  int runs_ = 0;
  bool started_ = false;
  pid_t simPid_ = -1;
};

TEST_F(BootE2ETest, BootsFromAnEmptyFolderThenFetchesOnlyWhatChanged) {
  BuildTree();
  StartServer();
  StartGameSim();

  // First run: version check, configuration, script package, main module.
  std::string log = RunClient(600);
  for (const char* line : {"RMSInitializing", "Online Reosurce Version : 1.0.0", "Start Donwload Config",
                           "LuaInitializing", "HotfixRunning", "Demo: LuaArtifact.Initialize, the demo game is running",
                           "Demo: first LuaArtifact.Update"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(ScriptFetches(log), DemoScripts()) << log;
  const std::string list = ReadFile(dir_ / "persistent/LuaScripts.txt");
  EXPECT_TRUE(HasRecord(list, "Lua/Logic/LuaArtifact.lua")) << list;
  EXPECT_TRUE(HasRecord(list, "Lua/Logic/Demo/Greeter.lua")) << list;
  EXPECT_TRUE(fs::exists(dir_ / "persistent/Lua/Logic/LuaArtifact.lua"));
  // The demo's script fetched the base package; its packs were unpacked in place.
  EXPECT_NE(log.find(kDone), std::string::npos) << log;
  size_t packs = 0;  // one pack per folder of the base package
  for (const auto& e : fs::directory_iterator(content_ / "BasePackage")) packs += e.is_directory() ? 1 : 0;
  EXPECT_EQ(Count(log, ".zfp?"), static_cast<int>(packs)) << log;
  for (const char* f : {"Data/stories.json", "Data/npcs.json", "Z_AssetsBundleData/Welcome.txt", "Avatar/avatar.png"})
    EXPECT_EQ(ReadFile(dir_ / "persistent" / f), ReadFile(content_ / "BasePackage" / f)) << f;
  EXPECT_TRUE(fs::exists(dir_ / "persistent/BasePackageList.txt"));
  // Then the script logged in to the game server and read its answers.
  for (const char* line : {"Demo: the game server answers (0): Welcome, newcomer! You are visitor 1",
                           "Demo: server 7, game clock year 1024 month 5 day 14 09:30",
                           "Demo: the game server confirms the move to (300, 10)"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_NE(ReadFile(dir_ / "gamesim.log").find("recv 1 main=1 sub=0 len=9 payload=086e6577636f6d6572"), std::string::npos)
      << ReadFile(dir_ / "gamesim.log");

  // Second run: everything is in place.
  log = RunClient(600);
  EXPECT_NE(log.find(kDone), std::string::npos) << log;
  EXPECT_EQ(ScriptFetches(log), 0) << log;
  EXPECT_EQ(Count(log, ".zfp?"), 0) << log;

  // One script changed on the server: exactly that file is fetched.
  std::ofstream(content_ / "Lua/Logic/Demo/Greeter.lua", std::ios::app) << "\n-- changed\n";
  BuildTree();
  log = RunClient(600);
  EXPECT_EQ(ScriptFetches(log), 1) << log;
  EXPECT_EQ(Count(log, "/LuaScripts/Lua/Logic/Demo/Greeter.lua"), 1) << log;
  EXPECT_NE(log.find("Demo: hello from the demo game"), std::string::npos) << log;
}

// The getting-started guide's tutorial, step by step on a copy of the demo and from the
// guide's own text: the picture made with its scripts/copy-picture line, the story records it
// shows (kept in docs/tutorial/new-npc.json) appended to the tables' source, the content built
// with orv-tools. The new NPC stands on the map in its picture and says its line in the chat.
TEST_F(BootE2ETest, TheGuidesNewNpcStandsOnTheMapAndTalks) {
  std::string python;
  for (const std::string& exe : {std::string(ORV_PYTHON3_EXE), std::string("/usr/bin/python3")})
    if (!exe.empty() && RunCommand(exe + " -c 'import PIL' 2>/dev/null") == 0) {
      python = exe;
      break;
    }
  if (python.empty()) GTEST_SKIP() << "no Python 3 with PIL (scripts/install-deps)";
  const fs::path docs = fs::path(ORV_SOURCE_DIR) / "docs";
  const std::string guide = ReadFile(docs / "GETTING-STARTED.md");
  const auto added = nlohmann::json::parse(ReadFile(docs / "tutorial/new-npc.json"));
  // The records as the guide shows them: its JSON block, "[ ...," standing for what is there.
  const size_t block = guide.find("```json\n", guide.find("**The records.**"));
  ASSERT_NE(block, std::string::npos) << "the guide shows no records";
  std::string shown = guide.substr(block + 8, guide.find("```", block + 8) - block - 8);
  for (size_t at; (at = shown.find("[ ...,")) != std::string::npos;) shown.replace(at, 6, "[");
  EXPECT_EQ(nlohmann::json::parse("{" + shown + "}", nullptr, false), added) << shown;

  const fs::path events = content_ / "Story/events.json";
  nlohmann::json source = nlohmann::json::parse(ReadFile(events));
  for (const auto& [table, records] : added.items())
    for (const auto& record : records) source[table].push_back(record);
  WriteFile(events, source.dump(1));
  const size_t line = guide.find("\nscripts/copy-picture ");
  ASSERT_NE(line, std::string::npos) << "the guide makes no picture";
  const std::string command = guide.substr(line + 1, guide.find('\n', line + 1) - line - 1);
  std::string out;
  ASSERT_EQ(RunCommand(python + " " + ORV_SOURCE_DIR + "/" + command + " --pictures " + (content_ / "Pictures").string(),
                       &out),
            0)
      << command << "\n" << out;
  BuildTree();
  EXPECT_TRUE(fs::exists(dir_ / "tree/TW/1.0.0/Pictures/man/ysolde.pic"));
  StartServer();
  StartGameSim();

  const std::string log = RunClient(1800, "LANG=zh_TW.UTF-8", "Demo: Ysolde says:");
  for (const char* line : {"Demo: NPC Ysolde (103) stands at (1040, 600) on map 1001, wearing man/ysolde.pic",
                           "Demo: 3 NPCs placed, 3 of them from the story tables",
                           "Demo: Ysolde says: A letter for the newcomer! 有你的信。"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  // The demo's own NPCs keep their places and pictures.
  EXPECT_NE(log.find("Demo: NPC Mira (101) stands at (860, 640) on map 1001, wearing man/merchant.pic"),
            std::string::npos)
      << log;
  // Every picture was found and read.
  EXPECT_EQ(log.find("has no picture"), std::string::npos) << log;
  EXPECT_EQ(log.find("LoadManPicFile"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(dir_ / "persistent/man/ysolde.pic"));
}

TEST_F(BootE2ETest, UnknownApplicationVersionShowsTheStoreRedirect) {
  WriteFile(content_ / "content.json", R"({
    "resourceVersion": "1.0.0",
    "versions": [{"ExeVer": "1.4.0", "DataVer": "1.0.0"}],
    "storeUrls": [{"Version": "CN", "Url": "https://cn.example.com"}, {"Version": "TW", "Url": "https://tw.example.com"}],
    "config": {"EnableLoadFromStreaminAsset": false}, "scripts": "Lua"})");
  BuildTree();
  StartServer();
  std::string log = RunClient(120);
  EXPECT_NE(log.find("Store redirect : 系統 | 遊戲版本不符，前往下載新版本？ | 確定 | https://tw.example.com"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("LuaInitializing"), std::string::npos) << log;
  log = RunClient(120, "LANG=en_US.UTF-8");
  EXPECT_NE(log.find("Store redirect : System | Game vision not matched, go to download new vision? | Confirm | "
                     "https://tw.example.com"),
            std::string::npos)
      << log;
}

TEST_F(BootE2ETest, AServerCertificateFromAnotherCaIsNotTrusted) {
  BuildTree();
  std::string out;
  // The client trusts dir/server/ca.pem; the server's certificate comes from another CA.
  ASSERT_EQ(RunCommand(Script() + " ca " + (dir_ / "server").string(), &out), 0) << out;
  ASSERT_EQ(RunCommand(Script() + " ca " + (dir_ / "other-ca").string(), &out), 0) << out;
  StartServer(dir_ / "other-ca");
  const std::string log = RunClient(120);
  EXPECT_NE(log.find("RMSInitializing"), std::string::npos) << log;
  EXPECT_EQ(log.find("Online Reosurce Version"), std::string::npos) << log;
  EXPECT_EQ(log.find("LuaInitializing"), std::string::npos) << log;
  EXPECT_NE(log.find("[error] SSL certificate problem"), std::string::npos) << log;
}

// A player's session, headless, on the manual clock: the input file
// tests/e2e/headless/play.input logs in, walks, chats and walks onto the event
// door, waiting on the demo's own marker lines; the screenshots it takes are
// compared with the references beside it where nothing depends on the
// network's timing (the other player walks when the server says so, NPC
// lines come on a timer from when the chat panel arrived: both left out).
TEST_F(BootE2ETest, HeadlessPlayerLogsInWalksChatsAndTriggersTheDoor) {
  BuildTree();
  StartServer();
  StartGameSim();
  const fs::path shots = dir_ / "shots", logFile = dir_ / "play.log";
  fs::create_directories(shots);
  std::string out;
  // Generous: the session takes about 260 frames.
  const int rc = RunCommand("cd " + shots.string() + " && ORV_DEMO_HANDS_OFF=1 LANG=zh_TW.UTF-8 " + ORV_CLIENT_EXE +
                                " --headless --width 1280 --height 720 --manual-clock --frames 9000 --settings " +
                                (dir_ / "settings.json").string() + " --data " + (dir_ / "persistent").string() +
                                " --cache " + (dir_ / "cache").string() + " --input " + ORV_SOURCE_DIR +
                                "/tests/e2e/headless/play.input --log-file " + logFile.string(),
                            &out);
  const std::string log = ReadFile(logFile);
  ASSERT_EQ(rc, 0) << log;

  // Every player action, once, in order; nothing played by itself.
  size_t at = 0;
  for (const char* marker :
       {"Demo: login clicked", "Demo: walking to 1249,560", "Demo: other player moved", "Demo: arrived",
        "Demo: chat opened", "Demo: chat sent Hello from the test 你好", "Demo: walking to 1315,493",
        "Demo: arrived", "Demo: door triggered"}) {
    const size_t next = log.find(marker, at);
    ASSERT_NE(next, std::string::npos) << marker << " (after offset " << at << ")\n" << log;
    at = next + 1;
  }
  for (const char* once : {"Demo: login clicked", "Demo: chat opened", "Demo: door triggered"})
    EXPECT_EQ(Count(log, once), 1) << once << "\n" << log;
  for (const char* selfPlay : {"clicking \"Log in\" from the script", "Demo map: scripted click",
                               "Demo: the game server confirms the move to (300, 10)"})
    EXPECT_EQ(log.find(selfPlay), std::string::npos) << selfPlay << "\n" << log;
  // The typed line went to the game server as a chat command.
  EXPECT_NE(ReadFile(dir_ / "gamesim.log").find("main=6 sub=1"), std::string::npos) << ReadFile(dir_ / "gamesim.log");

  struct Shot {
    const char* file;
    int x, y, w, h;  // from the top-left of the 1280 x 720 screen
    const char* reference;
  } const checks[] = {
      // The window below the title that comes with the bundles, and its button
      // beside the chat panel, whose lines show through the window.
      {"login.png", 412, 240, 456, 228, "e2e/headless/login_window.png"},
      {"login.png", 524, 468, 340, 90, "e2e/headless/login_button.png"},
      {"topbar.png", 1000, 40, 270, 62, "e2e/headless/top_bar.png"},
      {"walked.png", 360, 440, 548, 28, "e2e/headless/walked_wall.png"},  // the map scrolled with the character
      {"typed.png", 14, 672, 502, 36, "e2e/headless/chat_typed.png"},
      {"door.png", 640, 15, 160, 180, "e2e/headless/door_tree.png"},  // and again, to the door
  };
  for (const Shot& c : checks) {
    orv::test::Image frame;
    ASSERT_TRUE(orv::test::ReadPng((shots / c.file).string(), frame)) << c.file;
    EXPECT_TRUE(orv::test::MatchesGolden(orv::test::Crop(frame, c.x, c.y, c.w, c.h), c.reference, 8)) << c.file;
  }
}

// Starts Xvfb on a free display; its pid, or -1 (and `display` empty) when it did not come up.
pid_t StartXvfb(std::string& display) {
  for (int n = 90 + getpid() % 400; n < 900; n += 7) {
    if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      continue;
    std::string out;
    if (RunCommand("Xvfb :" + std::to_string(n) + " -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 & echo $!",
                   &out) != 0)
      return -1;
    const pid_t pid = std::stoi(out);
    for (int i = 0; i < 100; ++i) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        display = ":" + std::to_string(n);
        return pid;
      }
      if (kill(pid, 0) != 0) break;  // taken meanwhile: try another number
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGTERM);
  }
  return -1;
}

TEST_F(BootE2ETest, WindowedLoginButtonTakesARealPointerClick) {
  if (RunCommand("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "Xvfb or xdotool not installed (scripts/install-deps)";
  BuildTree();
  StartServer();
  StartGameSim();
  std::string display;
  const pid_t xvfb = StartXvfb(display);
  ASSERT_GT(xvfb, 0) << "Xvfb did not start";
  struct StopOnExit {
    pid_t pid;
    ~StopOnExit() {
      if (pid > 0) kill(pid, SIGTERM);
    }
  } stopXvfb{xvfb};

  const fs::path logFile = dir_ / "windowed.log";
  std::string out;
  ASSERT_EQ(RunCommand("DISPLAY=" + display + " SDL_AUDIODRIVER=dummy " + ORV_CLIENT_EXE + " --settings " +
                           (dir_ / "settings.json").string() + " --data " + (dir_ / "persistent").string() +
                           " --cache " + (dir_ / "cache").string() +
                           " --width 1280 --height 720 --frames 3000 --exit-on-log 'Login: top bar shown' --log-file " +
                           logFile.string() + " >/dev/null 2>&1 & echo $!",
                       &out),
            0);
  const pid_t client = std::stoi(out);
  StopOnExit stopClient{client};
  auto waitFor = [&](const std::string& line, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (ReadFile(logFile).find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(waitFor("Login: window open at the centre", 60)) << ReadFile(logFile);
  EXPECT_NE(ReadFile(logFile).find("orv-client: windowed"), std::string::npos) << ReadFile(logFile);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the show animation plays out
  // The button's centre in the 1280 x 720 window: the panel is centred 40 px
  // below the middle, 320 px tall, the button 56 px above its bottom edge.
  ASSERT_EQ(RunCommand("export DISPLAY=" + display + "; xdotool search --sync --pid " + std::to_string(client) +
                           " | head -1 | xargs -I{} xdotool mousemove --window {} 640 504 click 1",
                       &out),
            0)
      << out;
  ASSERT_TRUE(waitFor("Login: top bar shown", 30)) << ReadFile(logFile);
  const std::string log = ReadFile(logFile);
  for (const char* line : {"Login: \"Log in\" clicked, closing the window with its animation",
                           "Login: window closed after its hide animation", "Login: top bar shown with 1,234,567 coins"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("clicking \"Log in\" from the script"), std::string::npos) << log;
  for (int i = 0; i < 100 && kill(client, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace
