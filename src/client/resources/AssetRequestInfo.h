// SPDX-License-Identifier: MIT
// One pending request of the asset queue (for an asset or for a bundle), and
// one requester of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "luabind/Callback.h"

namespace orv::engine {
class AssetBundle;
class Object;
}  // namespace orv::engine

namespace orv {

// (asset name, the asset or nullptr, the requester's arguments).
using OrvResourceLoadCallback =
    std::function<void(const std::string& assetName, const std::shared_ptr<engine::Object>& asset, const lua::Args& args)>;

enum class ELoadState : int32_t { New = 0, Loading = 1, Loaded = 2 };

struct AssetRequestHandler {
  OrvResourceLoadCallback handler;  // a native requester, or
  lua::Callback script;             // a script function
  lua::Args args;                   // passed back unchanged
  std::string name;                 // for the failure line: the callback's name
};

struct AssetRequestInfo {
  ELoadState state = ELoadState::New;
  std::string assetName;
  std::optional<std::string> lockName;  // an empty text is stored as absent
  std::shared_ptr<engine::AssetBundle> assetBundle;
  std::shared_ptr<engine::Object> resource;
  bool bAssetLoaded = false;
  std::optional<std::vector<AssetRequestHandler>> handlers;  // created by the first AddHandler

  void AddHandler(AssetRequestHandler h) {
    if (!handlers) handlers.emplace();
    handlers->push_back(std::move(h));
  }
  void SetLock(const std::string& lock) {
    if (lock.empty()) lockName.reset();
    else lockName = lock;
  }
};

}  // namespace orv
