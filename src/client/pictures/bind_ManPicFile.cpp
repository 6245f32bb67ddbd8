// SPDX-License-Identifier: MIT
// ManPicFile as scripts see it: the loaded flag and name, the per-(action,
// direction) queries, the frame advance and the animation number (their out
// parameter comes as a further value: `local ok, idx = f:NextFrameIdx(act,
// dir, idx)`, `local ok, n = f:GetManPicIdx(act, dir)`), the sprites and
// ClearManPic. Files come from ManPicFileManager.
#include "client/pictures/ManPicFile.h"
#include "engine/gfx/Sprite.h"
#include "luabind/Class.h"

namespace {
// An answer and the value of an out parameter.
struct WithOut {
  // Starts as false, so a WithOut that no query has filled reads as "no".
  bool ok = false;
  // Handed to the wrapped query by reference. Whatever the query leaves unwritten goes back to the
  // script as it was set here or by the caller.
  int32_t value = 0;
};
}  // namespace

namespace orv::lua {
// Lets a bound function return a WithOut as two Lua values. The type is for results only, so Push
// is the one member that does real work and the others are fixed answers.
template <>
struct Stack<WithOut> {
  static void Check(lua_State*, int) {}
  // Ignores the stack: a bound function that took a WithOut as a parameter would receive {false,
  // 0} whatever the script passed.
  static WithOut Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  // Lua hands out results in the order they were pushed, so the boolean must come first: {true, 3}
  // reaches the script as `true, 3`. The number is pushed even when ok is false, so the script has
  // to test the first value before it uses the second.
  static int Push(lua_State* L, const WithOut& w) {
    lua_pushboolean(L, w.ok);
    lua_pushinteger(L, w.value);
    // Has to match the number of pushes above. Lua takes a function's results from the top of the
    // stack, so a count of 1 would keep the integer and lose the boolean.
    return 2;
  }
  static const char* Name() { return "boolean"; }
};
}  // namespace orv::lua

// Queries with a single plain result are bound directly to the members. Lambdas stand in where a
// member has an out parameter, which a script cannot pass by reference, or where the result is
// converted first, as with the draw flag.
ORV_LUA_BINDING(ManPicFile) {
  using orv::ManPicFile;
  // The loaded flag, the name and the animation count have getters only, so scripts can read them
  // but not assign them.
  orv::lua::Class<ManPicFile>("ManPicFile")
      .Doc("One open character picture file: animations per action and direction (from ManPicFileManager).")
      .Base<orv::engine::Object>()
      .Property("m_bLoad", +[](const ManPicFile& f) { return f.m_bLoad; })
      .Doc("Whether the file is loaded.")
      .Property("m_FileName", +[](const ManPicFile& f) { return f.m_FileName; })
      .Doc("The name the file was requested by.")
      .Property("AniCount", +[](const ManPicFile& f) { return static_cast<int>(f.m_manpiclist.size()); })
      .Doc("Number of animations in the file.")
      .Method("GetActDirPicidx", &ManPicFile::GetActDirPicidx)
      .Doc("The 1-based animation number of (action, direction); 0 for none.", {"aAct", "aDir"})
      .Method("GetFrameCount", &ManPicFile::GetFrameCount)
      .Doc("Frames of the animation of (action, direction); 0 for none.", {"aAct", "aDir"})
      .Method("GetShowPosX", &ManPicFile::GetShowPosX)
      .Doc("PosX of the animation of (action, direction).", {"aAct", "aDir"})
      .Method("GetShowPosY", &ManPicFile::GetShowPosY)
      .Doc("PosY of the animation of (action, direction).", {"aAct", "aDir"})
      .Method("GetXOffset", &ManPicFile::GetXOffset)
      .Doc("XOffset of frame 0 of (action, direction).", {"aAct", "aDir"})
      .Method("GetYOffset", &ManPicFile::GetYOffset)
      .Doc("YOffset of frame 0 of (action, direction).", {"aAct", "aDir"})
      .Method("GetShowPicWidth", &ManPicFile::GetShowPicWidth)
      .Doc("Nominal width of frame 0 of (action, direction).", {"aAct", "aDir"})
      .Method("GetShowPicHeight", &ManPicFile::GetShowPicHeight)
      .Doc("Nominal height of frame 0 of (action, direction).", {"aAct", "aDir"})
      .Method("GetShowNewHeight", &ManPicFile::GetShowNewHeight)
      .Doc("Stored block height of frame 0 of (action, direction).", {"aAct", "aDir"})
      .Method("GetShowDrawFlag", +[](ManPicFile& f, int act, int dir) { return static_cast<double>(f.GetShowDrawFlag(act, dir)); })
      .Doc("DrawFlag of frame 0 of (action, direction); 2 = additive.", {"aAct", "aDir"})
      .Method("NextFrameIdx",
              +[](ManPicFile& f, int act, int dir, int idx) {
                // NextFrameIdx reads and writes the index through the same reference, so the
                // script's index goes in first. A call with index 2 that advances to 3 returns
                // `true, 3`; if the index is left alone, the script gets its own 2 back.
                WithOut w{false, idx};
                w.ok = f.NextFrameIdx(act, dir, w.value);
                return w;
              })
      .Doc("Advances a frame index: whether it advanced, and the new index.", {"aAct", "aDir", "aFrameIdx"})
      .Method("GetManPicIdx",
              +[](ManPicFile& f, int act, int dir) {
                // No input is needed here, so the number starts at 0, the same value
                // GetActDirPicidx uses for "none". If the query finds nothing and writes nothing,
                // the script receives `false, 0`.
                WithOut w;
                w.ok = f.GetManPicIdx(act, dir, w.value);
                return w;
              })
      .Doc("Whether (action, direction) has an animation, and its 1-based number.", {"aAct", "aDir"})
      .Method("LoadAllAsSprite", &ManPicFile::LoadAllAsSprite)
      .Doc("Packs every frame into atlas textures as sprites (once; reset rebuilds).", {"freeBinaryData", "reset"})
      .Method("GetSprite", &ManPicFile::GetSprite)
      .Doc("The sprite of a frame (the rest action when the action has none); nil before LoadAllAsSprite.", {"aAct", "aDir", "aFrameidx"})
      .Method("ClearManPic", &ManPicFile::ClearManPic)
      .Doc("Closes the file and drops its animations, pixels and sprites.");
}
