// SPDX-License-Identifier: MIT
// TextAsset as scripts see it: its text and its bytes (a byte string).
#include "engine/assets/TextAsset.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindTextAsset() {
  Class<engine::TextAsset>("TextAsset")
      .Base<engine::Object>()
      .Property("text", &engine::TextAsset::text)
      .Property("bytes", +[](const engine::TextAsset& t) { return t.bytes(); });
}

}  // namespace orv::lua
