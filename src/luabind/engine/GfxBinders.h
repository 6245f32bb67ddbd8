// SPDX-License-Identifier: MIT
// The drawing classes' script faces, one bind_<Class>.cpp each; called from
// the engine bindings (this library is not linked whole, so no static
// initialisers).
#pragma once

namespace orv::lua {

void BindCamera();
void BindRenderer();
void BindSpriteRenderer();
void BindLineRenderer();
void BindSortingLayer();
void BindSortingGroup();
void BindScreenCapture();
void BindTexture();
void BindSprite();
void BindMaterial();

}  // namespace orv::lua
