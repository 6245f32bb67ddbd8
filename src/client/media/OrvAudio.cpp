// SPDX-License-Identifier: MIT
#include "client/media/OrvAudio.h"

#include <algorithm>
#include <cstdio>

#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/web/WebRequest.h"

namespace orv {

using engine::AudioClip;
using engine::AudioSource;
using engine::Log;

// Plays music, sounds and voice messages, each as an OrvAudio component on its own scene object,
// and moves voice files to and from a server. PlayMusic, PlaySound and PlayClip all end in
// AudioLoadCallback, which builds the object, applies the class-wide volume and mute settings and
// enters the component in musicTable or soundTable. The setters reach playing clips through those
// tables, and OnDestroy takes each component out again. UploadVoice compresses a clip before
// starting its request task; DownloadVoice fetches a file and hands it to PlayClip.
std::map<uint16_t, std::shared_ptr<AudioClip>> OrvAudio::audioCache;
// Raw pointers to the current music. Tracks that are fading out have already left this set.
std::set<OrvAudio*> OrvAudio::musicTable;
// One-shot clips by id; voice messages share the VoiceId entry, which the sound setters skip.
std::map<uint16_t, std::set<OrvAudio*>> OrvAudio::soundTable;
bool OrvAudio::enableMusic = true;
bool OrvAudio::enableSound = true;
bool OrvAudio::enableVoice = true;
float OrvAudio::MusicVolume = 1.0f;
float OrvAudio::SoundVolume = 1.0f;
std::string OrvAudio::UpLoadFtp_Voice;
std::string OrvAudio::DwonLoadFtp_Voice;
// First character of the last upload's answer, "7" while an upload is pending or after a failed
// request, or empty after an empty answer.
std::string OrvAudio::aRes;
VoiceCodec OrvAudio::codec;
int32_t OrvAudio::encodedSamples = 0;
// A handle rather than a pointer, so audioRoot can notice that the object is gone and make
// another.
engine::Handle<engine::GameObject> OrvAudio::m_AudioRoot;

namespace {
constexpr const char* kDefaultToken = "orvvoice1";

}  // namespace

std::string OrvAudio::token() { return Settings::GetString("voice.token", kDefaultToken); }

std::string OrvAudio::AssetName(uint16_t id) {
  char buf[16];
  // Five digits hold the largest uint16_t, 65535, so the text takes 11 characters plus the
  // terminator and fits the buffer.
  std::snprintf(buf, sizeof buf, "Audio_%05u", static_cast<unsigned>(id));
  return buf;
}

std::string OrvAudio::BundleName(uint16_t id) {
  std::string s = "Audio/" + AssetName(id);
  // The cast to unsigned char matters because tolower is undefined for negative char values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

engine::GameObject* OrvAudio::audioRoot() {
  if (auto* r = m_AudioRoot.get()) return r;
  auto* go = engine::GameObject::Create("OrvAudio");
  // Keeps the root, and the clips parented to it, alive across scene changes.
  engine::Engine::Get().DontDestroyOnLoad(go);
  m_AudioRoot = go;
  return go;
}

// ---- playing

void OrvAudio::PlayMusic(uint16_t id) {
  // Asking for the track that is already current leaves it running instead of restarting it.
  for (OrvAudio* a : musicTable)
    if (a->audioId == id) return;
  PlayAudio(id, 0, true, nullptr);
}

void OrvAudio::PlaySound(uint16_t id, engine::Transform* parent) { PlayAudio(id, 0, false, parent); }

void OrvAudio::PlayAudio(uint16_t id, float startTime, bool loop, engine::Transform* parent) {
  // AudioLoadCallback reads these by position: 0 id, 1 loop, 2 parent, 3 start time. The order
  // must match there and in PlayClip.
  lua::Args args{lua::Value(static_cast<int>(id)), lua::Value(loop),
                 parent ? lua::Value(static_cast<engine::Object*>(parent)) : lua::Value(), lua::Value(startTime)};
  auto it = audioCache.find(id);
  if (it != audioCache.end()) {
    // A cached clip takes the same callback as a loaded one, so both are set up alike.
    AudioLoadCallback(AssetName(id), it->second, args);
    return;
  }
  OrvResource::LoadResByAB(AssetName(id), "", BundleName(id), OrvResourceLoadCallback(&OrvAudio::AudioLoadCallback),
                           std::move(args));
}

void OrvAudio::AudioLoadCallback(const std::string& /*assetName*/, const std::shared_ptr<engine::Object>& asset,
                                 const lua::Args& p) {
  auto clip = std::dynamic_pointer_cast<AudioClip>(asset);
  // A failed load or a wrong asset type ends here with nothing created.
  if (!clip || p.size() < 4) return;
  const auto id = static_cast<uint16_t>(p[0].asInt());
  const bool loop = p[1].asBool();
  auto* parent = p[2].asObject<engine::Transform>();
  const float startTime = static_cast<float>(p[3].asNumber());

  // Voice messages all carry VoiceId, so a cached one would be taken for every other message.
  if (id != VoiceId && !audioCache.count(id)) audioCache[id] = clip;

  auto* go = engine::GameObject::Create(std::string(loop ? "Music_" : "Sound_") + AssetName(id));
  go->transform()->SetParent(parent ? parent : audioRoot()->transform(), false);
  // Position and scale are reset after parenting, so the object sits exactly on its parent.
  go->transform()->setLocalPosition(glm::vec3(0));
  go->transform()->setLocalScale(glm::vec3(1));

  auto* a = go->AddComponent<OrvAudio>();
  a->audioId = id;
  auto* src = go->AddComponent<AudioSource>();
  a->audioSource = src;
  // Voice is tested first because it also has loop false and would otherwise follow the sound
  // switch. A switched-off clip still runs, only muted, so switching back on is heard at once.
  src->setMute(id == VoiceId ? !enableVoice : (loop ? !enableMusic : !enableSound));
  src->setClip(clip);
  src->setLoop(loop);
  src->setTime(startTime);

  if (!loop) {
    src->Play();
    soundTable[id].insert(a);
    src->setVolume(SoundVolume);
    // Delayed by the clip's length; OnDestroy then removes the component from soundTable.
    engine::Engine::Get().Destroy(go, clip->length());
    return;
  }
  // Walks a copy because a fade ends in the object's destruction, and OnDestroy erases from
  // musicTable.
  for (OrvAudio* old : std::vector<OrvAudio*>(musicTable.begin(), musicTable.end())) old->FadeOut();
  musicTable.clear();
  musicTable.insert(a);
  // Silent until the fade begins; the target is stored per component for FadeInTask to climb to.
  // PlayDelayed and DelayFadeIn both wait one second, so sound and fade start together.
  src->setVolume(0);
  a->volume = MusicVolume;
  src->PlayDelayed(musicDelayPlayTime);
  a->DelayFadeIn();
}

// Affects the current track only; the ones fading out keep their own falling volume.
void OrvAudio::SetMusicVolume(float v) {
  MusicVolume = v;
  for (OrvAudio* a : musicTable)
    if (a->audioSource) a->audioSource->setVolume(v);
}

void OrvAudio::SetSoundVolume(float v) {
  SoundVolume = v;
  // Voice messages are skipped: they take SoundVolume once, when they start.
  for (auto& [id, set] : soundTable)
    if (id != VoiceId)
      for (OrvAudio* a : set)
        if (a->audioSource) a->audioSource->setVolume(v);
}

void OrvAudio::SwitchMusic(bool e) {
  enableMusic = e;
  for (OrvAudio* a : musicTable)
    if (a->audioSource) a->audioSource->setMute(!e);
}

void OrvAudio::SwitchSound(bool e) {
  enableSound = e;
  for (auto& [id, set] : soundTable)
    if (id != VoiceId)
      for (OrvAudio* a : set)
        if (a->audioSource) a->audioSource->setMute(!e);
}

void OrvAudio::SwitchVoice(bool e) {
  enableVoice = e;
  // find rather than operator[], so no empty entry is made when no voice message has played.
  auto it = soundTable.find(VoiceId);
  if (it == soundTable.end()) return;
  for (OrvAudio* a : it->second)
    if (a->audioSource) a->audioSource->setMute(!e);
}

// ---- fades

engine::Routine OrvAudio::FadeInTask(engine::Handle<OrvAudio> self) {
  // Adds the frame time to the volume, so going from 0 to 0.8 takes about 0.8 seconds. The handle
  // is tested again after each yield because the object may be destroyed while the task is
  // suspended. The last step can pass the target by less than one frame's time.
  float t = self && self->audioSource ? self->audioSource->volume() : 0.0f;
  while (self && self->audioSource && t < self->volume) {
    t += static_cast<float>(engine::Time::deltaTime());
    self->audioSource->setVolume(t);
    co_yield nullptr;
  }
}

engine::Routine OrvAudio::DelayFadeInTask(engine::Handle<OrvAudio> self) {
  // Must stay equal to musicDelayPlayTime, or the fade and the delayed start drift apart.
  co_yield engine::WaitForSeconds{1.0};
  if (self) self->FadeIn();
}

engine::Routine OrvAudio::FadeOutTask(engine::Handle<OrvAudio> self) {
  // Starts from the present volume, so a track at 0.5 is gone after about half a second, and a
  // track still at 0 skips the loop and is destroyed right away.
  float t = self && self->audioSource ? self->audioSource->volume() : 0.0f;
  while (self && self->audioSource && t > 0) {
    t -= static_cast<float>(engine::Time::deltaTime());
    self->audioSource->setVolume(t);
    co_yield nullptr;
  }
  if (self) engine::Engine::Get().Destroy(self->gameObject());
}

void OrvAudio::FadeIn() { Coroutines::Start(FadeInTask(this)); }
void OrvAudio::DelayFadeIn() { Coroutines::Start(DelayFadeInTask(this)); }
void OrvAudio::FadeOut() { Coroutines::Start(FadeOutTask(this)); }

// Without this the tables would keep dangling pointers that the volume and mute setters follow.
// audioId is the lookup key, so it must not change after the component is entered in soundTable.
void OrvAudio::OnDestroy() {
  musicTable.erase(this);
  auto it = soundTable.find(audioId);
  if (it != soundTable.end()) it->second.erase(this);
}

// ---- voice

std::optional<std::vector<uint8_t>> OrvAudio::Compress(const std::shared_ptr<AudioClip>& clip, int32_t& encodedCount) {
  // Set before anything can fail, so the caller never reads a stale count.
  encodedCount = 0;
  auto pcm = clip ? clip->pcm() : nullptr;
  if (!pcm) {
    Log::Error("Compress voice: the clip's samples cannot be read");
    return std::nullopt;
  }
  auto file = codec.Compress(pcm->samples, encodedCount);
  encodedSamples = codec.encodedSamples;
  return file;
}

std::shared_ptr<AudioClip> OrvAudio::Decompress(const std::vector<uint8_t>& data, int32_t encodedCount) {
  auto samples = codec.Decompress(data, encodedCount);
  if (!samples) return nullptr;
  // One channel at RecordFrequency, so the sample count is also the frame count.
  auto clip = AudioClip::Create("Voice", static_cast<int64_t>(samples->size()), 1, RecordFrequency);
  clip->SetData(*samples, 0);
  return clip;
}

void OrvAudio::PlayClip(const std::vector<uint8_t>& data, int32_t numEncoded) {
  auto clip = Decompress(data, numEncoded);
  if (!clip) return;
  Log::Info("PlayClip: a voice message of " + std::to_string(clip->samples()) + " samples");
  // Fed straight to the load callback with no parent, so the message hangs under the audio root
  // and gets the usual volume, mute and timed destruction.
  AudioLoadCallback(AssetName(VoiceId), clip,
                    {lua::Value(static_cast<int>(VoiceId)), lua::Value(false), lua::Value(), lua::Value(0)});
}

std::string OrvAudio::UploadAddress() {
  const std::string base = UpLoadFtp_Voice.empty()
                               ? RMSGlobal::Upload_PATH() + "/" + ProjectSetting::Project_FTP_DirNo + "/"
                               : UpLoadFtp_Voice;
  // Nothing is put between the base and the folder name, so an override text must end with its own
  // slash.
  return base + foldername + "/" + phpname;
}

std::string OrvAudio::DownloadAddress(const std::string& filename) {
  const std::string base = DwonLoadFtp_Voice.empty()
                               ? RMSGlobal::HTTP_PATH() + "/" + ProjectSetting::Project_FTP_DirNo + "/"
                               : DwonLoadFtp_Voice;
  // Percent-encoded: the name stays one path segment whatever it holds.
  return base + foldername + "/" + engine::WebRequest::UrlEncode(filename);
}

Coroutines::CoroutineInfoPtr OrvAudio::UploadVoice(const std::string& serverID, const std::string& ManID,
                                                   const std::string& filename, const std::shared_ptr<AudioClip>& clip,
                                                   lua::Callback callback, lua::Value args) {
  int32_t encodedCount = 0;
  auto file = Compress(clip, encodedCount);
  // Compression runs before the task starts, so a clip that cannot be read sends no request.
  if (!file) return nullptr;
  return Coroutines::Start(
      StartUploadVoice(serverID, ManID, filename, std::move(*file), encodedCount, std::move(callback), std::move(args)));
}

// Parameters are taken by value because the coroutine outlives the caller's arguments; references
// would dangle after the first yield.
engine::Routine OrvAudio::StartUploadVoice(std::string sid, std::string mid, std::string filename,
                                           std::vector<uint8_t> file, int32_t encodedCount, lua::Callback callback,
                                           lua::Value args) {
  aRes = "7";
  engine::MultipartForm form;
  form.AddField("verificationToken", token());
  form.AddField("serverID", sid);
  form.AddField("playerID", mid);
  form.AddBinaryData("fileUpload", std::move(file), filename);
  auto req = engine::WebRequest::Post(UploadAddress(), std::move(form));
  req->Send();
  co_yield req;
  const bool failed = req->isNetworkError() || req->isHttpError();
  // aRes is shared by all uploads, but there is no yield from here to the verdict test, so another
  // upload cannot change it in between.
  aRes = failed ? "7" : req->text();
  if (aRes.empty()) {
    Log::Info("finish UploadVoice");
    Log::Warning("UploadVoice failed: empty answer");
    co_return;
  }
  // Only the first character counts: an answer of "9 ok" becomes "9".
  aRes = aRes.substr(0, 1);
  Log::Info("finish UploadVoice");
  if (aRes == "9") {
    if (callback) callback.Invoke({lua::Value(encodedCount), lua::Value(filename), args});
  } else {
    Log::Warning("UploadVoice failed: " + aRes);
  }
}

Coroutines::CoroutineInfoPtr OrvAudio::DownloadVoice(const std::string& /*serverID*/, const std::string& /*ManID*/,
                                                     const std::string& filename, int32_t encodedCount) {
  // encodedCount travels beside the file, not inside this request; the codec needs it together
  // with the data.
  return Coroutines::Start(StartDownloadVoice(filename, encodedCount));
}

engine::Routine OrvAudio::StartDownloadVoice(std::string filename, int32_t encodedCount) {
  auto req = engine::WebRequest::Get(DownloadAddress(filename));
  req->Send();
  co_yield req;
  // Stops here so that an error page's body is not decoded as a voice file.
  if (req->isNetworkError() || req->isHttpError()) {
    Log::Error(req->error());
    co_return;
  }
  PlayClip(req->data(), encodedCount);
}

void OrvAudio::ResetClassStateForTests() {
  audioCache.clear();
  musicTable.clear();
  soundTable.clear();
  enableMusic = enableSound = enableVoice = true;
  MusicVolume = SoundVolume = 1.0f;
  UpLoadFtp_Voice.clear();
  DwonLoadFtp_Voice.clear();
  aRes.clear();
  encodedSamples = 0;
  m_AudioRoot = nullptr;
}

ORV_TYPE(OrvAudio, engine::Component) {
  type.Field("audioId", &OrvAudio::audioId)
      .Doc("The clip's id (65535 for a voice message).")
      .Field("volume", &OrvAudio::volume)
      .Doc("Fade-in target volume.");
}

}  // namespace orv
