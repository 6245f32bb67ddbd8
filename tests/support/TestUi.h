// SPDX-License-Identifier: MIT
// Small builders for UI test scenes.
#pragma once

#include <string>

namespace orv::engine {
class RectTransform;
class Transform;
}  // namespace orv::engine

namespace orv::test {

// A rect under [in] parent with its bottom-left corner at (x, y) of the
// parent's bottom-left corner (pixels, y up), w x h in size.
engine::RectTransform* CornerRect(const std::string& name, engine::Transform* parent, float x, float y, float w,
                                  float h);

}  // namespace orv::test
