// SPDX-License-Identifier: MIT
// Avatar photos: picking, shrinking, JPEG upload, deletion, and the download
// cache of other players' photos.
//
// A photo is named by its key kind + "__" + serverID + "__" + ManID + "__" +
// ver; version "0" means "no photo" and is never requested. Keys come from
// the server, so wherever a key becomes a file name or part of an address it
// goes through SafeKey first: every byte other than A-Z a-z 0-9 _ - is
// percent-encoded, so a key is always one plain file name inside the
// temporary folder and one path segment of the address.
//
// Pictures the cache hands out are weak: an entry whose picture nobody holds
// any more counts as absent. Downloaded files are kept below
// persistent/temp/ under their (safe) key, so a photo is fetched from the
// server once per version.
//
// Every server request waits frame by frame; when the frames' time exceeds
// MAXWAITINGTIME the request is abandoned and counts as failed (the task's
// "... timerout" error line). Upload and delete results reach the scripts
// through UI.UpdateUIPhoto(aRes) and UI.DeleteResult(aRes); "9" is success,
// "7" no answer.
//
// Picking on the desktop: a path the script gave (PickPath) wins; otherwise a
// file chooser runs (zenity, started with an argument vector, never a
// shell). The chosen picture is copied to persistent/headshot/MyHeadShot.jpg
// and HeadImage runs as the chooser's answer.
//
// Everything is class-wide and main thread only; the component named
// "PhotoEditor" only hosts the tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/gfx/Texture.h"

namespace orv {

class PhotoEditor final : public engine::Component {
  ORV_COMPONENT(PhotoEditor)

 public:
  using TexturePtr = std::shared_ptr<engine::Texture>;
  using DownloadTextureCallBack = std::function<void(TexturePtr)>;
  using DownloadGameobjectTextureCallBack =
      std::function<void(int32_t aSex, engine::GameObject* item, TexturePtr aTexture, const std::string& confirm)>;

  static constexpr const char* HeadshotPic = "MyHeadShot.jpg";
  static constexpr const char* m_UpLoadURL = "/AvatarUpLoad/PlayerAvatar.php";
  static constexpr const char* m_DeleteURL = "/AvatarUpLoad/delete.php";
  static constexpr const char* m_DownLoadURL = "/Avatar/";
  static constexpr const char* SendTimestamp = "?timestamp={0}";
  static constexpr const char* tempFolderName = "temp/";
  static constexpr int kJpegQuality = 75;  // the engine's default quality

  // ---- settings
  static std::string uploadAddress, downloadAddress;
  static float MAXWAITINGTIME;
  static bool HeadShotControler, ResizeUploadTexture, ResizeDownloadTexture;
  static int32_t TextureSize, TextureAmountLimit;
  static bool CompressTexture, CompressTexture_HighQuality;
  static float CheckTextureInterval;
  static double NextCheckTextureStateTime;
  // A picture file the script chose; when set, TakePhotoPick copies it instead of asking.
  static std::string PickPath;

  // ---- state
  static std::string myKind, mySID, myID, myVer;
  static std::string picName;
  static std::string aRes;
  static std::map<std::string, std::weak_ptr<engine::Texture>> tempTexture, tempAssPic;
  static std::map<std::string, bool> tempNoPhoto;
  static std::map<std::string, int32_t> tempSex;
  static std::map<std::string, std::list<engine::Handle<engine::GameObject>>> tempGameObject;
  static std::map<std::string, DownloadGameobjectTextureCallBack> tempCallback;
  static DownloadTextureCallBack m_downloadcallback;

  static PhotoEditor* instance();

  // "file://" + the persistent data folder + "/headshot/".
  static std::string HeashotFile();
  // The verification token (setting photo.token, the voice upload's by default; never logged).
  static std::string m_TokenStr();
  static std::string getKey(const std::string& akind, const std::string& serverID, const std::string& ManID,
                            const std::string& ver);
  // The key as one file name / path segment (see the top of this file).
  static std::string SafeKey(const std::string& key);
  // The key's file in the temporary folder.
  static std::string TempFile(const std::string& key);
  static std::string TimestampQuery();

  static void CreateObject(const std::string& upAddr, const std::string& downAddr, float aTimeout, bool HSControl);
  static void TakePhotoPick(const std::string& akind, const std::string& serverID, const std::string& ManID,
                            const std::string& ver);
  static void TakePhotoPick(int32_t serverID, int32_t ManID, int32_t ver);
  static void HeadImage(const std::string& text);
  static int32_t UploadImage(const std::string& akind, const std::string& serverID, const std::string& ManID,
                             const std::string& ver);
  static void DeletePhoto(const std::string& akind, const std::string& serverID, const std::string& ManID,
                          const std::string& ver);
  static void loadTexture(const std::string& aKind, const std::string& serverID, const std::string& ManId,
                          const std::string& ver, DownloadTextureCallBack aCallBack, bool aforceDownload);
  static void loadGameObjectTexture(const std::string& aKind, const std::string& serverID, const std::string& ManId,
                                    int32_t aSex, const std::string& ver, engine::GameObject* item,
                                    DownloadGameobjectTextureCallBack aCallBack, const std::string& confirm,
                                    bool aforceDownload);
  static void loadGameObjectAssTexture(const std::string& serverID, const std::string& ManId, const std::string& ver,
                                       engine::GameObject* item, DownloadGameobjectTextureCallBack aCallBack,
                                       const std::string& confirm, bool aforceDownload);
  static void AddTempTexture(const std::string& key, TexturePtr sourceTexture, bool replace);
  static void ClearPhoto();
  static void ClearPhotoTemp();
  static void DeleteTempPic(const std::string& aKind, const std::string& sid, const std::string& mid,
                            const std::string& ver);
  void ClearTempTexture();
  static void DeleteTemp(int32_t count, int32_t kind);

  // ---- picture work (also for tests and benchmarks)
  // A size x size opaque picture whose pixel (i, j) is the bilinear sample of
  // src at (i / size, j / size).
  static TexturePtr Shrink(const engine::Texture& src, int size);
  // Baseline JPEG of the picture's RGB (rows top to bottom in the file); empty when unreadable.
  static std::vector<uint8_t> EncodeJpeg(const engine::Texture& picture, int quality = kJpegQuality);
  // A downloaded or picked photo: nullptr (and a log line) when the bytes are
  // not a whole PNG or JPEG picture.
  static TexturePtr DecodePhoto(std::span<const uint8_t> bytes, const std::string& name);
  // The result code of an upload answer: its first character, or nullopt for an empty answer.
  static std::optional<std::string> ParseUploadAnswer(std::span<const uint8_t> body);

  static void ResetClassStateForTests();

 private:
  static engine::Handle<engine::GameObject> m_Root;
  static bool PhotosOff();
  static bool ValidParts(const std::string& serverID, const std::string& ManId, const std::string& ver);
  static void RemoveDead();
  // AddTempTexture, giving the picture the cache now holds (nullptr for none).
  static TexturePtr CacheTexture(const std::string& key, TexturePtr sourceTexture, bool replace);
  static bool AtLimit();
  static void RecordAssPic(const std::string& key, const TexturePtr& picture);
  static void ForgetWaiting(engine::GameObject* item);
  static void RegisterRequest(const std::string& akind, const std::string& key, int32_t aSex,
                              engine::GameObject* item, DownloadGameobjectTextureCallBack cb, bool ass,
                              bool aforceDownload);
  static void ReturnAllGameobjectTexture(const std::string& key, const TexturePtr& picture, bool ass);
  static engine::Routine UploadTask(std::string akind, std::string sid, std::string mid, std::string ver,
                                    std::string fileName);
  static engine::Routine DeleteTask(std::string akind, std::string sid, std::string mid, std::string ver);
  static engine::Routine DownloadTask(std::string key, bool ass, bool aforceDownload);
  static engine::Routine SharedDownloadTask(std::string key, bool ass, bool aforceDownload);
  // Fetches the key's picture from the temporary folder or the server; bytes written back on a server download.
  static engine::Routine FetchPicture(std::string key, bool aforceDownload, const char* timeoutText,
                                      const char* addressText, TexturePtr* out);
};

}  // namespace orv
