// SPDX-License-Identifier: MIT
// OrvResource as scripts see it: the start-up and update operations, the text
// and file helpers, the progress values and the error events. Script
// functions given as callbacks or events are called through lua::Callback,
// which logs what they raise and stops calling them once the state is
// rebuilt.
#include "client/net/DataReader.h"
#include "client/resources/OrvResource.h"
#include "client/ui/UIEvent.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/gfx/Texture.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"

namespace {

using orv::OrvResource;
using orv::lua::Callback;

// The script functions behind the four error events.
struct EventSlots {
  // The event lambdas built by Forward point at these members and not at copies of them, so a slot
  // must keep its address for as long as OrvResource may raise the event.
  Callback loadData, loadCheck, saveData, resourceVersion;
};
// The slots are built on the first call and then stay at one address until the process exits,
// which is what lets Forward capture a reference to one of them.
EventSlots& Slots() {
  static EventSlots s;
  return s;
}

// The property setters at the end of the binding store the new script function in its slot first
// and pass that slot here, so the test below sees the new value. Assigning nil leaves the slot
// empty, and the null result then clears the native event instead of installing a call that does
// nothing.
orv::OrvResourceEvent Forward(Callback& slot) {
  if (!slot) return nullptr;
  // The slot is captured by reference, so the event calls what the slot holds when it is raised.
  // Passing a local Callback to Forward would leave a dangling reference.
  return [&slot] { slot.Invoke(); };
}

// A script's filter list (a sequence table, or nil) as texts.
std::vector<std::string> Texts(const orv::lua::Args& list) {
  // The order of the table is kept, though UpdateDataByUrl does not depend on it: a key passes
  // when at least one filter matches. With an empty result that routine applies no filter and
  // considers the whole download list.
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
  // Without a script state there is nothing to push the reader onto, so the call is dropped before
  // the stack is touched.
  lua_State* L = cb.scriptState();
  if (!L) return;
  // The reader goes through the Lua stack to become a script value: Push puts a userdata holding
  // the shared pointer on top, and Ref::Pop takes it off again into a reference. The two must stay
  // paired, or the stack would be left one entry higher after each data callback.
  orv::lua::Stack<std::shared_ptr<orv::DataReader>>::Push(L, reader);
  const auto value = orv::lua::Value::FromRef(orv::lua::Value::Kind::Userdata, orv::lua::Ref::Pop(L));
  // A null extra selects the short form with the reader as sole argument. Otherwise the name comes
  // first and the reader moves to second place, so a script function has to be written for the
  // form it was requested with.
  cb.Call(extra ? orv::lua::Args{orv::lua::Value(name), value, *extra} : orv::lua::Args{value});
}

// An empty Callback becomes a null function, which the "if (callback)" test in UpdateDataByUrl
// then skips. The wrapper does not count its calls; that the callback runs a single time comes
// from the routine, which calls it in one place at its end.
std::function<void()> Once(Callback cb) {
  if (!cb) return nullptr;
  // Captured by value, because an update runs over many frames and calls this long after the
  // binding function has returned.
  return [cb] { cb.Invoke(); };
}

// DownloadTexture for scripts: the decoded image as a texture (the image's
// rows run from the top, the texture's from the bottom).
std::shared_ptr<orv::engine::Texture> DownloadTexture(std::string name, bool withPlatformText, std::string wwwpath) {
  auto image = OrvResource::DownloadTexture(name, withPlatformText, wwwpath);
  // The sizes are tested before the casts below, where a negative width would turn into a huge row
  // length.
  if (!image || image->width <= 0 || image->height <= 0) return nullptr;
  // Four bytes for each pixel: an image 3 pixels wide has rows of 12 bytes.
  const size_t row = static_cast<size_t>(image->width) * 4;
  // The copy has the size of the source buffer, and the loop below relies on that buffer holding
  // at least row * height bytes.
  std::vector<uint8_t> bottomUp(image->pixels.size());
  // Row y of the result is row height - 1 - y of the image. With a height of 3, rows 0, 1 and 2
  // are filled from rows 2, 1 and 0. The target has to be a second buffer, since copying in place
  // would overwrite rows that are still to be read.
  for (int y = 0; y < image->height; ++y)
    std::copy_n(image->pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(image->height - 1 - y)),
                row, bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
  auto texture = orv::engine::Texture::Create(image->width, image->height, name);
  // When the texture does not take the data, the script gets nil and not a texture without its
  // picture. Apply follows only once the data is in.
  if (!texture->LoadRawTextureData(bottomUp)) return nullptr;
  texture->Apply();
  return texture;
}

// A computed download list and its byte total: the script receives both
// (list, adownSize), the total standing for the out parameter.
struct DownList {
  // Entries are keyed by the trimmed list key, and each holds its full list line and whether it
  // came from the sub-folder list.
  OrvResource::ResourceList list;
  // Handed to the list functions as their size argument, which they fill by reference; it starts
  // at 0 so that the script receives a defined number in any case.
  int64_t size = 0;
};

}  // namespace

namespace orv::lua {
// This specialization has to stay ahead of the binding below: C++ requires it to be declared
// before the first use that would instantiate the general Stack for DownList.
template <>
struct Stack<DownList> {
  // Nothing is checked because the bindings below use DownList as a result and not as a parameter,
  // so no script value is ever converted into one here.
  static void Check(lua_State*, int) {}
  // A table of trimmed key -> {info = line, isSub = bool}, then the total.
  static int Push(lua_State* L, const DownList& d) {
    // The table is created with no array part and one hash slot for each entry, so that filling it
    // with a long list does not make it grow again and again.
    lua_createtable(L, 0, static_cast<int>(d.list.size()));
    for (const auto& [key, info] : d.list) {
      // The key is pushed first and stays below the entry table until lua_rawset takes both.
      // Passing the length keeps the bytes as they are, without a search for a terminating zero.
      lua_pushlstring(L, key.data(), key.size());
      lua_createtable(L, 0, 2);
      lua_pushlstring(L, info.info.data(), info.info.size());
      // At this point the text is on top and the entry table is at -2. lua_setfield pops the text,
      // which leaves the entry table on top, ready for the next field.
      lua_setfield(L, -2, "info");
      lua_pushboolean(L, info.isSub);
      lua_setfield(L, -2, "isSub");
      // The stack here is the outer table, the key and the entry table, from -3 up to -1.
      // lua_rawset pops the last two, so each turn ends with the outer table on top, as it began.
      lua_rawset(L, -3);
    }
    // Pushed after the table, so it becomes the second result. Where lua_Number is a double,
    // totals up to 2^53 bytes are exact.
    lua_pushnumber(L, static_cast<lua_Number>(d.size));
    // The count must equal the values left on the stack, so that a script can write "list, size =
    // OrvResource.GetDownList(...)".
    return 2;
  }
  // Describes the two results of Push and has to be changed together with it.
  static const char* Name() { return "table<string, {info: string, isSub: boolean}>, integer"; }
};
}  // namespace orv::lua

// Functions whose C++ signature suits scripts are bound directly, and the others go through small
// lambdas that turn script callbacks, filter tables and out parameters into what OrvResource
// takes. The unary plus turns such a lambda into a plain function pointer, which is why none of
// those lambdas may capture anything; what a callback needs later is captured by an inner lambda
// instead.
ORV_LUA_BINDING(OrvResource) {
  // Set before the class is registered, so the hook is in place when scripts can first ask for
  // data. The data bindings pass their Callback on as it is, and CallScriptData settles which
  // arguments the script function gets.
  OrvResource::scriptDataCall = CallScriptData;
  // Each Doc text belongs to the entry registered just before it, and its list names the
  // parameters in order, so an entry and its Doc must be moved together. StaticVariable binds the
  // C++ variable itself, which is how a script clears check_start_downloadBase and lets a waiting
  // update go on. A StaticProperty given a getter alone, such as loadFileCount, has no setter for
  // scripts to use.
  orv::lua::Class<OrvResource>("OrvResource")
      .Doc("The resource service: version check, updates, text and file helpers, progress values and error events.")
      .Base<orv::engine::Component>()
      .StaticProperty("instance", &OrvResource::instance)
      .Doc("The resource component; created on first use.")
      // The store-redirect panel's scene references, per instance.
      .Property("uiOrvResource", +[](const OrvResource& r) { return r.uiOrvResource.get(); },
                +[](OrvResource& r, orv::engine::GameObject* go) { r.uiOrvResource = go; })
      .Doc("The store-redirect panel's object, inactive until the application is too old for the server.")
      .Property("text_Title", +[](const OrvResource& r) { return r.text_Title.get(); },
                +[](OrvResource& r, orv::engine::Text* t) { r.text_Title = t; })
      .Doc("The store-redirect panel's title text.")
      .Property("text_Content", +[](const OrvResource& r) { return r.text_Content.get(); },
                +[](OrvResource& r, orv::engine::Text* t) { r.text_Content = t; })
      .Doc("The store-redirect panel's message text.")
      .Property("text_Button", +[](const OrvResource& r) { return r.text_Button.get(); },
                +[](OrvResource& r, orv::engine::Text* t) { r.text_Button = t; })
      .Doc("The store-redirect panel's button text.")
      .Property("event_Check", +[](const OrvResource& r) { return r.event_Check.get(); },
                +[](OrvResource& r, orv::UIEvent* e) { r.event_Check = e; })
      .Doc("The store-redirect panel's button: a click opens the store address.")
      // Start-up and state.
      .Static("Initialize", &OrvResource::Initialize)
      .Doc("Starts the start-up sequence: version check, then the configuration download.")
      .Static("CheckVersion",
              +[](Callback callback, orv::lua::Value loginFunc) {
                // Both values are copied into the inner lambda, because the answer comes from the
                // server and the binding's own parameters are gone by then.
                OrvResource::CheckVersion([callback, loginFunc](bool ok) {
                  // The login function is not called here; it is handed back unchanged as the
                  // second argument, so the script can decide on it from ok.
                  callback.Invoke({orv::lua::Value(ok), loginFunc});
                });
              })
      .Doc("Checks the resource version on the server again; calls luaCallback(ok, luaLoginFunc) with the result.", {"luaCallback", "luaLoginFunc"})
      .Static("CheckVersionCoroutine",
              +[](Callback callback, orv::lua::Value loginFunc) {
                // The routine is moved to the heap and shared, so the script can hold it and start
                // it later. Its result reaches the script in the same form as from CheckVersion,
                // with the login function handed through.
                return std::make_shared<orv::engine::Routine>(OrvResource::CheckVersionCoroutine(
                    [callback, loginFunc](bool ok) { callback.Invoke({orv::lua::Value(ok), loginFunc}); }));
              })
      .Doc("The version check of CheckVersion as a routine not yet started: start it with "
           "component:StartCoroutine(routine) and wait for the handle's isDone; it reports as CheckVersion, "
           "luaCallback(ok, luaLoginFunc).",
           {"luaCallback", "luaLoginFunc"})
      .Static("CheckRequireInitialUpdate", &OrvResource::CheckRequireInitialUpdate)
      .Doc("Refreshes WasUpdated (whether a base package has been installed).")
      .Static("PrepareReload", &OrvResource::PrepareReload)
      .Doc("Prepares a reload of every resource (releases what is loaded).")
      .Static("UnloadAllAsset", &OrvResource::UnloadAllAsset)
      .Doc("Releases every loaded asset and bundle.")
      .StaticProperty(
          "state", +[] { return static_cast<int>(OrvResource::state()); },
          +[](int s) { OrvResource::setState(static_cast<OrvResource::EState>(s)); })
      .Doc("The resource state (OrvResource.EState); setting an error state raises its event.")
      .StaticVariable("initialized", &OrvResource::initialized)
      .Doc("The start-up sequence has ended.")
      .StaticVariable("loaded", &OrvResource::loaded)
      .Doc("The last update download finished.")
      .StaticProperty("resourceVersion", +[] { return OrvResource::resourceVersion; })
      .Doc("The resource version the server gives this application version.")
      .StaticProperty("resourcePath", &OrvResource::resourcePath)
      .Doc("resourceVersion + \"/\".")
      .StaticProperty("WasUpdated", +[] { return OrvResource::WasUpdated; })
      .Doc("A base package has been installed (\"BasePackageList.txt\" exists).")
      .StaticProperty("LoadFromStreamingAsset", &OrvResource::LoadFromStreamingAsset)
      .Doc("Resources and scripts are read from the application package.")
      .StaticProperty("IsReleasing", +[] { return OrvResource::IsReleasing; })
      .Doc("A release of all loaded resources is running.")
      // Updates.
      .Static("UpdateDataByUrl",
              +[](Callback callback, std::string url, std::string file, bool decompress, bool ask,
                  orv::lua::Args filters, std::string subPath) {
                // The script call returns while the update goes on in its own coroutine. The texts
                // are moved into the routine's by-value parameters, so it depends on nothing in
                // this function. The callback is reached only at the normal end: a failed list
                // request ends the routine with a log line, while lack of space, a stalled
                // download that is broken off and a failed store also set an error state. In those
                // cases loaded stays false.
                orv::Coroutines::Start(OrvResource::UpdateDataByUrl(Once(callback), std::move(url), std::move(file),
                                                                     decompress, ask, Texts(filters),
                                                                     std::move(subPath)));
              })
      .Doc("Starts an update of the files of list aFileName in folder aUrl; callback() when it ended normally.", {"callback", "aUrl", "aFileName", "bDecCompress", "bAsk", "regexFilters", "aSubPath"})
      .Static("DownLoadUpdateUrl",
              +[](std::string dir, std::string file, bool decompress, bool ask, orv::lua::Args filters,
                  std::string subPath, Callback callback, orv::lua::Args args) {
                // Unlike UpdateDataByUrl above, the callback here belongs to the outer task, which
                // calls it after the update routine has ended, early returns included. A script
                // should therefore read loaded in its callback: it is set to false when the update
                // starts and to true only at its normal end. The arguments are bound before Once
                // wraps the callback, so they travel with it until then.
                OrvResource::DownLoadUpdateUrl(std::move(dir), std::move(file), decompress, ask, Texts(filters),
                                               std::move(subPath), Once(callback.WithArgs(std::move(args))));
              })
      .Doc("Runs an update as a task, then calls callback with the argument array args (also after an error).", {"aPathDir", "aFileUrl", "bDepress", "bAsk", "regexFilters", "aSubPath", "callback", "args"})
      // Download lists (adownSize is the out parameter: the total comes back as the second result).
      .Static("GetDownList",
              +[](std::string target, std::string localPath, double, bool rewrite) {
                // The unnamed number parameter keeps the place of the out parameter in the
                // script's argument list. Its value is ignored, and a script passes some number
                // there and takes the total from the second result.
                DownList d;
                // The service writes the byte total straight into d.size, so the list and its
                // total leave together in one DownList.
                d.list = OrvResource::GetDownList(target, localPath, d.size, rewrite);
                return d;
              })
      .Doc("The files of server list aTargetList that differ from the local list aLocalPath, and their byte total.",
           {"aTargetList", "aLocalPath", "adownSize", "bReWriteLocal"})
      .Static("GetDiffList",
              +[](std::string src, std::string target, double, std::string localFile) {
                // The third argument is again a placeholder for the total. Both lists are passed
                // as texts here, whereas GetDownList takes the local one as a path.
                DownList d;
                d.list = OrvResource::GetDiffList(src, target, d.size, localFile);
                return d;
              })
      .Doc("The files of aTargetList that differ from the list text aSrcList, and their byte total; rewrites "
           "aLocalFile unless it is empty.",
           {"aSrcList", "aTargetList", "adownSize", "aLocalFile"})
      .Static("GetResourceList",
              +[](std::string master, std::string sub, std::string src, double, std::string localFile) {
                // The order differs from GetDiffList: the list to compare with comes third here
                // and first there. UpdateDataByUrl passes the server list, the sub-folder list and
                // then the text of its local list.
                DownList d;
                d.list = OrvResource::GetResourceList(master, sub, src, d.size, localFile);
                return d;
              })
      .Doc("As GetDiffList over a master list overridden by a sub-folder list (entries marked isSub).",
           {"aMasterList", "aSubList", "aSrcList", "adownSize", "aLocalFile"})
      .Static("SetCheckDownLoadTime", &OrvResource::SetCheckDownLoadTime)
      .Doc("Sets the stall window of a download, in seconds.", {"aValue"})
      .Static("SetReDownLoadCount", &OrvResource::SetReDownLoadCount)
      .Doc("Sets how often a stalled file is fetched again.", {"aValue"})
      .Static("SetdecCompressQueseCount", &OrvResource::SetdecCompressQueseCount)
      .Doc("Sets the length limit of the decompression queue.", {"aValue"})
      .Static("GetdecCompressQueseCount", &OrvResource::GetdecCompressQueseCount)
      .Doc("The length limit of the decompression queue.")
      .Static("GetDecQueseCount", &OrvResource::GetDecQueseCount)
      .Doc("The number of files waiting for decompression.")
      .StaticVariable("need_download_size", &OrvResource::need_download_size)
      .Doc("Bytes the current update must fetch.")
      .StaticVariable("need_download_sizeKB", &OrvResource::need_download_sizeKB)
      .Doc("need_download_size in KB.")
      .StaticVariable("need_download_sizeMB", &OrvResource::need_download_sizeMB)
      .Doc("need_download_size in MB.")
      .StaticVariable("need_download_sizeGB", &OrvResource::need_download_sizeGB)
      .Doc("need_download_size in GB.")
      .StaticVariable("download_size", &OrvResource::download_size)
      .Doc("Bytes fetched so far.")
      .StaticVariable("download_sizeKB", &OrvResource::download_sizeKB)
      .Doc("download_size in KB.")
      .StaticVariable("download_sizeMB", &OrvResource::download_sizeMB)
      .Doc("download_size in MB.")
      .StaticVariable("download_sizeGB", &OrvResource::download_sizeGB)
      .Doc("download_size in GB.")
      .StaticVariable("check_start_downloadBase", &OrvResource::check_start_downloadBase)
      .Doc("Set while an update waits for the player to agree; clear it to start fetching.")
      .StaticVariable("errorMsg", &OrvResource::errorMsg)
      .Doc("The last update error text.")
      .StaticVariable("loadProgress", &OrvResource::loadProgress)
      .Doc("Fetched bytes / need_download_size.")
      .StaticProperty("loadFileCount", +[] { return OrvResource::loadFileCount; })
      .Doc("Files the current update fetches.")
      .StaticProperty("loadFiles", +[] { return OrvResource::loadFiles; })
      .Doc("Files fetched so far.")
      .StaticProperty("luaProgress", +[] { return OrvResource::luaProgress; })
      .Doc("Finished files / loadFileCount.")
      .StaticProperty("decompressProgress", &OrvResource::decompressProgress)
      .Doc("Progress of the decompression queue (0..1).")
      // Text and file helpers.
      .Static("DownloadText_Async",
              +[](std::string name, bool withBuildCount, bool withPlatformText, Callback callback) {
                // The callback is copied into the inner lambda, since the answer may come after
                // this function has returned.
                OrvResource::DownloadText_Async(name, withBuildCount, withPlatformText,
                                                [callback](const std::string& text) {
                                                  // The text is copied into a script value, so the
                                                  // script may keep it after the loader has let go of
                                                  // its own.
                                                  callback.Invoke({orv::lua::Value(text)});
                                                });
              })
      .Doc("Fetches a text file from the resource server and calls callback(text) (empty on failure).", {"fileName", "withBuildCount", "withPlatformText", "callback"})
      .Static("DownloadText",
              +[](std::string name, bool withPlatformText, std::string wwwpath) {
                // A failure and an empty file both give an empty text here, so a script that has
                // to tell them apart should use DownloadFile.
                return OrvResource::DownloadText(name, withPlatformText, wwwpath).value_or(std::string());
              })
      .Doc("Fetches a text file, waiting for the answer; empty on failure.", {"fileName", "withPlatformText", "wwwpath"})
      .Static("DownloadTexture", &DownloadTexture)
      .Doc("Fetches an image (from RMSGlobal.GetCommonPath when wwwpath is empty), waiting; a Texture2D, or nil on "
           "failure.",
           {"fileName", "withPlatformText", "wwwpath"})
      .Static("DownloadFile",
              +[](std::string name, bool withPlatformText, std::string wwwpath) -> orv::lua::Value {
                auto bytes = OrvResource::DownloadFile(name, withPlatformText, wwwpath);
                // A default Value is what the script sees as nil. A file of zero bytes passes this
                // test and comes back as an empty string instead.
                if (!bytes) return {};
                // Built from the byte range and not from a C string, so zero bytes inside the file
                // are kept and the length is right.
                return orv::lua::Value(std::string(bytes->begin(), bytes->end()));
              })
      .Doc("Fetches a file (a local resource when wwwpath is empty), waiting; its bytes, or nil on failure.",
           {"fileName", "withPlatformText", "wwwpath"})
      .Static("ReadText", &OrvResource::ReadText)
      .Doc("Reads a text file (a local path with bLocal); empty when missing.", {"fileName", "bLocal"})
      .Static("ReadTextUWR", &OrvResource::ReadTextUWR)
      .Doc("Reads a text through a web request, waiting; empty on failure.", {"path"})
      .Static("ReadTextFormStreammingAssetPath", &OrvResource::ReadTextFormStreammingAssetPath)
      .Doc("Reads a text file of the streaming assets.", {"fileName"})
      .Static("WriteText", &OrvResource::WriteText)
      .Doc("Writes a text file as UTF-8, replacing it (nothing for empty text).", {"fileName", "text", "bLocal"})
      .Static("AppendText", &OrvResource::AppendText)
      .Doc("Appends text as UTF-8 (nothing for empty text).", {"fileName", "text", "bLocal"})
      .Static("RemoveFile", &OrvResource::RemoveFile)
      .Doc("Deletes a file if it exists.", {"fileName", "bLocal"})
      .Static("GetStreamingAssetsPath", &OrvResource::GetStreamingAssetsPath)
      .Doc("The streaming-assets folder joined with assetName.", {"assetName"})
      .Static("getBatteryLevel", &OrvResource::getBatteryLevel)
      .Doc("The battery level (0..1).")
      .Static("getBatteryStatus", &OrvResource::getBatteryStatus)
      .Doc("The charging state of the battery.")
      .Static("GetNetWrokStatus", &OrvResource::GetNetWrokStatus)
      .Doc("0 offline, 1 local network (Wi-Fi), 2 carrier data, -1 otherwise.")
      // ---- Asset loading, release and reload (one block; callbacks get (name, asset or nil, args)).
      .Static("LoadRes",
              +[](std::string name, std::string lock, Callback cb, orv::lua::Value args) {
                // ArgsOf wraps the value in a list of one, which the loader appends after the name
                // and the asset. LoadRes is registered twice, with and without args; the Doc of
                // the short form is left empty and just names its parameters.
                OrvResource::LoadRes(name, lock, std::move(cb), ArgsOf(args));
              })
      .Doc("Requests an asset; callback(name, asset or nil, args) once loaded. lockName keeps its bundle until Unload(lockName).", {"assetName", "lockName", "callback", "args"})
      .Static("LoadRes", +[](std::string name, std::string lock, Callback cb) { OrvResource::LoadRes(name, lock, cb); })
      .Doc("", {"assetName", "lockName", "callback"})
      .Static("LoadResByAB",
              +[](std::string name, std::string lock, std::string ab, Callback cb, orv::lua::Value args) {
                // The bundle file is the third argument, after the lock name. Both are plain
                // texts, so swapping them would go unnoticed by the type checks.
                OrvResource::LoadResByAB(name, lock, ab, std::move(cb), ArgsOf(args));
              })
      .Doc("As LoadRes, from the named bundle file without the index.", {"assetName", "lockName", "aAbName", "callback", "args"})
      .Static("LoadResByAB",
              +[](std::string name, std::string lock, std::string ab, Callback cb) {
                // Without args the callback gets the name and the asset alone.
                OrvResource::LoadResByAB(name, lock, ab, std::move(cb));
              })
      .Doc("", {"assetName", "lockName", "aAbName", "callback"})
      .Static("LoadData",
              +[](std::string name, Callback cb, orv::lua::Value extra) {
                // The Callback is passed on unwrapped, unlike in the update bindings, because
                // CallScriptData needs its script state to push the reader. Giving extra leads to
                // the callback form (name, reader, extra).
                OrvResource::LoadData(name, std::move(cb), std::move(extra));
              })
      .Doc("Requests a data table; callback(reader) with a DataReader (callback(name, reader, extra) with extra).", {"assetName", "callback", "extra"})
      .Static("LoadData", +[](std::string name, Callback cb) { OrvResource::LoadData(name, std::move(cb)); })
      .Doc("", {"assetName", "callback"})
      .Static("LoadDataByAB",
              +[](std::string name, std::string ab, Callback cb) { OrvResource::LoadDataByAB(name, ab, std::move(cb)); })
      .Doc("As LoadData, from the named bundle file.", {"assetName", "aAbName", "callback"})
      .Static("ResourcesLoadData",
              +[](std::string path, std::string ab, Callback cb, orv::lua::Value extra) {
                // In this form the bundle name stands between the path and the callback, while the
                // short form below leaves it out.
                OrvResource::ResourcesLoadData(path, ab, std::move(cb), std::move(extra));
              })
      .Doc("Reads a built-in resource as a data table through a DataReader.", {"path", "aAbName", "callback", "extra"})
      .Static("ResourcesLoadData",
              +[](std::string path, Callback cb) { OrvResource::ResourcesLoadData(path, std::move(cb)); })
      .Doc("", {"path", "callback"})
      .Static("ResourcesLoad", +[](std::string path) -> orv::engine::Object* {
        // The service returns a handle, and get() takes the plain pointer out of it for the
        // script; a null pointer is the nil of the Doc text.
        return OrvResource::ResourcesLoad(path).get();
      })
      .Doc("A built-in resource (an instantiated copy of an object template), or nil.", {"path"})
      .Static("LoadResImmediately", +[](std::string name, std::string file) -> orv::engine::Object* {
        // The asset is the return value itself, so a script can use it in the next statement
        // without a callback.
        return OrvResource::LoadResImmediately(name, file).get();
      })
      .Doc("Loads an asset from a bundle file at once (the bundle is kept open); nil when missing.", {"assetName", "aAbFile"})
      .Static("LoadResImmediately",
              +[](std::string name, std::string file, Callback cb, orv::lua::Value args) -> orv::engine::Object* {
                // This form returns the asset too and also passes on a callback, with args wrapped
                // in the same way as for LoadRes.
                return OrvResource::LoadResImmediately(name, file, std::move(cb), ArgsOf(args)).get();
              })
      .Doc("", {"assetName", "aAbFile", "callback", "args"})
      .Static("Unload", &OrvResource::Unload)
      .Doc("Releases the bundles held by a lock name.", {"lockName"})
      .Static("UnLoadRes", &OrvResource::UnLoadRes)
      .Doc("Frees the assets nobody holds, then collects garbage.")
      .Static("loadSourceList", &OrvResource::loadSourceList)
      .Doc("Reads the resource index and requests the base fonts.")
      .Static("UpdateResourceList",
              +[](std::string url, orv::lua::Args filters, Callback cb) {
                // The filters are converted before the call, so the refresh does not hold on to
                // the script's table. A nil callback becomes a null function through Once, as it
                // does for an update.
                OrvResource::UpdateResourceList(std::move(url), Texts(filters), Once(std::move(cb)));
              })
      .Doc("Refreshes the resource index from aUrl + \"ResourceList.txt\" for the bundles matching a filter; callback() when done.", {"aUrl", "regexFilters", "callback"})
      .Static("GetAssetPath", &OrvResource::GetAssetPath)
      .Doc("The local path of a resource.", {"assetName"})
      .Static("GetAssetUrl", &OrvResource::GetAssetUrl)
      .Doc("The local file URL of a resource.", {"assetName"})
      .Static("GetSubString", &OrvResource::GetSubString)
      .Doc("The text after the last chkstr (offset by kind when kind >= 0), or before it when kind < 0.", {"path", "chkstr", "kind"})
      .StaticProperty("decompressStreamAssetProgress", +[] { return OrvResource::decompressStreamAssetProgress; })
      .Doc("Progress of copying the packaged resources (0..1).")
      // ---- end of asset loading
      // Error events (script functions; nil clears).
      .StaticProperty(
          "onLoadDataError", +[] { return Slots().loadData; },
          +[](Callback cb) { OrvResource::onLoadDataError = Forward(Slots().loadData = cb); })
      .Doc("function(): raised when the state becomes LoadDataError.")
      .StaticProperty(
          "onLoadCheckError", +[] { return Slots().loadCheck; },
          +[](Callback cb) { OrvResource::onLoadCheckError = Forward(Slots().loadCheck = cb); })
      .Doc("function(): raised when the state becomes LoadCheckError.")
      .StaticProperty(
          "onSaveDataError", +[] { return Slots().saveData; },
          +[](Callback cb) { OrvResource::onSaveDataError = Forward(Slots().saveData = cb); })
      .Doc("function(): raised when the state becomes SaveDataError.")
      .StaticProperty(
          "onResourceVersionError", +[] { return Slots().resourceVersion; },
          +[](Callback cb) { OrvResource::onResourceVersionError = Forward(Slots().resourceVersion = cb); })
      .Doc("function(): never raised by the client; kept for scripts that set it.")
      .Enum<OrvResource::EState>("EState", {{"Normal", OrvResource::EState::Normal},
                                            {"Downloading", OrvResource::EState::Downloading},
                                            {"Downloaded", OrvResource::EState::Downloaded},
                                            {"LoadCheckError", OrvResource::EState::LoadCheckError},
                                            {"LoadDataError", OrvResource::EState::LoadDataError},
                                            {"SaveDataError", OrvResource::EState::SaveDataError}})
      .Doc("Resource states: Normal, Downloading, Downloaded and the three error states.");
}
