// SPDX-License-Identifier: MIT
// OrvAudio: music and sounds by id, fades, volumes and switches, voice
// upload and download against the harness's HTTPS server.
#include "client/media/OrvAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/core/Settings.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

using namespace orv;
using engine::AudioClip;
using engine::LogLevel;

namespace {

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
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  b += "RIFF";
  put(36 + frames * 2, 4);
  b += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(static_cast<uint32_t>(rate), 4), put(static_cast<uint32_t>(rate * 2), 4);
  put(2, 2), put(16, 2);
  b += "data";
  put(static_cast<uint32_t>(frames * 2), 4);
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
    OrvResource::instance();
  }
  // The bundle of clip `id` below the persistent folder, as the id -> name rule names it.
  void AudioBundle(uint16_t id, int frames) {
    engine::BundleWriter w;
    const std::string wav = WavBytes(frames);
    w.Add(OrvAudio::AssetName(id) + ".wav", engine::AssetType::AudioClip, {wav.begin(), wav.end()});
    const auto bytes = w.ToBytes();
    test::WriteFile(folders().persistent() / OrvAudio::BundleName(id), std::string(bytes.begin(), bytes.end()));
  }
  static OrvAudio* Only(const std::set<OrvAudio*>& s) { return s.size() == 1 ? *s.begin() : nullptr; }
};

TEST_F(OrvAudioTest, IdsNameTheirAssetAndBundle) {
  EXPECT_EQ(OrvAudio::AssetName(7), "Audio_00007");
  EXPECT_EQ(OrvAudio::BundleName(7), "audio/audio_00007");
  EXPECT_EQ(OrvAudio::BundleName(65534), "audio/audio_65534");
}

TEST_F(OrvAudioTest, MusicLoadsOnceStartsSilentAfterASecondAndFadesInWhileTheOldMusicFadesOut) {
  AudioBundle(1, 8000);
  AudioBundle(2, 8000);
  OrvAudio::PlayMusic(1);
  ASSERT_TRUE(pump([] { return OrvAudio::musicTable.size() == 1; }));
  OrvAudio* first = Only(OrvAudio::musicTable);
  EXPECT_EQ(first->gameObject()->name(), "Music_Audio_00001");
  EXPECT_EQ(first->gameObject()->transform()->parent(), OrvAudio::audioRoot()->transform());
  EXPECT_EQ(OrvAudio::audioRoot()->name(), "OrvAudio");
  EXPECT_FLOAT_EQ(first->audioSource->volume(), 0.0f);
  EXPECT_TRUE(first->audioSource->loop());
  runFrames(15);  // half a second: still waiting
  EXPECT_FLOAT_EQ(first->audioSource->volume(), 0.0f);
  runFrames(30);
  EXPECT_GT(first->audioSource->volume(), 0.3f);
  runFrames(30);
  EXPECT_FLOAT_EQ(first->audioSource->volume(), 1.0f);

  OrvAudio::PlayMusic(1);  // the same music: nothing
  EXPECT_EQ(OrvAudio::musicTable.size(), 1u);
  EXPECT_TRUE(OrvAudio::audioCache.count(1));

  engine::Handle<OrvAudio> old = first;
  OrvAudio::PlayMusic(2);
  ASSERT_TRUE(pump([&] { return Only(OrvAudio::musicTable) && Only(OrvAudio::musicTable) != first; }));
  OrvAudio* second = Only(OrvAudio::musicTable);
  runFrames(15);
  ASSERT_TRUE(old);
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
  EXPECT_TRUE(sound->audioSource->mute());
  EXPECT_TRUE(sound->audioSource->isPlaying());

  int32_t count = 0;
  auto file = OrvAudio::Compress(Clip(1.0), count);
  ASSERT_TRUE(file);
  OrvAudio::PlayClip(*file, count);
  OrvAudio* voice = Only(OrvAudio::soundTable[OrvAudio::VoiceId]);
  ASSERT_TRUE(voice);
  EXPECT_FALSE(voice->audioSource->mute());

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
  EXPECT_TRUE(OrvAudio::soundTable[OrvAudio::VoiceId].empty());
  EXPECT_EQ(OrvAudio::soundTable[5].size(), 1u);
  runFrames(31);
  EXPECT_TRUE(OrvAudio::soundTable[5].empty());
}

TEST_F(OrvAudioTest, AMissingClipPlaysNothing) {
  OrvAudio::PlaySound(9);
  runFrames(10);
  EXPECT_TRUE(OrvAudio::soundTable[9].empty());
  EXPECT_FALSE(OrvAudio::audioCache.count(9));
}

TEST_F(OrvAudioTest, AThousandSampleRecordingEncodesSixFramesAndDecodesToAThousandSamples) {
  int32_t count = 0;
  auto file = OrvAudio::Compress(Clip(1000 / 8000.0), count);
  ASSERT_TRUE(file);
  EXPECT_EQ(OrvAudio::encodedSamples, 960);
  EXPECT_EQ((*file)[0] | ((*file)[1] << 8), 1000);
  auto clip = OrvAudio::Decompress(*file, count);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 1000);
  EXPECT_EQ(clip->frequency(), 8000);
  std::vector<float> tail(40);
  clip->GetData(tail, 960);
  for (float v : tail) EXPECT_EQ(v, 0.0f);
}

class VoiceServerTest : public OrvAudioTest {
 protected:
  void SetUp() override {
    OrvAudioTest::SetUp();
    certs_ = test::TestCertificates::Make(certDir_.path());
    server_ = std::make_unique<test::HttpTestServer>(&certs_);
    Settings::Set("project.uploadAddress", server_->hostPort());
    Settings::Set("project.ftpAddress", server_->hostPort());
    engine::WebRequest::SetExtraCaFile(certs_.caCert.string());
  }
  test::TempDir certDir_;
  test::TestCertificates certs_;
  std::unique_ptr<test::HttpTestServer> server_;
};

TEST_F(VoiceServerTest, UploadSendsTheFormAndCallsBackOnlyWhenTheAnswerBeginsWithNine) {
  const std::string php = "/QDX//TW/Voice/microphone.php";
  EXPECT_EQ(OrvAudio::UploadAddress(), server_->origin() + php);
  struct Case {
    std::optional<std::string> answer;  // none: the request fails
    bool called;
    const char* aRes;
  };
  for (const Case& c : {Case{"9OK", true, "9"}, Case{"1", false, "1"}, Case{std::nullopt, false, "7"}}) {
    if (c.answer) {
      server_->ClearFault(php);
      server_->SetFile(php, *c.answer);
    } else {
      test::HttpTestServer::Fault f;
      f.status = 500;
      server_->SetFault(php, f);
    }
    int calls = 0;
    lua::Callback cb(lua::Callback::Native([&](const lua::Args& a) {
      ++calls;
      EXPECT_EQ(a.at(1).asString(), "v1.spx");
      EXPECT_EQ(a.at(2).asString(), "extra");
    }));
    const int before = log().Count(LogLevel::Log, "finish UploadVoice");
    ASSERT_TRUE(OrvAudio::UploadVoice("3", "77", "v1.spx", Clip(0.5), cb, lua::Value("extra")));
    EXPECT_EQ(OrvAudio::aRes, "7");
    ASSERT_TRUE(pump([&] { return log().Count(LogLevel::Log, "finish UploadVoice") > before; }));
    EXPECT_EQ(calls, c.called ? 1 : 0) << c.aRes;
    EXPECT_EQ(OrvAudio::aRes, c.aRes);
    EXPECT_TRUE(log().Contains(LogLevel::Log, "finish UploadVoice"));
  }
  const auto q = server_->Requests().front();
  EXPECT_EQ(q.method, "POST");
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
  server_->SetFile("/QDX//TW/Voice/a b.spx", std::string(file->begin(), file->end()));
  OrvAudio::DownloadVoice("1", "2", "a b.spx", count);
  ASSERT_TRUE(pump([] { return !OrvAudio::soundTable[OrvAudio::VoiceId].empty(); }));
  EXPECT_EQ(Only(OrvAudio::soundTable[OrvAudio::VoiceId])->audioSource->clip()->samples(), 4000);

  // A name cannot leave the voice folder nor add a query.
  EXPECT_EQ(OrvAudio::DownloadAddress("../x?y"), server_->origin() + "/QDX//TW/Voice/..%2Fx%3Fy");
  OrvAudio::SetDwonLoadFtp_Voice(server_->origin() + "/other/");
  EXPECT_EQ(OrvAudio::DownloadAddress("n"), server_->origin() + "/other/Voice/n");

  OrvAudio::DownloadVoice("1", "2", "missing.spx", count);
  ASSERT_TRUE(pump([&] { return log().Contains(LogLevel::Error, "404"); }));

  // A corrupted file plays nothing.
  const size_t playing = OrvAudio::soundTable[OrvAudio::VoiceId].size();
  server_->SetFile("/other/Voice/bad", std::string("\x10\x00\x00\x00garbage", 11));
  OrvAudio::DownloadVoice("1", "2", "bad", count);
  ASSERT_TRUE(pump([&] { return log().Contains(LogLevel::Error, "Decompress voice file refused"); }));
  EXPECT_LE(OrvAudio::soundTable[OrvAudio::VoiceId].size(), playing);
}

class OrvAudioScriptTest : public test::LuaStateTest {};

TEST_F(OrvAudioScriptTest, ScriptsCompressPlayAndSwitch) {
  engine::AudioMixer::Get().SetManualRender(true);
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
    local file = OrvAudio.Compress(clip)
    assert(#file > 4 and OrvAudio.encodedSamples == 960, 'a silent recording still makes a file')
    local back = OrvAudio.Decompress(file, OrvAudio.encodedCount)
    assert(back.samples == 1000 and back.frequency == 8000)
    OrvAudio.PlayClip(file, OrvAudio.encodedCount)
    assert(OrvAudio.Decompress('junk', 3) == nil)
    assert(OrvAudio.foldername == 'Voice' and OrvAudio.phpname == 'microphone.php')
    OrvAudio.SetUpLoadFtp_Voice('https://up.example/')
    OrvAudio.SetDwonLoadFtp_Voice('')
  )");
  EXPECT_EQ(OrvAudio::soundTable[3].size(), 2u);
  EXPECT_EQ(OrvAudio::soundTable[OrvAudio::VoiceId].size(), 1u);
  EXPECT_EQ(OrvAudio::UploadAddress(), "https://up.example/Voice/microphone.php");
}

}  // namespace
