// SPDX-License-Identifier: MIT
// Lua sources run in every state (Prelude.cpp).
#pragma once

namespace orv::lua {
extern const char* const kValueTypesPrelude;
extern const char* const kStartPrelude;
}  // namespace orv::lua
