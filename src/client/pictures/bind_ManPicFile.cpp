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
  bool ok = false;
  int32_t value = 0;
};
}  // namespace

namespace orv::lua {
template <>
struct Stack<WithOut> {
  static void Check(lua_State*, int) {}
  static WithOut Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  static int Push(lua_State* L, const WithOut& w) {
    lua_pushboolean(L, w.ok);
    lua_pushinteger(L, w.value);
    return 2;
  }
  static const char* Name() { return "boolean"; }
};
}  // namespace orv::lua

ORV_LUA_BINDING(ManPicFile) {
  using orv::ManPicFile;
  orv::lua::Class<ManPicFile>("ManPicFile")
      .Base<orv::engine::Object>()
      .Property("m_bLoad", +[](const ManPicFile& f) { return f.m_bLoad; })
      .Property("m_FileName", +[](const ManPicFile& f) { return f.m_FileName; })
      .Property("AniCount", +[](const ManPicFile& f) { return static_cast<int>(f.m_manpiclist.size()); })
      .Method("GetActDirPicidx", &ManPicFile::GetActDirPicidx)
      .Method("GetFrameCount", &ManPicFile::GetFrameCount)
      .Method("GetShowPosX", &ManPicFile::GetShowPosX)
      .Method("GetShowPosY", &ManPicFile::GetShowPosY)
      .Method("GetXOffset", &ManPicFile::GetXOffset)
      .Method("GetYOffset", &ManPicFile::GetYOffset)
      .Method("GetShowPicWidth", &ManPicFile::GetShowPicWidth)
      .Method("GetShowPicHeight", &ManPicFile::GetShowPicHeight)
      .Method("GetShowNewHeight", &ManPicFile::GetShowNewHeight)
      .Method("GetShowDrawFlag", +[](ManPicFile& f, int act, int dir) { return static_cast<double>(f.GetShowDrawFlag(act, dir)); })
      .Method("NextFrameIdx",
              +[](ManPicFile& f, int act, int dir, int idx) {
                WithOut w{false, idx};
                w.ok = f.NextFrameIdx(act, dir, w.value);
                return w;
              })
      .Method("GetManPicIdx",
              +[](ManPicFile& f, int act, int dir) {
                WithOut w;
                w.ok = f.GetManPicIdx(act, dir, w.value);
                return w;
              })
      .Method("LoadAllAsSprite", &ManPicFile::LoadAllAsSprite)
      .Method("GetSprite", &ManPicFile::GetSprite)
      .Method("ClearManPic", &ManPicFile::ClearManPic);
}
