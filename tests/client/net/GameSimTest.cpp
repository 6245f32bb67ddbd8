// SPDX-License-Identifier: MIT
// The simulator and the client over loopback, in both directions.
#include <gtest/gtest.h>
#include <curl/curl.h>

#include <cmath>
#include <filesystem>

#include "NetTestSupport.h"
#include "client/media/OrvAudio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/web/WebRequest.h"
#include "client/net/OrvNetwork.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

// Received commands are handed over while frames run, so the waits in these tests pass a second
// lambda that runs one.
class GameSimTest : public test::EngineTest {};

TEST_F(GameSimTest, MovesGoOutAndEchoedCommandsComeBack) {
  // Port 0 lets the system pick a free port, which sim.port() then reports. With --once the
  // simulator ends after its first client leaves, so Wait() can return.
  test::GameSimProcess sim({"--port", "0", "--once"});
  ASSERT_NE(sim.port(), 0);
  std::vector<std::pair<int, std::vector<uint8_t>>> got;
  // The handler is static and captures this test's locals by reference, so it must be cleared
  // before they go out of scope. Main and sub kinds arrive as doubles and are folded into one int,
  // main * 256 + sub, for comparison.
  OrvNetwork::onCommand = [&](double main, double sub, Packet& p) {
    got.push_back({static_cast<int>(main) * 256 + static_cast<int>(sub), p.ReadBytes(p.Length())});
  };
  OrvNetwork::Connect("127.0.0.1", sim.port());
  auto* net = OrvNetwork::instance();
  ASSERT_TRUE(test::WaitFor([&] { return net->Status() == ENetStatus::Connected; }, [&] { runFrames(1); }));

  // sendPacket is one shared packet, so it is cleared first to drop bytes an earlier user may have
  // left.
  Packet::sendPacket().Clear();
  Packet::sendPacket().AddUshort(300);
  Packet::sendPacket().AddUshort(10);
  OrvNetwork::SendPacket(4, 1, Packet::sendPacket());
  Packet login;
  login.WriteString("ab");
  OrvNetwork::SendPacket(1, 77, login);  // main kind 1: no sub kind on the wire

  ASSERT_TRUE(test::WaitFor([&] { return got.size() == 2; }, [&] { runFrames(1); }));
  // 300 is 0x012C, so the two little-endian ushorts are 2C 01 and 0A 00.
  EXPECT_EQ(got[0], (std::pair<int, std::vector<uint8_t>>{4 * 256 + 1, {0x2C, 0x01, 0x0A, 0x00}}));
  // The sub kind 77 never went out, so the echo carries 0. WriteString puts a 16-bit character
  // count first, then UTF-16LE text: 02 00, 61 00, 62 00.
  EXPECT_EQ(got[1], (std::pair<int, std::vector<uint8_t>>{1 * 256 + 0, {2, 0, 0x61, 0, 0x62, 0}}));
  EXPECT_TRUE(sim.WaitLine("recv 1 main=4 sub=1 len=4 payload=2c010a00"));
  EXPECT_TRUE(sim.WaitLine("recv 1 main=1 sub=0 len=6 payload=020061006200"));

  // Closing the connection is what lets the --once simulator finish, so this has to come before
  // Wait().
  OrvNetwork::Reset();
  EXPECT_TRUE(sim.WaitLine("disconnect 1"));
  EXPECT_EQ(sim.Wait(), 0);
  // Dropped here because got, which the handler refers to, dies with this scope.
  OrvNetwork::onCommand = nullptr;
}

// The largest client frame of main kind 1 has no server frame that holds its
// payload: the echo is refused and logged, and the stream stays in step (the
// largest frame that fits, and a small one after it, come back whole).
TEST_F(GameSimTest, AnEchoNoServerFrameHoldsIsRefusedAndTheStreamStaysInStep) {
  test::GameSimProcess sim({"--port", "0", "--once"});
  ASSERT_NE(sim.port(), 0);
  std::vector<std::pair<int, size_t>> got;
  bool lastByteRight = true;
  OrvNetwork::onCommand = [&](double main, double sub, Packet& p) {
    // Each payload ends in the low byte of its own size, for instance 0xF9 for 65529, so a lost or
    // shifted byte shows without comparing 64 kB.
    const auto bytes = p.ReadBytes(p.Length());
    if (!bytes.empty()) lastByteRight = lastByteRight && bytes.back() == static_cast<uint8_t>(bytes.size());
    got.push_back({static_cast<int>(main) * 256 + static_cast<int>(sub), bytes.size()});
  };
  OrvNetwork::Connect("127.0.0.1", sim.port());
  auto* net = OrvNetwork::instance();
  ASSERT_TRUE(test::WaitFor([&] { return net->Status() == ENetStatus::Connected; }, [&] { runFrames(1); }));
  // Client frames of main kinds 1 and 3 leave out the sub kind byte, so kind 1 can carry 65529
  // bytes where kind 4 carries 65528. Server frames include that byte for every kind used here, so
  // 65528 is the most an echo can hold.
  for (const auto& [main, size] : {std::pair{1, 65529}, {4, 65528}, {3, 5}}) {
    Packet p;
    std::vector<uint8_t> payload(static_cast<size_t>(size), 0);
    payload.back() = static_cast<uint8_t>(size);
    p.WriteBytes(payload, 0, static_cast<int32_t>(payload.size()));
    OrvNetwork::SendPacket(static_cast<uint8_t>(main), 2, p);
  }
  // Two commands for three sends: the 65529-byte one is refused on the server side and never comes
  // back.
  ASSERT_TRUE(test::WaitFor([&] { return got.size() == 2; }, [&] { runFrames(1); }));
  EXPECT_TRUE(sim.WaitLine("refused 1 main=1 sub=0 len=65529"));
  EXPECT_TRUE(sim.WaitLine("recv 1 main=3 sub=0 len=5"));
  // A few more frames give an unexpected third command the chance to appear before the exact
  // comparison.
  runFrames(5);
  // Kind 4 keeps its sub kind 2, while kind 3 loses it on the wire and is echoed with 0.
  EXPECT_EQ(got, (std::vector<std::pair<int, size_t>>{{4 * 256 + 2, 65528}, {3 * 256 + 0, 5}}));
  EXPECT_TRUE(lastByteRight);
  OrvNetwork::Reset();
  EXPECT_EQ(sim.Wait(), 0);
  OrvNetwork::onCommand = nullptr;
}

TEST_F(GameSimTest, BurstFromTheServerArrivesInOrder) {
  // Asks for 20000 commands of main kind 9 and sub kind 3, each carrying a running uint32 that
  // starts at 0.
  test::GameSimProcess sim({"--port", "0", "--once", "--burst", "20000", "--burst-main", "9", "--burst-sub", "3"});
  ASSERT_NE(sim.port(), 0);
  uint32_t next = 0;
  bool inOrder = true;
  OrvNetwork::onCommand = [&](double main, double sub, Packet& p) {
    // Once one command is out of order, inOrder stays false and the payload is no longer read. The
    // counter goes on regardless, so the wait below can end and the failure is reported as an
    // order error, not a timeout.
    inOrder = inOrder && main == 9 && sub == 3 && p.ReadUInt32() == next;
    ++next;
  };
  OrvNetwork::Connect("127.0.0.1", sim.port());
  ASSERT_TRUE(test::WaitFor([&] { return next == 20000; }, [&] { runFrames(1); }));
  EXPECT_TRUE(inOrder);
  OrvNetwork::Reset();
  EXPECT_EQ(sim.Wait(), 0);
  OrvNetwork::onCommand = nullptr;
}

TEST_F(GameSimTest, ScriptedServerGreetsAndAnswers) {
  const auto script = folders().root() / "server.lua";
  // The script greets on connect, raises for main kind 9, and answers the rest with the sub kind
  // raised by one and '!' appended.
  test::WriteFile(script,
                  "function on_connect() send(2, 1, 'hi') end\n"
                  "function on_command(main, sub, payload)\n"
                  "  if main == 9 then error('no such command') end\n"
                  "  send(main, sub + 1, payload .. '!')\n"
                  "end\n");
  test::GameSimProcess sim({"--port", "0", "--once", "--script", script.string()});
  ASSERT_NE(sim.port(), 0);
  std::vector<std::pair<int, std::string>> got;
  OrvNetwork::onCommand = [&](double main, double sub, Packet& p) {
    const auto bytes = p.ReadBytes(p.Length());
    got.push_back({static_cast<int>(main) * 256 + static_cast<int>(sub), std::string(bytes.begin(), bytes.end())});
  };
  OrvNetwork::Connect("127.0.0.1", sim.port());
  // The greeting comes without the client having sent anything, so it also confirms that
  // on_connect ran.
  ASSERT_TRUE(test::WaitFor([&] { return got.size() == 1; }, [&] { runFrames(1); }));
  EXPECT_EQ(got[0], (std::pair<int, std::string>{2 * 256 + 1, "hi"}));

  Packet p;
  p.WriteBytes(std::vector<uint8_t>{'a', 'b'}, 0, 2);
  // A null packet sends a command without payload.
  OrvNetwork::SendPacket(9, 0, nullptr);  // the script raises: logged, the server goes on
  OrvNetwork::SendPacket(4, 1, p);
  ASSERT_TRUE(test::WaitFor([&] { return got.size() == 2; }, [&] { runFrames(1); }));
  // This answer can come only if the server outlived the script error just before it: sub 1 became
  // 2 and "ab" became "ab!".
  EXPECT_EQ(got[1], (std::pair<int, std::string>{4 * 256 + 2, "ab!"}));
  EXPECT_TRUE(sim.WaitLine("script error 1 in on_command"));
  EXPECT_TRUE(sim.WaitLine("no such command"));
  OrvNetwork::Reset();
  EXPECT_EQ(sim.Wait(), 0);
  OrvNetwork::onCommand = nullptr;
}

TEST(GameSim, ABrokenScriptIsReportedAtStart) {
  test::TempDir dir;
  test::WriteFile(dir / "bad.lua", "function on_connect(\n");
  std::string out;
  // The unclosed parenthesis is a syntax error, so the tool must exit by itself with a failing
  // status; no --once or client is there to end it otherwise. 2>&1 brings error output into the
  // captured text, where the script's name is looked for.
  const int status = test::RunCommand(std::string(ORV_TOOLS_EXE) + " gamesim --port 0 --script " +
                                          (dir / "bad.lua").string() + " 2>&1",
                                      &out);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("bad.lua"), std::string::npos) << out;
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The simulator's HTTP side: voice uploads stored and served back.
class GameSimHttpTest : public test::EngineTest {};

TEST_F(GameSimHttpTest, StoresAVoiceUploadServesItBackAndRefusesBadForms) {
  test::TempDir uploads;
  test::GameSimProcess sim({"--port", "0", "--http-port", "0", "--upload-dir", uploads.str()});
  ASSERT_TRUE(sim.WaitLine("gamesim http listening on 127.0.0.1:"));
  int httpPort = 0;
  // The system chose the HTTP port, so it is taken from the line the simulator prints: the digits
  // after the last colon. rfind with position 0 works as a starts-with test.
  for (const auto& l : sim.Lines())
    if (l.rfind("gamesim http listening on 127.0.0.1:", 0) == 0) httpPort = std::stoi(l.substr(l.rfind(':') + 1));
  ASSERT_GT(httpPort, 0);
  // The doubled slash is part of the path the client is given; uploads nevertheless land under TW/
  // in the upload folder.
  const std::string base = "http://127.0.0.1:" + std::to_string(httpPort) + "/QDX//TW/";
  OrvAudio::SetUpLoadFtp_Voice(base);
  OrvAudio::SetDwonLoadFtp_Voice(base);
  engine::AudioMixer::Get().SetManualRender(true);

  auto clip = engine::AudioClip::Create("rec", 4000, 1, 8000);
  std::vector<float> tone(4000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(i * 0.2));
  clip->SetData(tone, 0);
  // -1 stands for "callback not run yet"; the wait below ends once a count of 0 or more arrives.
  int32_t gotCount = -1;
  lua::Callback done(lua::Callback::Native([&](const lua::Args& a) { gotCount = static_cast<int32_t>(a.at(0).asInt()); }));
  ASSERT_TRUE(OrvAudio::UploadVoice("1", "42", "msg-1.spx", clip, done, {}));
  ASSERT_TRUE(pump([&] { return gotCount >= 0; }));
  // 9 is the answer for an accepted upload, the same one the photo scripts give below.
  EXPECT_TRUE(sim.WaitLine("voice upload 9 msg-1.spx"));
  EXPECT_TRUE(std::filesystem::exists(uploads.path() / "TW/Voice/msg-1.spx"));

  // The count the upload reported goes back into the download, and the clip must return with its
  // original 4000 samples.
  OrvAudio::DownloadVoice("1", "42", "msg-1.spx", gotCount);
  // The download runs over several frames; its sound appearing in the table is the sign that it
  // has finished.
  ASSERT_TRUE(pump([] { return !OrvAudio::soundTable[OrvAudio::VoiceId].empty(); }));
  EXPECT_EQ((*OrvAudio::soundTable[OrvAudio::VoiceId].begin())->audioSource->clip()->samples(), 4000);

  struct Case {
    std::string token, fileName, answer;
  };
  // The first case has a good file name and a wrong token, the others the right token and a bad
  // name, so answers 2 and 4 each have one cause.
  for (const Case& c : {Case{"wrong", "a.spx", "2"}, Case{OrvAudio::token(), "../a.spx", "4"},
                        Case{OrvAudio::token(), ".hidden", "4"}}) {
    engine::MultipartForm form;
    form.AddField("verificationToken", c.token);
    form.AddBinaryData("fileUpload", {1, 2, 3}, c.fileName);
    auto r = engine::WebRequest::Post(base + "Voice/microphone.php", form);
    // A refused form is still a successful request: the verdict is in the body text, not in the
    // result of SendBlocking.
    ASSERT_TRUE(r->SendBlocking());
    EXPECT_EQ(r->text(), c.answer) << c.fileName;
  }
  // Seen from TW/Voice, "../a.spx" would land exactly here, so this shows that the refused file
  // was not written one folder up.
  EXPECT_FALSE(std::filesystem::exists(uploads.path() / "TW/a.spx"));

  // Photos: an upload is stored under its key and served back; a key part that is no plain name is refused.
  auto photo = [&](const std::string& script, const std::string& kind) {
    // The form carries the same fields for upload and delete; only the script name and the photo
    // kind vary.
    engine::MultipartForm form;
    form.AddField("verificationToken", OrvAudio::token());
    form.AddField("photoKind", kind);
    form.AddField("serverID", "5");
    form.AddField("playerID", "42");
    form.AddField("ver", "3");
    form.AddBinaryData("fileUpload", {0xFF, 0xD8, 0xFF, 0xD9}, "MyHeadShot.jpg", "image/jpg");
    auto r = engine::WebRequest::Post(base + "BigHead/AvatarUpLoad/" + script, form);
    EXPECT_TRUE(r->SendBlocking());
    return r->text();
  };
  EXPECT_EQ(photo("PlayerAvatar.php", "1"), "9");
  // The stored name joins kind, server, player and version with double underscores: 1, 5, 42 and 3
  // give 1__5__42__3.jpg. The uploaded name MyHeadShot.jpg plays no part.
  auto got = engine::WebRequest::Get(base + "BigHead/Avatar/1__5__42__3.jpg");
  ASSERT_TRUE(got->SendBlocking());
  EXPECT_EQ(got->data().size(), 4u);
  // The photo kind becomes part of a file name, so a value with a path in it is refused.
  EXPECT_EQ(photo("PlayerAvatar.php", "../x"), "4");
  EXPECT_EQ(photo("delete.php", "1"), "9");
  EXPECT_FALSE(std::filesystem::exists(uploads.path() / "TW/BigHead/Avatar/1__5__42__3.jpg"));

  // The sign-in stand-in: back only to a loopback listener, with the state; the code buys the token; the graph
  // answers only that token.
  const std::string http = "http://127.0.0.1:" + std::to_string(httpPort);
  struct Answer {
    long status = 0;
    std::string location, body;
  };
  // A null post makes this a GET and a null bearer leaves out the header. If the transfer fails,
  // status stays 0, which matches none of the expected codes.
  auto call = [](const std::string& url, const char* post, const char* bearer) {
    Answer a;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    if (post) curl_easy_setopt(c, CURLOPT_POSTFIELDS, post);
    curl_slist* headers = nullptr;
    if (bearer) headers = curl_slist_append(headers, (std::string("Authorization: Bearer ") + bearer).c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // curl_easy_setopt is variadic and cannot convert a lambda, so the unary plus turns it into a
    // plain function pointer. Returning less than n * m would make curl abort the transfer.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t n, size_t m, void* out) {
      static_cast<std::string*>(out)->append(p, n * m);
      return n * m;
    });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
    if (curl_easy_perform(c) == CURLE_OK) {
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
      char* loc = nullptr;
      // curl does not follow redirects by default, so it reports the address it would have gone
      // to. The string belongs to the handle and has to be copied before cleanup.
      curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &loc);
      if (loc) a.location = loc;
    }
    // curl uses the header list without copying it, so it may be freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return a;
  };
  Answer page = call(http + "/dialog/oauth?client_id=1&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcallback&state=s%20t"
                            "&code_challenge=c&code_challenge_method=S256", nullptr, nullptr);
  EXPECT_EQ(page.status, 302);
  // The state comes back with its space still encoded as %20, next to the code that the token
  // request below hands in.
  EXPECT_EQ(page.location, "http://127.0.0.1:5/callback?code=gamesim-code&state=s%20t");
  // Each request breaks one condition: a redirect to a host that is not loopback, no state, no
  // code challenge. All get 400 instead of a redirect.
  for (const char* bad : {"/dialog/oauth?redirect_uri=https%3A%2F%2Fexample.com%2F&state=s&code_challenge=c",
                          "/dialog/oauth?redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2F&code_challenge=c",
                          "/dialog/oauth?redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2F&state=s"})
    EXPECT_EQ(call(http + bad, nullptr, nullptr).status, 400) << bad;
  Answer token = call(http + "/oauth/access_token", "code=gamesim-code&code_verifier=v", nullptr);
  EXPECT_NE(token.body.find("\"access_token\":\"gamesim-token\""), std::string::npos) << token.body;
  EXPECT_EQ(call(http + "/oauth/access_token", "code=other&code_verifier=v", nullptr).status, 400);
  EXPECT_EQ(call(http + "/me", nullptr, "gamesim-token").status, 200);
  EXPECT_EQ(call(http + "/me/friends", nullptr, "nope").status, 401);
}

// The settings' two tokens: photos go with photo.token, voice messages with
// voice.token, as the client sends them.
TEST_F(GameSimHttpTest, TakesPhotosWithThePhotoTokenAndVoiceWithTheVoiceToken) {
  test::TempDir dir;
  // The two tokens differ, so a script that checked against the wrong one would be noticed.
  test::WriteFile(dir.path() / "settings.json", R"({"voice": {"token": "v-token"}, "photo": {"token": "p-token"}})");
  test::GameSimProcess sim({"--port", "0", "--http-port", "0", "--upload-dir", dir.str(), "--settings",
                            (dir.path() / "settings.json").string()});
  ASSERT_TRUE(sim.WaitLine("gamesim http listening on 127.0.0.1:"));
  int httpPort = 0;
  for (const auto& l : sim.Lines())
    if (l.rfind("gamesim http listening on 127.0.0.1:", 0) == 0) httpPort = std::stoi(l.substr(l.rfind(':') + 1));
  const std::string base = "http://127.0.0.1:" + std::to_string(httpPort) + "/QDX//TW/";
  // Photo forms carry the four key fields, all "1"; voice forms carry only the token and the file.
  auto post = [&](const std::string& script, const std::string& token, bool photo) {
    engine::MultipartForm form;
    form.AddField("verificationToken", token);
    for (const char* f : {"photoKind", "serverID", "playerID", "ver"})
      if (photo) form.AddField(f, "1");
    form.AddBinaryData("fileUpload", {0xFF, 0xD8, 0xFF, 0xD9}, photo ? "MyHeadShot.jpg" : "a.spx");
    auto r = engine::WebRequest::Post(base + script, form);
    EXPECT_TRUE(r->SendBlocking());
    return r->text();
  };
  EXPECT_EQ(post("BigHead/AvatarUpLoad/PlayerAvatar.php", "p-token", true), "9");
  // The token is valid for voice but not here, so the answer is 2, as for a token that is simply
  // wrong. The last check does the same the other way round.
  EXPECT_EQ(post("BigHead/AvatarUpLoad/PlayerAvatar.php", "v-token", true), "2");
  EXPECT_EQ(post("BigHead/AvatarUpLoad/delete.php", "p-token", true), "9");
  EXPECT_EQ(post("Voice/microphone.php", "v-token", false), "9");
  EXPECT_EQ(post("Voice/microphone.php", "p-token", false), "2");
}

}  // namespace
}  // namespace orv
