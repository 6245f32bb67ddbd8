// SPDX-License-Identifier: MIT
#include "client/platform/PhotoEditor.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "client/core/CommonUtils.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/packing/RMSGlobal.h"
#include "client/scripting/Lua.h"
#include "client/scripting/LuaHelper.h"
#include "engine/assets/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"

// Lets a player choose a photo, uploads it to a photo server, and downloads, shrinks and caches
// photos for display. A chosen picture is copied to the headshot file; a coroutine then decodes,
// re-encodes and posts it, and passes the server's code to a script function. A load tries the
// memory cache, then a local file, then the server, and hands the result to a callback. These
// paths share class-wide maps keyed by kind, server, player and version, and their coroutines run
// on one component that instance() creates on demand. CreateObject sets the server addresses, so
// it must run before the first transfer.
extern char** environ;

namespace orv {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Log;
using engine::Texture;
using engine::WebRequest;

std::string PhotoEditor::uploadAddress, PhotoEditor::downloadAddress;
// Seconds a request may take before Await aborts it; CreateObject replaces the value.
float PhotoEditor::MAXWAITINGTIME = 5;
bool PhotoEditor::HeadShotControler = true;
bool PhotoEditor::ResizeUploadTexture = true;
bool PhotoEditor::ResizeDownloadTexture = true;
int32_t PhotoEditor::TextureSize = 512;
int32_t PhotoEditor::TextureAmountLimit = 100;
bool PhotoEditor::CompressTexture = true;
bool PhotoEditor::CompressTexture_HighQuality = true;
float PhotoEditor::CheckTextureInterval = 10;
// Measured on the realtimeSinceStartup clock: AtLimit runs no further memory collection until that
// clock has passed this value.
double PhotoEditor::NextCheckTextureStateTime = 0;
std::string PhotoEditor::PickPath;
std::string PhotoEditor::myKind, PhotoEditor::mySID, PhotoEditor::myID, PhotoEditor::myVer;
std::string PhotoEditor::picName;
// Result of the latest upload or delete, as text: "9" is a successful upload, and "7" stands for a
// timeout or a failed request.
std::string PhotoEditor::aRes;
// Weak pointers, so an entry does not keep its picture alive: whoever received the picture has to
// hold it. An entry may therefore be expired, and each lookup must lock it before use.
std::map<std::string, std::weak_ptr<Texture>> PhotoEditor::tempTexture, PhotoEditor::tempAssPic;
// Keys whose last shared download gave no picture. Lookups test whether the key is present, not
// the stored bool, so clearing a mark means erasing the entry.
std::map<std::string, bool> PhotoEditor::tempNoPhoto;
std::map<std::string, int32_t> PhotoEditor::tempSex;
// Objects waiting for a shared download, by key. The presence of a key, even with an empty list,
// means that a download for it has been started and has not yet returned.
std::map<std::string, std::list<engine::Handle<GameObject>>> PhotoEditor::tempGameObject;
std::map<std::string, PhotoEditor::DownloadGameobjectTextureCallBack> PhotoEditor::tempCallback;
// The single slot for loadTexture's callback, separate from the per-key callbacks above. A filled
// slot counts as one picture in AtLimit.
PhotoEditor::DownloadTextureCallBack PhotoEditor::m_downloadcallback;
engine::Handle<GameObject> PhotoEditor::m_Root;

namespace {

constexpr const char* kDefaultToken = "orvvoice1";

std::string Persistent() { return engine::Application::persistentDataPath(); }
std::string HeadshotPath() { return Persistent() + "/headshot/" + PhotoEditor::HeadshotPic; }

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes through a temporary file and a rename, so a reader never sees half a picture.
bool WriteAll(const std::string& path, std::span<const uint8_t> bytes) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  fs::rename(tmp, path, ec);
  return !ec;
}

void DestroyPicture(const std::shared_ptr<Texture>& t) {
  if (t && engine::Engine::Exists()) engine::Engine::Get().Destroy(t.get());
}

// Waits frame by frame until the request is done; false after timeoutText was logged.
engine::Routine Await(std::shared_ptr<WebRequest> req, const char* timeoutText, bool* timedOut) {
  double timer = 0;
  *timedOut = false;
  while (!req->isDone()) {
    co_yield nullptr;
    // Checked again after the frame, before the time is added, so a request that finishes during
    // the very frame that would exceed the limit still counts as done.
    if (req->isDone()) break;
    // Unscaled time keeps the timeout running when the game's time scale is changed or set to
    // zero.
    timer += engine::Time::unscaledDeltaTime();
    if (timer > PhotoEditor::MAXWAITINGTIME) {
      Log::Error(timeoutText);
      req->Abort();
      *timedOut = true;
      co_return;
    }
  }
}

bool Failed(const WebRequest& req) { return req.isNetworkError() || req.isHttpError(); }

struct JpegErr {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg's default handler ends the process on an error; this one jumps back into EncodeJpeg
// instead. The cast works because mgr is the first member of JpegErr, so both have the same
// address; keep it first.
void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErr*>(info->err)->jump, 1); }

}  // namespace

// Goes through the handle on each call, so if the object or its component is gone a new one is
// made. DontDestroyOnLoad keeps the object, and the coroutines started on it, across scene
// changes.
PhotoEditor* PhotoEditor::instance() {
  if (auto* go = m_Root.get())
    if (auto* c = go->GetComponent<PhotoEditor>()) return c;
  auto* go = GameObject::Create("PhotoEditor");
  engine::Engine::Get().DontDestroyOnLoad(go);
  m_Root = go;
  return go->AddComponent<PhotoEditor>();
}

std::string PhotoEditor::HeashotFile() { return "file://" + Persistent() + "/headshot/"; }
// The setting photo.token wins, then voice.token, then the built-in default.
std::string PhotoEditor::m_TokenStr() {
  return Settings::GetString("photo.token", Settings::GetString("voice.token", kDefaultToken));
}

std::string PhotoEditor::getKey(const std::string& akind, const std::string& serverID, const std::string& ManID,
                                const std::string& ver) {
  return akind + "__" + serverID + "__" + ManID + "__" + ver;
}

// Makes a key usable both as a file name and in a download address. Letters, digits, '_' and '-'
// stay and other bytes become %XX: "1__5__a/b__2" gives "1__5__a%2Fb__2". Since '%' itself becomes
// "%25", two different keys cannot end up with the same name.
std::string PhotoEditor::SafeKey(const std::string& key) {
  std::string out;
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the terminating zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string PhotoEditor::TempFile(const std::string& key) {
  return Persistent() + "/" + tempFolderName + SafeKey(key) + ".jpg";
}

// Puts the current time into the address as a day count with ten decimals, about 9 microseconds
// per step, so repeated requests have different addresses and an HTTP cache does not answer with
// an older picture.
std::string PhotoEditor::TimestampQuery() {
  char buf[48];
  std::snprintf(buf, sizeof buf, "?timestamp=%.10f", engine::Time::Now().ToOADate());
  return buf;
}

bool PhotoEditor::PhotosOff() { return !HeadShotControler; }

// An empty text counts as blank, because all_of is true for an empty range. Version "0" is refused
// like an empty one, so no request is made for it.
bool PhotoEditor::ValidParts(const std::string& serverID, const std::string& ManId, const std::string& ver) {
  auto blank = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
  };
  return !blank(serverID) && !blank(ManId) && !ver.empty() && ver != "0";
}

void PhotoEditor::CreateObject(const std::string& upAddr, const std::string& downAddr, float aTimeout,
                               bool HSControl) {
  instance();
  const bool blank = std::all_of(upAddr.begin(), upAddr.end(), [](unsigned char c) { return std::isspace(c); });
  if (blank) {
    // The bases end in "/QDX/": with the "/" before the folder the path is "/QDX//TW/BigHead",
    // as for the voice messages.
    const std::string tail = std::string("/") + ProjectSetting::Project_FTP_DirNo + "/BigHead";
    uploadAddress = RMSGlobal::Upload_PATH() + tail;
    downloadAddress = RMSGlobal::HTTP_PATH() + tail;
    // Without an upload address the photo feature is switched off whatever HSControl says. The
    // addresses are still filled in, but PhotosOff() then makes the load and upload calls return
    // early.
    HeadShotControler = false;
  } else {
    uploadAddress = upAddr;
    downloadAddress = downAddr;
    HeadShotControler = HSControl;
  }
  Log::Info("Create PhotoEditor");
  if (HeadShotControler)
    LuaHelper::AddDefine("CustomizedHeadshot");
  else
    LuaHelper::RemoveDefine("CustomizedHeadshot");
  MAXWAITINGTIME = aTimeout;
}

// ---- picking

namespace {
// Runs a file chooser with an argument vector (no shell) and gives its first output line.
std::string RunChooser(const std::vector<std::string>& argv) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's standard output becomes the pipe's write end; its copy of the read end is closed.
  posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay unchanged until the spawn call
  // returns. The list has to end with a null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must close its write end before reading; otherwise read() would never report end of
  // file and the loop below would hang.
  close(pipeFd[1]);
  std::string out;
  if (rc == 0) {
    char buf[512];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    int status = 0;
    // Reaps the child, which would otherwise remain as a zombie, and fetches the exit status
    // tested next.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  close(pipeFd[0]);
  if (auto nl = out.find('\n'); nl != std::string::npos) out.resize(nl);
  return out;
}

bool OnPath(const std::string& exe) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  // Walks the entries between colons and skips empty ones. For "/bin::/usr/bin" the starts are 0,
  // 5 and 6: the entry at 5 has no length, and the last one ends at p.size() because find gives
  // npos.
  for (size_t at = 0; at <= p.size();) {
    const size_t end = std::min(p.find(':', at), p.size());
    if (end > at && access((p.substr(at, end - at) + "/" + exe).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Copies the chosen picture to the headshot file and answers as the activity would.
void Picked(const std::string& chosen) {
  if (chosen.empty()) {
    Log::Warning("TakePhotoPick: no picture chosen");
    return;
  }
  auto bytes = ReadAll(chosen);
  if (!bytes || !WriteAll(HeadshotPath(), *bytes)) {
    Log::Warning("TakePhotoPick: cannot copy " + chosen);
    return;
  }
  // The copy must be complete before this call, since HeadImage starts the upload that reads the
  // headshot file.
  PhotoEditor::HeadImage("picked " + fs::path(chosen).filename().string());
}

void TakePickChoose(const std::string& persistentFolder) {
  (void)persistentFolder;
  if (!PhotoEditor::PickPath.empty()) {
    Picked(PhotoEditor::PickPath);
    return;
  }
  if (!OnPath("zenity")) {
    Log::Warning("TakePhotoPick: no file chooser (zenity) and no PickPath");
    return;
  }
  // The chooser waits for the user, so it runs on its own thread. The answer is posted back to the
  // main thread because Picked works on class-wide state and starts a coroutine.
  std::thread([] {
    std::string chosen = RunChooser({"zenity", "--file-selection", "--title=Photo",
                                     "--file-filter=Pictures | *.jpg *.jpeg *.png *.JPG *.PNG"});
    engine::MainThreadQueue::Post([chosen] { Picked(chosen); });
  }).detach();
}

// The fields that name a photo on the photo server, with the upload token.
engine::MultipartForm PhotoForm(const std::string& token, const std::string& kind, const std::string& serverID,
                                const std::string& playerID, const std::string& ver) {
  engine::MultipartForm form;
  form.AddField("verificationToken", token);
  form.AddField("photoKind", kind);
  form.AddField("serverID", serverID);
  form.AddField("playerID", playerID);
  form.AddField("ver", ver);
  return form;
}
}  // namespace

void PhotoEditor::TakePhotoPick(const std::string& akind, const std::string& serverID, const std::string& ManID,
                                const std::string& ver) {
  // Kept because the chooser may answer many frames later; HeadImage uses them for the upload and
  // then clears them. A second pick before the answer replaces them.
  myKind = akind, mySID = serverID, myID = ManID, myVer = ver;
  if (!PhotosOff()) TakePickChoose(Persistent());
}

void PhotoEditor::TakePhotoPick(int32_t serverID, int32_t ManID, int32_t ver) {
  if (PhotosOff()) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, "serverid: %d manid: %d  ver: %d", serverID, ManID, ver);
  Log::Warning(std::string("android TakePhotoPick ") + buf);
  TakePickChoose(Persistent());
}

void PhotoEditor::HeadImage(const std::string& text) {
  if (PhotosOff()) return;
  Log::Warning("android " + text);
  UploadImage(myKind, mySID, myID, myVer);
  // Clearing right after the start is possible because UploadTask takes its texts by value and so
  // has its own copies. Reference parameters would leave the coroutine reading emptied strings.
  myKind.clear(), mySID.clear(), myID.clear(), myVer.clear();
}

// ---- upload and delete

int32_t PhotoEditor::UploadImage(const std::string& akind, const std::string& serverID, const std::string& ManID,
                                 const std::string& ver) {
  if (PhotosOff()) return 7;
  picName = HeadshotPic;
  const int32_t previous = CommonUtils::ToInt(aRes);
  instance()->StartCoroutine(UploadTask(akind, serverID, ManID, ver, HeadshotPic));
  return previous;
}

engine::Routine PhotoEditor::UploadTask(std::string akind, std::string sid, std::string mid, std::string ver,
                                        std::string fileName) {
  Log::Info("Strat loading photo:" + HeashotFile() + fileName);
  auto bytes = ReadAll(Persistent() + "/headshot/" + fileName);
  TexturePtr picture = bytes ? DecodePhoto(*bytes, fileName) : nullptr;
  if (!picture) {
    Log::Error("UploadJPG: cannot load the picture " + fileName);
    co_return;
  }
  // Only the width decides: with TextureSize 512 a 1024x768 picture becomes 512x512, while a
  // 400x900 one is sent at its own size.
  if (ResizeUploadTexture && picture->width() > TextureSize) picture = Shrink(*picture, TextureSize);
  std::vector<uint8_t> jpeg = EncodeJpeg(*picture);
  picture.reset();
  Log::Info("UploadJPG");
  // Set before sending, so whoever reads aRes while the upload runs sees the failure code until an
  // answer replaces it.
  aRes = "7";
  engine::MultipartForm form = PhotoForm(m_TokenStr(), akind, sid, mid, ver);
  form.AddBinaryData("fileUpload", std::move(jpeg), fileName, "image/jpg");
  const std::string address = uploadAddress + m_UpLoadURL + TimestampQuery();
  auto req = WebRequest::Post(address, std::move(form));
  req->Send();
  Log::Warning("UploadJPG address = " + address);
  bool timedOut = false;
  co_yield Await(req, "UploadJPG timerout", &timedOut);
  // Timeouts and failed requests are turned into "7" and reported to the script like a server
  // answer. Only an empty body gives no value; the task then ends with aRes still "7" and without
  // the script call.
  std::optional<std::string> answer = (timedOut || Failed(*req)) ? std::optional<std::string>("7")
                                                                 : ParseUploadAnswer(req->data());
  if (!answer) {
    Log::Info("aRes = ");
    Log::Info("finish UploadJPG");
    Log::Warning("UploadJPG: empty answer");
    co_return;
  }
  aRes = *answer;
  Log::Info("aRes = " + aRes);
  Log::Info("finish UploadJPG");
  const std::string key = getKey(akind, sid, mid, ver);
  if (aRes == "9") {
    // The server now has a new picture under the same key, so the cached entries and the local
    // file must go. If the file stayed, FetchPicture would load the old photo from disk and never
    // ask the server.
    tempTexture.erase(key);
    tempAssPic.erase(key);
    Log::Info("上傳照片成功");
    std::error_code ec;
    fs::remove(TempFile(key), ec);
  } else {
    Log::Info("上傳照片失敗  回傳碼:" + aRes);
  }
  Lua::DoFunction("UI", "UpdateUIPhoto", {lua::Value(CommonUtils::ToInt(aRes))});
}

void PhotoEditor::DeletePhoto(const std::string& akind, const std::string& serverID, const std::string& ManID,
                              const std::string& ver) {
  if (PhotosOff()) return;
  instance()->StartCoroutine(DeleteTask(akind, serverID, ManID, ver));
  tempTexture.erase(getKey(akind, serverID, ManID, ver));
}

engine::Routine PhotoEditor::DeleteTask(std::string akind, std::string sid, std::string mid, std::string ver) {
  engine::MultipartForm form = PhotoForm(m_TokenStr(), akind, sid, mid, ver);
  const std::string address = uploadAddress + m_DeleteURL + TimestampQuery();
  auto req = WebRequest::Post(address, std::move(form));
  req->Send();
  Log::Warning("DeleteFTPPhoto address = " + address);
  bool timedOut = false;
  co_yield Await(req, "DeleteFTPPhoto timerout", &timedOut);
  // Unlike an upload, the whole answer text is kept, not only its first character.
  aRes = (timedOut || Failed(*req)) ? "7" : req->text();
  const std::string key = getKey(akind, sid, mid, ver);
  tempTexture.erase(key);
  std::error_code ec;
  fs::remove(TempFile(key), ec);
  Lua::DoFunction("UI", "DeleteResult", {lua::Value(CommonUtils::ToInt(aRes))});
}

// ---- the cache

void PhotoEditor::RemoveDead() {
  std::erase_if(tempTexture, [](const auto& e) { return e.second.expired(); });
}

// Counts cached pictures, keys being waited for and the loadTexture slot. With a limit of 100, 97
// + 2 + 1 reaches it; if the collection then removes 5 expired entries the sum is 95 and loading
// goes on. Between collections, expired entries still count.
bool PhotoEditor::AtLimit() {
  auto sum = [] { return tempTexture.size() + tempGameObject.size() + (m_downloadcallback ? 1 : 0); };
  if (static_cast<int64_t>(sum()) < TextureAmountLimit) return false;
  const double now = engine::Time::realtimeSinceStartup();
  if (now > NextCheckTextureStateTime) {
    NextCheckTextureStateTime = now + CheckTextureInterval;
    // The order matters: collecting script memory can release the last references to pictures, and
    // only then can RemoveDead find their entries expired.
    Lua::MemoryCollect();
    engine::Resources::UnloadUnusedAssets();
    RemoveDead();
  }
  return static_cast<int64_t>(sum()) >= TextureAmountLimit;
}

void PhotoEditor::AddTempTexture(const std::string& key, TexturePtr sourceTexture, bool replace) {
  CacheTexture(key, std::move(sourceTexture), replace);
}

// Returns the picture that callers must use from here on, which may not be the one passed in:
// without replace a live cached picture wins, and a wide one is exchanged for its shrunk copy. The
// caller has to keep the result, because the map holds it only weakly.
PhotoEditor::TexturePtr PhotoEditor::CacheTexture(const std::string& key, TexturePtr sourceTexture, bool replace) {
  if (!sourceTexture) return nullptr;
  if (auto it = tempTexture.find(key); it != tempTexture.end()) {
    if (!replace)
      if (auto live = it->second.lock()) return live;
    if (auto live = it->second.lock(); live && live != sourceTexture) DestroyPicture(live);
    tempTexture.erase(it);
  }
  TexturePtr picture = sourceTexture;
  // Shrinking comes before compression because Shrink reads the raw pixels, four bytes each.
  if (ResizeDownloadTexture && picture->isReadable() && picture->width() > TextureSize) {
    if (auto small = Shrink(*picture, TextureSize)) picture = small;
    else Log::Warning("PhotoEditor Process Texture Fail. Key:" + key);
  }
  if (CompressTexture && picture->isReadable()) {
    picture->Compress(CompressTexture_HighQuality);
    picture->Apply(false, engine::Engine::Exists());
  }
  picture->setName(key);
  tempTexture[key] = picture;
  return picture;
}

void PhotoEditor::RecordAssPic(const std::string& key, const TexturePtr& picture) {
  if (!picture) return;
  auto& entry = tempAssPic[key];
  // DownloadTask and ReturnAllGameobjectTexture pass the picture that CacheTexture has just
  // returned. If that same picture is already recorded, the comparison keeps it from being
  // destroyed while in use.
  if (auto live = entry.lock(); live && live != picture) DestroyPicture(live);
  entry = picture;
}

void PhotoEditor::ClearPhoto() {
  tempTexture.clear();
  tempAssPic.clear();
}

void PhotoEditor::ClearPhotoTemp() {
  if (PhotosOff()) return;
  tempTexture.clear();
  tempSex.clear();
  tempNoPhoto.clear();
}

void PhotoEditor::DeleteTempPic(const std::string& aKind, const std::string& sid, const std::string& mid,
                                const std::string& ver) {
  if (PhotosOff()) return;
  const std::string key = getKey(aKind, sid, mid, ver);
  tempAssPic.erase(key);
  // Forgets an earlier failed download as well, so the next request for this key goes to the
  // server again.
  tempNoPhoto.erase(key);
  tempTexture.erase(key);
}

// Destroys the pictures that are still alive, also those being shown, whereas ClearPhoto only
// forgets the entries and leaves the pictures to their holders.
void PhotoEditor::ClearTempTexture() {
  for (auto& [key, weak] : tempTexture)
    if (auto live = weak.lock()) DestroyPicture(live);
  tempTexture.clear();
}

// Empties the folder as a whole once it holds more than count files: with count 100, 100 files
// stay and 101 are all removed. Kinds other than 1 and 2 do nothing, and an error while counting
// leaves the folder alone.
void PhotoEditor::DeleteTemp(int32_t count, int32_t kind) {
  if (kind != 1 && kind != 2) return;
  const std::string folder = (kind == 2 ? "/private" : "") + Persistent() + "/" + tempFolderName;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  int64_t files = 0;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) ++files;
  if (ec || files <= count) return;
  fs::remove_all(folder, ec);
}

// ---- downloads

engine::Routine PhotoEditor::FetchPicture(std::string key, bool aforceDownload, const char* timeoutText,
                                          const char* addressText, TexturePtr* out) {
  *out = nullptr;
  const std::string file = TempFile(key);
  std::error_code ec;
  if (fs::exists(file, ec) && !aforceDownload) {
    Log::Warning("Load localHeadshot  = " + file);
    if (auto bytes = ReadAll(file)) *out = DecodePhoto(*bytes, key);
    co_return;
  }
  const std::string address = downloadAddress + m_DownLoadURL + SafeKey(key) + ".jpg" + TimestampQuery();
  auto req = WebRequest::Get(address);
  req->Send();
  Log::Warning(addressText + address);
  bool timedOut = false;
  co_yield Await(req, timeoutText, &timedOut);
  if (timedOut) co_return;
  if (Failed(*req)) {
    Log::Error(addressText + address + " : " + req->error());
    co_return;
  }
  *out = DecodePhoto(req->data(), key);
  // The file is written only after the bytes were decoded, so a truncated or foreign answer does
  // not become the local copy. The original bytes are stored, not the shrunk picture.
  if (*out && !WriteAll(file, req->data())) Log::Warning("PhotoEditor: cannot write " + file);
}

void PhotoEditor::loadTexture(const std::string& aKind, const std::string& serverID, const std::string& ManId,
                              const std::string& ver, DownloadTextureCallBack aCallBack, bool aforceDownload) {
  if (PhotosOff()) {
    if (aCallBack) aCallBack(nullptr);
    return;
  }
  if (!ValidParts(serverID, ManId, ver) || !aCallBack) return;
  const std::string key = getKey(aKind, serverID, ManId, ver);
  if (auto it = tempTexture.find(key); it != tempTexture.end()) {
    if (auto live = it->second.lock()) {
      aCallBack(live);
      return;
    }
    tempTexture.erase(it);
  }
  if (AtLimit()) {
    aCallBack(nullptr);
    return;
  }
  m_downloadcallback = std::move(aCallBack);
  instance()->StartCoroutine(DownloadTask(key, aKind == "2", aforceDownload));
}

engine::Routine PhotoEditor::DownloadTask(std::string key, bool ass, bool aforceDownload) {
  TexturePtr picture;
  co_yield FetchPicture(key, aforceDownload, "DownloadHeadshot timerout", "DownloadHeadshot address = ", &picture);
  if (!m_downloadcallback) co_return;
  // Empties the slot before the callback runs, so the callback can itself call loadTexture without
  // its new entry being wiped afterwards.
  auto cb = std::exchange(m_downloadcallback, nullptr);
  if (!picture) {
    cb(nullptr);
    co_return;
  }
  TexturePtr cached = CacheTexture(key, picture, false);
  if (ass) RecordAssPic(key, cached);
  cb(cached);
}

void PhotoEditor::ForgetWaiting(GameObject* item) {
  // An object waits for at most one picture, so a late download cannot overwrite a newer choice.
  // Emptied lists stay in the map, because their key still marks a running download.
  for (auto& [key, list] : tempGameObject) list.remove_if([item](const auto& h) { return h.get() == item; });
}

void PhotoEditor::RegisterRequest(const std::string& akind, const std::string& key, int32_t aSex, GameObject* item,
                                  DownloadGameobjectTextureCallBack cb, bool ass, bool aforceDownload) {
  (void)akind;
  // Must be read before the push_back below, which creates the key. Later requests for the same
  // key only join the list, and emplace keeps the sex and callback of the first one.
  const bool first = !tempGameObject.count(key);
  tempSex.emplace(key, aSex);
  tempGameObject[key].push_back(item);
  tempCallback.emplace(key, std::move(cb));
  if (first) instance()->StartCoroutine(SharedDownloadTask(key, ass, aforceDownload));
}

void PhotoEditor::loadGameObjectTexture(const std::string& aKind, const std::string& serverID,
                                        const std::string& ManId, int32_t aSex, const std::string& ver,
                                        GameObject* item, DownloadGameobjectTextureCallBack aCallBack,
                                        const std::string& confirm, bool aforceDownload) {
  if (PhotosOff() || !ValidParts(serverID, ManId, ver)) {
    if (aCallBack) aCallBack(aSex, item, nullptr, confirm);
    return;
  }
  if (!aCallBack) return;
  ForgetWaiting(item);
  const std::string key = getKey(aKind, serverID, ManId, ver);
  if (auto it = tempTexture.find(key); it != tempTexture.end()) {
    if (auto live = it->second.lock()) {
      aCallBack(aSex, item, live, confirm);
      return;
    }
    tempTexture.erase(it);
  }
  if (AtLimit()) {
    aCallBack(aSex, item, nullptr, confirm);
    return;
  }
  if (tempNoPhoto.count(key)) {
    Log::Warning("return default");
    aCallBack(aSex, item, nullptr, confirm);
  }
  // ReturnAllGameobjectTexture has no confirm text to pass, so this wrapper ignores its last
  // argument and supplies the one captured from the caller.
  auto cb = [aCallBack, confirm](int32_t s, GameObject* g, TexturePtr t, const std::string&) {
    aCallBack(s, g, std::move(t), confirm);
  };
  RegisterRequest(aKind, key, aSex, item, cb, aKind == "2", aforceDownload);
}

void PhotoEditor::loadGameObjectAssTexture(const std::string& serverID, const std::string& ManId,
                                           const std::string& ver, GameObject* item,
                                           DownloadGameobjectTextureCallBack aCallBack, const std::string& confirm,
                                           bool aforceDownload) {
  if (PhotosOff() || !ValidParts(serverID, ManId, ver)) {
    if (aCallBack) aCallBack(0, item, nullptr, confirm);
    return;
  }
  if (!aCallBack) return;
  ForgetWaiting(item);
  const std::string key = getKey("2", serverID, ManId, ver);
  // The second map is used only while tempTexture also has the key, so removing a picture there,
  // as DeletePhoto does, also makes this lookup fetch it again.
  if (!tempTexture.count(key)) tempAssPic.erase(key);
  if (auto it = tempAssPic.find(key); it != tempAssPic.end()) {
    if (auto live = it->second.lock()) {
      aCallBack(0, item, live, confirm);
      return;
    }
  }
  if (tempNoPhoto.count(key)) {
    aCallBack(0, item, nullptr, confirm);
    return;
  }
  auto cb = [aCallBack, confirm](int32_t s, GameObject* g, TexturePtr t, const std::string&) {
    aCallBack(s, g, std::move(t), confirm);
  };
  RegisterRequest("2", key, 0, item, cb, true, aforceDownload);
}

engine::Routine PhotoEditor::SharedDownloadTask(std::string key, bool ass, bool aforceDownload) {
  TexturePtr picture;
  if (ass) {
    co_yield nullptr;
    Log::Info("DownloadGameObjectAssHeadshot start");
    co_yield FetchPicture(key, aforceDownload, "DownloadGameObjectAssHeadshot timerout",
                          "DownloadGameAssHeadshot = ", &picture);
  } else {
    Log::Info("DownloadGameObjectHeadshot start");
    co_yield FetchPicture(key, aforceDownload, "DownloadGameObjectHeadshot timerout",
                          "DownloadGameObjectHeadshot address = ", &picture);
  }
  ReturnAllGameobjectTexture(key, picture, ass);
}

void PhotoEditor::ReturnAllGameobjectTexture(const std::string& key, const TexturePtr& picture, bool ass) {
  auto cbIt = tempCallback.find(key);
  const bool hasCallback = cbIt != tempCallback.end() && cbIt->second;
  if (hasCallback) Log::Warning("try return.");
  TexturePtr cached;
  if (!picture) {
    tempTexture.erase(key);
    // Any failure sets the mark, a timeout included. It stays until a download succeeds or
    // DeleteTempPic or ClearPhotoTemp removes it.
    tempNoPhoto[key] = true;
  } else {
    tempNoPhoto.erase(key);
    cached = CacheTexture(key, picture, false);
    if (ass) RecordAssPic(key, cached);
  }
  if (!hasCallback) {
    Log::Error("in ReturnAllGameobjectTexturet acallback is null");
    tempGameObject.erase(key);
    tempSex.erase(key);
    return;
  }
  // Callback, objects and sex are moved out and the three entries erased before anything is
  // called. A callback may therefore request the same key again, which starts a new download and
  // does not change the list being walked.
  auto cb = std::move(cbIt->second);
  auto items = std::move(tempGameObject[key]);
  const int32_t sex = tempSex[key];
  tempCallback.erase(key);
  tempGameObject.erase(key);
  tempSex.erase(key);
  for (auto& h : items) cb(sex, h.get(), cached, "");
}

// ---- picture work

PhotoEditor::TexturePtr PhotoEditor::Shrink(const Texture& src, int size) {
  if (!src.isReadable() || size <= 0 || src.width() <= 0 || src.height() <= 0) return nullptr;
  auto out = Texture::Create(size, size, src.name());
  const auto in = src.pixels();
  const int w = src.width(), h = src.height();
  auto px = out->pixels();
  for (int j = 0; j < size; ++j) {
    // Sample position in source pixels (texel centres at k + 0.5), clamped at the edges.
    const double v = std::clamp((static_cast<double>(j) / size) * h - 0.5, 0.0, h - 1.0);
    // With h = 1024 and size = 512, j = 0 gives -0.5, clamped to 0; j = 1 gives 1.5, an equal mix
    // of rows 1 and 2. The min keeps y1 inside the picture on the last row.
    const int y0 = static_cast<int>(v), y1 = std::min(y0 + 1, h - 1);
    const double fy = v - y0;
    for (int i = 0; i < size; ++i) {
      const double u = std::clamp((static_cast<double>(i) / size) * w - 0.5, 0.0, w - 1.0);
      const int x0 = static_cast<int>(u), x1 = std::min(x0 + 1, w - 1);
      const double fx = u - x0;
      uint8_t* o = &px[(static_cast<size_t>(j) * size + i) * 4];
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int x, int y) { return static_cast<double>(in[(static_cast<size_t>(y) * w + x) * 4 + c]); };
        const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
        const double bot = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
        o[c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bot * fy));
      }
      o[3] = 255;
    }
  }
  out->MarkAllDirty();
  return out;
}

std::vector<uint8_t> PhotoEditor::EncodeJpeg(const Texture& picture, int quality) {
  if (!picture.isReadable()) return {};
  const int w = picture.width(), h = picture.height();
  const auto px = picture.pixels();
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  jpeg_compress_struct cinfo{};
  JpegErr err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  // Must replace the default handler after jpeg_std_error, which fills in the whole structure, and
  // before the first call that can fail.
  err.mgr.error_exit = JpegErrorExit;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  // Any libjpeg error below resumes here with a non-zero value, and the result is an empty vector.
  // Because cinfo starts zeroed, destroying it also works if creation itself failed.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The file's first row is the top; the texture's row 0 is the bottom.
    const size_t srcRow = static_cast<size_t>(h - 1 - static_cast<int>(cinfo.next_scanline));
    // Drops the alpha: four bytes per texture pixel become three in the row. With h = 4, scanline
    // 0 takes texture row 3 and scanline 3 takes row 0.
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = px[(srcRow * w + x) * 4 + c];
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // jpeg_mem_dest allocated the buffer with malloc, so it is copied here and released with free.
  // memSize is final only after jpeg_finish_compress.
  std::vector<uint8_t> out(mem, mem + memSize);
  std::free(mem);
  return out;
}

PhotoEditor::TexturePtr PhotoEditor::DecodePhoto(std::span<const uint8_t> bytes, const std::string& name) {
  // A whole JPEG ends with its end-of-image marker; a truncated download does not.
  const bool jpeg = bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8;
  const bool png = bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
  // The marker has to be the last two bytes, so a JPEG with extra data after it is refused too.
  // The minimum size of 4 in the jpeg test keeps these indexes in range.
  if (jpeg && !(bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9)) {
    Log::Error("PhotoEditor: truncated photo " + name);
    return nullptr;
  }
  if (!jpeg && !png) {
    Log::Error("PhotoEditor: not a picture " + name);
    return nullptr;
  }
  auto t = Texture::FromImage(bytes, name);
  if (!t) Log::Error("PhotoEditor: not a picture " + name);
  return t;
}

std::optional<std::string> PhotoEditor::ParseUploadAnswer(std::span<const uint8_t> body) {
  if (body.empty()) return std::nullopt;
  // Only the first byte is the code, so a body "9 ok" counts as "9".
  return std::string(1, static_cast<char>(body[0]));
}

// Repeats the initial values from the top of the file; a changed default has to be changed in both
// places. Clearing m_Root makes the next instance() call create a new object.
void PhotoEditor::ResetClassStateForTests() {
  uploadAddress.clear(), downloadAddress.clear();
  MAXWAITINGTIME = 5;
  HeadShotControler = ResizeUploadTexture = ResizeDownloadTexture = true;
  TextureSize = 512;
  TextureAmountLimit = 100;
  CompressTexture = CompressTexture_HighQuality = true;
  CheckTextureInterval = 10;
  NextCheckTextureStateTime = 0;
  PickPath.clear();
  myKind.clear(), mySID.clear(), myID.clear(), myVer.clear();
  picName.clear();
  aRes.clear();
  tempTexture.clear(), tempAssPic.clear(), tempNoPhoto.clear(), tempSex.clear();
  tempGameObject.clear(), tempCallback.clear();
  m_downloadcallback = nullptr;
  m_Root = nullptr;
}

ORV_TYPE(PhotoEditor, engine::Component) {}

}  // namespace orv
