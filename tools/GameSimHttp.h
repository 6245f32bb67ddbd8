// SPDX-License-Identifier: MIT
// The HTTP side of `orv-tools gamesim`: the upload endpoints the client
// talks to (voice messages now; photos and the other services add their
// routes here), on 127.0.0.1, plain HTTP or HTTPS with a certificate and key
// given on the command line.
//
// Voice: POST {prefix}Voice/microphone.php with the multipart fields
// "verificationToken", "serverID", "playerID" and the file "fileUpload". The
// answer is one text: "9" stored, "2" wrong token, "3" no file, "4" a file
// name that is not a plain name (letters, digits, '.', '-', '_', not
// starting with '.'), "5" the file could not be written. Stored files are
// written to {uploadDir}/{dirNo}/Voice/{name} (so a web server serving
// uploadDir hands them out as downloads), and served back by this server at
// GET {prefix}Voice/{name} too. {prefix} is "/QDX//" + dirNo + "/" (the
// client's address; a path with the double slash collapsed is accepted as
// well).
//
// Photos: POST {prefix}BigHead/AvatarUpLoad/PlayerAvatar.php with
// "verificationToken" (the photo token), "photoKind", "serverID", "playerID",
// "ver" (each a plain name) and the file "fileUpload": stored as
// {uploadDir}/{dirNo}/BigHead/Avatar/{kind}__{sid}__{pid}__{ver}.jpg and
// served at GET {prefix}BigHead/Avatar/{that name}; the delete script
// ({prefix}BigHead/AvatarUpLoad/delete.php, same fields) removes it. Answers
// as for voice ("9" done).
//
// Push: /push/register answers the token "gamesim-device", /push/poll one
// welcome notification (id 1), /push/subscribe and /push/unsubscribe "ok".
//
// Social sign-in stand-in (point social.authHost, social.tokenHost and
// social.graphHost at this server): GET /dialog/oauth approves at once and
// redirects (302) to its redirect_uri, which must be a loopback listener
// (http://127.0.0.1:...), with code "gamesim-code" and the request's state; it
// refuses a request without state or PKCE challenge. POST
// /oauth/access_token exchanges that code (with any code_verifier) for the
// token "gamesim-token" of player 2001; GET /me and /me/friends answer that
// token (Authorization: Bearer) and refuse others with 401.
//
// Every request is written to stdout as one line ("http POST /path 200").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orv::tools {

class GameSimHttp {
 public:
  struct Options {
    int port = 0;             // 0: any free port
    std::string certFile;     // both set: HTTPS
    std::string keyFile;
    std::string uploadDir;    // where uploads are stored (a temporary folder when empty)
    std::string token;        // the voice upload's verification token
    std::string photoToken;   // the photo upload's and delete's (empty: `token`)
    std::string dirNo = "TW";
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  using Line = std::function<void(const std::string&)>;

  GameSimHttp(Options options, Line line);
  ~GameSimHttp();
  GameSimHttp(const GameSimHttp&) = delete;
  GameSimHttp& operator=(const GameSimHttp&) = delete;

  // Routes for other endpoints (before Start). Paths are literal.
  void Post(const std::string& path, Handler handler);
  void Get(const std::string& path, Handler handler);

  // Binds and starts answering on a thread of its own; false when it cannot
  // listen (the reason on stderr). The port bound is port().
  bool Start();
  void Stop();
  int port() const { return port_; }
  bool tls() const;
  const std::string& uploadDir() const { return options_.uploadDir; }

 private:
  void VoiceUpload(const httplib::Request& req, httplib::Response& res);
  void VoiceDownload(const httplib::Request& req, httplib::Response& res);
  void PhotoUpload(const httplib::Request& req, httplib::Response& res, bool remove);
  void PhotoDownload(const httplib::Request& req, httplib::Response& res);
  // The social sign-in stand-in (an authorisation page that approves at once,
  // a token endpoint, two graph reads).
  static void Authorize(const httplib::Request& req, httplib::Response& res);
  static void AccessToken(const httplib::Request& req, httplib::Response& res);
  static void Graph(const httplib::Request& req, httplib::Response& res, const char* body);

  Options options_;
  Line line_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace orv::tools
