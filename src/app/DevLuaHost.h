// SPDX-License-Identifier: MIT
// Developer run of the Lua host (orv-client --dev-lua-host), until the boot
// stages drive it: builds the host from the packaged scripts
// (<streaming>/Lua, enciphered), then calls the main module's "Initialize"
// once and its "Update" every frame, logging script errors.
#pragma once

namespace orv::app {

// Adds the driver to the running engine.
void StartDevLuaHost();

}  // namespace orv::app
