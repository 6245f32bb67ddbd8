// SPDX-License-Identifier: MIT
// OrvResource as scripts see it: the start-up and update operations, the text
// and file helpers, the progress values and the error events. Script
// functions given as callbacks or events are called through lua::Callback,
// which logs what they raise and stops calling them once the state is
// rebuilt.
#include "client/net/DataReader.h"
#include "client/resources/OrvResource.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"

namespace {

using orv::OrvResource;
using orv::lua::Callback;

// The script functions behind the four error events.
struct EventSlots {
  Callback loadData, loadCheck, saveData, resourceVersion;
};
EventSlots& Slots() {
  static EventSlots s;
  return s;
}

orv::OrvResourceEvent Forward(Callback& slot) {
  if (!slot) return nullptr;
  return [&slot] { slot.Invoke(); };
}

// A script's filter list (a sequence table, or nil) as texts.
std::vector<std::string> Texts(const orv::lua::Args& list) {
  std::vector<std::string> out;
  for (const auto& v : list) out.push_back(v.asString());
  return out;
}

// Asset loading: a script's args value is handed back as the callback's third argument.
orv::lua::Args ArgsOf(const orv::lua::Value& args) { return {args}; }

// Calls a data callback with a reader the script may keep: it is shared, and
// emptied by the loader once the callback has returned.
void CallScriptData(const Callback& cb, const std::string& name, const std::shared_ptr<orv::DataReader>& reader,
                    const orv::lua::Value* extra) {
  lua_State* L = cb.scriptState();
  if (!L) return;
  orv::lua::Stack<std::shared_ptr<orv::DataReader>>::Push(L, reader);
  const auto value = orv::lua::Value::FromRef(orv::lua::Value::Kind::Userdata, orv::lua::Ref::Pop(L));
  cb.Call(extra ? orv::lua::Args{orv::lua::Value(name), value, *extra} : orv::lua::Args{value});
}

std::function<void()> Once(Callback cb) {
  if (!cb) return nullptr;
  return [cb] { cb.Invoke(); };
}

}  // namespace

ORV_LUA_BINDING(OrvResource) {
  OrvResource::scriptDataCall = CallScriptData;
  orv::lua::Class<OrvResource>("OrvResource")
      .Base<orv::engine::Component>()
      .StaticProperty("instance", &OrvResource::instance)
      // Start-up and state.
      .Static("Initialize", &OrvResource::Initialize)
      .Static("CheckVersion",
              +[](Callback callback, orv::lua::Value loginFunc) {
                OrvResource::CheckVersion([callback, loginFunc](bool ok) {
                  callback.Invoke({orv::lua::Value(ok), loginFunc});
                });
              })
      .Static("CheckRequireInitialUpdate", &OrvResource::CheckRequireInitialUpdate)
      .Static("PrepareReload", &OrvResource::PrepareReload)
      .Static("UnloadAllAsset", &OrvResource::UnloadAllAsset)
      .StaticProperty(
          "state", +[] { return static_cast<int>(OrvResource::state()); },
          +[](int s) { OrvResource::setState(static_cast<OrvResource::EState>(s)); })
      .StaticVariable("initialized", &OrvResource::initialized)
      .StaticVariable("loaded", &OrvResource::loaded)
      .StaticProperty("resourceVersion", +[] { return OrvResource::resourceVersion; })
      .StaticProperty("resourcePath", &OrvResource::resourcePath)
      .StaticProperty("WasUpdated", +[] { return OrvResource::WasUpdated; })
      .StaticProperty("LoadFromStreamingAsset", &OrvResource::LoadFromStreamingAsset)
      .StaticProperty("IsReleasing", +[] { return OrvResource::IsReleasing; })
      // Updates.
      .Static("UpdateDataByUrl",
              +[](Callback callback, std::string url, std::string file, bool decompress, bool ask,
                  orv::lua::Args filters, std::string subPath) {
                orv::Coroutines::Start(OrvResource::UpdateDataByUrl(Once(callback), std::move(url), std::move(file),
                                                                     decompress, ask, Texts(filters),
                                                                     std::move(subPath)));
              })
      .Static("DownLoadUpdateUrl",
              +[](std::string dir, std::string file, bool decompress, bool ask, orv::lua::Args filters,
                  std::string subPath, Callback callback, orv::lua::Args args) {
                OrvResource::DownLoadUpdateUrl(std::move(dir), std::move(file), decompress, ask, Texts(filters),
                                               std::move(subPath), Once(callback.WithArgs(std::move(args))));
              })
      .Static("SetCheckDownLoadTime", &OrvResource::SetCheckDownLoadTime)
      .Static("SetReDownLoadCount", &OrvResource::SetReDownLoadCount)
      .Static("SetdecCompressQueseCount", &OrvResource::SetdecCompressQueseCount)
      .Static("GetdecCompressQueseCount", &OrvResource::GetdecCompressQueseCount)
      .Static("GetDecQueseCount", &OrvResource::GetDecQueseCount)
      .StaticVariable("need_download_size", &OrvResource::need_download_size)
      .StaticVariable("need_download_sizeKB", &OrvResource::need_download_sizeKB)
      .StaticVariable("need_download_sizeMB", &OrvResource::need_download_sizeMB)
      .StaticVariable("need_download_sizeGB", &OrvResource::need_download_sizeGB)
      .StaticVariable("download_size", &OrvResource::download_size)
      .StaticVariable("download_sizeKB", &OrvResource::download_sizeKB)
      .StaticVariable("download_sizeMB", &OrvResource::download_sizeMB)
      .StaticVariable("download_sizeGB", &OrvResource::download_sizeGB)
      .StaticVariable("check_start_downloadBase", &OrvResource::check_start_downloadBase)
      .StaticVariable("errorMsg", &OrvResource::errorMsg)
      .StaticVariable("loadProgress", &OrvResource::loadProgress)
      .StaticProperty("loadFileCount", +[] { return OrvResource::loadFileCount; })
      .StaticProperty("loadFiles", +[] { return OrvResource::loadFiles; })
      .StaticProperty("luaProgress", +[] { return OrvResource::luaProgress; })
      .StaticProperty("decompressProgress", &OrvResource::decompressProgress)
      // Text and file helpers.
      .Static("DownloadText_Async",
              +[](std::string name, bool withBuildCount, bool withPlatformText, Callback callback) {
                OrvResource::DownloadText_Async(name, withBuildCount, withPlatformText,
                                                [callback](const std::string& text) {
                                                  callback.Invoke({orv::lua::Value(text)});
                                                });
              })
      .Static("DownloadText",
              +[](std::string name, bool withPlatformText, std::string wwwpath) {
                return OrvResource::DownloadText(name, withPlatformText, wwwpath).value_or(std::string());
              })
      .Static("ReadText", &OrvResource::ReadText)
      .Static("ReadTextUWR", &OrvResource::ReadTextUWR)
      .Static("ReadTextFormStreammingAssetPath", &OrvResource::ReadTextFormStreammingAssetPath)
      .Static("WriteText", &OrvResource::WriteText)
      .Static("AppendText", &OrvResource::AppendText)
      .Static("RemoveFile", &OrvResource::RemoveFile)
      .Static("GetStreamingAssetsPath", &OrvResource::GetStreamingAssetsPath)
      .Static("GetUrlPath", &OrvResource::GetUrlPath)
      .Static("GetLuaPath", &OrvResource::GetLuaPath)
      .Static("getBatteryLevel", &OrvResource::getBatteryLevel)
      .Static("getBatteryStatus", &OrvResource::getBatteryStatus)
      .Static("GetNetWrokStatus", &OrvResource::GetNetWrokStatus)
      // ---- Asset loading, release and reload (one block; callbacks get (name, asset or nil, args)).
      .Static("LoadRes",
              +[](std::string name, std::string lock, Callback cb, orv::lua::Value args) {
                OrvResource::LoadRes(name, lock, std::move(cb), ArgsOf(args));
              })
      .Static("LoadRes", +[](std::string name, std::string lock, Callback cb) { OrvResource::LoadRes(name, lock, cb); })
      .Static("LoadResByAB",
              +[](std::string name, std::string lock, std::string ab, Callback cb, orv::lua::Value args) {
                OrvResource::LoadResByAB(name, lock, ab, std::move(cb), ArgsOf(args));
              })
      .Static("LoadResByAB",
              +[](std::string name, std::string lock, std::string ab, Callback cb) {
                OrvResource::LoadResByAB(name, lock, ab, std::move(cb));
              })
      .Static("LoadData",
              +[](std::string name, Callback cb, orv::lua::Value extra) {
                OrvResource::LoadData(name, std::move(cb), std::move(extra));
              })
      .Static("LoadData", +[](std::string name, Callback cb) { OrvResource::LoadData(name, std::move(cb)); })
      .Static("LoadDataByAB",
              +[](std::string name, std::string ab, Callback cb) { OrvResource::LoadDataByAB(name, ab, std::move(cb)); })
      .Static("ResourcesLoadData",
              +[](std::string path, std::string ab, Callback cb, orv::lua::Value extra) {
                OrvResource::ResourcesLoadData(path, ab, std::move(cb), std::move(extra));
              })
      .Static("ResourcesLoadData",
              +[](std::string path, Callback cb) { OrvResource::ResourcesLoadData(path, std::move(cb)); })
      .Static("ResourcesLoad", +[](std::string path) -> orv::engine::Object* {
        return OrvResource::ResourcesLoad(path).get();
      })
      .Static("LoadResImmediately", +[](std::string name, std::string file) -> orv::engine::Object* {
        return OrvResource::LoadResImmediately(name, file).get();
      })
      .Static("LoadResImmediately",
              +[](std::string name, std::string file, Callback cb, orv::lua::Value args) -> orv::engine::Object* {
                return OrvResource::LoadResImmediately(name, file, std::move(cb), ArgsOf(args)).get();
              })
      .Static("Unload", &OrvResource::Unload)
      .Static("UnLoadRes", &OrvResource::UnLoadRes)
      .Static("loadSourceList", &OrvResource::loadSourceList)
      .Static("UpdateResourceList",
              +[](std::string url, orv::lua::Args filters, Callback cb) {
                OrvResource::UpdateResourceList(std::move(url), Texts(filters), Once(std::move(cb)));
              })
      .Static("GetAssetPath", &OrvResource::GetAssetPath)
      .Static("GetAssetUrl", &OrvResource::GetAssetUrl)
      .Static("GetSubString", &OrvResource::GetSubString)
      .StaticProperty("decompressStreamAssetProgress", +[] { return OrvResource::decompressStreamAssetProgress; })
      // ---- end of asset loading
      // Error events (script functions; nil clears).
      .StaticProperty(
          "onLoadDataError", +[] { return Slots().loadData; },
          +[](Callback cb) { OrvResource::onLoadDataError = Forward(Slots().loadData = cb); })
      .StaticProperty(
          "onLoadCheckError", +[] { return Slots().loadCheck; },
          +[](Callback cb) { OrvResource::onLoadCheckError = Forward(Slots().loadCheck = cb); })
      .StaticProperty(
          "onSaveDataError", +[] { return Slots().saveData; },
          +[](Callback cb) { OrvResource::onSaveDataError = Forward(Slots().saveData = cb); })
      .StaticProperty(
          "onResourceVersionError", +[] { return Slots().resourceVersion; },
          +[](Callback cb) { OrvResource::onResourceVersionError = Forward(Slots().resourceVersion = cb); })
      .Enum<OrvResource::EState>("EState", {{"Normal", OrvResource::EState::Normal},
                                            {"Downloading", OrvResource::EState::Downloading},
                                            {"Downloaded", OrvResource::EState::Downloaded},
                                            {"LoadCheckError", OrvResource::EState::LoadCheckError},
                                            {"LoadDataError", OrvResource::EState::LoadDataError},
                                            {"SaveDataError", OrvResource::EState::SaveDataError}});
}
