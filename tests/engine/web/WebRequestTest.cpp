// SPDX-License-Identifier: MIT
// Web requests against the in-process test server: the multi interface pumped
// by the frame loop, the three download handlers, multipart POST, file://,
// faults (status, truncation, stall), abort, the blocking form and TLS with
// the certificate checks on.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

using orv::engine::MultipartForm;
using orv::engine::Routine;
using orv::engine::WebRequest;
using orv::test::HttpTestServer;

namespace {

// Most tests here follow one path: give the server a file and perhaps a fault, send a request, run
// frames until it ends, then check both the request and what the server recorded. A sent request
// reports nothing new until a frame runs, so a test that waits without calling runFrames would
// wait in vain. SendBlocking needs no frames.
class WebRequestTest : public orv::test::EngineTest {
 protected:
  // Runs frames (real time passing too, the transfer is real) until the request is done.
  bool pumpUntilDone(const std::shared_ptr<WebRequest>& r, double seconds = 20.0) {
    // The steady clock keeps the deadline right if the system time is changed during a run. On
    // timeout the result is false and the request is left as it is, so callers assert on the
    // result before they read anything from it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!r->isDone()) {
      if (std::chrono::steady_clock::now() > until) return false;
      runFrames(1);
      // The pause gives the transfer real time to advance; without it the loop would burn through
      // frames while the bytes are still on their way.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // googletest builds a new fixture for each test, so files, faults and the request log start
  // afresh. The exact request counts below rely on that.
  HttpTestServer server;
};

// Encodes a PNG of one colour in memory. The colour is packed as 0xRRGGBBAA: 0x11223344 gives red
// 0x11, green 0x22, blue 0x33 and alpha 0x44.
std::string Png(int w, int h, uint32_t rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
  // SDL_RWFromMem writes into fixed memory and cannot grow it, so 64 KiB is the upper limit for
  // the encoded image. The string is cut to the real length afterwards.
  std::string out(1 << 16, '\0');
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  // The last argument 0 keeps the stream open, because its position is read next as the encoded
  // length.
  IMG_SavePNG_RW(s, rw, 0);
  out.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

TEST_F(WebRequestTest, GetIsPumpedByTheFrameLoopAndResumesAWaitingRoutine) {
  server.SetFile("/a.txt", "hello world");
  std::shared_ptr<WebRequest> seen;
  int resumedInFrame = -1;
  // The lambda captures nothing on purpose: the closure is a temporary that is gone after this
  // statement, while the coroutine lives on. The address is copied into the coroutine frame, and
  // the two references point to locals of the test that outlive the wait.
  engine().StartCoroutine([](std::string url, std::shared_ptr<WebRequest>& out, int& frame) -> Routine {
    auto r = WebRequest::Get(url);
    co_yield r->Send();
    // Handing the pointer out does two jobs: it tells the loop below that the routine was resumed,
    // and it keeps the request alive after the routine's own pointer is gone.
    out = r;
    frame = orv::engine::Time::frameCount();
  }(server.origin() + "/a.txt?45000.5", seen, resumedInFrame));
  // The count is already 1 before any frame has run, so starting the routine carries it up to its
  // first yield and Send has taken place.
  EXPECT_EQ(WebRequest::runningCount(), 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // pumpUntilDone does not fit here, since the request is created inside the routine. Waiting for
  // the pointer also proves the resumption, not just the end of the transfer.
  while (!seen && std::chrono::steady_clock::now() < until) {
    runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->result(), WebRequest::Result::Success);
  EXPECT_EQ(seen->text(), "hello world");
  EXPECT_EQ(seen->responseCode(), 200);
  EXPECT_EQ(seen->downloadedBytes(), 11);
  EXPECT_EQ(seen->expectedBytes(), 11);
  EXPECT_FLOAT_EQ(seen->progress(), 1.0f);
  EXPECT_EQ(WebRequest::runningCount(), 0);
  ASSERT_EQ(server.Requests().size(), 1u);
  // The file was registered without the query, so the server must split the address at the
  // question mark to find it.
  EXPECT_EQ(server.Requests()[0].query, "45000.5");
}

// The bytes move between frames; what the request reports changes only at
// the frame pump.
TEST_F(WebRequestTest, BytesMoveBetweenFramesAndAreReportedAtThePump) {
  server.SetFile("/a", std::string(3000, 'x'));
  auto r = WebRequest::Get(server.origin() + "/a")->Send();
  // Waits on the server's side without running a frame. That the request arrives at all shows that
  // sending does not depend on the pump.
  ASSERT_TRUE(HttpTestServer::WaitFor([&] { return server.RequestCount("/a") == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the answer is in by now
  EXPECT_FALSE(r->isDone());
  EXPECT_EQ(r->downloadedBytes(), 0);
  EXPECT_EQ(WebRequest::runningCount(), 1);
  // A single frame has to report all 3000 bytes and finish the request; there is no loop here to
  // hide a slower hand-over.
  runFrames(1);
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->result(), WebRequest::Result::Success);
  EXPECT_EQ(r->downloadedBytes(), 3000);
  EXPECT_EQ(r->data().size(), 3000u);
}

TEST_F(WebRequestTest, BytesReceivedGrowWhileTheRequestRuns) {
  const std::string body(4000, 'z');
  server.SetFile("/drip", body);
  HttpTestServer::Fault f;
  f.dripBytes = 1000;
  // With the gate on, each call of Drip lets one piece of 1000 bytes go, so the test sets the pace
  // and not the network.
  f.dripGated = true;
  server.SetFault("/drip", f);
  auto r = WebRequest::Get(server.origin() + "/drip")->Send();
  int64_t last = 0;
  for (int piece = 1; piece <= 3; ++piece) {
    server.Drip("/drip");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r->downloadedBytes() < piece * 1000 && std::chrono::steady_clock::now() < until) {
      runFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Exact equality works because no more than the released pieces can have arrived. Three of the
    // four pieces are released in the loop, so the request must still be running each time.
    EXPECT_EQ(r->downloadedBytes(), piece * 1000);
    EXPECT_GT(r->downloadedBytes(), last);
    last = r->downloadedBytes();
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(r->expectedBytes(), 4000);
    // Progress is bytes received over bytes expected: 1000 / 4000 = 0.25, then 0.5 and 0.75.
    EXPECT_NEAR(r->progress(), piece / 4.0, 1e-6);
  }
  server.Drip("/drip");
  ASSERT_TRUE(pumpUntilDone(r));
  EXPECT_EQ(r->text(), body);
}

TEST_F(WebRequestTest, FailuresAreReportedByKind) {
  server.SetFile("/trunc", std::string(5000, 't'));
  HttpTestServer::Fault trunc;
  // The body breaks off after 100 of 5000 bytes. This must count as a network error, with the 100
  // bytes still reported.
  trunc.truncateAfter = 100;
  server.SetFault("/trunc", trunc);
  server.SetFile("/boom", "oops");
  HttpTestServer::Fault boom;
  boom.status = 500;
  server.SetFault("/boom", boom);

  auto missing = WebRequest::Get(server.origin() + "/nothing")->Send();
  auto truncated = WebRequest::Get(server.origin() + "/trunc")->Send();
  auto failing = WebRequest::Get(server.origin() + "/boom")->Send();
  // Nothing is expected to listen on port 1 of the loopback address, so the connection is refused
  // without leaving the machine.
  auto refused = WebRequest::Get("http://127.0.0.1:1/x")->Send();
  // All four requests are sent before the first wait, so they run side by side and the frames run
  // for one also advance the others.
  for (auto& r : {missing, truncated, failing, refused}) ASSERT_TRUE(pumpUntilDone(r)) << r->url();

  EXPECT_TRUE(missing->isHttpError());
  EXPECT_EQ(missing->responseCode(), 404);
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
  EXPECT_TRUE(failing->isHttpError());
  EXPECT_EQ(failing->error(), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(failing->text(), "oops");  // the error page is kept
  EXPECT_TRUE(truncated->isNetworkError());
  EXPECT_EQ(truncated->downloadedBytes(), 100);
  EXPECT_FALSE(truncated->error().empty());
  EXPECT_TRUE(refused->isNetworkError());
  EXPECT_FALSE(refused->error().empty());
}

TEST_F(WebRequestTest, AbortDropsAStalledTransfer) {
  server.SetFile("/stall", std::string(1000, 's'));
  HttpTestServer::Fault f;
  f.stallAfter = 10;
  server.SetFault("/stall", f);
  auto r = WebRequest::Get(server.origin() + "/stall")->Send();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The server stops after 10 of 1000 bytes, so waiting for the end would run into the timeout.
  // The loop waits for the 10 bytes instead, which puts the abort in the middle of a transfer.
  while (r->downloadedBytes() < 10 && std::chrono::steady_clock::now() < until) {
    runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(r->downloadedBytes(), 10);
  r->Abort();
  // Abort takes effect at once, with no frame in between, and the request leaves the running count
  // in the same step.
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->result(), WebRequest::Result::Aborted);
  EXPECT_TRUE(r->isNetworkError());
  EXPECT_EQ(r->error(), "Request aborted");
  EXPECT_EQ(WebRequest::runningCount(), 0);
  runFrames(2);  // a later pump must not touch it
  EXPECT_EQ(r->result(), WebRequest::Result::Aborted);
}

TEST_F(WebRequestTest, FileAddressesAreRead) {
  orv::test::WriteFile(folders().persistent() / "dir" / "f.txt", "local text");
  auto ok = WebRequest::Get("file://" + (folders().persistent() / "dir" / "f.txt").string())->Send();
  auto missing = WebRequest::Get("file://" + (folders().persistent() / "none.txt").string())->Send();
  ASSERT_TRUE(pumpUntilDone(ok));
  ASSERT_TRUE(pumpUntilDone(missing));
  EXPECT_EQ(ok->result(), WebRequest::Result::Success);
  EXPECT_EQ(ok->text(), "local text");
  // A missing local file has no HTTP status to report, so it counts as a network error and not as
  // an HTTP error.
  EXPECT_TRUE(missing->isNetworkError());
}

TEST_F(WebRequestTest, OtherSchemesAreRefused) {
  auto r = WebRequest::Get("ftp://127.0.0.1/x");
  EXPECT_FALSE(r->SendBlocking());
  EXPECT_TRUE(r->isNetworkError());
}

TEST_F(WebRequestTest, TextureRequestsDecodeToRgba) {
  // Four different channel values make a swapped order or a lost alpha visible.
  server.SetFile("/img.png", Png(3, 2, 0x11223344));
  server.SetFile("/bad.png", "not an image");
  auto good = WebRequest::GetTexture(server.origin() + "/img.png")->Send();
  auto bad = WebRequest::GetTexture(server.origin() + "/bad.png")->Send();
  ASSERT_TRUE(pumpUntilDone(good));
  ASSERT_TRUE(pumpUntilDone(bad));
  ASSERT_EQ(good->result(), WebRequest::Result::Success) << good->error();
  const auto* img = good->texture();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 3);
  EXPECT_EQ(img->height, 2);
  // 3 x 2 pixels of 4 bytes each make 24 bytes, with no padding at the row ends.
  ASSERT_EQ(img->pixels.size(), 24u);
  EXPECT_EQ(img->pixels[0], 0x11);
  EXPECT_EQ(img->pixels[1], 0x22);
  EXPECT_EQ(img->pixels[2], 0x33);
  EXPECT_EQ(img->pixels[3], 0x44);
  // The transfer itself went well; the failure comes from decoding, which has a result kind of its
  // own.
  EXPECT_EQ(bad->result(), WebRequest::Result::DataProcessingError);
  EXPECT_EQ(bad->texture(), nullptr);
  EXPECT_FALSE(bad->error().empty());
}

TEST_F(WebRequestTest, FileRequestsReplaceTheTargetOnlyOnSuccess) {
  const auto target = folders().persistent() / "sub" / "file.bin";
  // The old content must survive the failed download below, so the target has to exist before the
  // first request.
  orv::test::WriteFile(target, "old");
  server.SetFile("/file.bin", "new content");
  auto failing = WebRequest::GetFile(server.origin() + "/missing.bin", target.string())->Send();
  ASSERT_TRUE(pumpUntilDone(failing));
  EXPECT_TRUE(failing->isHttpError());
  EXPECT_EQ(orv::test::ReadFile(target), "old");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));

  auto ok = WebRequest::GetFile(server.origin() + "/file.bin", target.string())->Send();
  ASSERT_TRUE(pumpUntilDone(ok));
  EXPECT_EQ(ok->result(), WebRequest::Result::Success);
  EXPECT_EQ(orv::test::ReadFile(target), "new content");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
  // The body went to the file, so nothing is kept in memory.
  EXPECT_TRUE(ok->data().empty());
}

TEST_F(WebRequestTest, MultipartPostSendsTextAndFileFields) {
  server.SetFile("/upload", "stored");
  MultipartForm form;
  form.AddField("user", "42");
  // The zero byte in the middle would cut the data short if any step treated it as a C string.
  form.AddBinaryData("photo", {0x89, 'P', 'N', 'G', 0x00, 0xff}, "me.png", "image/png");
  auto r = WebRequest::Post(server.origin() + "/upload", form)->Send();
  ASSERT_TRUE(pumpUntilDone(r));
  EXPECT_EQ(r->text(), "stored");
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  const auto& q = reqs[0];
  EXPECT_EQ(q.method, "POST");
  EXPECT_NE(q.Header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
  EXPECT_NE(q.body.find("Content-Disposition: form-data; name=\"user\"\r\n\r\n42\r\n"), std::string::npos);
  EXPECT_NE(q.body.find("Content-Disposition: form-data; name=\"photo\"; filename=\"me.png\"\r\n"
                        "Content-Type: image/png\r\n\r\n"),
            std::string::npos);
  // The length 6 is required: without it the string would end at the zero byte and only the first
  // four bytes would be searched for.
  EXPECT_NE(q.body.find(std::string("\x89PNG\x00\xff", 6)), std::string::npos);
}

TEST_F(WebRequestTest, BlockingFormRunsToTheEndOnTheCallingThread) {
  server.SetFile("/b", "blocking");
  auto r = WebRequest::Get(server.origin() + "/b");
  EXPECT_TRUE(r->SendBlocking());
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->text(), "blocking");
  auto missing = WebRequest::Get(server.origin() + "/none");
  // False covers an HTTP error too, and the status can still be read afterwards.
  EXPECT_FALSE(missing->SendBlocking());
  EXPECT_EQ(missing->responseCode(), 404);
}

TEST_F(WebRequestTest, HttpsTrustsOnlyTheConfiguredCa) {
  orv::test::TempDir dir("orv-tls");
  const auto certs = orv::test::TestCertificates::Make(dir.path() / "a");
  const auto other = orv::test::TestCertificates::Make(dir.path() / "b");
  HttpTestServer tls(&certs);
  tls.SetFile("/secure.txt", "secret-free");

  // Not trusted by the system: the request fails.
  auto untrusted = WebRequest::Get(tls.origin() + "/secure.txt");
  // This case must come before any SetExtraCaFile call in the test, because that setting is static
  // and applies to later requests.
  EXPECT_FALSE(untrusted->SendBlocking());
  EXPECT_TRUE(untrusted->isNetworkError());

  // A CA that did not sign the server: still refused.
  WebRequest::SetExtraCaFile(other.caCert.string());
  auto wrongCa = WebRequest::Get(tls.origin() + "/secure.txt")->Send();
  ASSERT_TRUE(pumpUntilDone(wrongCa));
  EXPECT_TRUE(wrongCa->isNetworkError());

  WebRequest::SetExtraCaFile(certs.caCert.string());
  auto trusted = WebRequest::Get(tls.origin() + "/secure.txt")->Send();
  ASSERT_TRUE(pumpUntilDone(trusted));
  EXPECT_EQ(trusted->result(), WebRequest::Result::Success) << trusted->error();
  EXPECT_EQ(trusted->text(), "secret-free");

  WebRequest::SetExtraCaFile("");
}

TEST_F(WebRequestTest, HttpsChecksTheHostName) {
  orv::test::TempDir dir("orv-tls");
  // The certificate names another host, while its CA is made known below. The name is then the one
  // thing left that can make the request fail.
  const auto certs = orv::test::TestCertificates::Make(dir.path(), "DNS:elsewhere.invalid");
  HttpTestServer tls(&certs);
  tls.SetFile("/secure.txt", "x");
  WebRequest::SetExtraCaFile(certs.caCert.string());
  auto r = WebRequest::Get(tls.origin() + "/secure.txt");
  EXPECT_FALSE(r->SendBlocking());
  EXPECT_TRUE(r->isNetworkError());
  // The connection must end during the handshake, before the path or any header is sent.
  EXPECT_EQ(tls.RequestCount("/secure.txt"), 0);
}

}  // namespace
