// SPDX-License-Identifier: MIT
// The asset classes' script faces, one bind_<Class>.cpp each; called from
// the engine bindings.
#pragma once

namespace orv::lua {

void BindTextAsset();
void BindFontAsset();
void BindAudioClip();
void BindSpriteAtlas();
void BindObjectTemplate();
void BindAssetBundle();

}  // namespace orv::lua
