// SPDX-License-Identifier: MIT
// orv-tools gamesim: a game-server simulator for developers and tests.
//
// Listens on 127.0.0.1, speaks the client's framing and scrambling (client
// frames of main kind 1 and 3 carry no sub-kind byte; server frames always
// carry both), and writes one line to stdout for every command it receives:
//
//   gamesim listening on 127.0.0.1:PORT
//   connect 1 from 127.0.0.1:40312
//   recv 1 main=4 sub=1 len=4 payload=2c010a00
//   disconnect 1
//
// Built-in behaviour: every received command is sent back with the same kinds
// and payload (an echo); one that no server frame can hold (main kind 1 or 3
// with a 65529-byte payload) is not sent, and a line "refused ID main=..."
// says so. With --script FILE.lua the script answers instead
// (GameSimScript.h: on_connect, on_command(main, sub, payload), send(main,
// sub, bytes)). --burst N sends N small commands to each client as soon as it
// connects (the load the benchmarks measure).
#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fstream>
#include <sstream>

#include "GameSimHttp.h"
#include "GameSimScript.h"
#include "ToolRegistry.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/media/OrvAudio.h"
#include "client/net/OrvNetwork.h"
#include "client/platform/PhotoEditor.h"
#include "luabind/State.h"

namespace orv::tools {

namespace {

struct SimOptions {
  int port = 0;
  std::string script;
  std::string settings;
  int xorByte = -1;  // < 0: the settings value
  long burst = 0;
  int burstMain = 9;
  int burstSub = 1;
  bool once = false;
  bool echo = true;
  int httpPort = -1;  // < 0: no HTTP side
  std::string tlsCert, tlsKey, uploadDir;
};

std::mutex g_out;

// The script, when there is one: one state for every client, one callback at a time.
struct Script {
  std::mutex lock;
  std::unique_ptr<lua::State> state;
};
Script* g_script = nullptr;

void Line(const std::string& s) {
  std::lock_guard lock(g_out);
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}

class Session {
 public:
  Session(asio::ip::tcp::socket socket, int id, const SimOptions& options, uint8_t key)
      : socket_(std::move(socket)), id_(id), options_(options), key_(key) {}

  void Run() {
    std::error_code ec;
    const auto peer = socket_.remote_endpoint(ec);
    Line("connect " + std::to_string(id_) + " from " + peer.address().to_string() + ":" +
         std::to_string(peer.port()));
    if (g_script) RunScript("on_connect", {});
    if (!out_.empty()) {
      asio::write(socket_, asio::buffer(out_), ec);
      out_.clear();
    }
    if (options_.burst > 0) SendBurst();
    std::vector<uint8_t> chunk(65536);
    for (;;) {
      const size_t n = socket_.read_some(asio::buffer(chunk), ec);
      if (ec || n == 0) break;
      for (size_t i = 0; i < n; ++i) chunk[i] ^= key_;
      buffer_.insert(buffer_.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
      Decode();
      if (!out_.empty()) {
        asio::write(socket_, asio::buffer(out_), ec);
        out_.clear();
        if (ec) break;
      }
    }
    Line("disconnect " + std::to_string(id_));
  }

 private:
  // Cuts client frames out of buffer_; a partial frame stays for the next read.
  void Decode() {
    size_t at = 0;
    while (buffer_.size() - at >= 6) {
      const uint8_t* f = buffer_.data() + at;
      for (int i = 0; i < 3; ++i)
        if (f[i] != OrvNetwork::COMMAND_HEADER_BYTE[i]) Line("head error " + std::to_string(id_) + " at byte " + std::to_string(i));
      const size_t length = f[3] | (f[4] << 8);
      const uint8_t main = f[5];
      const bool noSub = (main & 0xFD) == 1;
      const size_t header = noSub ? 6 : 7;
      const size_t total = std::max(length, header);
      if (buffer_.size() - at < total) break;
      const uint8_t sub = noSub ? 0 : f[6];
      const size_t payload = total - header;
      Line("recv " + std::to_string(id_) + " main=" + std::to_string(main) + " sub=" + std::to_string(sub) +
           " len=" + std::to_string(payload) + " payload=" + Hex(f + header, payload));
      if (g_script) {
        RunScript("on_command", {lua::Value(static_cast<double>(main)), lua::Value(static_cast<double>(sub)),
                                 lua::Value(std::string(reinterpret_cast<const char*>(f + header), payload))});
      } else if (options_.echo) {
        if (!Frame(main, sub, f + header, payload))
          Line("refused " + std::to_string(id_) + " main=" + std::to_string(main) + " sub=" + std::to_string(sub) +
               " len=" + std::to_string(payload) + ": a server frame holds at most " + std::to_string(kMaxPayload) +
               " payload bytes");
      }
      at += total;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(at));
  }

  // Runs a script callback with `send` pointed at this client.
  void RunScript(const char* function, const lua::Args& args) {
    std::lock_guard lock(g_script->lock);
    GameSimScript::Sink sink = [this](uint8_t main, uint8_t sub, const std::string& bytes) {
      Frame(main, sub, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    GameSimScript::RawSink raw = [this](const std::string& bytes) {
      std::vector<uint8_t> data(bytes.begin(), bytes.end());
      for (auto& b : data) b ^= key_;
      out_.insert(out_.end(), data.begin(), data.end());
      std::error_code ec;
      asio::write(socket_, asio::buffer(out_), ec);
      out_.clear();
    };
    GameSimScript::SetSink(&sink);
    GameSimScript::SetRawSink(&raw);
    try {
      g_script->state->Call(function, args);
    } catch (const std::exception& e) {
      Line(std::string("script error ") + std::to_string(id_) + " in " + function + ": " + e.what());
    }
    GameSimScript::SetSink(nullptr);
    GameSimScript::SetRawSink(nullptr);
  }

  // Appends one scrambled server frame to out_; false (and nothing sent) when
  // the payload does not fit the 16-bit length of a server frame, which a
  // client frame of main kind 1 or 3 (one header byte less) can reach.
  static constexpr size_t kMaxPayload = 0xFFFF - 7;
  bool Frame(uint8_t main, uint8_t sub, const uint8_t* payload, size_t n) {
    if (n > kMaxPayload) return false;
    const size_t length = n + 7;
    const uint8_t head[7] = {0x24, 0x25, 0x5E, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), main, sub};
    const size_t start = out_.size();
    out_.insert(out_.end(), head, head + 7);
    out_.insert(out_.end(), payload, payload + n);
    for (size_t i = start; i < out_.size(); ++i) out_[i] ^= key_;
    return true;
  }

  void SendBurst() {
    std::error_code ec;
    for (long i = 0; i < options_.burst;) {
      for (int k = 0; k < 4096 && i < options_.burst; ++k, ++i) {
        const uint32_t v = static_cast<uint32_t>(i);
        uint8_t payload[4];
        std::memcpy(payload, &v, 4);
        Frame(static_cast<uint8_t>(options_.burstMain), static_cast<uint8_t>(options_.burstSub), payload, 4);
      }
      asio::write(socket_, asio::buffer(out_), ec);
      out_.clear();
      if (ec) return;
    }
    Line("burst " + std::to_string(id_) + " sent " + std::to_string(options_.burst));
  }

  asio::ip::tcp::socket socket_;
  int id_;
  const SimOptions& options_;
  uint8_t key_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> out_;
};

// Loads the script into a fresh state with the client's libraries and `send`.
bool LoadScript(const std::string& path, Script& script) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "gamesim: cannot read %s\n", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    script.state = std::make_unique<lua::State>();
    script.state->OpenNativeLibraries();
    script.state->Bind();
    script.state->DoString("send, frame, write, sleep = GameSim.send, GameSim.frame, GameSim.write, GameSim.sleep",
                           "gamesim");
    script.state->DoString(text.str(), "@" + path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamesim: %s\n", e.what());
    return false;
  }
  return true;
}

int RunGameSim(const SimOptions& options) {
  if (!options.settings.empty() && !Settings::LoadFile(options.settings)) return 1;
  Script script;
  if (!options.script.empty()) {
    if (!LoadScript(options.script, script)) return 1;
    g_script = &script;
  }
  const uint8_t key =
      options.xorByte >= 0 ? static_cast<uint8_t>(options.xorByte) : OrvNetwork::COMMAND_XOR_BYTE();
  asio::io_context context;
  std::error_code ec;
  asio::ip::tcp::acceptor acceptor(context);
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(options.port));
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "gamesim: cannot listen on 127.0.0.1:%d: %s\n", options.port, ec.message().c_str());
    return 1;
  }
  std::unique_ptr<GameSimHttp> http;
  if (options.httpPort >= 0) {
    GameSimHttp::Options ho;
    ho.port = options.httpPort;
    ho.certFile = options.tlsCert;
    ho.keyFile = options.tlsKey;
    ho.uploadDir = options.uploadDir;
    // The tokens the client sends, read from the same settings.
    ho.token = OrvAudio::token();
    ho.photoToken = PhotoEditor::m_TokenStr();
    ho.dirNo = ProjectSetting::Project_FTP_DirNo;
    http = std::make_unique<GameSimHttp>(ho, [](const std::string& l) { Line(l); });
    if (!http->Start()) return 1;
    Line(std::string("gamesim ") + (http->tls() ? "https" : "http") + " listening on 127.0.0.1:" +
         std::to_string(http->port()) + " (uploads in " + http->uploadDir() + ")");
  }
  Line("gamesim listening on 127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
  std::vector<std::thread> sessions;
  for (int id = 1;; ++id) {
    asio::ip::tcp::socket socket(context);
    acceptor.accept(socket, ec);
    if (ec) {
      std::fprintf(stderr, "gamesim: accept failed: %s\n", ec.message().c_str());
      break;
    }
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    if (options.once) {
      Session(std::move(socket), id, options, key).Run();
      break;
    }
    sessions.emplace_back([s = std::make_shared<Session>(std::move(socket), id, options, key)] { s->Run(); });
  }
  for (auto& t : sessions) t.join();
  g_script = nullptr;
  return 0;
}

void SetupGameSim(CLI::App& app) {
  auto options = std::make_shared<SimOptions>();
  auto* cmd = app.add_subcommand("gamesim", "Game-server simulator on 127.0.0.1 (echoes every command)");
  cmd->add_option("--port", options->port, "TCP port (0: any free port, printed on the first line)")->required();
  cmd->add_option("--script", options->script, "Lua script with on_connect / on_command(main, sub, payload)");
  cmd->add_option("--settings", options->settings, "settings file (for net.commandXorByte)");
  cmd->add_option("--xor", options->xorByte, "scrambling key byte (default: the settings value)")->check(CLI::Range(0, 255));
  cmd->add_option("--burst", options->burst, "commands to send to each client when it connects");
  cmd->add_option("--burst-main", options->burstMain, "main kind of the burst commands")->check(CLI::Range(0, 255));
  cmd->add_option("--burst-sub", options->burstSub, "sub kind of the burst commands")->check(CLI::Range(0, 255));
  cmd->add_flag("--once", options->once, "serve one client, then exit");
  cmd->add_option("--http-port", options->httpPort,
                  "also answer the upload endpoints over HTTP(S) on this port (0: any free port)");
  cmd->add_option("--tls-cert", options->tlsCert, "PEM certificate: the HTTP side speaks HTTPS");
  cmd->add_option("--tls-key", options->tlsKey, "PEM key of --tls-cert");
  cmd->add_option("--upload-dir", options->uploadDir, "folder the uploads are stored in (DIR/TW/Voice/NAME)");
  cmd->callback([options] { SetExitCode(RunGameSim(*options)); });
}

}  // namespace

ORV_TOOL_COMMAND(gamesim, SetupGameSim)

}  // namespace orv::tools
