// SPDX-License-Identifier: MIT
// PhotoEditor as scripts see it: the settings, picking, upload and delete
// (results through UI.UpdateUIPhoto / UI.DeleteResult), downloads for a
// widget (callback(texture)) or for scene objects (callback(aSex, item,
// texture, confirm)), and the cache clean-ups.
#include "client/platform/PhotoEditor.h"
#include "luabind/Class.h"

namespace {
using orv::PhotoEditor;
using TexPtr = std::shared_ptr<orv::engine::Texture>;

// Connects PhotoEditor to scripts: settings are exposed as variables or read-only values, and the
// photo operations as functions. Two adapters turn a script function into the native callback
// types, one for a single picture and one for a picture that belongs to a scene object. The
// loading entries put their callback through the matching adapter and then call PhotoEditor, which
// reports back through the wrapper. An unset script function becomes an empty native callback.
// Most other entries are bound straight to the native function, except picking, which chooses
// between two native forms by its arguments.
PhotoEditor::DownloadTextureCallBack Single(orv::lua::Callback cb) {
  if (!cb) return nullptr;
  // The script gets the bare pointer, while the shared pointer t holds the picture at least until
  // Invoke returns. A null picture is not filtered out: the script function is still called, with
  // a null pointer as its value, so it has to be ready for that.
  return [cb](TexPtr t) { cb.Invoke({orv::lua::Value(t.get())}); };
}

// Adapter for pictures bound to a scene object. Besides the picture it carries the values that let
// one script function serve several requests: the script can tell from item and confirm which
// request an answer belongs to, without keeping its own table.
PhotoEditor::DownloadGameobjectTextureCallBack Many(orv::lua::Callback cb) {
  if (!cb) return nullptr;
  // The item arrives as a bare pointer and is passed on as it is; no check is made here that the
  // object still exists when a late download answers.
  return [cb](int32_t sex, orv::engine::GameObject* item, TexPtr t, const std::string& confirm) {
    // The order of these four values is the signature scripts rely on: aSex, item, texture,
    // confirm. Changing it would break script functions without an error at compile time.
    cb.Invoke({orv::lua::Value(sex), orv::lua::Value(item), orv::lua::Value(t.get()), orv::lua::Value(confirm)});
  };
}
}  // namespace

// StaticVariable takes the address of the native static, so scripts and native code work on the
// same storage and a value set by a script counts from its next native use. StaticProperty is
// given just a getter here, which is why aRes, the result code, is offered that way and not as a
// variable.
ORV_LUA_BINDING(PhotoEditor) {
  using namespace orv;
  using engine::GameObject;
  // The base class is registered with the type, so a script holding the instance can use it as an
  // engine component too. ClearTempTexture is the one entry bound as a Method and therefore needs
  // that instance; the other functions are called on the class.
  lua::Class<PhotoEditor>("PhotoEditor")
      .Doc("Avatar photos: picking, upload, delete and the download cache.")
      .Base<engine::Component>()
      .StaticProperty("instance", +[] { return PhotoEditor::instance(); })
      .Doc("The component that hosts the photo tasks (made on first use).")
      .Constant("HeadshotPic", PhotoEditor::HeadshotPic)
      .Doc("File name of the player's own picture and of the upload.")
      .StaticProperty("HeashotFile", &PhotoEditor::HeashotFile)
      .Doc("Where the picked picture is stored (a file:// address).")
      .Constant("tempFolderName", PhotoEditor::tempFolderName)
      .Doc("Folder below the persistent data folder for downloaded photos.")
      .StaticVariable("uploadAddress", &PhotoEditor::uploadAddress)
      .Doc("Base address of the upload and delete scripts.")
      .StaticVariable("downloadAddress", &PhotoEditor::downloadAddress)
      .Doc("Base address of the downloaded photos.")
      .StaticVariable("MAXWAITINGTIME", &PhotoEditor::MAXWAITINGTIME)
      .Doc("Seconds a server request may take.")
      .StaticVariable("HeadShotControler", &PhotoEditor::HeadShotControler)
      .Doc("Photos on or off.")
      .StaticVariable("ResizeUploadTexture", &PhotoEditor::ResizeUploadTexture)
      .Doc("Shrink pictures wider than TextureSize before uploading.")
      .StaticVariable("ResizeDownloadTexture", &PhotoEditor::ResizeDownloadTexture)
      .Doc("Shrink downloaded pictures wider than TextureSize.")
      .StaticVariable("TextureSize", &PhotoEditor::TextureSize)
      .Doc("Side of a shrunk picture in pixels.")
      .StaticVariable("TextureAmountLimit", &PhotoEditor::TextureAmountLimit)
      .Doc("Maximum of cached pictures plus pending requests.")
      .StaticVariable("CompressTexture", &PhotoEditor::CompressTexture)
      .Doc("Compress cached pictures on the graphics device.")
      .StaticVariable("CompressTexture_HighQuality", &PhotoEditor::CompressTexture_HighQuality)
      .Doc("Compress in high quality.")
      .StaticVariable("CheckTextureInterval", &PhotoEditor::CheckTextureInterval)
      .Doc("Seconds between two clean-ups of the cache at its limit.")
      .StaticVariable("NextCheckTextureStateTime", &PhotoEditor::NextCheckTextureStateTime)
      .Doc("Real time before which no clean-up runs.")
      .StaticVariable("PickPath", &PhotoEditor::PickPath)
      .Doc("A picture file to take instead of asking with the file chooser (\"\": ask).")
      .StaticProperty("aRes", +[] { return PhotoEditor::aRes; })
      .Doc("Result code of the last upload or delete (\"7\": no answer).")
      .Static("getKey", &PhotoEditor::getKey)
      .Doc("The picture key kind__serverID__ManID__ver.", {"akind", "serverID", "ManID", "ver"})
      .Static("CreateObject", &PhotoEditor::CreateObject)
      .Doc("Sets the addresses (blank upAddr: the defaults, photos off), the time-out and photos on or off.",
           {"upAddr", "downAddr", "aTimeout", "HSControl"})
      .Static("TakePhotoPick", +[](lua::Value a, lua::Value b, lua::Value c, lua::Value d) {
        // The fourth argument selects the form. TakePhotoPick(1, 2, 3) leaves d nil, so the
        // numbers are cast to int32_t and the three-number form runs; TakePhotoPick("1", "2", "3",
        // "4") takes the text form. Passing nil explicitly as ver also selects the number form, so
        // a script that wants the key remembered must give a fourth value.
        if (d.isNil())
          PhotoEditor::TakePhotoPick(static_cast<int32_t>(a.asNumber()), static_cast<int32_t>(b.asNumber()),
                                     static_cast<int32_t>(c.asNumber()));
        else
          PhotoEditor::TakePhotoPick(a.asString(), b.asString(), c.asString(), d.asString());
      })
      .Doc("Lets the player pick a picture and uploads it (with three numbers: picks without remembering the key).",
           {"akind", "serverID", "ManID", "ver"})
      .Static("HeadImage", &PhotoEditor::HeadImage)
      .Doc("The picked picture is stored: uploads it with the remembered key.", {"text"})
      .Static("UploadImage", &PhotoEditor::UploadImage)
      .Doc("Uploads MyHeadShot.jpg; gives the previous result (7 with photos off), this one reaches UI.UpdateUIPhoto.",
           {"akind", "serverID", "ManID", "ver"})
      .Static("DeletePhoto", &PhotoEditor::DeletePhoto)
      .Doc("Deletes the photo on the server; the result reaches UI.DeleteResult.", {"akind", "serverID", "ManID", "ver"})
      .Static("loadTexture", +[](std::string k, std::string s, std::string m, std::string v, lua::Callback cb,
                                 bool force) {
        // The callback is wrapped by Single, because one picture is the whole answer; the key
        // parts and the force flag go on unchanged.
        PhotoEditor::loadTexture(k, s, m, v, Single(cb), force);
      })
      .Doc("One picture for one callback(texture); a later call takes the callback over.",
           {"aKind", "serverID", "ManId", "ver", "aCallBack", "aforceDownload"})
      .Static("loadGameObjectTexture", +[](std::string k, std::string s, std::string m, int sex, std::string v,
                                           GameObject* item, lua::Callback cb, std::string confirm, bool force) {
        // The callback sits between item and confirm in the script call as well as in the native
        // one. Many wraps it, so the script receives sex, item and confirm back together with the
        // picture.
        PhotoEditor::loadGameObjectTexture(k, s, m, sex, v, item, Many(cb), confirm, force);
      })
      .Doc("A picture for a scene object: callback(aSex, item, texture, confirm); one download per key.",
           {"aKind", "serverID", "ManId", "aSex", "ver", "item", "aCallBack", "confirm", "aforceDownload"})
      .Static("loadGameObjectAssTexture", +[](std::string s, std::string m, std::string v, GameObject* item,
                                              lua::Callback cb, std::string confirm, bool force) {
        // This form takes neither a kind nor a sex from the script, yet it uses the same
        // four-value callback. The script function therefore still receives an aSex as its first
        // value and must not expect a shorter argument list.
        PhotoEditor::loadGameObjectAssTexture(s, m, v, item, Many(cb), confirm, force);
      })
      .Doc("As loadGameObjectTexture for kind \"2\".",
           {"serverID", "ManId", "ver", "item", "aCallBack", "confirm", "aforceDownload"})
      .Static("AddTempTexture", +[](std::string key, TexPtr t, bool replace) { PhotoEditor::AddTempTexture(key, t, replace); })
      .Doc("Puts a picture into the cache (shrunk and compressed as set).", {"key", "sourceTexture", "replace"})
      .Static("ClearPhoto", &PhotoEditor::ClearPhoto)
      .Doc("Empties the cache of pictures.")
      .Static("ClearPhotoTemp", &PhotoEditor::ClearPhotoTemp)
      .Doc("Empties the cache, the remembered aSex values and the no-photo marks.")
      .Static("DeleteTempPic", &PhotoEditor::DeleteTempPic)
      .Doc("Forgets one key's cached picture and no-photo mark.", {"aKind", "sid", "mid", "ver"})
      .Method("ClearTempTexture", &PhotoEditor::ClearTempTexture)
      .Doc("Destroys every cached picture still alive and empties the cache.")
      .Static("DeleteTemp", &PhotoEditor::DeleteTemp)
      .Doc("Deletes the temporary folder when it holds more than count files (kind 1: at its path, 2: below /private).",
           {"count", "kind"});
}
