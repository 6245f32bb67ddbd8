// SPDX-License-Identifier: MIT
// PhotoEditor: shrinking and JPEG encoding (checked with libjpeg's djpeg),
// safe keys, upload / delete / downloads against the harness's HTTPS
// server, and the script face.
#include "client/platform/PhotoEditor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/core/Settings.h"
#include "client/scripting/Lua.h"
#include "client/scripting/LuaHelper.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

using namespace orv;
using engine::LogLevel;
using engine::Texture;
namespace fs = std::filesystem;

namespace {

// A w x h picture: red grows to the right, green upwards.
std::shared_ptr<Texture> Gradient(int w, int h) {
  // Row 0 is the bottom of the picture, which is why green, growing with y, ends up high at the
  // top.
  auto t = Texture::Create(w, h, "g");
  auto px = t->pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Four bytes per pixel, row after row. The cast makes the whole index calculation run in
      // `size_t`.
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // Dividing by w - 1 lets the last column reach 255; for w = 1024, x = 512 gives 127. Both
      // sides must be at least 2, as a side of 1 would divide by zero.
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = 40;
      p[3] = 255;
    }
  // The pixels were written straight into the buffer, so the texture is told that they changed.
  t->MarkAllDirty();
  return t;
}

std::string Jpeg(int w, int h) {
  // The sample files come from the client's own encoder, which the first test below checks against
  // djpeg.
  auto b = PhotoEditor::EncodeJpeg(*Gradient(w, h));
  return std::string(b.begin(), b.end());
}

class PhotoPictureTest : public test::EngineTest {};

TEST_F(PhotoPictureTest, AWidePhotoShrinksTo512AndItsJpegOpensInDjpeg) {
  // Both sides become 512, so a 4:3 picture is squeezed to a square and its proportions are not
  // kept.
  auto small = PhotoEditor::Shrink(*Gradient(1024, 768), PhotoEditor::TextureSize);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width(), 512);
  EXPECT_EQ(small->height(), 512);
  // Bilinear: the middle of a linear ramp stays in the middle, edges keep their ends.
  EXPECT_NEAR(small->GetPixel(256, 256).r * 255, 127, 2);
  // The allowance is there because a corner pixel may be blended with its neighbours.
  EXPECT_NEAR(small->GetPixel(0, 0).r * 255, 0, 1);
  EXPECT_NEAR(small->GetPixel(511, 511).g * 255, 254, 2);
  EXPECT_NEAR(small->GetPixel(0, 0).a, 1.0, 1e-6);

  const auto jpeg = PhotoEditor::EncodeJpeg(*small);
  ASSERT_GT(jpeg.size(), 100u);
  test::TempDir dir;
  const std::string file = (dir.path() / "p.jpg").string();
  test::WriteFile(file, std::string(jpeg.begin(), jpeg.end()));
  std::string out;
  // djpeg must be installed where the tests run. It is a decoder independent of the client, so an
  // error shared by the client's own encoder and decoder would still show.
  ASSERT_EQ(test::RunCommand("djpeg -pnm '" + file + "' > '" + file + ".ppm'", &out), 0) << out;
  const std::string ppm = test::ReadFile(file + ".ppm");
  // A binary PPM starts with its type, size and highest value, followed directly by three bytes
  // per pixel.
  EXPECT_EQ(ppm.rfind("P6\n512 512\n255\n", 0), 0u) << ppm.substr(0, 20);
  // The file's top row is the picture's top: green high, red ramping up.
  const size_t data = std::string("P6\n512 512\n255\n").size();
  // The header is 15 bytes long, so the last pixel of the first row starts at 15 + 511 * 3 = 1548,
  // with red there and green at 1549. JPEG is lossy, hence a bound of 230 and not 255. High green
  // in the first row shows that the rows are turned over on encoding, since the texture starts at
  // the bottom.
  const auto topRight = static_cast<uint8_t>(ppm[data + 511 * 3]);
  const auto topRightG = static_cast<uint8_t>(ppm[data + 511 * 3 + 1]);
  EXPECT_GT(topRight, 230);
  EXPECT_GT(topRightG, 230);
  // And it decodes back through the photo path.
  auto back = PhotoEditor::DecodePhoto(jpeg, "back");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 512);
}

TEST_F(PhotoPictureTest, BytesThatAreNoWholePictureGiveNoPictureAndALogLine) {
  const std::string good = Jpeg(16, 16);
  struct Case {
    std::string bytes;
    const char* line;
  };
  // Half a file still has a valid beginning and is reported as truncated, unlike bytes that do not
  // form a picture. The last case has the proper start and end markers with nonsense between them,
  // so the markers alone must not be enough.
  for (const Case& c : {Case{"<html>404</html>", "not a picture"}, Case{good.substr(0, good.size() / 2), "truncated"},
                        Case{"", "not a picture"}, Case{"\xFF\xD8garbage\xFF\xD9", "not a picture"}}) {
    const std::vector<uint8_t> b(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(PhotoEditor::DecodePhoto(b, "k"), nullptr) << c.line;
    EXPECT_TRUE(log().Contains(LogLevel::Error, c.line)) << c.line;
  }
}

TEST_F(PhotoPictureTest, KeysFromTheServerStayOneFileNameInTheTemporaryFolder) {
  EXPECT_EQ(PhotoEditor::getKey("1", "2", "3", "4"), "1__2__3__4");
  EXPECT_EQ(PhotoEditor::SafeKey("1__2__3__4"), "1__2__3__4");
  // Each dot becomes %2E and each slash %2F, while letters, digits and underscores stay. An
  // ordinary key from `getKey` therefore keeps its form, as in the line above.
  EXPECT_EQ(PhotoEditor::SafeKey("../../etc/x"), "%2E%2E%2F%2E%2E%2Fetc%2Fx");
  for (const std::string key : {"..", "a/../../b", "/abs", "x?y#z", "a\\b"}) {
    const fs::path f = PhotoEditor::TempFile(key);
    // An equal parent folder means that the key neither climbed out of the folder nor opened a new
    // one below it.
    EXPECT_EQ(f.parent_path(), fs::path(folders().persistent() / "temp")) << key;
    EXPECT_EQ(f.filename().string().find('/'), std::string::npos);
  }
}

// Against the harness's HTTPS server, with the client's script host (for UI.*).
class PhotoServerTest : public test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    server_ = test::HttpTestServer::StartTrusted(certDir_.path(), certs_);
    // Time-outs count frame time, which runs ahead of real time in tests: keep them far off.
    PhotoEditor::CreateObject(server_->origin() + "/up", server_->origin() + "/down", 300.0f, true);
    // The two script functions record what the client reports, with a prefix for the kind of task:
    // an upload answered with 9 becomes 'up9', a deletion answered with 12 'del12'. `Run` gives
    // back the error text, so an empty one means the script ran.
    ASSERT_EQ(Run("UI = UI or {}; UI.results = {}; "
                  "function UI.UpdateUIPhoto(r) table.insert(UI.results, 'up' .. r) end; "
                  "function UI.DeleteResult(r) table.insert(UI.results, 'del' .. r) end"),
              "");
  }
  // Counts the reports so far by asking the script. A failed call gives -1, which matches none of
  // the counts the tests wait for.
  int Results() {
    Lua::DoString("Probe = Probe or {}; function Probe.n() return #UI.results end");
    auto r = Lua::LazyDoFunction("Probe", "n", {});
    return r && !r->empty() ? static_cast<int>((*r)[0].asNumber()) : -1;
  }
  // Puts a picture where `UploadImage` looks for the player's own photo.
  void WriteHeadshot(int w, int h) {
    test::WriteFile(folders().persistent() / "headshot" / PhotoEditor::HeadshotPic, Jpeg(w, h));
  }
  test::TempDir certDir_;
  test::TestCertificates certs_;
  std::unique_ptr<test::HttpTestServer> server_;
};

TEST_F(PhotoServerTest, UploadSendsTheShrunkJpegAndA9ClearsTheKeysCacheAndFile) {
  EXPECT_TRUE(LuaHelper::CheckDefine("CustomizedHeadshot"));
  WriteHeadshot(800, 600);
  const std::string key = PhotoEditor::getKey("1", "5", "42", "3");
  auto cached = Texture::Create(4, 4);
  // `cached` keeps the texture alive until the test ends, so the later count of 0 means that the
  // entry itself was removed.
  PhotoEditor::tempTexture[key] = cached;
  // The content does not matter; the test asks only whether the file is still there.
  test::WriteFile(PhotoEditor::TempFile(key), "old");
  // The answer is longer than its code: of "9ok", the script and `aRes` must get just "9".
  server_->SetFile("/up/AvatarUpLoad/PlayerAvatar.php", "9ok");

  EXPECT_EQ(PhotoEditor::UploadImage("1", "5", "42", "3"), 0);  // the previous result (none yet)
  ASSERT_TRUE(pump([&] { return Results() == 1; }));
  EXPECT_TRUE(Eval("UI.results[1] == 'up9'"));
  EXPECT_EQ(PhotoEditor::aRes, "9");
  EXPECT_FALSE(PhotoEditor::tempTexture.count(key));
  EXPECT_FALSE(fs::exists(PhotoEditor::TempFile(key)));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "上傳照片成功"));

  const auto q = server_->Requests().front();
  EXPECT_EQ(q.method, "POST");
  EXPECT_EQ(q.query.rfind("timestamp=", 0), 0u);
  // The four arguments reach the form in order as photoKind, serverID, playerID and ver. Each
  // pattern includes the line end after the value, so a longer value would not match.
  for (const char* part : {"name=\"verificationToken\"\r\n\r\norvvoice1\r\n", "name=\"photoKind\"\r\n\r\n1\r\n",
                           "name=\"serverID\"\r\n\r\n5\r\n", "name=\"playerID\"\r\n\r\n42\r\n",
                           "name=\"ver\"\r\n\r\n3\r\n",
                           "name=\"fileUpload\"; filename=\"MyHeadShot.jpg\"\r\nContent-Type: image/jpg"})
    EXPECT_NE(q.body.find(part), std::string::npos) << part;
  // The uploaded JPEG is the 512 x 512 shrink.
  const auto at = q.body.find("\xFF\xD8");
  ASSERT_NE(at, std::string::npos);
  // Cuts the picture out of the multipart body, from the JPEG start marker to the last end marker;
  // the + 2 keeps the two bytes of that marker. The source was 800 x 600, so a width and height of
  // 512 show that the shrunk picture was sent.
  const std::string jpeg = q.body.substr(at, q.body.rfind("\xFF\xD9") + 2 - at);
  auto pic = PhotoEditor::DecodePhoto(std::vector<uint8_t>(jpeg.begin(), jpeg.end()), "sent");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width(), 512);
  EXPECT_EQ(pic->height(), 512);
  // The form carries this value, but the log must not.
  EXPECT_FALSE(log().Contains(LogLevel::Log, "orvvoice1"));
}

TEST_F(PhotoServerTest, UploadTimeOutAndBadAnswersReport7OrTheServersCode) {
  WriteHeadshot(64, 64);
  const std::string php = "/up/AvatarUpLoad/PlayerAvatar.php";
  // The server takes the request and keeps back its answer, so the client's own time limit has to
  // end the upload.
  server_->Hold(php);
  // Lowered for this one upload and raised again below, because frame time could otherwise run
  // past 0.3 before an ordinary answer arrives.
  PhotoEditor::MAXWAITINGTIME = 0.3f;
  PhotoEditor::UploadImage("1", "5", "42", "3");
  ASSERT_TRUE(pump([&] { return Results() == 1; }));
  EXPECT_TRUE(Eval("UI.results[1] == 'up7'"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "UploadJPG timerout"));
  server_->Release(php);
  PhotoEditor::MAXWAITINGTIME = 300;

  // A refusal code from the server is passed on; an HTTP error is 7.
  server_->SetFile(php, "3");
  PhotoEditor::UploadImage("1", "5", "42", "3");
  ASSERT_TRUE(pump([&] { return Results() == 2; }));
  EXPECT_TRUE(Eval("UI.results[2] == 'up3'"));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "上傳照片失敗  回傳碼:3"));
  test::HttpTestServer::Fault f;
  f.status = 500;
  server_->SetFault(php, f);
  // The return value is the result of the upload before, here the 3, while the failure of this one
  // arrives later through the script as 7.
  EXPECT_EQ(PhotoEditor::UploadImage("1", "5", "42", "3"), 3);
  ASSERT_TRUE(pump([&] { return Results() == 3; }));
  EXPECT_TRUE(Eval("UI.results[3] == 'up7'"));

  // An empty answer ends the task without a word to the script.
  server_->ClearFault(php);
  server_->SetFile(php, "");
  // The earlier uploads may have logged this line too, so the test waits for the count to grow and
  // not merely for the line to be present.
  const int before = log().Count(LogLevel::Log, "finish UploadJPG");
  PhotoEditor::UploadImage("1", "5", "42", "3");
  ASSERT_TRUE(pump([&] { return log().Count(LogLevel::Log, "finish UploadJPG") > before; }));
  // A few more frames give a late report the chance to show up before the count is checked.
  runFrames(3);
  EXPECT_EQ(Results(), 3);

  // A picture that cannot be loaded never reaches the server.
  test::WriteFile(folders().persistent() / "headshot" / PhotoEditor::HeadshotPic, "not a jpeg");
  // The uploads above have already reached this address, so the count is compared with its value
  // from before the call.
  const int requests = server_->RequestCount(php);
  PhotoEditor::UploadImage("1", "5", "42", "3");
  runFrames(5);
  EXPECT_EQ(server_->RequestCount(php), requests);
}

TEST_F(PhotoServerTest, DeleteForgetsTheKeyAndReportsTheWholeAnswer) {
  const std::string key = PhotoEditor::getKey("1", "5", "42", "3");
  test::WriteFile(PhotoEditor::TempFile(key), Jpeg(8, 8));
  // Two digits tell this apart from an upload, which passes on only the first character: here the
  // script must get all of "12".
  server_->SetFile("/up/AvatarUpLoad/delete.php", "12");
  PhotoEditor::DeletePhoto("1", "5", "42", "3");
  ASSERT_TRUE(pump([&] { return Results() == 1; }));
  EXPECT_TRUE(Eval("UI.results[1] == 'del12'"));
  EXPECT_FALSE(fs::exists(PhotoEditor::TempFile(key)));
  EXPECT_NE(server_->Requests().front().body.find("name=\"ver\"\r\n\r\n3\r\n"), std::string::npos);
}

TEST_F(PhotoServerTest, SceneObjectsShareOneDownloadAndTheFileServesTheNextTime) {
  const std::string key = PhotoEditor::getKey("1", "5", "42", "3");
  const std::string path = "/down/Avatar/" + key + ".jpg";
  server_->SetFile(path, Jpeg(600, 600));
  // Holding the answer keeps the first download open while the second request is made, which is
  // the situation where the two must share.
  server_->Hold(path);
  auto* a = engine::GameObject::Create("a");
  auto* b = engine::GameObject::Create("b");
  std::vector<std::tuple<int, engine::GameObject*, std::shared_ptr<Texture>, std::string>> got;
  auto cb = [&](int32_t sex, engine::GameObject* item, std::shared_ptr<Texture> t, const std::string& confirm) {
    got.emplace_back(sex, item, t, confirm);
  };
  PhotoEditor::loadGameObjectTexture("1", "5", "42", 1, "3", a, cb, "first", false);
  // This request joins the running download. Its object is served, but through the first request's
  // callback and with that request's sex and confirm text, so its own callback fails the test if
  // it runs.
  PhotoEditor::loadGameObjectTexture("1", "5", "42", 2, "3", b, [](auto...) { FAIL() << "not the first callback"; },
                                     "second", false);
  ASSERT_TRUE(test::HttpTestServer::WaitFor([&] { return server_->WaitingCount(path) == 1; }));
  server_->Release(path);
  ASSERT_TRUE(pump([&] { return got.size() == 2; }));
  EXPECT_EQ(server_->RequestCount(path), 1);
  // The objects are served in the order in which they asked.
  EXPECT_EQ(std::get<1>(got[0]), a);
  EXPECT_EQ(std::get<1>(got[1]), b);
  for (auto& g : got) {
    EXPECT_EQ(std::get<0>(g), 1);  // the first request's aSex
    EXPECT_EQ(std::get<3>(g), "first");
    ASSERT_TRUE(std::get<2>(g));
    EXPECT_EQ(std::get<2>(g)->width(), 512);  // shrunk on the way into the cache
  }
  EXPECT_TRUE(fs::exists(PhotoEditor::TempFile(key)));

  // Once nobody holds the picture, the next request reads the temporary file.
  got.clear();
  // `got` was emptied first because its entries hold the texture as well. With both cleared, the
  // picture has to come from the file.
  PhotoEditor::tempTexture.clear();
  PhotoEditor::loadTexture("1", "5", "42", "3", [&](std::shared_ptr<Texture> t) { got.emplace_back(0, nullptr, t, ""); },
                           false);
  ASSERT_TRUE(pump([&] { return got.size() == 1; }));
  EXPECT_TRUE(std::get<2>(got[0]));
  // Still one request, so the server was not asked for this picture.
  EXPECT_EQ(server_->RequestCount(path), 1);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Load localHeadshot  = "));
  // Forced: from the server again.
  PhotoEditor::tempTexture.clear();
  // The file is still there, but the last argument makes the client pass it over, and the request
  // count rises to 2.
  PhotoEditor::loadTexture("1", "5", "42", "3", [&](std::shared_ptr<Texture> t) { got.emplace_back(0, nullptr, t, ""); },
                           true);
  ASSERT_TRUE(pump([&] { return got.size() == 2; }));
  EXPECT_EQ(server_->RequestCount(path), 2);
}

TEST_F(PhotoServerTest, ASecondSingleLoadTakesTheCallbackOverAndBadDownloadsGiveNoPicture) {
  const std::string path = "/down/Avatar/1__5__42__3.jpg";
  server_->SetFile(path, Jpeg(32, 32));
  server_->Hold(path);
  int first = 0, second = 0;
  PhotoEditor::loadTexture("1", "5", "42", "3", [&](auto) { ++first; }, false);
  // A picture adds 1 and a missing one 100, so a final value of 1 means exactly one answer, and
  // that with a picture.
  PhotoEditor::loadTexture("1", "5", "42", "3", [&](auto t) { second += t ? 1 : 100; }, false);
  // Unlike the scene objects above, two single loads each send a request of their own.
  ASSERT_TRUE(test::HttpTestServer::WaitFor([&] { return server_->WaitingCount(path) == 2; }));
  server_->Release(path);
  ASSERT_TRUE(pump([&] { return second > 0; }));
  // Both answers have been released; the extra frames would reveal a late call of the first
  // callback or a second call of the other.
  runFrames(5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // Not a picture, a truncated body: no picture, and the key is marked as having none.
  struct Case {
    const char* ver;
    test::HttpTestServer::Fault fault;
  };
  test::HttpTestServer::Fault html;
  html.body = "<html>no</html>";
  test::HttpTestServer::Fault cut;
  // The body stops after 20 bytes, far short of a whole JPEG.
  cut.truncateAfter = 20;
  // Each case has its own version and so its own key, which keeps the mark left by one from
  // affecting the other.
  for (const Case& c : {Case{"4", html}, Case{"5", cut}}) {
    const std::string p = std::string("/down/Avatar/1__5__42__") + c.ver + ".jpg";
    server_->SetFile(p, Jpeg(32, 32));
    server_->SetFault(p, c.fault);
    bool answered = false;
    // Starts out as a real texture, so the null found below must have come from the callback.
    std::shared_ptr<Texture> pic = Texture::Create(1, 1);
    PhotoEditor::loadGameObjectTexture("1", "5", "42", 0, c.ver, nullptr,
                                       [&](int32_t, engine::GameObject*, std::shared_ptr<Texture> t, const std::string&) {
                                         answered = true;
                                         pic = t;
                                       },
                                       "", false);
    ASSERT_TRUE(pump([&] { return answered; })) << c.ver;
    EXPECT_EQ(pic, nullptr);
    EXPECT_TRUE(PhotoEditor::tempNoPhoto.count(PhotoEditor::getKey("1", "5", "42", c.ver)));
    EXPECT_FALSE(fs::exists(PhotoEditor::TempFile(PhotoEditor::getKey("1", "5", "42", c.ver))));
  }
}

TEST_F(PhotoServerTest, ABlankUploadAddressSwitchesPhotosOff) {
  // Called again on top of the fixture's set-up, replacing the working addresses with blank ones.
  // Spaces alone count as blank.
  PhotoEditor::CreateObject("  ", "", 5.0f, true);
  EXPECT_FALSE(PhotoEditor::HeadShotControler);
  EXPECT_FALSE(LuaHelper::CheckDefine("CustomizedHeadshot"));
  // The default hosts of the settings, the path of the photo server once.
  EXPECT_EQ(PhotoEditor::uploadAddress, "https://127.0.0.1/QDX//TW/BigHead");
  EXPECT_EQ(PhotoEditor::downloadAddress, "https://127.0.0.1/QDX//TW/BigHead");
  int answers = 0;
  // As above, 1 stands for an answer without a picture and 100 for one with it. No frame runs
  // before the sum is checked, so both calls must answer before they return.
  PhotoEditor::loadTexture("1", "5", "42", "3", [&](auto t) { answers += t ? 100 : 1; }, false);
  PhotoEditor::loadGameObjectTexture("1", "5", "42", 0, "3", nullptr, [&](auto, auto, auto t, auto) { answers += t ? 100 : 1; },
                                     "", false);
  EXPECT_EQ(answers, 2);
  // With photos off the failure code comes back directly, not the result of an earlier upload.
  EXPECT_EQ(PhotoEditor::UploadImage("1", "5", "42", "3"), 7);
  runFrames(3);
  // Counts requests to all paths, so neither the loads nor the upload may have gone out.
  EXPECT_EQ(server_->TotalRequests(), 0);
}

TEST_F(PhotoServerTest, ScriptsPickUploadAndLoadPhotos) {
  test::WriteFile(folders().persistent() / "chosen.jpg", Jpeg(40, 30));
  server_->SetFile("/up/AvatarUpLoad/PlayerAvatar.php", "9");
  server_->SetFile("/down/Avatar/1__5__42__3.jpg", Jpeg(20, 20));
  // `PickPath` names the file that `TakePhotoPick` takes as the chosen picture and then uploads.
  // The load with a blank player id must not call back, so its callback raises an error.
  ASSERT_EQ(Run("PhotoEditor.PickPath = '" + (folders().persistent() / "chosen.jpg").string() + "'\n" + R"(
    assert(PhotoEditor.HeadshotPic == 'MyHeadShot.jpg' and PhotoEditor.TextureSize == 512)
    assert(PhotoEditor.getKey('1', '5', '42', '3') == '1__5__42__3')
    PhotoEditor.MAXWAITINGTIME = 300
    PhotoEditor.TakePhotoPick('1', '5', '42', '3')
    Loaded = nil
    PhotoEditor.loadTexture('1', '5', '42', '3', function(t) Loaded = t end, false)
    PhotoEditor.loadTexture('1', '5', '', '3', function(t) error('blank id is not served') end, false)
  )"),
            "");
  // The upload and the download finish independently, so both are awaited.
  ASSERT_TRUE(pump([&] { return Results() == 1 && Eval("Loaded ~= nil"); }));
  // The 20 x 20 picture keeps its width: 512 is an upper limit, and smaller photos are not
  // enlarged.
  EXPECT_TRUE(Eval("UI.results[1] == 'up9' and Loaded.width == 20 and PhotoEditor.aRes == '9'"));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "android picked chosen.jpg"));
  EXPECT_EQ(Run("PhotoEditor.ClearPhoto(); PhotoEditor.DeleteTemp(-1, 1)"), "");
  // After the two calls the whole folder is gone, not just the files in it.
  EXPECT_FALSE(fs::exists(folders().persistent() / "temp"));
}

}  // namespace
