-- The demo's sound and effects: music, a click sound, a voice message that
-- goes up to the server and comes back, and sparkles over the fountain.
--
-- Music is audio id 1 and the click id 2 (bundles audio/audio_00001 and
-- audio/audio_00002, made by scripts/make-demo-sounds); the sparkles are
-- effect id 1 (particle/particle_00001). The voice message is recorded from
-- the microphone: in the headless demo that is a fed microphone hearing
-- content/demo/Sounds/voice_input.wav (the audio.microphoneFile setting).
-- The upload goes to the game-server simulator's HTTPS side, which stores
-- the file where the resource server hands it out for the download.
local Media = {}

local MUSIC, CLICK, SPARKLES = 1, 2, 1

-- Where the sparkles rise: above the fountain, about (650, 410) in top-left
-- screen pixels of the 1280 x 720 screen.
local function FountainPoint()
  local camera = Camera.main
  if camera then
    local p = camera:ScreenToWorldPoint(Vector3.New(650, Screen.height - 410, 0))
    return Vector3.New(p.x, p.y, 0)
  end
  return Vector3.New(0.08, -0.42, 0)
end

local function VoiceMessage()
  local clip = Microphone.Start("", false, 6, OrvAudio.RecordFrequency)
  if not clip then
    Debug.LogWarning("Demo: no microphone, no voice message")
    return
  end
  Debug.Log("Demo: recording a voice message from the microphone")
  coroutine.wait(3)
  local music = GameObject.Find("Music_Audio_00001")
  local source = music and music:GetComponent("AudioSource")
  if source then
    Debug.Log(string.format("Demo: the music plays (%s), volume %.2f, %.1f s into its clip", tostring(source.isPlaying),
      source.volume, source.time))
  end
  local samples = Microphone.GetPosition("")
  Microphone.End("")
  OrvAudio.PlaySound(CLICK)
  Debug.Log(string.format("Demo: recorded %d samples (%.1f s at %d Hz)", samples, samples / OrvAudio.RecordFrequency,
    OrvAudio.RecordFrequency))
  local name = "demo-" .. Time.frameCount .. ".spx"
  local started = OrvAudio.UploadVoice("1", "7", name, clip, function(count, filename, tag)
    Debug.Log("Demo: voice message " .. filename .. " uploaded (" .. count .. " Speex bytes, " .. tag .. ")")
    OrvAudio.DownloadVoice("1", "7", filename, count)
  end, "the fountain")
  if not started then Debug.LogWarning("Demo: the voice message could not be compressed") end
end

function Media.Start()
  OrvAudio.PlayMusic(MUSIC)
  OrvAudio.PlaySound(CLICK)
  Debug.Log("Demo: music " .. MUSIC .. " starts (heard after 1 s, fading in) and a click sound plays")
  local fountain = GameObject.New("Fountain sparkles")
  fountain.transform.position = FountainPoint()
  OrvParticle.PlayLoop(SPARKLES, fountain.transform)
  Debug.Log("Demo: sparkles over the fountain")
  coroutine.start(VoiceMessage)
end

return Media
