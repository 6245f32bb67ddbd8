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

// Gives scripts the shared file cache through static functions and constants, without an instance.
// LoadManPic wraps the script function in a native handler and sends the script's extra arguments
// through the manager, which returns them with the answer; UnUseManPic gives a use back. The three
// lookups fetch the cache entry by name, test it for null and read it on the spot.
ORV_LUA_BINDING(ManPicFileManager) {
  using orv::ManPicFileManager;
  using orv::lua::Args;
  using orv::lua::Callback;
  using orv::lua::Value;
  // The constants are taken from the manager's own members, so scripts and C++ share one value.
  // The numbers in their Doc texts are typed by hand and must be changed along with them.
  orv::lua::Class<ManPicFileManager>("ManPicFileManager")
      .Doc("The shared cache of picture files, by resource name, with use counts.")
      .Static("LoadManPic",
              +[](std::string name, Callback callback, Args args) {
                // Stays empty when the script gives no function, so the manager receives an empty
                // handler and not a wrapper around an empty callback.
                orv::ManPicRequestLoadCallback handler;
                if (callback)
                  handler = [callback](const std::string& n, const std::shared_ptr<orv::ManPicFile>& f, const Args& a) {
                    // The two fixed arguments come first and the script's own follow in their
                    // order. A failed load of "abc" requested with the extra argument 7 calls back
                    // with ("abc", nil, 7).
                    Args call{Value(n), f ? Value(static_cast<orv::engine::Object*>(f.get())) : Value()};
                    call.insert(call.end(), a.begin(), a.end());
                    callback.Invoke(call);
                  };
                // The answer can arrive before this call returns, so a script must prepare
                // whatever its callback uses before it requests the file.
                ManPicFileManager::LoadManPic(name, std::move(handler), std::move(args));
              })
      .Doc("Requests a file; callback(name, file or nil, ...args) now or when it has loaded.", {"aname", "acallback", "args"})
      .Static("UnUseManPic", &ManPicFileManager::UnUseManPic)
      .Doc("Releases one use of a file.", {"name"})
      .Static("ClearManPic", &ManPicFileManager::ClearManPic)
      .Doc("Drops every cached file.")
      .Static("ClearUnusedManPic", &ManPicFileManager::ClearUnusedManPic)
      .Doc("Drops the files nobody uses.")
      .Static("GetUseCount",
              +[](std::string name) {
                // An unknown name gives nil, while a cached file without users gives 0, so a
                // script can tell the two cases apart.
                auto* info = ManPicFileManager::GetManPicFileInfo(name);
                return info ? Value(info->m_UseCount) : Value();
              })
      .Doc("The use count of a cached name, or nil.", {"name"})
      .Static("GetManPicFile",
              +[](std::string name) -> std::shared_ptr<orv::ManPicFile> {
                // The lookup leaves the use count unchanged, so a file obtained only this way
                // still counts as unused for ClearUnusedManPic.
                auto* info = ManPicFileManager::GetManPicFileInfo(name);
                return info ? info->m_ManPicFile : nullptr;
              })
      .Doc("The cached file of a name (no use counted), or nil.", {"name"})
      .Static("IsLoaded",
              +[](std::string name) {
                // The null test must come first, as bLoad is called on the entry. A name that is
                // not cached and one that is not loaded yet both answer false.
                auto* info = ManPicFileManager::GetManPicFileInfo(name);
                return info && info->bLoad();
              })
      .Doc("Whether the name is cached and loaded.", {"name"})
      .Constant("ManHeader_AniInd_1", ManPicFileManager::ManHeader_AniInd_1)
      .Doc("Action rows of a file (13).")
      .Constant("ManHeader_AniInd_2", ManPicFileManager::ManHeader_AniInd_2)
      .Doc("Direction columns of a file (8).")
      .Constant("PicFileHeader_PicName", ManPicFileManager::PicFileHeader_PicName)
      .Doc("Bytes of a frame name (40).")
      .Constant("BaseRoleSize", ManPicFileManager::BaseRoleSize)
      .Doc("Side of the display canvas (256).")
      .Constant("RoleColorSize", ManPicFileManager::RoleColorSize)
      .Doc("Bytes per pixel (4).")
      .Constant("DOLL_LEVEL", ManPicFileManager::DOLL_LEVEL)
      .Doc("Clothing layer slots plus one (12).")
      .Constant("DOLL_LEVEL2", ManPicFileManager::DOLL_LEVEL2)
      .Doc("Further layer slots plus one (5).")
      .Constant("Base2DRoleWidth", ManPicFileManager::Base2DRoleWidth)
      .Doc("Width of a 2D role image (384).")
      .Constant("Base2DRoleHeight", ManPicFileManager::Base2DRoleHeight)
      .Doc("Height of a 2D role image (620).");
}
