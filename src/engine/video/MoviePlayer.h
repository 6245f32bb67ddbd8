// SPDX-License-Identifier: MIT
// A full-screen movie: a video file decoded frame by frame (FFmpeg's
// libavformat and libavcodec, converted to RGBA with libswscale) into a
// Texture, drawn over everything on black, scaled to fit with its aspect kept.
//
// Frames are shown by their presentation timestamps against the engine's game
// time (Time::time), counted from Play: on the manual clock the frame on the
// texture is a function of the time advanced, nothing else. The movie ends by
// itself once the last frame has had its duration, or on Stop, or, when it
// was started cancellable, on a mouse press or touch. While it plays it takes
// every pointer event, so nothing under it is clicked.
//
// The file's best sound track is decoded whole at Play (libavcodec, then
// libswresample to the mixer's 48 kHz stereo float) and played through the
// AudioMixer from the first picture on; it stops with the movie (end, Stop,
// cancel). A file without sound plays silent; a sound track that does not
// decode is a warning and the pictures play silent. A file that cannot be opened or decoded is an
// error log line and Play answers false; a stream that breaks part-way ends
// the movie there. Main thread only.
#pragma once

#include <SDL_rect.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/gfx/RenderList.h"

union SDL_Event;

namespace orv::engine {

class Texture;
struct AudioVoice;

class MoviePlayer final : public OverlayPass {
 public:
  MoviePlayer();
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Stops what plays, opens [in] path and shows its first frame. With an
  // engine, hooks into its frames, events and overlays until the end.
  bool Play(const std::string& path, bool cancellable);
  // Ends the movie now (the finished callback gets cancelled = true).
  void Stop();
  bool isPlaying() const { return playing_; }
  bool cancellable() const { return cancellable_; }

  // Shows the frame due at the current game time; ends the movie after the
  // last one. Called once per frame by the engine hook.
  void Update();
  // A mouse press or touch cancels a cancellable movie. Answers whether the
  // event is taken (every pointer event while playing).
  bool HandleEvent(const SDL_Event& event);

  // The current frame (rows from the bottom); nullptr before the first Play.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  int framesShown() const { return framesShown_; }
  // [Unit: seconds] Timestamp of the frame on the texture.
  double frameTime() const { return shownPts_; }

  // Called once when a movie ends: cancelled is true for Stop and a click.
  void SetOnFinished(std::function<void(bool cancelled)> fn) { onFinished_ = std::move(fn); }

  // The largest rectangle of the video's aspect centred in the screen.
  static SDL_Rect FitRect(int videoWidth, int videoHeight, int screenWidth, int screenHeight);

  static constexpr int kOverlayOrder = 1 << 30;  // over every canvas
  int overlayOrder() const override { return kOverlayOrder; }
  void DrawOverlay(RenderContext& ctx) override;

 private:
  struct Decoder;
  bool DecodeNext();
  bool ShowPending();
  void Finish(bool cancelled);
  void Attach();
  void Detach();
  void StartSound(const std::string& path, double from);
  void StopSound();

  std::unique_ptr<Decoder> decoder_;
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<AudioVoice> voice_;  // the sound track while it plays
  std::function<void(bool)> onFinished_;
  bool playing_ = false;
  bool cancellable_ = false;
  double start_ = 0;     // game time of Play
  double shownPts_ = 0;  // timestamp of the frame on the texture
  double endTime_ = 0;   // when the frame on the texture has run its duration
  int framesShown_ = 0;
  int frameHook_ = 0, eventHandler_ = 0;
  bool attached_ = false;
};

}  // namespace orv::engine
