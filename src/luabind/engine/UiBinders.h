// SPDX-License-Identifier: MIT
// The UI classes' script faces, one bind_<Class>.cpp each; called from the
// engine bindings. Their fields come from the type registry (ORV_TYPE beside
// each class); the bind files add what is not a field.
#pragma once

namespace orv::lua {

void BindRectTransform();
void BindCanvas();
void BindGraphic();
void BindImage();
void BindText();
void BindRectMask2D();
void BindRawImage();
void BindSelectable();
void BindButton();
void BindToggle();
void BindToggleGroup();
void BindSlider();
void BindScrollbar();
void BindScrollRect();
void BindLoopVerticalScrollRect();
void BindDropdown();
void BindInputField();
void BindHorizontalLayoutGroup();
void BindVerticalLayoutGroup();
void BindGridLayoutGroup();
void BindLayoutElement();
void BindContentSizeFitter();
void BindCanvasGroup();

}  // namespace orv::lua
