// SPDX-License-Identifier: MIT
// orv-tools crypt encrypt|decrypt IN OUT: enciphers or deciphers one script
// file, or every file below a folder (the tree is mirrored in OUT), with the
// script cipher key and IV of the settings file (--settings).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ToolRegistry.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/scripting/CryptUtils.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using orv::engine::Log;

// Turns one file into its enciphered or deciphered form, held wholly in memory. Every failure is
// logged here and answered with false, so RunCrypt can count it and go on with the next file.
bool ConvertFile(const fs::path& in, const fs::path& out, bool encrypt) {
  std::ifstream f(in, std::ios::binary);
  if (!f) {
    Log::Error("crypt: cannot read " + in.string());
    return false;
  }
  // One read of the whole file (a byte-by-byte read costs more than the cipher).
  orv::CryptUtils::Bytes data;
  std::error_code sizeError;
  // The error_code form does not throw; a failed size query skips the read and is reported by the
  // check below, together with a bad stream.
  const auto size = fs::file_size(in, sizeError);
  if (!sizeError) {
    data.resize(static_cast<size_t>(size));
    f.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Cuts data down to the bytes that really arrived: if the file shrank after its size was
    // taken, the cipher would otherwise get trailing zeros that are not in the file.
    data.resize(static_cast<size_t>(f.gcount()));
  }
  if (sizeError || f.bad()) {
    Log::Error("crypt: cannot read " + in.string());
    return false;
  }
  const auto& key = orv::ProjectSetting::Project_EnCrypt_Key();
  const auto& iv = orv::ProjectSetting::Project_EnCrypt_IV();
  auto result = encrypt ? orv::CryptUtils::EnCrypt(data, key, iv) : orv::CryptUtils::DeCrypt(data, key, iv);
  // Tested before any folder or file is made, so a failed cipher run leaves the output side
  // untouched.
  if (!result) {
    Log::Error("crypt: cannot " + std::string(encrypt ? "encrypt " : "decrypt ") + in.string());
    return false;
  }
  std::error_code ec;
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
  // The result goes to a sibling file first, so a failed write does not damage an existing output.
  // Being in the same folder also keeps the rename within one file system.
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(result->data()), static_cast<std::streamsize>(result->size()));
    if (!o) {
      Log::Error("crypt: cannot write " + out.string());
      fs::remove(tmp, ec);
      return false;
    }
  }
  // Must come after the block above: the stream is closed there, which flushes its buffer before
  // the file takes its final name.
  fs::rename(tmp, out, ec);
  if (ec) {
    Log::Error("crypt: cannot write " + out.string());
    return false;
  }
  return true;
}

// Returns 0 when everything was converted, 1 when a conversion failed and 2 when the settings or
// the key are unusable; in that last case no file has been touched.
int RunCrypt(const std::string& settings, bool encrypt, const std::string& input, const std::string& output) {
  if (!settings.empty() && !orv::Settings::LoadFile(settings)) return 2;
  // A tool never falls back to the development key: a build script would
  // ship scripts that anyone can read.
  if (const std::string problem = orv::ProjectSetting::EnCryptSettingsProblem(); !problem.empty()) {
    Log::Error("crypt: " + problem + "; nothing written");
    return 2;
  }
  std::error_code ec;
  if (fs::is_directory(input, ec)) {
    int failures = 0, done = 0;
    for (auto it = fs::recursive_directory_iterator(input, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      // The path below the input folder is kept: with input "scripts" and output "enc",
      // scripts/ui/a.lua is written to enc/ui/a.lua.
      const fs::path rel = fs::relative(it->path(), input, ec);
      if (ConvertFile(it->path(), fs::path(output) / rel, encrypt)) ++done;
      else ++failures;
    }
    Log::Info("crypt: " + std::to_string(done) + " files written, " + std::to_string(failures) + " failed");
    return failures ? 1 : 0;
  }
  return ConvertFile(input, output, encrypt) ? 0 : 1;
}

void SetupCrypt(CLI::App& app) {
  auto* cmd = app.add_subcommand("crypt", "encipher or decipher script files (AES-128-CBC, key and IV from the settings)");
  struct Opts {
    std::string settings, mode, input, output;
  };
  // Shared because the parser fills the fields and runs the callback after this function has
  // returned; the callback's copy keeps them alive.
  auto opts = std::make_shared<Opts>();
  cmd->add_option("--settings", opts->settings, "settings file with project.encryptKey / project.encryptIV")
      ->check(CLI::ExistingFile);
  // IsMember leaves just two values, so the callback can take everything that is not "encrypt" as
  // decrypt.
  cmd->add_option("mode", opts->mode, "encrypt or decrypt")->required()->check(CLI::IsMember({"encrypt", "decrypt"}));
  cmd->add_option("input", opts->input, "a file or a folder")->required()->check(CLI::ExistingPath);
  cmd->add_option("output", opts->output, "the file or folder to write")->required();
  cmd->callback([opts] {
    orv::tools::SetExitCode(RunCrypt(opts->settings, opts->mode == "encrypt", opts->input, opts->output));
  });
}

}  // namespace

ORV_TOOL_COMMAND(crypt, SetupCrypt)
