// SPDX-License-Identifier: MIT
// OrvAudio as scripts see it: music and sounds by id, volumes and switches,
// the voice file (`local file, encodedCount = OrvAudio.Compress(clip)`: the
// out value comes back as a second value; file is nil when the clip's samples
// cannot be read), upload, download and playback of voice messages. The
// upload's callback is a script function called with (encodedCount,
// filename, args) when the server answers "9...".
#include "client/media/OrvAudio.h"
#include "engine/core/Transform.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"

namespace {
// Compress's answer: the file (or none) and its encodedCount.
struct VoiceFile {
  // Empty when the clip could not be compressed; Push then gives the script nil.
  std::optional<std::vector<uint8_t>> file;
  // Pushed whether or not there is a file, so a script gets a number as the second value in both
  // cases.
  int32_t encodedCount = 0;
};
}  // namespace

namespace orv::lua {
// Lets a bound function return a VoiceFile as two script values. The type travels only from C++ to
// scripts: Push does the work, while the reading side is a stub that returns an empty VoiceFile.
template <>
struct Stack<VoiceFile> {
  static void Check(lua_State*, int) {}
  static VoiceFile Get(lua_State*, int) { return {}; }
  // False for every stack slot, so no script value is taken for a VoiceFile.
  static bool Is(lua_State*, int) { return false; }
  // The order is the script's order of results: file first, count second. A missing file needs an
  // explicit nil, or the count would move into its place.
  static int Push(lua_State* L, const VoiceFile& v) {
    if (v.file) Stack<std::vector<uint8_t>>::Push(L, *v.file);
    else lua_pushnil(L);
    lua_pushinteger(L, v.encodedCount);
    // The number of values pushed above; it has to change along with them.
    return 2;
  }
  // Names the first value only, the file's bytes, which scripts hold as a string.
  static const char* Name() { return "string"; }
};
}  // namespace orv::lua

// Registers OrvAudio for scripts: fields and fades on a single playing object, and static
// functions for music, sounds, settings and voice messages. Members with matching types are bound
// directly. Lambdas narrow ids, unwrap the source handle, choose between overloads or reshape
// results. PlaySound is registered twice, with and without a parent, in place of a default
// argument. The volumes and switches appear as read-only properties, so scripts change them
// through the Set and Switch functions, which also act on what is playing.
ORV_LUA_BINDING(OrvAudio) {
  using namespace orv;
  using engine::AudioClip;
  lua::Class<OrvAudio>("OrvAudio")
      .Doc("Music, sound effects and voice messages.")
      .Base<engine::Component>()
      .Property("audioId", &OrvAudio::audioId)
      .Doc("The clip's id (65535 for a voice message).")
      .Property("volume", &OrvAudio::volume)
      .Doc("Fade-in target volume.")
      .Property("audioSource", +[](const OrvAudio& a) { return a.audioSource.get(); })
      .Doc("The source that plays the clip.")
      .Static("PlayMusic", +[](int id) { OrvAudio::PlayMusic(static_cast<uint16_t>(id)); })
      .Doc("Starts the music of this id (nothing when it plays already); the old music fades out.", {"audioId"})
      .Static("PlaySound", +[](int id) { OrvAudio::PlaySound(static_cast<uint16_t>(id)); })
      .Doc("Plays the sound of this id once.", {"audioId"})
      .Static("PlaySound", +[](int id, engine::Transform* parent) { OrvAudio::PlaySound(static_cast<uint16_t>(id), parent); })
      .Doc("Plays the sound of this id once, under parent.", {"audioId", "parent"})
      .Static("PlayAudio", +[](int id, float startTime, bool loop, engine::Transform* parent) {
        // Script ids come in as int and are cut to 16 bits without a check, here and in PlayMusic
        // and PlaySound: 65537 plays id 1, and -1 becomes 65535, the id that marks voice messages.
        OrvAudio::PlayAudio(static_cast<uint16_t>(id), startTime, loop, parent);
      })
      .Doc("Plays a clip by id from startTime, looping (music) or not (sound), under parent.",
           {"audioId", "startTime", "loop", "parent"})
      .Static("SetMusicVolume", &OrvAudio::SetMusicVolume)
      .Doc("Music volume 0..1, applied to the music playing.", {"volume"})
      .Static("SetSoundVolume", &OrvAudio::SetSoundVolume)
      .Doc("Sound volume 0..1, applied to the sounds playing (not voice messages).", {"volume"})
      .Static("SwitchMusic", &OrvAudio::SwitchMusic)
      .Doc("Music on or off.", {"enable"})
      .Static("SwitchSound", &OrvAudio::SwitchSound)
      .Doc("Sounds on or off (not voice messages).", {"enable"})
      .Static("SwitchVoice", &OrvAudio::SwitchVoice)
      .Doc("Voice messages on or off.", {"enable"})
      .Method("FadeIn", &OrvAudio::FadeIn)
      .Doc("Raises the volume to the fade-in target at 1.0 per second.")
      .Method("DelayFadeIn", &OrvAudio::DelayFadeIn)
      .Doc("Waits one second, then fades in.")
      .Method("FadeOut", &OrvAudio::FadeOut)
      .Doc("Lowers the volume to 0 at 1.0 per second, then destroys the object.")
      .Static("Compress", +[](std::shared_ptr<AudioClip> clip) {
        // A lambda has one return value and OrvAudio::Compress has two results, one of them
        // through a reference. VoiceFile carries both to its Push, which spreads them out again.
        // The script must keep the count with the file, because Decompress and PlayClip need it
        // and the file does not contain it.
        VoiceFile v;
        v.file = OrvAudio::Compress(clip, v.encodedCount);
        return v;
      })
      .Doc("The voice file of a recording and its encodedCount (the Speex byte count); nil and 0 when the clip's "
           "samples cannot be read.",
           {"clip"})
      .StaticProperty("encodedSamples", +[] { return OrvAudio::encodedSamples; })
      .Doc("Samples given to the encoder by the last Compress (whole frames).")
      .Static("Decompress", +[](std::vector<uint8_t> data, int encodedCount) { return OrvAudio::Decompress(data, encodedCount); })
      .Doc("A mono 8000 Hz clip from a voice file (nil when it is malformed).", {"compressedData", "encodedCount"})
      .Static("PlayClip", +[](std::vector<uint8_t> data, int numEncoded) { OrvAudio::PlayClip(data, numEncoded); })
      .Doc("Decompresses a voice file and plays it as a voice message.", {"compressedData", "numEncoded"})
      .Static("SetUpLoadFtp_Voice", &OrvAudio::SetUpLoadFtp_Voice)
      .Doc("Upload base address (replaces what comes before \"Voice/\"; \"\" for the default).", {"text"})
      .Static("SetDwonLoadFtp_Voice", &OrvAudio::SetDwonLoadFtp_Voice)
      .Doc("Download base address (replaces what comes before \"Voice/\"; \"\" for the default).", {"text"})
      .Static("UploadVoice", +[](std::string sid, std::string mid, std::string filename, std::shared_ptr<AudioClip> clip,
                                 lua::Callback callback, lua::Value args) {
        // Only whether an upload object came back reaches the script, not the object itself. True
        // therefore means that the upload was begun, not that it succeeded; success is reported
        // later through the callback. The callback and args are moved, so this lambda must not use
        // them after the call.
        return OrvAudio::UploadVoice(sid, mid, filename, clip, std::move(callback), std::move(args)) != nullptr;
      })
      .Doc("Compresses the clip and uploads it; callback(encodedCount, filename, args) on success. False when the "
           "clip cannot be compressed.",
           {"serverID", "ManID", "filename", "clip", "callback", "args"})
      .Static("DownloadVoice", +[](std::string sid, std::string mid, std::string filename, int encodedCount) {
        // Returns nothing, so a script cannot learn from this call whether the download worked.
        // encodedCount has to be the number that Compress or the upload callback reported for this
        // very file.
        OrvAudio::DownloadVoice(sid, mid, filename, encodedCount);
      })
      .Doc("Downloads a voice file and plays it.", {"serverID", "ManID", "filename", "encodedCount"})
      .StaticProperty("MusicVolume", +[] { return OrvAudio::MusicVolume; })
      .Doc("The music volume.")
      .StaticProperty("SoundVolume", +[] { return OrvAudio::SoundVolume; })
      .Doc("The sound volume.")
      .StaticProperty("enableMusic", +[] { return OrvAudio::enableMusic; })
      .Doc("Music on.")
      .StaticProperty("enableSound", +[] { return OrvAudio::enableSound; })
      .Doc("Sounds on.")
      .StaticProperty("enableVoice", +[] { return OrvAudio::enableVoice; })
      .Doc("Voice messages on.")
      .StaticProperty("aRes", +[] { return OrvAudio::aRes; })
      .Doc("First character of the last upload answer (\"7\" while an upload runs or after a failed one).")
      .Constant("RecordFrequency", OrvAudio::RecordFrequency)
      .Doc("Sample rate of voice recordings, in Hz.")
      .Constant("musicDelayPlayTime", OrvAudio::musicDelayPlayTime)
      .Doc("Seconds between starting new music and hearing it.")
      .Constant("foldername", OrvAudio::foldername)
      .Doc("Server folder of voice files.")
      .Constant("phpname", OrvAudio::phpname)
      .Doc("Upload script name.");
}
