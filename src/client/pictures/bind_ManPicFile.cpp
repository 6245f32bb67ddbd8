// SPDX-License-Identifier: MIT
// ManPicFile as scripts see it: the loaded flag and name, the per-(action,
// direction) queries, the frame advance (f:NextFrameIdx(act, dir, idx) gives
// the new index, or nil when the pair has no animation or the file is not
// loaded), the sprites and ClearManPic. Files come from ManPicFileManager.
#include "client/pictures/ManPicFile.h"
#include "engine/gfx/Sprite.h"
#include "luabind/Class.h"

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
                int32_t i = idx;
                const bool ok = f.NextFrameIdx(act, dir, i);
                return ok ? orv::lua::Value(i) : orv::lua::Value();
              })
      .Method("LoadAllAsSprite", &ManPicFile::LoadAllAsSprite)
      .Method("GetSprite", &ManPicFile::GetSprite)
      .Method("ClearManPic", &ManPicFile::ClearManPic);
}
