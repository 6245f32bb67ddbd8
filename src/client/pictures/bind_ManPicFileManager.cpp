// SPDX-License-Identifier: MIT
// ManPicFileManager as scripts see it: LoadManPic(name, function(name, file,
// ...) end, ...) (the extra arguments come back after the file; the file is
// nil when loading failed), UnUseManPic, ClearManPic, ClearUnusedManPic,
// GetUseCount / IsLoaded (the entry, without counting), GetManPicFile (the
// cached file with its ManPicFile methods, without counting) and the format
// constants. The callback's file argument is a plain object handle (its
// methods are reached through GetManPicFile).
#include "client/pictures/ManPicFileManager.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(ManPicFileManager) {
  using orv::ManPicFileManager;
  using orv::lua::Args;
  using orv::lua::Callback;
  using orv::lua::Value;
  orv::lua::Class<ManPicFileManager>("ManPicFileManager")
      .Static("LoadManPic",
              +[](std::string name, Callback callback, Args args) {
                orv::ManPicRequestLoadCallback handler;
                if (callback)
                  handler = [callback](const std::string& n, const std::shared_ptr<orv::ManPicFile>& f, const Args& a) {
                    Args call{Value(n), f ? Value(static_cast<orv::engine::Object*>(f.get())) : Value()};
                    call.insert(call.end(), a.begin(), a.end());
                    callback.Invoke(call);
                  };
                ManPicFileManager::LoadManPic(name, std::move(handler), std::move(args));
              })
      .Static("UnUseManPic", &ManPicFileManager::UnUseManPic)
      .Static("ClearManPic", &ManPicFileManager::ClearManPic)
      .Static("ClearUnusedManPic", &ManPicFileManager::ClearUnusedManPic)
      // The entry's use count, or nil when the name is not cached.
      .Static("GetUseCount",
              +[](std::string name) {
                auto* info = ManPicFileManager::GetManPicFileInfo(name);
                return info ? Value(info->m_UseCount) : Value();
              })
      .Static("GetManPicFile",
              +[](std::string name) -> std::shared_ptr<orv::ManPicFile> {
                auto* info = ManPicFileManager::GetManPicFileInfo(name);
                return info ? info->m_ManPicFile : nullptr;
              })
      .Static("IsLoaded",
              +[](std::string name) {
                auto* info = ManPicFileManager::GetManPicFileInfo(name);
                return info && info->bLoad();
              })
      .Constant("ManHeader_AniInd_1", ManPicFileManager::ManHeader_AniInd_1)
      .Constant("ManHeader_AniInd_2", ManPicFileManager::ManHeader_AniInd_2)
      .Constant("PicFileHeader_PicName", ManPicFileManager::PicFileHeader_PicName)
      .Constant("BaseRoleSize", ManPicFileManager::BaseRoleSize)
      .Constant("RoleColorSize", ManPicFileManager::RoleColorSize)
      .Constant("DOLL_LEVEL", ManPicFileManager::DOLL_LEVEL)
      .Constant("DOLL_LEVEL2", ManPicFileManager::DOLL_LEVEL2)
      .Constant("Base2DRoleWidth", ManPicFileManager::Base2DRoleWidth)
      .Constant("Base2DRoleHeight", ManPicFileManager::Base2DRoleHeight);
}
