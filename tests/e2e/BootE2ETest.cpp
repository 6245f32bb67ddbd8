// SPDX-License-Identifier: MIT
// The real orv-client, headless, booting against a real nginx that serves the
// demo content over HTTPS with a certificate from a CA made for the test; and
// windowed under Xvfb, played with real input (xdotool), its screen compared
// with references in tests/e2e/windowed/.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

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

// Starts Xvfb on a free display, its screen kept as an XWD file in fbDir; its
// pid, or -1 (and `display` empty) when it did not come up.
pid_t StartXvfb(const fs::path& fbDir, std::string& display) {
  fs::create_directories(fbDir);
  for (int n = 90 + getpid() % 400; n < 900; n += 7) {
    if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      continue;
    std::string out;
    if (RunCommand("Xvfb :" + std::to_string(n) + " -screen 0 1280x720x24 -fbdir " + fbDir.string() +
                       " -noreset -nolisten tcp >/dev/null 2>&1 & echo $!",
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

// The screen as Xvfb keeps it (an XWD file: a big-endian header, a colour
// map, then the pixels in the server's byte order); empty when it is not
// one Xvfb writes (24 or 32 bits per pixel, direct colour).
orv::test::Image ReadXwd(const fs::path& file) {
  orv::test::Image img;
  const std::string bytes = ReadFile(file);
  auto field = [&](size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  };
  if (bytes.size() < 100) return img;
  const uint32_t headerSize = field(0), width = field(4), height = field(5), lsbFirst = field(7) == 0,
                 bitsPerPixel = field(11), bytesPerLine = field(12), red = field(14), green = field(15),
                 blue = field(16), colors = field(19);
  const uint64_t start = uint64_t{headerSize} + uint64_t{colors} * 12;
  if (field(1) != 7 || field(2) != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || width > 8192 ||
      height == 0 || height > 8192 || bytesPerLine < width * (bitsPerPixel / 8) ||
      start + uint64_t{bytesPerLine} * height > bytes.size() || !red || !green || !blue)
    return img;
  auto channel = [](uint32_t pixel, uint32_t mask) {
    return static_cast<uint8_t>((pixel & mask) >> std::countr_zero(mask));
  };
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.rgba.resize(size_t{width} * height * 4);
  const size_t step = bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + size_t{y} * bytesPerLine + x * step;
      uint32_t pixel = 0;
      for (size_t b = 0; b < step; ++b) pixel |= uint32_t{p[lsbFirst ? b : step - 1 - b]} << (8 * b);
      uint8_t* out = img.rgba.data() + (size_t{y} * width + x) * 4;
      out[0] = channel(pixel, red), out[1] = channel(pixel, green), out[2] = channel(pixel, blue), out[3] = 255;
    }
  return img;
}

struct Region {
  int x, y, w, h;  // from the top-left of the screen
};

// The demo in a window on a display of its own (Xvfb), played with real input
// (xdotool moves and clicks the pointer and types on the keyboard, through
// the X server into SDL), waiting on the demo's log lines at every step.
class WindowedE2ETest : public BootE2ETest {
 protected:
  void SetUp() override {
    BootE2ETest::SetUp();
    if (IsSkipped()) return;
    if (RunCommand("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xkbcomp >/dev/null") != 0)
      GTEST_SKIP() << "Xvfb, xkbcomp or xdotool not installed (scripts/install-deps)";
  }
  void TearDown() override {
    if (client_ > 0) kill(client_, SIGTERM);
    if (xvfb_ > 0) kill(xvfb_, SIGTERM);
    BootE2ETest::TearDown();
  }
  // The display, then the client in a 1280 x 720 window filling it, the demo
  // in its hands-off mode (it does nothing a player would do); it runs until
  // the test ends.
  void StartWindowed() {
    xvfb_ = StartXvfb(dir_ / "fb", display_);
    ASSERT_GT(xvfb_, 0) << "Xvfb did not start";
    std::string out;
    ASSERT_EQ(RunCommand("DISPLAY=" + display_ + " ORV_DEMO_HANDS_OFF=1 SDL_AUDIODRIVER=dummy " + ORV_CLIENT_EXE + " --settings " +
                             (dir_ / "settings.json").string() + " --data " + (dir_ / "persistent").string() +
                             " --cache " + (dir_ / "cache").string() + " --width 1280 --height 720 --log-file " + logFile_.string() +
                             " >/dev/null 2>&1 & echo $!",
                         &out),
              0);
    client_ = std::stoi(out);
    // Its window (not --sync: that would wait for ever on a client that died).
    for (int i = 0; i < 1200 && window_.empty() && kill(client_, 0) == 0 && !PastDeadline(); ++i) {
      if (Xdo("search --pid " + std::to_string(client_), &window_) != 0) window_.clear();
      window_.erase(std::min(window_.find('\n'), window_.size()));
      if (window_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window_.empty()) << "no window\n" << ReadFile(logFile_);
  }
  // Waits for a log line after the one found last (the steps come in order),
  // or anywhere in the log (`inOrder` false: what comes by itself, at a time
  // of its own). A loaded machine may take long, so the limits are generous.
  ::testing::AssertionResult WaitForLog(const std::string& line, bool inOrder = true, int seconds = 90) {
    for (int i = 0; i < seconds * 20 && !PastDeadline(); ++i) {
      const size_t at = ReadFile(logFile_).find(line, inOrder ? logAt_ : 0);
      if (at != std::string::npos) {
        if (inOrder) logAt_ = at;
        return ::testing::AssertionSuccess();
      }
      if (kill(client_, 0) != 0 && i > 0) break;  // the client has gone
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << "no \"" << line << "\"" << (inOrder ? " after offset " + std::to_string(logAt_) : "")
                                         << " in\n" << ReadFile(logFile_);
  }
  int Xdo(const std::string& args, std::string* out = nullptr) {
    return RunCommand("DISPLAY=" + display_ + " xdotool " + args, out);
  }
  // A real click: the pointer moves into the window and presses the left button.
  void Click(int x, int y) {
    std::string out;
    ASSERT_EQ(Xdo("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1", &out),
              0)
        << out;
  }
  // Puts characters on two keys of the display's keyboard map that have
  // none a test needs (the media keys I208 and I209 of the standard map), so
  // that typing them presses a key like any other. Without that, xdotool binds
  // a spare key for each such character only for the moment of its press, and
  // the client, reading the key after it was given back, finds nothing there.
  void PutOnKeys(const std::string& first, const std::string& second) {
    const fs::path file = dir_ / "keymap.xkb";
    std::string out;
    ASSERT_EQ(RunCommand("xkbcomp " + display_ + " " + file.string(), &out), 0) << out;
    std::string map = ReadFile(file);
    for (const auto& [key, sym] : {std::pair{"<I208>", first}, std::pair{"<I209>", second}}) {
      const size_t at = map.find(std::string("key ") + key + " {");
      ASSERT_NE(at, std::string::npos) << key << " not in the keyboard map";
      const size_t end = map.find("};", at);
      ASSERT_NE(end, std::string::npos);
      map.replace(at, end - at, std::string("key ") + key + " { [ " + sym + " ] ");
    }
    WriteFile(file, map);
    ASSERT_EQ(RunCommand("xkbcomp " + file.string() + " " + display_ + " >/dev/null", &out), 0) << out;
  }
  // Compares a region of the window with a reference below tests/ each time
  // it has held still for three looks 200 ms apart (an animation has played
  // out; a slow machine may show a frame of one for longer), until it matches
  // or `seconds` have gone by.
  ::testing::AssertionResult StillRegionMatches(Region r, const std::string& reference, int seconds = 60) {
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "the screen file cannot be read";
    orv::test::Image last;
    for (int still = 0, i = 0; i < seconds * 5 && !PastDeadline(); ++i) {
      orv::test::Image now = orv::test::Crop(ReadXwd(dir_ / "fb/Xvfb_screen0"), r.x, r.y, r.w, r.h);
      still = !now.rgba.empty() && now.rgba == last.rgba ? still + 1 : 0;
      last = std::move(now);
      if (still == 2) {
        result = orv::test::MatchesGolden(last, reference, 6);
        if (result) return result;
        still = 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return result;
  }

  fs::path logFile_ = dir_ / "windowed.log";
  std::string display_, window_;
  pid_t xvfb_ = -1, client_ = -1;
  // The waits give up in time for the test to end what it started itself,
  // before ctest's limit (300 s) would kill it and leave them running.
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  bool PastDeadline() const { return std::chrono::steady_clock::now() > deadline_; }
  size_t logAt_ = 0;
};

// The map pixel a "Demo: walking to <x>,<y>" marker names, from the last one found.
bool WalkTarget(const std::string& log, size_t at, int& x, int& y) {
  return std::sscanf(log.c_str() + at, "Demo: walking to %d,%d", &x, &y) == 2;
}

TEST_F(WindowedE2ETest, PlaysTheDemoWithRealInput) {
  BuildTree();
  StartServer();
  StartGameSim();
  ASSERT_NO_FATAL_FAILURE(StartWindowed());
  ASSERT_TRUE(WaitForLog("orv-client: windowed 1280x720"));

  // Log in: the window, once its show animation has played out (the panel is
  // centred 40 px below the middle, 320 px tall, the button 56 px above its
  // bottom edge), then the top bar that slides in after it closed.
  ASSERT_TRUE(WaitForLog("Login: window open at the centre"));
  ASSERT_TRUE(WaitForLog("Login: show animation started"));
  EXPECT_TRUE(StillRegionMatches({536, 480, 208, 50}, "e2e/windowed/login_button.png"));
  ASSERT_NO_FATAL_FAILURE(Click(640, 504));
  ASSERT_TRUE(WaitForLog("Demo: login clicked"));
  ASSERT_TRUE(WaitForLog("Login: window closed after its hide animation"));
  ASSERT_TRUE(WaitForLog("Login: top bar shown with 1,234,567 coins"));
  EXPECT_TRUE(StillRegionMatches({1000, 40, 272, 62}, "e2e/windowed/top_bar.png"));

  // Walk: a click on the map up and to the right of the character (which
  // stands in the middle of the screen) sends it there; the game server
  // sends the other player after it.
  ASSERT_TRUE(WaitForLog("Demo map: event doors: 1", false));  // the map is in and takes clicks
  ASSERT_NO_FATAL_FAILURE(Click(800, 300));
  ASSERT_TRUE(WaitForLog("Demo: walking to "));
  int x = 0, y = 0;
  ASSERT_TRUE(WalkTarget(ReadFile(logFile_), logAt_, x, y));
  EXPECT_NEAR(x, 1256, 6);
  EXPECT_NEAR(y, 664, 6);
  const size_t walked = logAt_;
  ASSERT_TRUE(WaitForLog("Demo: other player moved"));
  logAt_ = walked;  // it may come before or after the character stops
  ASSERT_TRUE(WaitForLog("Demo: arrived"));

  // Chat: a click in the input line gives it the keyboard, the typed keys
  // arrive as text (two Chinese characters among them, from keys of their
  // own), Return sends the line to the game server.
  ASSERT_NO_FATAL_FAILURE(PutOnKeys("U4F60", "U597D"));  // 你 and 好
  ASSERT_NO_FATAL_FAILURE(Click(265, 689));
  ASSERT_TRUE(WaitForLog("Demo: chat opened"));
  const std::string line = "你好 from Xvfb";
  std::string out;
  ASSERT_EQ(Xdo("windowfocus " + window_ + " type --delay 30 '" + line + "'", &out), 0) << out;
  // The typed text in the input line (left of the blinking caret).
  EXPECT_TRUE(StillRegionMatches({18, 676, 100, 28}, "e2e/windowed/chat_typed.png"));
  ASSERT_EQ(Xdo("key Return", &out), 0) << out;
  ASSERT_TRUE(WaitForLog("Demo: chat sent " + line));
  // The server got exactly those bytes (one-byte count, then the text).
  std::string hex;
  for (unsigned char c : static_cast<char>(line.size()) + line) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  for (int i = 0; i < 200 && ReadFile(dir_ / "gamesim.log").find(hex) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(ReadFile(dir_ / "gamesim.log").find("main=6 sub=1 len=" + std::to_string(line.size() + 1) + " payload=" + hex), std::string::npos)
      << ReadFile(dir_ / "gamesim.log");

  // The door: its cells start at map pixel (1280, 448); a click there from
  // where the character stopped (the camera keeps it in the middle; a map
  // pixel is 720 / 560 screen pixels) walks it onto the door, which triggers.
  const double scale = 720.0 / 560.0;
  ASSERT_NO_FATAL_FAILURE(Click(static_cast<int>(640 + (1312 - x) * scale), static_cast<int>(360 + (480 - y) * scale)));
  ASSERT_TRUE(WaitForLog("Demo: walking to "));
  ASSERT_TRUE(WaitForLog("Demo: arrived"));
  ASSERT_TRUE(WaitForLog("Demo: door triggered"));

  // Nothing was done for the player.
  const std::string log = ReadFile(logFile_);
  for (const char* self : {"from the script", "scripted click"}) EXPECT_EQ(log.find(self), std::string::npos) << log;
}

}  // namespace
