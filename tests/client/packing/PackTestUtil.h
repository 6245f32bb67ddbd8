// SPDX-License-Identifier: MIT
// Helpers shared by the packing tests: byte strings, generated data, packs
// built in memory, and the Python reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "client/packing/ZlibFilesPack.h"
#include "support/TestEngine.h"

namespace orv::test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Text-like bytes that compress well, with some noise.
inline Bytes TextLike(size_t n, uint32_t seed) {
  static const char* words[] = {"role ", "map ", "door ", "npc ", "event ", "bundle ", "story ", "\n"};
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n);
  while (b.size() < n) {
    const char* w = words[rng() % 8];
    for (const char* p = w; *p && b.size() < n; ++p) b.push_back(static_cast<uint8_t>(*p));
  }
  return b;
}

// A pack of (name, content) entries, as the packer writes it.
inline Bytes MakePack(const std::vector<std::pair<std::string, Bytes>>& entries) {
  std::vector<ZSourceData> src;
  for (const auto& [name, data] : entries) {
    ZSourceData s;
    s.name = name;
    s.data = data;
    src.push_back(std::move(s));
  }
  TempDir dir("orv-pack");
  const auto path = (dir / "p.zfp").string();
  ZlibFilesPack::GeneratePack(path, src);
  return ToBytes(ReadFile(path));
}

inline bool HavePython() {
  const std::string exe = ORV_PYTHON3_EXE;
  return !exe.empty() && std::filesystem::exists(exe);
}

// Runs a Python snippet with python3; returns its exit status.
inline int Python(const std::string& code, std::string* output = nullptr) {
  return RunCommand(std::string(ORV_PYTHON3_EXE) + " -c '" + code + "'", output);
}

}  // namespace orv::test
