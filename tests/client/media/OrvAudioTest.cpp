// SPDX-License-Identifier: MIT
// OrvAudio: music and sounds by id, fades, volumes and switches, voice
// upload and download against the harness's HTTPS server.
#include "client/media/OrvAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "client/core/Settings.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/FedCaptureSource.h"
#include "engine/audio/Microphone.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

using namespace orv;
using engine::AudioClip;
using engine::LogLevel;

namespace {

// Drives OrvAudio through its static tables, which the tests both fill and inspect. Clips arrive
// as bundles written below the persistent folder, as entries put straight into audioCache, or as
// voice files made by Compress. Loads and requests finish over several frames, so a test pumps
// until a table or the log shows the result, then runs a counted number of frames to look at
// volume, mute or lifetime. The last test chains recording, codec, server and mixer and compares
// the outcome with the original speech.
std::shared_ptr<AudioClip> Clip(double seconds, int rate = 8000) {
  auto c = AudioClip::Create("clip", static_cast<int64_t>(seconds * rate), 1, rate);
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 300 * i / rate));
  c->SetData(s, 0);
  return c;
}

// A 16-bit mono WAV of a short tone.
std::string WavBytes(int frames, int rate = 8000) {
  std::string b;
  // Appends the low n bytes of v, lowest first, as RIFF stores numbers: put(16, 4) gives 10 00 00
  // 00.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  b += "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36, plus two
  // bytes per frame.
  put(36 + frames * 2, 4);
  b += "WAVEfmt ";
  // A 16-byte format chunk: PCM, one channel, the sample rate and the bytes per second, then the
  // 2-byte frame and 16 bits per sample.
  put(16, 4), put(1, 2), put(1, 2), put(static_cast<uint32_t>(rate), 4), put(static_cast<uint32_t>(rate * 2), 4);
  put(2, 2), put(16, 2);
  b += "data";
  put(static_cast<uint32_t>(frames * 2), 4);
  // Going through int16_t first keeps the two's complement bits of negative samples.
  for (int i = 0; i < frames; ++i) put(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.3))), 2);
  return b;
}

class OrvAudioTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::AudioMixer::Get().SetManualRender(true);
    OrvResource::WasUpdated = true;  // bundles from the persistent folder
    OrvResource::initialized = true;
    // Called after both flags are set, so whatever it does already sees them.
    OrvResource::instance();
  }
  // The bundle of clip `id` below the persistent folder, as the id -> name rule names it.
  void AudioBundle(uint16_t id, int frames) {
    engine::BundleWriter w;
    const std::string wav = WavBytes(frames);
    // Asset and file are both named from the id, so a test can ask for the clip by number alone.
    w.Add(OrvAudio::AssetName(id) + ".wav", engine::AssetType::AudioClip, {wav.begin(), wav.end()});
    const auto bytes = w.ToBytes();
    test::WriteFile(folders().persistent() / OrvAudio::BundleName(id), std::string(bytes.begin(), bytes.end()));
  }
  // Null for an empty set as well as for several entries, so a non-null result proves there is
  // exactly one. That also makes it usable as a pump condition.
  static OrvAudio* Only(const std::set<OrvAudio*>& s) { return s.size() == 1 ? *s.begin() : nullptr; }
};

TEST_F(OrvAudioTest, IdsNameTheirAssetAndBundle) {
  EXPECT_EQ(OrvAudio::AssetName(7), "Audio_00007");
  EXPECT_EQ(OrvAudio::BundleName(7), "audio/audio_00007");
  // Five digits are enough for the whole uint16_t range, so large ids keep the same width as
  // padded small ones.
  EXPECT_EQ(OrvAudio::BundleName(65534), "audio/audio_65534");
}

TEST_F(OrvAudioTest, MusicLoadsOnceStartsSilentAfterASecondAndFadesInWhileTheOldMusicFadesOut) {
  AudioBundle(1, 8000);
  AudioBundle(2, 8000);
  OrvAudio::PlayMusic(1);
  // PlayMusic only starts the load; the entry appears some frames later.
  ASSERT_TRUE(pump([] { return OrvAudio::musicTable.size() == 1; }));
  OrvAudio* first = Only(OrvAudio::musicTable);
  EXPECT_EQ(first->gameObject()->name(), "Music_Audio_00001");
  EXPECT_EQ(first->gameObject()->transform()->parent(), OrvAudio::audioRoot()->transform());
  EXPECT_EQ(OrvAudio::audioRoot()->name(), "OrvAudio");
  EXPECT_FLOAT_EQ(first->audioSource->volume(), 0.0f);
  // The clip is one second long, so without looping it would end before the fade is complete.
  EXPECT_TRUE(first->audioSource->loop());
  runFrames(15);  // half a second: still waiting
  EXPECT_FLOAT_EQ(first->audioSource->volume(), 0.0f);
  // 45 frames at 30 a second make 1.5 seconds: the silent second plus about half a second of fade.
  runFrames(30);
  EXPECT_GT(first->audioSource->volume(), 0.3f);
  runFrames(30);
  EXPECT_FLOAT_EQ(first->audioSource->volume(), 1.0f);

  OrvAudio::PlayMusic(1);  // the same music: nothing
  EXPECT_EQ(OrvAudio::musicTable.size(), 1u);
  EXPECT_TRUE(OrvAudio::audioCache.count(1));

  // The old component is destroyed during this test. The handle then turns false, where the raw
  // pointer would dangle; after that point first may only be compared, not followed.
  engine::Handle<OrvAudio> old = first;
  OrvAudio::PlayMusic(2);
  // The table holds the new music alone while the old one is still alive and fading, so leaving
  // the table comes before destruction.
  ASSERT_TRUE(pump([&] { return Only(OrvAudio::musicTable) && Only(OrvAudio::musicTable) != first; }));
  OrvAudio* second = Only(OrvAudio::musicTable);
  runFrames(15);
  ASSERT_TRUE(old);
  // The two do not cross: the old music is already falling while the new one still sits in its
  // silent second.
  EXPECT_LT(old->audioSource->volume(), 0.6f);
  EXPECT_FLOAT_EQ(second->audioSource->volume(), 0.0f);
  runFrames(30);
  EXPECT_FALSE(old);  // faded out and destroyed
  EXPECT_TRUE(OrvAudio::musicTable.count(second));
}

TEST_F(OrvAudioTest, SoundsPlayFromTheCacheAndFollowTheirSwitchButVoiceFollowsItsOwn) {
  OrvAudio::audioCache[5] = Clip(2.0);
  OrvAudio::SwitchSound(false);
  OrvAudio::PlaySound(5);  // cached: no load request, at once
  OrvAudio* sound = Only(OrvAudio::soundTable[5]);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->gameObject()->name(), "Sound_Audio_00005");
  // Switching sounds off mutes them without stopping them, which is why switching on again below
  // makes this same sound audible.
  EXPECT_TRUE(sound->audioSource->mute());
  EXPECT_TRUE(sound->audioSource->isPlaying());

  int32_t count = 0;
  // Compress fills count, and the count has to travel with the file because decoding takes both.
  auto file = OrvAudio::Compress(Clip(1.0), count);
  ASSERT_TRUE(file);
  OrvAudio::PlayClip(*file, count);
  OrvAudio* voice = Only(OrvAudio::soundTable[OrvAudio::VoiceId]);
  ASSERT_TRUE(voice);
  EXPECT_FALSE(voice->audioSource->mute());

  // Reaches sounds that are already playing, but passes over the entries under VoiceId.
  OrvAudio::SetSoundVolume(0.3f);
  EXPECT_FLOAT_EQ(sound->audioSource->volume(), 0.3f);
  EXPECT_FLOAT_EQ(voice->audioSource->volume(), 1.0f);
  OrvAudio::SwitchVoice(false);
  EXPECT_TRUE(voice->audioSource->mute());
  OrvAudio::SwitchSound(true);
  EXPECT_FALSE(sound->audioSource->mute());
  EXPECT_TRUE(voice->audioSource->mute());

  // A sound lives for its clip's length and then leaves the table.
  runFrames(31);
  // 31 frames are just over one second: the 1.0 second voice has ended, the 2.0 second sound has
  // not. The next 31 frames take that one past its end too.
  EXPECT_TRUE(OrvAudio::soundTable[OrvAudio::VoiceId].empty());
  EXPECT_EQ(OrvAudio::soundTable[5].size(), 1u);
  runFrames(31);
  EXPECT_TRUE(OrvAudio::soundTable[5].empty());
}

TEST_F(OrvAudioTest, AMissingClipPlaysNothing) {
  OrvAudio::PlaySound(9);
  // Gives the load time to fail. The failed id must not enter the cache, where it would count as
  // loaded.
  runFrames(10);
  EXPECT_TRUE(OrvAudio::soundTable[9].empty());
  EXPECT_FALSE(OrvAudio::audioCache.count(9));
}

TEST_F(OrvAudioTest, AThousandSampleRecordingEncodesSixFramesAndDecodesToAThousandSamples) {
  int32_t count = 0;
  auto file = OrvAudio::Compress(Clip(1000 / 8000.0), count);
  ASSERT_TRUE(file);
  // 1000 samples hold six whole frames of 160, which is 960; the remaining 40 are not encoded.
  EXPECT_EQ(OrvAudio::encodedSamples, 960);
  // The file opens with the recorded length, low byte first: 1000 is E8 03.
  EXPECT_EQ((*file)[0] | ((*file)[1] << 8), 1000);
  auto clip = OrvAudio::Decompress(*file, count);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 1000);
  EXPECT_EQ(clip->frequency(), 8000);
  std::vector<float> tail(40);
  // The stored length restores all 1000 samples, and the 40 that were never encoded come back as
  // silence.
  clip->GetData(tail, 960);
  for (float v : tail) EXPECT_EQ(v, 0.0f);
}

class VoiceServerTest : public OrvAudioTest {
 protected:
  void SetUp() override {
    OrvAudioTest::SetUp();
    server_ = test::HttpTestServer::StartTrusted(certDir_.path(), certs_);
    // Only host and port are stored; the expected addresses begin with the server's origin, so the
    // scheme is added when the address is built.
    Settings::Set("project.uploadAddress", server_->hostPort());
    Settings::Set("project.ftpAddress", server_->hostPort());
  }
  test::TempDir certDir_;
  test::TestCertificates certs_;
  // Declared last and therefore destroyed first, while the certificates and their folder still
  // exist.
  std::unique_ptr<test::HttpTestServer> server_;
};

TEST_F(VoiceServerTest, UploadSendsTheFormAndCallsBackOnlyWhenTheAnswerBeginsWithNine) {
  // The double slash belongs to the address as built, and the server's files and faults are
  // registered under this same spelling.
  const std::string php = "/QDX//TW/Voice/microphone.php";
  EXPECT_EQ(OrvAudio::UploadAddress(), server_->origin() + php);
  struct Case {
    std::optional<std::string> answer;  // none: the request fails
    bool called;
    const char* aRes;
  };
  for (const Case& c : {Case{"9OK", true, "9"}, Case{"1", false, "1"}, Case{std::nullopt, false, "7"}}) {
    if (c.answer) {
      // Each round sets up its own answer, so the cases do not depend on their order.
      server_->ClearFault(php);
      server_->SetFile(php, *c.answer);
    } else {
      test::HttpTestServer::Fault f;
      f.status = 500;
      server_->SetFault(php, f);
    }
    int calls = 0;
    // Argument 0 is the sample count, which the spoken clip test reads; the file name and the
    // caller's extra value follow it.
    lua::Callback cb(lua::Callback::Native([&](const lua::Args& a) {
      ++calls;
      EXPECT_EQ(a.at(1).asString(), "v1.spx");
      EXPECT_EQ(a.at(2).asString(), "extra");
    }));
    // The log keeps the lines of earlier rounds, so the pump waits for the number to grow rather
    // than for the text to appear.
    const int before = log().Count(LogLevel::Log, "finish UploadVoice");
    ASSERT_TRUE(OrvAudio::UploadVoice("3", "77", "v1.spx", Clip(0.5), cb, lua::Value("extra")));
    // UploadVoice sets this before any answer arrives. A failed request brings no answer, so the
    // third case still finds "7" at the end.
    EXPECT_EQ(OrvAudio::aRes, "7");
    ASSERT_TRUE(pump([&] { return log().Count(LogLevel::Log, "finish UploadVoice") > before; }));
    EXPECT_EQ(calls, c.called ? 1 : 0) << c.aRes;
    EXPECT_EQ(OrvAudio::aRes, c.aRes);
    EXPECT_TRUE(log().Contains(LogLevel::Log, "finish UploadVoice"));
  }
  const auto q = server_->Requests().front();
  EXPECT_EQ(q.method, "POST");
  // In a form body a blank line separates a field's header from its value, so each piece pins name
  // and value together.
  for (const char* part : {"name=\"verificationToken\"\r\n\r\norvvoice1\r\n", "name=\"serverID\"\r\n\r\n3\r\n",
                           "name=\"playerID\"\r\n\r\n77\r\n", "name=\"fileUpload\"; filename=\"v1.spx\""})
    EXPECT_NE(q.body.find(part), std::string::npos) << part;
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "UploadVoice failed: 1"));
  // The token is a setting and never reaches the log.
  EXPECT_FALSE(log().Contains(LogLevel::Log, "orvvoice1"));
}

TEST_F(VoiceServerTest, DownloadPlaysTheFileAndAFailureIsLoggedWithTheRequestsError) {
  int32_t count = 0;
  auto file = OrvAudio::Compress(Clip(0.5), count);
  // Registered with a plain space, so the download has to escape the name in a way the server
  // decodes to the same path.
  server_->SetFile("/QDX//TW/Voice/a b.spx", std::string(file->begin(), file->end()));
  OrvAudio::DownloadVoice("1", "2", "a b.spx", count);
  ASSERT_TRUE(pump([] { return !OrvAudio::soundTable[OrvAudio::VoiceId].empty(); }));
  // 0.5 seconds at 8000 Hz.
  EXPECT_EQ(Only(OrvAudio::soundTable[OrvAudio::VoiceId])->audioSource->clip()->samples(), 4000);

  // A name cannot leave the voice folder nor add a query.
  EXPECT_EQ(OrvAudio::DownloadAddress("../x?y"), server_->origin() + "/QDX//TW/Voice/..%2Fx%3Fy");
  // Replaces the address built from the settings for the rest of the test. Voice/ is appended
  // directly, so the given address brings its own trailing slash.
  OrvAudio::SetDwonLoadFtp_Voice(server_->origin() + "/other/");
  EXPECT_EQ(OrvAudio::DownloadAddress("n"), server_->origin() + "/other/Voice/n");

  OrvAudio::DownloadVoice("1", "2", "missing.spx", count);
  ASSERT_TRUE(pump([&] { return log().Contains(LogLevel::Error, "404"); }));

  // A corrupted file plays nothing.
  const size_t playing = OrvAudio::soundTable[OrvAudio::VoiceId].size();
  // The explicit length of 11 is needed because the bytes contain zeros, which would otherwise end
  // the string after the first byte. The header claims 16 samples, but what follows is no voice
  // data.
  server_->SetFile("/other/Voice/bad", std::string("\x10\x00\x00\x00garbage", 11));
  OrvAudio::DownloadVoice("1", "2", "bad", count);
  ASSERT_TRUE(pump([&] { return log().Contains(LogLevel::Error, "Decompress voice file refused"); }));
  // Not an equality, because the voice started earlier may end and leave the table while the pump
  // runs.
  EXPECT_LE(OrvAudio::soundTable[OrvAudio::VoiceId].size(), playing);
}

class OrvAudioScriptTest : public test::LuaStateTest {};

TEST_F(OrvAudioScriptTest, ScriptsCompressPlayAndSwitch) {
  // This fixture does not derive from OrvAudioTest, so the mixer has to be set up here again.
  engine::AudioMixer::Get().SetManualRender(true);
  // Cached in advance, so the script's PlaySound calls act at once and need no bundle.
  OrvAudio::audioCache[3] = Clip(1.0);
  Run(R"(
    OrvAudio.SetMusicVolume(0.5)
    OrvAudio.SetSoundVolume(0.25)
    OrvAudio.SwitchMusic(false)
    assert(OrvAudio.MusicVolume == 0.5 and OrvAudio.SoundVolume == 0.25 and not OrvAudio.enableMusic)
    OrvAudio.PlaySound(3)
    local parent = GameObject.New('p')
    OrvAudio.PlaySound(3, parent.transform)
    assert(parent.transform.childCount == 1)
    local clip = AudioClip.Create('rec', 1000, 1, OrvAudio.RecordFrequency)
    local file, count = OrvAudio.Compress(clip)
    assert(#file > 4 and count > 0 and OrvAudio.encodedSamples == 960, 'a silent recording still makes a file')
    local back = OrvAudio.Decompress(file, count)
    assert(back.samples == 1000 and back.frequency == 8000)
    OrvAudio.PlayClip(file, count)
    local none, zero = OrvAudio.Compress(nil)
    assert(none == nil and zero == 0)
    assert(OrvAudio.Decompress('junk', 3) == nil)
    assert(OrvAudio.foldername == 'Voice' and OrvAudio.phpname == 'microphone.php')
    OrvAudio.SetUpLoadFtp_Voice('https://up.example/')
    OrvAudio.SetDwonLoadFtp_Voice('')
  )");
  // Each call makes its own sound, with or without a parent, and no frame has run since that could
  // end one.
  EXPECT_EQ(OrvAudio::soundTable[3].size(), 2u);
  EXPECT_EQ(OrvAudio::soundTable[OrvAudio::VoiceId].size(), 1u);
  EXPECT_EQ(OrvAudio::UploadAddress(), "https://up.example/Voice/microphone.php");
}

}  // namespace

namespace {

// Walks the chunks from offset 12, behind the RIFF header, because a tool may write others before
// the data. The format chunk is not looked at, so the caller must pass 16-bit mono; a file with no
// data chunk gives an empty result.
std::vector<float> ReadMonoWav16(const std::string& path) {
  const std::string b = test::ReadFile(path);
  std::vector<float> out;
  for (size_t i = 12; i + 8 <= b.size();) {
    // The casts to uint8_t stop bytes from 0x80 up from being sign-extended into the higher ones.
    const uint32_t len = static_cast<uint8_t>(b[i + 4]) | static_cast<uint8_t>(b[i + 5]) << 8 |
                         static_cast<uint8_t>(b[i + 6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[i + 7])) << 24;
    if (b.compare(i, 4, "data") == 0) {
      // Bounded by the file's end as well as by the chunk length, so a length larger than the file
      // does not read past it.
      for (size_t k = i + 8; k + 1 < b.size() && k < i + 8 + len; k += 2)
        out.push_back(static_cast<int16_t>(static_cast<uint8_t>(b[k]) | static_cast<uint8_t>(b[k + 1]) << 8) / 32768.0f);
      break;
    }
    // Chunks are padded to an even size: a length of 5 advances 8 + 5 + 1 = 14 bytes.
    i += 8 + len + (len & 1);
  }
  return out;
}

void WriteMonoWav16(const std::string& path, const std::vector<float>& s, int rate) {
  std::string b = WavBytes(0, rate);  // the header, then patched sizes
  b.resize(44);
  auto at = [&](size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>(v >> (8 * i));
  };
  // Offset 4 holds the RIFF size and offset 40 the data size; 500 samples give 1036 and 1000.
  at(4, 36 + static_cast<uint32_t>(s.size()) * 2);
  at(40, static_cast<uint32_t>(s.size()) * 2);
  for (float v : s) {
    // Clamping comes before the conversion, since a value beyond full scale would not fit in 16
    // bits.
    const auto x = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767)));
    b.push_back(static_cast<char>(x & 0xFF));
    b.push_back(static_cast<char>(x >> 8));
  }
  test::WriteFile(path, b);
}

// "RMS lev dB" of `sox FILE -n stats`.
double SoxRmsDb(const std::string& file) {
  std::string out;
  // A failed run and an output without the line both give 0.
  if (test::RunCommand("sox '" + file + "' -n stats", &out) != 0) return 0;
  const auto at = out.find("RMS lev dB");
  return at == std::string::npos ? 0 : std::stod(out.substr(at + 10));
}

}  // namespace

// A clip spoken by espeak-ng goes in as the microphone's input, is recorded
// at 8000 Hz, compressed, uploaded, downloaded, played and mixed to a file;
// sox resamples both ends to 8000 Hz mono and measures the residual.
TEST_F(VoiceServerTest, ASpokenClipSurvivesTheWholeVoicePath) {
  // Both tools are needed from here on, so a machine without them skips the test instead of
  // failing it.
  if (test::RunCommand("command -v espeak-ng && command -v sox") != 0) GTEST_SKIP() << "espeak-ng or sox missing";
  test::TempDir dir;
  const auto spoken = (dir / "spoken.wav").string();
  ASSERT_EQ(test::RunCommand("espeak-ng -s 150 -w '" + spoken + "' 'Meet me by the fountain at noon, and bring the map.'"), 0);

  // The microphone: a device at the mixer's 48 kHz hearing the spoken clip.
  auto mic = std::make_shared<engine::FedCaptureSource>(engine::AudioMixer::kFrequency);
  engine::Microphone::SetCaptureSource(mic);
  const std::string wav = test::ReadFile(spoken);
  ASSERT_TRUE(mic->FeedClip({wav.begin(), wav.end()}));
  // Pending samples are counted at the device's rate, so dividing by it gives the length of the
  // speech.
  const double seconds = static_cast<double>(mic->pending()) / engine::AudioMixer::kFrequency;
  // Start takes whole seconds, so the length is rounded up: 2.4 seconds of speech need a 3 second
  // recording.
  auto recording = engine::Microphone::Start("", false, static_cast<int>(std::ceil(seconds)), OrvAudio::RecordFrequency);
  ASSERT_TRUE(recording);
  runFrames(1);
  engine::Microphone::End("");

  const std::string php = "/QDX//TW/Voice/microphone.php";
  // The answer has to begin with 9, or the callback that delivers the count would not run.
  server_->SetFile(php, "9");
  // Starts at -1 so that the pump ends on the callback itself, whatever count it brings.
  int32_t count = -1;
  lua::Callback done(lua::Callback::Native([&](const lua::Args& a) { count = static_cast<int32_t>(a.at(0).asInt()); }));
  ASSERT_TRUE(OrvAudio::UploadVoice("1", "2", "spoken.spx", recording, done, {}));
  ASSERT_TRUE(pump([&] { return count >= 0; }));
  // What the server received becomes what it hands out.
  const std::string body = server_->Requests().back().body;
  const std::string head = "filename=\"spoken.spx\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  // Cuts the payload out of the form: it begins after the part's header and ends at the line break
  // before the next boundary.
  const size_t from = body.find(head) + head.size();
  const size_t to = body.find("\r\n--", from);
  ASSERT_NE(to, std::string::npos);
  server_->SetFile("/QDX//TW/Voice/spoken.spx", body.substr(from, to - from));

  OrvAudio::DownloadVoice("1", "2", "spoken.spx", count);
  ASSERT_TRUE(pump([] { return !OrvAudio::soundTable[OrvAudio::VoiceId].empty(); }));
  const auto out = (dir / "played.wav").string();
  engine::AudioMixer::Get().BeginOutputCapture(out);
  // Two channels at 48 kHz for the rounded length plus half a second, so that delayed sound is not
  // cut off: 3 seconds become 2 * 48000 * 3.5 = 336000 values.
  std::vector<float> buf(static_cast<size_t>(2 * engine::AudioMixer::kFrequency * (std::ceil(seconds) + 0.5)));
  engine::AudioMixer::Get().Render(buf);
  // Ends the capture before sox reads the file.
  ASSERT_TRUE(engine::AudioMixer::Get().EndOutputCapture());

  const auto ref8 = (dir / "ref8k.wav").string(), got8 = (dir / "got8k.wav").string();
  ASSERT_EQ(test::RunCommand("sox '" + spoken + "' -r 8000 -c 1 -b 16 '" + ref8 + "'"), 0);
  ASSERT_EQ(test::RunCommand("sox '" + out + "' -r 8000 -c 1 -b 16 '" + got8 + "'"), 0);
  // The recording was normalised and the codec and filters delay it a little:
  // take the lag and the gain that fit best, then let sox measure the rest.
  auto snrOf = [&](const std::string& gotFile, const std::string& tag, int& bestLag) {
    const auto ref = ReadMonoWav16(ref8), got = ReadMonoWav16(gotFile);
    double best = -1e30;
    // At 8 kHz this searches from 25 ms early to 50 ms late; a positive lag means the played
    // speech comes later than the original. The shift with the largest correlation wins.
    for (int lag = -200; lag <= 400; ++lag) {
      double c = 0;
      for (size_t i = 0; i < ref.size(); ++i) {
        const long j = static_cast<long>(i) + lag;
        if (j >= 0 && j < static_cast<long>(got.size())) c += ref[i] * got[static_cast<size_t>(j)];
      }
      if (c > best) best = c, bestLag = lag;
    }
    std::vector<float> aligned(ref.size(), 0.0f);
    for (size_t i = 0; i < ref.size(); ++i) {
      const long j = static_cast<long>(i) + bestLag;
      if (j >= 0 && j < static_cast<long>(got.size())) aligned[i] = got[static_cast<size_t>(j)];
    }
    double rg = 0, gg = 0;
    // rg / gg is the least-squares gain. If the result were the original at double volume, rg
    // would be 2E and gg 4E, giving 0.5.
    for (size_t i = 0; i < ref.size(); ++i) rg += ref[i] * aligned[i], gg += aligned[i] * aligned[i];
    // Silence would divide by zero, so it gets a value that misses the limit below.
    if (gg <= 0) return -100.0;
    for (float& v : aligned) v = static_cast<float>(v * rg / gg);
    const auto al = (dir / (tag + "-aligned.wav")).string(), diff = (dir / (tag + "-diff.wav")).string();
    WriteMonoWav16(al, aligned, 8000);
    // Mixing with a volume of -1 subtracts. Giving both volumes also replaces sox's default of
    // halving each of two inputs, which would change the residual's level.
    if (test::RunCommand("sox -m -v 1 '" + ref8 + "' -v -1 '" + al + "' '" + diff + "'") != 0) return -100.0;
    // Both levels are in dB, so their difference is the ratio: speech at -20 with a residual at
    // -30 gives 10 dB.
    return SoxRmsDb(ref8) - SoxRmsDb(diff);
  };
  int lag = 0, refLag = 0;
  const double snr = snrOf(got8, "voice", lag);
  // The reference: the same 8 kHz speech through speexenc and speexdec at the same quality.
  double refSnr = -100;
  // These tools are optional: if either is absent or fails, refSnr stays at -100 and the
  // comparison at the end is left out.
  if (test::RunCommand("speexenc --quiet --narrowband --quality 5 '" + ref8 + "' '" + (dir / "ref.spx").string() +
                       "' && speexdec --quiet '" + (dir / "ref.spx").string() + "' '" +
                       (dir / "refdec.wav").string() + "'") == 0)
    refSnr = snrOf((dir / "refdec.wav").string(), "reference", refLag);
  std::printf("voice path SNR against the spoken original: %.2f dB (lag %d samples at 8 kHz); "
              "speexenc/speexdec on the same speech: %.2f dB (lag %d)\n",
              snr, lag, refSnr, refLag);
  // Stored as test properties, so the figures also appear in the test report.
  RecordProperty("snr_db", std::to_string(snr));
  RecordProperty("reference_snr_db", std::to_string(refSnr));
  // This floor applies with or without the reference tools.
  EXPECT_GT(snr, 3.0);
  // Resampling and mixing on the way cost little next to the codec itself.
  if (refSnr > -100) {
    // With a reference of 9 dB, for example, the whole path has to stay above 7.5 dB.
    EXPECT_GT(snr, refSnr - 1.5);
  }
}
