// SPDX-License-Identifier: MIT
// Music, sound effects and voice messages.
//
// OrvAudio is both the component on the scene object of one playing clip
// and the class-wide service scripts call. Clips come from bundles by numeric
// id: id 7 is the asset "Audio_00007" in the bundle "audio/audio_00007"; the
// id 65535 marks a voice message. Loaded clips are cached by id for the run.
//
// A sound plays at once and its object is destroyed after the clip's length.
// Music fades: a new music clip starts silent one second after the call and
// fades in at 1.0 per second up to MusicVolume, while the music before it
// fades out and is destroyed. Fades are tasks on the client's scheduler.
//
// Voice messages: a recording (a mono clip at RecordFrequency) becomes a
// voice file (VoiceCodec, docs/formats/voice.md) and is sent as a multipart
// form to the upload server; the receiver downloads the file and plays it.
// The upload's answer text is the server's verdict: "9..." is success, and
// only then is the script's callback called with (encodedCount, filename,
// args); a failed request counts as "7".
//
// Addresses (the server ids are not used):
//   upload    Upload_PATH + "/" + Project_FTP_DirNo + "/" + "Voice/microphone.php"
//   download  HTTP_PATH   + "/" + Project_FTP_DirNo + "/" + "Voice/" + filename
// With UpLoadFtp_Voice / DwonLoadFtp_Voice set, that text replaces what comes
// before "Voice/". The file name is percent-encoded into the address, so a
// name from the server cannot reach another path or add a query.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/core/Coroutines.h"
#include "client/media/VoiceCodec.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "luabind/Callback.h"

namespace orv {

class OrvAudio final : public engine::Component {
  ORV_COMPONENT(OrvAudio)

 public:
  static constexpr uint16_t VoiceId = 65535;
  static constexpr float musicDelayPlayTime = 1.0f;
  static constexpr int32_t RecordFrequency = VoiceCodec::RecordFrequency;
  static constexpr const char* foldername = "Voice";
  static constexpr const char* phpname = "microphone.php";

  // ---- per component
  uint16_t audioId = 0;
  engine::Handle<engine::AudioSource> audioSource;
  float volume = 1.0f;  // fade-in target

  // ---- class-wide state
  static engine::GameObject* audioRoot();
  static std::map<uint16_t, std::shared_ptr<engine::AudioClip>> audioCache;
  static std::set<OrvAudio*> musicTable;
  static std::map<uint16_t, std::set<OrvAudio*>> soundTable;
  static bool enableMusic, enableSound, enableVoice;
  static float MusicVolume, SoundVolume;
  static std::string UpLoadFtp_Voice, DwonLoadFtp_Voice;
  static std::string aRes;
  static VoiceCodec codec;  // encoder and decoder
  static int32_t encodedSamples;

  // The upload server's verification token (setting voice.token; never logged).
  static std::string token();
  // "Audio_00007" for 7.
  static std::string AssetName(uint16_t audioId);
  // "audio/audio_00007" for 7.
  static std::string BundleName(uint16_t audioId);

  // ---- playing
  static void PlayMusic(uint16_t audioId);
  static void PlaySound(uint16_t audioId, engine::Transform* parent = nullptr);
  static void PlayAudio(uint16_t audioId, float startTime, bool loop, engine::Transform* parent);
  // args: (id, loop, parent, startTime).
  static void AudioLoadCallback(const std::string& assetName, const std::shared_ptr<engine::Object>& asset,
                                const lua::Args& parameters);

  static void SetMusicVolume(float v);
  static void SetSoundVolume(float v);
  static void SwitchMusic(bool e);
  static void SwitchSound(bool e);
  static void SwitchVoice(bool e);

  void FadeIn();
  void DelayFadeIn();
  void FadeOut();

  // ---- voice
  static std::optional<std::vector<uint8_t>> Compress(const std::shared_ptr<engine::AudioClip>& clip,
                                                      int32_t& encodedCount);
  static std::shared_ptr<engine::AudioClip> Decompress(const std::vector<uint8_t>& compressedData, int32_t encodedCount);
  static void PlayClip(const std::vector<uint8_t>& compressedData, int32_t numEncoded);
  static void SetUpLoadFtp_Voice(const std::string& text) { UpLoadFtp_Voice = text; }
  static void SetDwonLoadFtp_Voice(const std::string& text) { DwonLoadFtp_Voice = text; }
  static std::string UploadAddress();
  static std::string DownloadAddress(const std::string& filename);
  // Compresses the clip and starts the upload task; nullptr when the clip
  // cannot be compressed (logged). The callback gets (encodedCount, filename, args).
  static Coroutines::CoroutineInfoPtr UploadVoice(const std::string& serverID, const std::string& ManID,
                                                  const std::string& filename,
                                                  const std::shared_ptr<engine::AudioClip>& clip,
                                                  lua::Callback callback, lua::Value args);
  static Coroutines::CoroutineInfoPtr DownloadVoice(const std::string& serverID, const std::string& ManID,
                                                    const std::string& filename, int32_t encodedCount);

  // Live components; tests reset this.
  static void ResetClassStateForTests();

  void OnDestroy() override;

 private:
  static engine::Handle<engine::GameObject> m_AudioRoot;
  static engine::Routine FadeInTask(engine::Handle<OrvAudio> self);
  static engine::Routine DelayFadeInTask(engine::Handle<OrvAudio> self);
  static engine::Routine FadeOutTask(engine::Handle<OrvAudio> self);
  static engine::Routine StartUploadVoice(std::string sid, std::string mid, std::string filename,
                                          std::vector<uint8_t> file, int32_t encodedCount, lua::Callback callback,
                                          lua::Value args);
  static engine::Routine StartDownloadVoice(std::string filename, int32_t encodedCount);
};

}  // namespace orv
