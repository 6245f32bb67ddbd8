// SPDX-License-Identifier: MIT
// TextAsset as scripts see it: its text and its bytes (a byte string).
#include "engine/assets/TextAsset.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindTextAsset() {
  Class<engine::TextAsset>("TextAsset")
      .Doc("Raw bytes from a bundle or the built-in resources: a data table, a text.")
      .Base<engine::Object>()
      .Property("text", &engine::TextAsset::text)
      .Doc("The bytes as text.")
      .Property("bytes", +[](const engine::TextAsset& t) { return t.bytes().view(); })
      .Doc("The bytes, as a byte string.");
}

}  // namespace orv::lua
