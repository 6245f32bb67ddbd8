// SPDX-License-Identifier: MIT
// The real orv-client executable, run headless.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

using orv::test::RunCommand;
using orv::test::TempDir;

// Runs the built client as a separate process and judges it from outside, by its exit code, its
// output and the files it leaves. Files go below a TempDir that each test makes for itself, so
// runs don't see each other's data or cache. Most tests use RunCommand, which waits for the client
// to end; the kill test forks by itself because it needs the process id to send a signal.
TEST(ClientAppTest, HeadlessRunWritesAScreenshot) {
  TempDir dir;
  const auto shot = dir / "shot.png";
  std::string out;
  const int rc = RunCommand(std::string(ORV_CLIENT_EXE) + " --headless --frames 3 --data " + (dir / "data").string() +
                                " --cache " + (dir / "cache").string() + " --screenshot " + shot.string(),
                            &out);
  // A failed run ends the test here with the client's output as the message, because a missing
  // screenshot would only be a consequence.
  ASSERT_EQ(rc, 0) << out;
  ASSERT_TRUE(std::filesystem::exists(shot)) << out;
  // A PNG starts with its eight-byte signature.
  EXPECT_EQ(orv::test::ReadFile(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_NE(out.find("ran 3 frames"), std::string::npos) << out;
}

TEST(ClientAppTest, HelpListsTheOptionsAndBadSettingsFail) {
  std::string out;
  EXPECT_EQ(RunCommand(std::string(ORV_CLIENT_EXE) + " --help", &out), 0);
  // Only the presence of each name is checked, so the help text can be reworded freely, but a
  // renamed option must be changed here too.
  for (const char* opt : {"--settings", "--data", "--streaming", "--cache", "--headless", "--frames", "--screenshot"})
    EXPECT_NE(out.find(opt), std::string::npos) << opt;

  TempDir dir;
  orv::test::WriteFile(dir / "bad.json", "{ not json");
  // Any non-zero code will do; the message checked next shows that the settings file was the
  // cause. A single frame keeps the run short if the file were accepted.
  EXPECT_NE(RunCommand(std::string(ORV_CLIENT_EXE) + " --headless --frames 1 --settings " + (dir / "bad.json").string(),
                       &out),
            0);
  EXPECT_NE(out.find("Settings file is not a JSON object"), std::string::npos) << out;
}

// The log file after a `kill -9`: the boot waits on a held version request;
// the warnings before it must be on disk at once, the "Load" line (an info
// line) within a second.
TEST(ClientAppTest, TheLogFileSurvivesAKilledProcess) {
  TempDir dir;
  const auto certs = orv::test::TestCertificates::Make(dir.path() / "tls");
  orv::test::HttpTestServer server(&certs);
  const std::string versionFile = "/QDX/TW/ResourcePath_ANDROID.txt";
  // Held before the client starts, so that even its first version request gets no answer and the
  // boot stays at this point until the kill.
  server.Hold(versionFile);
  orv::test::WriteFile(dir / "settings.json", "{\"project\": {\"ftpAddress\": \"" + server.hostPort() +
                                                  "\"}, \"web\": {\"caFile\": \"" + certs.caCert.string() + "\"}}");
  // One run of the client: how long it lives after its request, and the text its log must hold by
  // then.
  struct Case {
    double waitBeforeKill;  // seconds after the request reached the server
    std::vector<std::string> lines;
  };
  // The first run is killed without delay, so only lines written out at once can be found. The
  // second gets 1.5 seconds, half a second more than info lines are allowed.
  const Case cases[] = {
      {0.0, {"[warning] Initializing", "[warning] RMSInitializing", "[warning] Resource State : Normal"}},
      {1.5, {"[info] Load https://" + server.hostPort() + versionFile + "?"}},
  };
  int run = 0;
  for (const auto& c : cases) {
    // The runs write client1.log and client2.log, so the second can't pass on lines left by the
    // first.
    const auto logFile = dir / ("client" + std::to_string(++run) + ".log");
    // With exec the shell is replaced by the client, so pid is the client's own and SIGKILL
    // reaches it instead of a shell whose child would live on. The high frame count keeps it from
    // ending by itself before the kill.
    const std::string cmd = std::string("exec ") + ORV_CLIENT_EXE + " --headless --frames 100000 --settings " +
                            (dir / "settings.json").string() + " --data " + (dir / "data").string() + " --cache " +
                            (dir / "cache").string() + " --log-file " + logFile.string() + " >/dev/null 2>&1";
    // The server's count goes on over both runs. The second run must therefore wait for a rise
    // above this value, as a wait for one request would be met at once by the first run's.
    const int before = server.RequestCount(versionFile);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit ends the child without running the exit handlers it
      // inherited from the test process.
      _exit(127);
    }
    // The result is kept and asserted only after waitpid, so the child is killed and reaped even
    // when no request comes within 30 seconds.
    const bool asked = orv::test::HttpTestServer::WaitFor([&] { return server.RequestCount(versionFile) > before; }, 30);
    std::this_thread::sleep_for(std::chrono::duration<double>(c.waitBeforeKill));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(asked);
    // Shows that the client was still running when the signal came. Had it ended by itself, an
    // orderly shutdown could have written the log and the test would prove nothing.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::string log = orv::test::ReadFile(logFile);
    for (const auto& line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  server.Release(versionFile);
}

// An input file is read whole before the client starts: a malformed one stops
// it with the file and line; one that is not played through by the end of the
// run fails it, naming the step it waited on.
TEST(ClientAppTest, InputFilesAreCheckedAndMustBePlayedThrough) {
  TempDir dir;
  const std::string run = std::string(ORV_CLIENT_EXE) + " --headless --manual-clock --data " +
                          (dir / "data").string() + " --cache " + (dir / "cache").string();
  orv::test::WriteFile(dir / "bad.input", "wait-frames 2\nclick 10\n");
  std::string out;
  // A refused input file gives exit code 2, while a run that ends with steps left gives 1 below.
  // The bad click is on the second line of the file, hence the ":2:" in the expected message.
  EXPECT_EQ(RunCommand(run + " --frames 5 --input " + (dir / "bad.input").string(), &out), 2) << out;
  EXPECT_NE(out.find("the input file is refused: " + (dir / "bad.input").string() + ":2: click needs two whole numbers"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("ran "), std::string::npos) << "nothing ran: " << out;

  orv::test::WriteFile(dir / "short.input", "wait-frames 3\nscreenshot " + (dir / "a.png").string() +
                                                "\nwait-log never written\n");
  EXPECT_EQ(RunCommand(run + " --frames 10 --input " + (dir / "short.input").string(), &out), 1) << out;
  EXPECT_TRUE(std::filesystem::exists(dir / "a.png")) << out;
  EXPECT_NE(out.find("the run ended waiting on line 3: wait-log never written"), std::string::npos) << out;

  orv::test::WriteFile(dir / "quit.input", "wait-frames 3\nquit\n");
  EXPECT_EQ(RunCommand(run + " --frames 100 --input " + (dir / "quit.input").string(), &out), 0) << out;
  // The first frame plus the three waited for make 4, far below the 100 allowed, so it was quit
  // that ended the run, and with code 0.
  EXPECT_NE(out.find("ran 4 frames"), std::string::npos) << "quit three frames after the first" << out;
}
