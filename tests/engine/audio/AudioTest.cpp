// SPDX-License-Identifier: MIT
// The engine's audio: decoding, the mixer's voices, the microphone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/FedCaptureSource.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/Resampler.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

namespace orv::engine {
namespace {

using test::EngineTest;

// Feeds computed sounds through clips, mixer, resampler and microphone and compares the samples
// that come out with numbers worked out beforehand. Playback tests set up an AudioSource, then
// pull frames with Render, which is what moves the sound forward. Recording tests feed a capture
// source and run one engine frame before they look at the clip. Tone makes the sine waves used for
// decoding, resampling and recording; the mixing tests use constant or rising samples, where gain
// and position can be read off directly.
std::vector<float> Tone(double hz, int rate, int n, float amp = 0.5f) {
  std::vector<float> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = amp * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
  return s;
}

// A 16-bit mono WAV file of the samples.
std::vector<uint8_t> Wav(const std::vector<float>& s, int rate) {
  std::vector<uint8_t> b;
  // Writes the low n bytes of v, lowest first, as WAV wants its numbers.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
  // the data chunk's header make 36, plus the samples.
  put(36 + bytes, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The format chunk is 16 bytes long: PCM, one channel, the rate, and the bytes per second, which
  // are rate * 2 for 16-bit mono.
  put(16, 4), put(1, 2), put(1, 2), put(static_cast<uint32_t>(rate), 4), put(static_cast<uint32_t>(rate * 2), 4);
  put(2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(bytes, 4);
  // Samples must lie within -1 to 1 or the 16-bit value overflows. For example, 0.5 becomes
  // 16383.5, is rounded to 16384 and is written as 0x00 0x40.
  for (float v : s) put(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767))), 2);
  return b;
}

// n counts the samples read, not the array's length, so the array must reach to (n - 1) * stride.
// A stride of 2 picks one channel out of interleaved stereo.
double Rms(const float* s, size_t n, size_t stride = 1) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i * stride]) * s[i * stride];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

class AudioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(AudioMixer::Get().Open());
    // With manual rendering the mix moves on only by the frames a test asks for, which makes exact
    // positions testable.
    AudioMixer::Get().SetManualRender(true);
  }
  // Mixes `frames` output frames.
  std::vector<float> Render(int frames) {
    // Two floats per frame, left then right, so frame f starts at index 2 * f.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    AudioMixer::Get().Render(out);
    return out;
  }
  AudioSource* Source(std::shared_ptr<AudioClip> clip) {
    auto* go = engine().CreateGameObject("speaker");
    auto src = go->AddComponent<AudioSource>();
    src->setClip(std::move(clip));
    return src;
  }
};

TEST_F(AudioTest, DecodesWavAndOggToTheDeviceFormat) {
  auto wav = std::make_shared<AudioClip>("tone", ByteBuffer(Wav(Tone(440, 8000, 8000), 8000)));
  EXPECT_EQ(wav->format(), AudioClip::Format::Wav);
  EXPECT_EQ(wav->frequency(), AudioMixer::kFrequency);
  EXPECT_EQ(wav->channels(), 2);
  EXPECT_NEAR(wav->length(), 1.0, 0.01);

  // The WAV half has been checked by now; skipping leaves out the Ogg half alone.
  if (std::system("command -v oggenc >/dev/null 2>&1") != 0) GTEST_SKIP() << "oggenc is not installed";
  test::TempDir dir;
  const auto bytes = Wav(Tone(440, 22050, 11025), 22050);
  test::WriteFile(dir / "t.wav", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(test::RunCommand("oggenc -Q -o '" + (dir / "t.ogg").string() + "' '" + (dir / "t.wav").string() + "'"), 0);
  const std::string oggBytes = test::ReadFile(dir / "t.ogg");
  auto ogg = std::make_shared<AudioClip>("tone", ByteBuffer(std::vector<uint8_t>(oggBytes.begin(), oggBytes.end())));
  EXPECT_EQ(ogg->format(), AudioClip::Format::Ogg);
  EXPECT_NEAR(ogg->length(), 0.5, 0.01);
  // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. Half a second at 48 kHz is
  // 24000 frames, so 20000 stay inside the clip.
  EXPECT_NEAR(Rms(ogg->pcm()->samples.data(), 20000, 2), 0.5 / std::sqrt(2.0), 0.03);
}

TEST_F(AudioTest, BytesThatAreNoSoundLogAndPlayNothing) {
  // A RIFF header with no chunks after it: recognisable as WAV, but with nothing to decode.
  auto clip = std::make_shared<AudioClip>("junk", ByteBuffer(std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}));
  EXPECT_FALSE(clip->LoadAudioData());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "AudioClip junk does not decode"));
  auto* src = Source(clip);
  src->Play();
  EXPECT_FALSE(src->isPlaying());

  // A data chunk that claims more than the file holds is refused before any
  // decoder allocates what it claims.
  auto bytes = Wav(Tone(440, 8000, 100), 8000);
  // Bytes 40 to 43 hold the data chunk's size, after 12 bytes of RIFF header, 24 of format chunk
  // and the 4 letters "data". The chunk now claims almost 4 GiB where 200 bytes follow.
  for (int i = 40; i < 44; ++i) bytes[static_cast<size_t>(i)] = 0xFF;
  auto huge = std::make_shared<AudioClip>("huge", ByteBuffer(bytes));
  EXPECT_FALSE(huge->LoadAudioData());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "AudioClip huge does not decode: a WAV chunk runs past the end"));
}

TEST_F(AudioTest, VolumeMutePitchLoopAndDelayShapeTheMix) {
  // One second of a constant 0.5 at 48 kHz mono: the mix shows gain and timing exactly.
  auto clip = AudioClip::Create("dc", 4800, 1, 48000);
  // 4800 frames at 48000 Hz last 0.1 s, and each output frame uses up one of them at pitch 1.
  std::vector<float> dc(4800, 0.5f);
  clip->SetData(dc, 0);
  auto* src = Source(clip);

  src->setVolume(0.5f);
  src->Play();
  auto out = Render(100);
  // 0.5 from the clip times 0.5 volume; the mono clip sounds equally in both channels.
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  EXPECT_NEAR(src->time(), 100.0 / 48000, 1e-6);

  src->setMute(true);
  out = Render(10);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_TRUE(src->isPlaying());  // muted, still moving on
  src->setMute(false);

  // Pitch 2 runs through the clip twice as fast; without loop it ends.
  src->setTime(0);
  src->setPitch(2);
  // 2399 frames at pitch 2 use 4798 of the 4800 samples, so the sound is just short of its end.
  // Two more frames carry it past.
  Render(2399);
  EXPECT_TRUE(src->isPlaying());
  Render(2);
  EXPECT_FALSE(src->isPlaying());

  // Looping goes round.
  src->setPitch(1);
  src->setLoop(true);
  src->Play();
  // One full round and 50 frames more, so the time must read 50 frames and not 4850.
  Render(4800 + 50);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 50.0 / 48000, 1e-6);

  // A delayed start is silent for the delay, then plays.
  src->Stop();
  src->PlayDelayed(0.01f);  // 480 frames
  out = Render(490);
  // Frame 479 is the last silent one and 480 the first with sound, at 0.25 because the volume is
  // still 0.5.
  EXPECT_FLOAT_EQ(out[2 * 479], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 480], 0.25f);
}

TEST_F(AudioTest, AStartPositionSetBeforePlayIsWhereItStarts) {
  auto clip = AudioClip::Create("ramp", 8000, 1, 8000);
  std::vector<float> ramp(8000);
  // Each sample's value equals its time in seconds, so the first mixed sample tells where playback
  // began.
  for (int i = 0; i < 8000; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(i) / 8000;
  clip->SetData(ramp, 0);
  auto* src = Source(clip);
  src->setTime(0.5f);
  src->Play();
  auto out = Render(1);
  EXPECT_NEAR(out[0], 0.5f, 1e-3);
  // Destroying the object stops the sound.
  engine().Destroy(src->gameObject());
  // Looks at the voices only after a frame has run, so that the destruction can take effect.
  runFrames(1);
  EXPECT_EQ(AudioMixer::Get().voiceCount(), 0);
}

TEST_F(AudioTest, ListenerVolumeAndPauseApplyToEverything) {
  auto clip = AudioClip::Create("dc", 4800, 1, 48000);
  std::vector<float> dc(4800, 0.5f);
  clip->SetData(dc, 0);
  Source(clip)->Play();
  AudioListener::setVolume(0.5f);
  EXPECT_FLOAT_EQ(Render(1)[0], 0.25f);
  // Nearly the whole clip is still to come, so the silence is due to the pause and not to the end
  // of the sound.
  AudioListener::setPause(true);
  EXPECT_FLOAT_EQ(Render(1)[0], 0.0f);
}

TEST_F(AudioTest, OutputCaptureWritesWhatWasMixed) {
  auto clip = AudioClip::Create("dc", 4800, 1, 48000);
  std::vector<float> dc(4800, 0.5f);
  clip->SetData(dc, 0);
  Source(clip)->Play();
  test::TempDir dir;
  AudioMixer::Get().BeginOutputCapture((dir / "out.wav").string());
  Render(1000);
  // The capture has to be ended before the file is read back.
  ASSERT_TRUE(AudioMixer::Get().EndOutputCapture());
  const std::string file = test::ReadFile(dir / "out.wav");
  auto back = std::make_shared<AudioClip>("out", ByteBuffer(std::vector<uint8_t>(file.begin(), file.end())));
  // samples() counts frames: 1000, not the 2000 values of both channels.
  EXPECT_EQ(back->samples(), 1000);
  EXPECT_NEAR(back->pcm()->samples[10], 0.5f, 1e-3);
}

TEST(ResamplerTest, KeepsSpeechBandAndRemovesWhatTheTargetCannotCarry) {
  struct Case {
    int from, to;
    double hz;
    double gain;  // expected output RMS / input RMS
  };
  // 44101 -> 8000 has 8000 phases of 373 weights: too many to keep, so
  // the filter is computed per sample there.
  for (const Case& c : {Case{48000, 8000, 1000, 1.0}, Case{22050, 8000, 3000, 1.0}, Case{44100, 8000, 6000, 0.0},
                        Case{8000, 48000, 1000, 1.0}, Case{44101, 8000, 1000, 1.0}}) {
    const auto in = Tone(c.hz, c.from, c.from);  // one second
    // Fed in uneven pieces, as a device delivers them.
    Resampler r(c.from, c.to);
    std::vector<float> out;
    // 997 divides none of the input lengths, so the last piece is shorter; for 48000 samples it
    // holds 144.
    for (size_t at = 0; at < in.size(); at += 997)
      r.Process(std::span<const float>(in).subspan(at, std::min<size_t>(997, in.size() - at)), out);
    // Brings out the samples the filter still holds back; the length is checked after it.
    r.Flush(out);
    EXPECT_NEAR(static_cast<double>(out.size()), c.to, 2) << c.from << "->" << c.to;
    // Leaves out the first and last tenth, where the filter runs in and out. At 8000 Hz that
    // measures samples 800 to 7199.
    const double ratio = Rms(out.data() + c.to / 10, static_cast<size_t>(c.to) * 8 / 10) / Rms(in.data(), in.size());
    EXPECT_NEAR(ratio, c.gain, 0.05) << c.from << "->" << c.to << " at " << c.hz << " Hz";
  }
}

TEST_F(AudioTest, MicrophoneRecordsAFedDeviceAtTheClipsRate) {
  auto mic = std::make_shared<FedCaptureSource>(22050);
  Microphone::SetCaptureSource(mic);
  auto clip = Microphone::Start("", false, 1, 8000);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->samples(), 8000);
  EXPECT_EQ(Microphone::deviceRate(), 22050);
  // 11025 samples at 22050 Hz are 0.5 s, which is 4000 samples at the clip's 8000 Hz. The frame
  // run next lets the microphone take them in.
  mic->Feed(Tone(500, 22050, 11025));  // half a second
  runFrames(1);
  EXPECT_TRUE(Microphone::IsRecording(""));
  const int pos = Microphone::GetPosition("");
  EXPECT_NEAR(pos, 4000, 40);
  std::vector<float> got(2000);
  // Samples 1000 to 2999 lie well inside the 4000 or so recorded.
  clip->GetData(got, 1000);
  EXPECT_NEAR(Rms(got.data(), got.size()), 0.5 / std::sqrt(2.0), 0.02);

  // A recording that is not looping ends when the clip is full.
  mic->Feed(Tone(500, 22050, 22050));
  runFrames(1);
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 8000);
}

TEST_F(AudioTest, LoopingRecordingWrapsAround) {
  auto mic = std::make_shared<FedCaptureSource>(8000);
  Microphone::SetCaptureSource(mic);
  auto clip = Microphone::Start("", true, 1, 8000);
  // 12000 samples into a clip of 8000 go round once and stop near 12000 - 8000 = 4000.
  mic->Feed(Tone(500, 8000, 12000));
  runFrames(1);
  EXPECT_TRUE(Microphone::IsRecording(""));
  EXPECT_NEAR(Microphone::GetPosition(""), 4000, 40);
  Microphone::End("");
  EXPECT_FALSE(Microphone::IsRecording(""));
}

}  // namespace
}  // namespace orv::engine
