// SPDX-License-Identifier: MIT
#include "GameSimHttp.h"

#include <httplib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/web/WebRequest.h"

namespace orv::tools {

namespace {
// A plain file name: letters, digits, '.', '-', '_', not starting with '.'.
bool PlainName(const std::string& s) {
  // The dot rule also turns away "..", and as the loop below lets no slash through, an accepted
  // name is a single path component.
  if (s.empty() || s.size() > 128 || s[0] == '.') return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}
}  // namespace

// Picks an HTTPS server when both a certificate and a key are given, else a plain one, and
// registers the built-in routes on it; nothing is bound until Start. Many handlers capture this,
// so the object must outlive the running server, which the destructor stops. Uploads are kept as
// files below uploadDir, while the sign-in handlers keep no state and work with two fixed strings.
GameSimHttp::GameSimHttp(Options options, Line line) : options_(std::move(options)), line_(std::move(line)) {
  if (!options_.certFile.empty() && !options_.keyFile.empty())
    server_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
  else
    server_ = std::make_unique<httplib::Server>();
  if (options_.uploadDir.empty()) {
    // One folder per process, so that two simulators running at once without an uploadDir do not
    // share their uploads.
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / ("orv-gamesim-" + std::to_string(::getpid()));
    options_.uploadDir = dir.string();
  }
  // Paths are matched as written, so the spellings with one and with two slashes after QDX are
  // both registered.
  for (const std::string& prefix : {"/QDX//" + options_.dirNo + "/", "/QDX/" + options_.dirNo + "/"}) {
    server_->Post(prefix + "Voice/microphone.php",
                  [this](const httplib::Request& q, httplib::Response& r) { VoiceUpload(q, r); });
    server_->Get(prefix + "Voice/([^/]+)",
                 [this](const httplib::Request& q, httplib::Response& r) { VoiceDownload(q, r); });
    server_->Post(prefix + "BigHead/AvatarUpLoad/PlayerAvatar.php",
                  [this](const httplib::Request& q, httplib::Response& r) { PhotoUpload(q, r, false); });
    // Upload and delete share a handler, as both check the token and build the key in the same
    // way; the flag tells them apart.
    server_->Post(prefix + "BigHead/AvatarUpLoad/delete.php",
                  [this](const httplib::Request& q, httplib::Response& r) { PhotoUpload(q, r, true); });
    server_->Get(prefix + "BigHead/Avatar/([^/]+)",
                 [this](const httplib::Request& q, httplib::Response& r) { PhotoDownload(q, r); });
  }
  // A push endpoint that knows one device and always has one welcome message.
  server_->Post("/push/register", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("gamesim-device", "text/plain");
  });
  server_->Get("/push/poll", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"messages":[{"id":1,"notification":{"title":"Orv","body":"Welcome back from the game server"}}]})",
                  "application/json");
  });
  for (const char* topic : {"/push/subscribe", "/push/unsubscribe"})
    server_->Post(topic, [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
  // A social sign-in stand-in: the authorisation page approves at once and
  // sends the browser back to the client's loopback listener; the token
  // endpoint and the graph answer for one demo player.
  server_->Get("/dialog/oauth", [](const httplib::Request& q, httplib::Response& r) { Authorize(q, r); });
  server_->Post("/oauth/access_token", [](const httplib::Request& q, httplib::Response& r) { AccessToken(q, r); });
  server_->Get("/me", [](const httplib::Request& q, httplib::Response& r) {
    Graph(q, r, R"({"id":"2001","name":"Newcomer"})");
  });
  server_->Get("/me/friends", [](const httplib::Request& q, httplib::Response& r) {
    Graph(q, r, R"({"data":[{"id":"2002"},{"id":"2003"}]})");
  });
  server_->set_logger([this](const httplib::Request& q, const httplib::Response& r) {
    line_("http " + q.method + " " + q.path + " " + std::to_string(r.status));
  });
}

GameSimHttp::~GameSimHttp() { Stop(); }

namespace {
constexpr const char* kSignInCode = "gamesim-code";
constexpr const char* kSignInToken = "gamesim-token";
}  // namespace

// First step of the sign-in: redirects with a fixed code, which AccessToken swaps for the token
// that Graph then asks for.
void GameSimHttp::Authorize(const httplib::Request& q, httplib::Response& r) {
  const std::string back = q.get_param_value("redirect_uri");
  const std::string state = q.get_param_value("state");
  // Only back to a listener on this machine: the stand-in never sends a
  // browser (and a code) anywhere else.
  if (back.rfind("http://127.0.0.1:", 0) != 0 || state.empty() || q.get_param_value("code_challenge").empty()) {
    r.status = 400;
    r.set_content("refused", "text/plain");
    return;
  }
  r.status = 302;
  // A redirect address ending in /cb gets ?code=, one ending in /cb?x=1 gets &code=. The state was
  // decoded when it was read, so it is escaped again on its way back.
  r.set_header("Location", back + (back.find('?') == std::string::npos ? "?" : "&") + "code=" + kSignInCode +
                               "&state=" + orv::engine::WebRequest::UrlEncode(state));
}

void GameSimHttp::AccessToken(const httplib::Request& q, httplib::Response& r) {
  if (q.get_param_value("code") != kSignInCode || q.get_param_value("code_verifier").empty()) {
    r.status = 400;
    r.set_content(R"({"error":{"message":"unknown code"}})", "application/json");
    return;
  }
  r.set_content(std::string(R"({"access_token":")") + kSignInToken + R"(","token_type":"bearer","user_id":"2001"})",
                "application/json");
}

// Gives out body only when the header carries exactly the token from AccessToken, else a 401.
void GameSimHttp::Graph(const httplib::Request& q, httplib::Response& r, const char* body) {
  if (q.get_header_value("Authorization") != std::string("Bearer ") + kSignInToken) {
    r.status = 401;
    r.set_content(R"({"error":{"message":"not signed in"}})", "application/json");
    return;
  }
  r.set_content(body, "application/json");
}

bool GameSimHttp::tls() const { return !options_.certFile.empty() && !options_.keyFile.empty(); }

void GameSimHttp::Post(const std::string& path, Handler h) { server_->Post(path, std::move(h)); }
void GameSimHttp::Get(const std::string& path, Handler h) { server_->Get(path, std::move(h)); }

bool GameSimHttp::Start() {
  if (!server_->is_valid()) {
    std::fprintf(stderr, "gamesim: the HTTPS certificate or key cannot be read\n");
    return false;
  }
  // Port 0 takes any free port and keeps its number in port_. A fixed port that cannot be bound
  // becomes -1, so one test below covers both cases.
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    std::fprintf(stderr, "gamesim: cannot listen for HTTP on 127.0.0.1:%d\n", options_.port);
    return false;
  }
  // The port is bound before the thread starts, so a failure can be returned from Start and port_
  // is known by then.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

void GameSimHttp::Stop() {
  // stop makes listen_after_bind return, which lets join finish. The joinable test allows the
  // destructor to call Stop again after an explicit call.
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

// Stores a voice file under the name the client sent. The outcome is a code in the body, not the
// HTTP status: 2 for a wrong token, 3 for no file, 4 for a refused name, 5 for a failed write and
// 9 for success. The token is checked before anything else in the form.
void GameSimHttp::VoiceUpload(const httplib::Request& req, httplib::Response& res) {
  auto answer = [&](const char* code, const std::string& why) {
    res.set_content(code, "text/plain");
    line_(std::string("voice upload ") + code + " " + why);
  };
  // httplib keeps the parts of a multipart form together as files, so plain text fields are read
  // with get_file_value too.
  const std::string token = req.has_file("verificationToken") ? req.get_file_value("verificationToken").content : "";
  if (token != options_.token) return answer("2", "wrong token");
  if (!req.has_file("fileUpload")) return answer("3", "no file");
  const auto file = req.get_file_value("fileUpload");
  if (!PlainName(file.filename)) return answer("4", "refused file name");
  const auto dir = std::filesystem::path(options_.uploadDir) / options_.dirNo / "Voice";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Written under a .part name and then renamed, so a download does not find a half-written file
  // under the final name.
  const auto tmp = dir / (file.filename + ".part");
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    if (!out.good()) return answer("5", "cannot write");
  }
  std::filesystem::rename(tmp, dir / file.filename, ec);
  if (ec) return answer("5", "cannot write");
  const std::string sid = req.has_file("serverID") ? req.get_file_value("serverID").content : "";
  const std::string mid = req.has_file("playerID") ? req.get_file_value("playerID").content : "";
  answer("9", file.filename + " bytes=" + std::to_string(file.content.size()) + " server=" + sid + " player=" + mid);
}

void GameSimHttp::VoiceDownload(const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches.size() > 1 ? req.matches[1].str() : "";
  if (!PlainName(name)) {
    res.status = 404;
    return;
  }
  std::ifstream in(std::filesystem::path(options_.uploadDir) / options_.dirNo / "Voice" / name, std::ios::binary);
  if (!in) {
    res.status = 404;
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  res.set_content(bytes, "application/octet-stream");
}

// Stores one avatar picture, or deletes it when remove is set, with the same codes as VoiceUpload.
// The client's file name plays no part: kind 1, server 5, player 77 and version 3 become
// 1__5__77__3.jpg, and another upload with the same fields replaces the picture.
void GameSimHttp::PhotoUpload(const httplib::Request& req, httplib::Response& res, bool remove) {
  const char* what = remove ? "photo delete " : "photo upload ";
  auto answer = [&](const char* code, const std::string& why) {
    res.set_content(code, "text/plain");
    line_(std::string(what) + code + " " + why);
  };
  auto field = [&](const char* name) { return req.has_file(name) ? req.get_file_value(name).content : std::string(); };
  // With no photoToken set, photos are checked against the general token.
  const std::string& token = options_.photoToken.empty() ? options_.token : options_.photoToken;
  if (field("verificationToken") != token) return answer("2", "wrong token");
  const std::string key = field("photoKind") + "__" + field("serverID") + "__" + field("playerID") + "__" + field("ver");
  // A missing field reads as an empty string, which PlainName refuses, so all four have to be
  // sent.
  for (const char* part : {"photoKind", "serverID", "playerID", "ver"})
    if (!PlainName(field(part))) return answer("4", "refused key");
  const auto dir = std::filesystem::path(options_.uploadDir) / options_.dirNo / "BigHead" / "Avatar";
  std::error_code ec;
  if (remove) {
    // The error code keeps remove from throwing, and deleting a picture that is not there also
    // answers 9.
    std::filesystem::remove(dir / (key + ".jpg"), ec);
    return answer("9", key);
  }
  if (!req.has_file("fileUpload")) return answer("3", "no file");
  const auto file = req.get_file_value("fileUpload");
  std::filesystem::create_directories(dir, ec);
  const auto tmp = dir / (key + ".jpg.part");
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    if (!out.good()) return answer("5", "cannot write");
  }
  std::filesystem::rename(tmp, dir / (key + ".jpg"), ec);
  if (ec) return answer("5", "cannot write");
  answer("9", key + " bytes=" + std::to_string(file.content.size()));
}

void GameSimHttp::PhotoDownload(const httplib::Request& req, httplib::Response& res) {
  // The name includes the extension, such as 1__5__77__3.jpg, just as PhotoUpload stored it.
  const std::string name = req.matches.size() > 1 ? req.matches[1].str() : "";
  std::ifstream in(std::filesystem::path(options_.uploadDir) / options_.dirNo / "BigHead" / "Avatar" / name,
                   std::ios::binary);
  if (!PlainName(name) || !in) {
    res.status = 404;
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  res.set_content(bytes, "image/jpeg");
}

}  // namespace orv::tools
