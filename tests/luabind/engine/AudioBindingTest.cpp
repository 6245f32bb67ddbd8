// SPDX-License-Identifier: MIT
// The audio classes as scripts use them: clips, sources, the listener, the microphone.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/FedCaptureSource.h"
#include "engine/audio/Microphone.h"
#include "support/ScriptTests.h"

using namespace orv;

namespace {

// Drives the audio bindings from Lua while C++ supplies the sound, through a capture source it
// feeds by hand. The work is split into two scripts with a frame between them: the first starts a
// recording, C++ then feeds samples and runs the frame, and the second reads the position, ends
// the recording and plays the clip. The clip is a Lua global so that the second script can reach
// it.
class AudioBindingTest : public test::LuaStateTest {};

TEST_F(AudioBindingTest, ScriptsRecordAClipAndPlayItOnASource) {
  engine::AudioMixer::Get().Open();
  engine::AudioMixer::Get().SetManualRender(true);
  auto mic = std::make_shared<engine::FedCaptureSource>(16000);
  engine::Microphone::SetCaptureSource(mic);
  Run(R"(
    assert(Microphone.deviceCount == 1 and Microphone.GetDeviceName(0) == 'Fed microphone')
    assert(Microphone.GetDeviceName(5) == '')
    clip = Microphone.Start('', false, 2, 8000)
    assert(clip.frequency == 8000 and clip.channels == 1 and clip.samples == 16000 and clip.length == 2)
    assert(Microphone.IsRecording(''))
  )");
  // One second of a 400 Hz tone at the source's 16000 Hz. The clip records at 8000 Hz, so the
  // position should come to about 8000; the script allows up to 99 fewer.
  std::vector<float> tone(16000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(2 * std::numbers::pi * 400 * i / 16000.0);
  mic->Feed(tone);
  runFrames(1);
  Run(R"(
    local n = Microphone.GetPosition('')
    assert(n > 7900 and n <= 8000, n)
    Microphone.End('')
    assert(not Microphone.IsRecording(''))
    local go = GameObject.New('voice')
    src = go:AddComponent('AudioSource')
    src.clip = clip
    src.volume = 0.5
    src.loop = true
    src.pitch = 1.5
    assert(src.clip == clip and src.volume == 0.5 and src.loop and src.pitch == 1.5)
    src.time = 1
    src:Play()
    assert(src.isPlaying and math.abs(src.time - 1) < 1e-6 and src.timeSamples == 8000)
    src:Pause()
    assert(not src.isPlaying)
    src:UnPause()
    src:Stop()
    assert(not src.isPlaying)
    src:PlayDelayed(0.5)
    assert(src.isPlaying)
    AudioListener.volume = 0.25
    assert(AudioListener.volume == 0.25 and not AudioListener.pause)
    local made = AudioClip.Create('made', 100, 2, 22050)
    assert(made.samples == 100 and made.channels == 2 and made.loadState)
  )");
}

}  // namespace
