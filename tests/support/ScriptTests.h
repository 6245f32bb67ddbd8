// SPDX-License-Identifier: MIT
// Fixtures of the tests that run scripts. Header-only: the support library
// itself does not link the binding layer or the client, the test programs do.
//
// LuaStateTest: an engine and one bare binding-layer state with every class
// bound (the engine's script faces and the client's).
// ScriptHostTest: an engine and the client's real Lua host, booted from a
// packaged main file enciphered with the settings' key and IV.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/core/ProjectSetting.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/CryptUtils.h"
#include "client/scripting/Lua.h"
#include "luabind/State.h"
#include "support/TestEngine.h"

namespace orv::test {

class LuaStateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    state = std::make_unique<lua::State>();
    state->OpenNativeLibraries();
    state->Bind();
    state->Start();
  }
  void TearDown() override {
    state.reset();
    EngineTest::TearDown();
  }
  // Runs code that must succeed.
  void Run(const std::string& code) { ASSERT_NO_THROW(state->DoString(code, "=test")) << code; }

  std::unique_ptr<lua::State> state;
};

class ScriptHostTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const std::string main = "LuaArtifact = {}";
    auto c = CryptUtils::EnCrypt(std::vector<uint8_t>(main.begin(), main.end()), ProjectSetting::Project_EnCrypt_Key(),
                                 ProjectSetting::Project_EnCrypt_IV());
    ASSERT_TRUE(c);
    WriteFile(folders().streaming() / "Lua/Logic/LuaArtifact.lua", std::string(c->begin(), c->end()));
    OrvResource::WasUpdated = false;  // the packaged scripts
    Lua::Initialize();
    ASSERT_TRUE(Lua::initialized);
  }
  // Evaluates a Lua expression in the host as a boolean.
  bool Eval(const std::string& expr) {
    Lua::DoString("Probe = Probe or {}; function Probe.get() return " + expr + " end");
    auto r = Lua::LazyDoFunction("Probe", "get", {});
    return r && !r->empty() && (*r)[0].asBool();
  }
  // Runs a chunk in the host; the error text, or "" when it ran.
  std::string Run(const std::string& code) {
    try {
      Lua::luaState->DoString(code, "=test");
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

}  // namespace orv::test
