// SPDX-License-Identifier: MIT
// File and process helpers for fixtures, without Google Test (the update
// benchmark uses them with the in-process HTTP server too).
#pragma once

#include <filesystem>
#include <string>

namespace orv::test {

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// Runs a command line through the shell; returns its exit status and fills `output`
// (stdout and stderr) when given. For tests that call real reference tools.
int RunCommand(const std::string& commandLine, std::string* output = nullptr);
// A TCP port on 127.0.0.1 that was free a moment ago (for servers the test starts).
int FreePort();

}  // namespace orv::test
