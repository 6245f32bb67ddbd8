// SPDX-License-Identifier: MIT
#include "client/core/Settings.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"

namespace orv {

namespace {
// Keeps one JSON document for the whole process and answers dotted-key queries on it. Loading
// replaces the document as a whole, while Set changes a single path inside it. The typed getters
// go through Get, which finds the value with Lookup under the mutex and returns a copy, so they
// work on it after the lock is gone. The root is kept an object by every function that writes it.
struct SettingsState {
  std::mutex mutex;
  nlohmann::json doc = nlohmann::json::object();
  std::string path;
};
SettingsState& S() {
  static SettingsState s;
  return s;
}

// "project.ftpAddress" is cut at index 7: the first round steps into "project", the second finds
// "ftpAddress", sees no further dot and stops. An empty key gives the document itself. The result
// points into the document, so the caller must hold the mutex while using it.
const nlohmann::json* Lookup(const nlohmann::json& doc, std::string_view key) {
  const nlohmann::json* at = &doc;
  while (!key.empty()) {
    const size_t dot = key.find('.');
    const std::string part(key.substr(0, dot));
    if (!at->is_object()) return nullptr;
    auto it = at->find(part);
    if (it == at->end()) return nullptr;
    at = &*it;
    if (dot == std::string_view::npos) break;
    key.remove_prefix(dot + 1);
  }
  return at;
}
}  // namespace

bool Settings::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("Settings file not found : " + path);
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The last argument turns exceptions off; a syntax error comes back as a discarded value
  // instead.
  nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::Log::Error("Settings file is not a JSON object : " + path);
    return false;
  }
  // Taken only after the parse has succeeded, so a bad file leaves the previous settings in force
  // and readers never wait for the disk.
  std::lock_guard lock(S().mutex);
  S().doc = std::move(doc);
  S().path = path;
  return true;
}

void Settings::LoadJson(const nlohmann::json& document) {
  std::lock_guard lock(S().mutex);
  S().doc = document.is_object() ? document : nlohmann::json::object();
}

void Settings::Set(std::string_view key, nlohmann::json value) {
  std::lock_guard lock(S().mutex);
  nlohmann::json* at = &S().doc;
  while (true) {
    const size_t dot = key.find('.');
    const std::string part(key.substr(0, dot));
    // A scalar in the way is replaced: setting "a.b" to 1 in {"a": 5} gives {"a": {"b": 1}}. The
    // same line turns the null that operator[] creates for a missing member into an object.
    if (!at->is_object()) *at = nlohmann::json::object();
    if (dot == std::string_view::npos) {
      (*at)[part] = std::move(value);
      return;
    }
    at = &(*at)[part];
    key.remove_prefix(dot + 1);
  }
}

bool Settings::Has(std::string_view key) {
  std::lock_guard lock(S().mutex);
  return Lookup(S().doc, key) != nullptr;
}

nlohmann::json Settings::Get(std::string_view key) {
  std::lock_guard lock(S().mutex);
  const auto* v = Lookup(S().doc, key);
  return v ? *v : nlohmann::json();
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) {
  auto v = Get(key);
  return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

int64_t Settings::GetInt(std::string_view key, int64_t fallback) {
  auto v = Get(key);
  // No conversion takes place: 3.0 and "3" both give the fallback. GetDouble, in contrast, accepts
  // integers too.
  return v.is_number_integer() || v.is_number_unsigned() ? v.get<int64_t>() : fallback;
}

double Settings::GetDouble(std::string_view key, double fallback) {
  auto v = Get(key);
  return v.is_number() ? v.get<double>() : fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) {
  auto v = Get(key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

const std::string& Settings::sourcePath() { return S().path; }

}  // namespace orv
