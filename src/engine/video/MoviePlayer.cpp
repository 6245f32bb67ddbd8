// SPDX-License-Identifier: MIT
#include "engine/video/MoviePlayer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {

namespace {
// The libraries' own messages go to the log instead of stderr: errors as
// warnings (the player reports what it makes of them), the rest dropped.
// Called on decoder threads too; the log is thread-safe.
void ForwardAvLog(void* avcl, int level, const char* fmt, va_list args) {
  // The library's levels grow with verbosity, so a value above AV_LOG_ERROR is less serious.
  if (level > AV_LOG_ERROR) return;
  // The formatter keeps here whether the next piece starts a new line and needs a prefix; one per
  // thread keeps messages of different threads from disturbing each other.
  thread_local int printPrefix = 1;
  char line[1024];
  av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &printPrefix);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) Log::Warning("libav: " + text);
}

std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// [Limit] The sound track kept in memory: ten minutes at the mixer's rate.
constexpr int64_t kMaxSoundFrames = int64_t{10} * 60 * AudioMixer::kFrequency;

// Decodes the best audio stream of `file` whole, resampled to the mixer's
// rate and channels. nullptr when the file has no sound (or it does not
// decode: the movie then plays silent, with a warning). Opens the file a
// second time, so the picture decoder's reading is left alone.
// `start` is the movie time of the first sample.
std::shared_ptr<PcmBuffer> DecodeSound(const std::string& file, double& start) {
  start = 0;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  auto out = std::make_shared<PcmBuffer>();
  out->channels = AudioMixer::kChannels;
  out->frequency = AudioMixer::kFrequency;
  bool ok = false;
  std::string failure;
  // Runs at once; as a lambda, each early return still reaches the report and the cleanup below.
  // failure is set ahead of the steps it describes, so a return while it is empty stays silent.
  [&] {
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return;
    if (avformat_find_stream_info(format, nullptr) < 0) return;
    const AVCodec* dec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &dec, 0);
    if (stream < 0) return;  // no sound track: silent, no complaint
    failure = "no decoder";
    if (!dec) return;
    codec = avcodec_alloc_context3(dec);
    if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return;
    failure = "cannot open the decoder";
    if (avcodec_open2(codec, dec, nullptr) < 0) return;
    // Some streams give only a channel count, or none. The resampler needs a real layout, so the
    // default one for that count is used, with one channel as the least.
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels <= 0) {
      const int n = codec->ch_layout.nb_channels > 0 ? codec->ch_layout.nb_channels : 1;
      av_channel_layout_uninit(&codec->ch_layout);
      av_channel_layout_default(&codec->ch_layout, n);
    }
    failure = "unsupported sample format";
    if (codec->sample_rate <= 0) return;
    // The output is interleaved float stereo, and the buffer sizes below count
    // AudioMixer::kChannels values per frame, so the two must agree.
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, AudioMixer::kFrequency, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0)
      return;
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    failure = "out of memory";
    if (!frame || !packet) return;
    // From here on a failure no longer discards the track: what was decoded before it is kept and
    // the warning says it stopped early.
    failure.clear();
    bool flushed = false;
    bool first = true;
    const double timeBase = av_q2d(format->streams[stream]->time_base);
    // Takes frames out until the decoder asks for input (EAGAIN), then feeds it one packet. One
    // packet may give several frames or none, so the two steps do not pair up.
    for (;;) {
      int rc = avcodec_receive_frame(codec, frame);
      if (rc == 0) {
        if (first && frame->best_effort_timestamp != AV_NOPTS_VALUE)
          start = std::max(0.0, static_cast<double>(frame->best_effort_timestamp) * timeBase);
        first = false;
        // An upper bound that includes samples the resampler still holds. The buffer grows by it
        // and is then cut to what came out: room for 1100 frames with 1024 written goes from 2200
        // added stereo values back to 2048.
        const int room = swr_get_out_samples(swr, frame->nb_samples);
        if (room < 0) break;
        const size_t at = out->samples.size();
        out->samples.resize(at + static_cast<size_t>(room) * AudioMixer::kChannels);
        auto* dst = reinterpret_cast<uint8_t*>(out->samples.data() + at);
        const int got = swr_convert(swr, &dst, room, const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
        out->samples.resize(at + static_cast<size_t>(std::max(got, 0)) * AudioMixer::kChannels);
        av_frame_unref(frame);
        if (out->frames() > kMaxSoundFrames) {
          Log::Warning("MoviePlayer: the sound of \"" + file + "\" is cut after ten minutes");
          out->samples.resize(static_cast<size_t>(kMaxSoundFrames) * AudioMixer::kChannels);
          break;
        }
        continue;
      }
      if (rc == AVERROR_EOF) break;
      if (rc != AVERROR(EAGAIN)) {
        failure = AvError(rc);
        break;
      }
      if (flushed) break;
      rc = av_read_frame(format, packet);
      if (rc < 0) {
        // A null packet tells the decoder that the input has ended, so it gives up the frames it
        // held back and then reports AVERROR_EOF. A read error is treated the same way.
        avcodec_send_packet(codec, nullptr);
        flushed = true;
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);  // damaged packets are skipped
      av_packet_unref(packet);
    }
    // What the resampler still holds.
    if (out->frames() < kMaxSoundFrames) {
      const int room = swr_get_out_samples(swr, 0);
      if (room > 0) {
        const size_t at = out->samples.size();
        out->samples.resize(at + static_cast<size_t>(room) * AudioMixer::kChannels);
        auto* dst = reinterpret_cast<uint8_t*>(out->samples.data() + at);
        // Null input drains the resampler's tail, without which the last few samples would be
        // lost.
        const int got = swr_convert(swr, &dst, room, nullptr, 0);
        out->samples.resize(at + static_cast<size_t>(std::max(got, 0)) * AudioMixer::kChannels);
      }
    }
    ok = true;
  }();
  if (!ok && !failure.empty())
    Log::Warning("MoviePlayer: the sound of \"" + file + "\" cannot be played (" + failure + "); it plays silent");
  else if (!failure.empty())
    Log::Warning("MoviePlayer: decoding the sound of \"" + file + "\" stopped early: " + failure);
  // These calls accept null pointers, so they fit an exit at any step above.
  av_packet_free(&packet);
  av_frame_free(&frame);
  swr_free(&swr);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  // An empty track counts as no sound, so StartSound makes no voice for it.
  if (!ok || out->frames() == 0) return nullptr;
  return out;
}
}  // namespace

// Owns the libav objects of the picture stream and looks one picture ahead. Next leaves a decoded
// picture in frame and sets pending; Convert reads that same frame, so Next must not run again
// before the picture is shown.
struct MoviePlayer::Decoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int stream = -1;
  double timeBase = 0;
  double frameDuration = 0;  // from the stream's frame rate; 0 when unknown
  bool flushed = false;      // the end of input was sent to the decoder
  bool ended = false;        // the decoder has nothing more
  bool pending = false;      // frame holds a decoded picture not yet shown
  double pendingPts = 0;
  // Negative until a timestamp has been taken, which keeps the check against stepping back out of
  // the way for the first picture.
  double lastPts = -1;
  std::vector<uint8_t> rgba;
  std::string path;

  ~Decoder() {
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  bool Open(const std::string& file) {
    path = file;
    int rc = avformat_open_input(&format, file.c_str(), nullptr, nullptr);
    if (rc < 0) return Fail("cannot open", rc);
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) return Fail("cannot read the streams of", rc);
    const AVCodec* dec = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (stream < 0 || !dec) return Fail("no video stream in", stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND);
    AVStream* st = format->streams[stream];
    codec = avcodec_alloc_context3(dec);
    if (!codec) return Fail("out of memory for", AVERROR(ENOMEM));
    rc = avcodec_parameters_to_context(codec, st->codecpar);
    if (rc < 0) return Fail("bad codec parameters in", rc);
    rc = avcodec_open2(codec, dec, nullptr);
    if (rc < 0) return Fail("cannot decode", rc);
    if (codec->width <= 0 || codec->height <= 0 || codec->width > Texture::kMaxSize ||
        codec->height > Texture::kMaxSize)
      return Fail("unsupported picture size in", AVERROR_INVALIDDATA);
    timeBase = av_q2d(st->time_base);
    // Prefers the average rate and falls back to the stream's base rate. A rate of 25/1 gives 0.04
    // seconds per picture.
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) frameDuration = 1.0 / av_q2d(rate);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet) return Fail("out of memory for", AVERROR(ENOMEM));
    return true;
  }

  bool Fail(const char* what, int code) {
    Log::Error("MoviePlayer: " + std::string(what) + " \"" + path + "\": " + AvError(code));
    return false;
  }

  // Decodes the next picture into frame. False at the end of the stream or
  // on an error (logged).
  bool Next() {
    if (ended) return false;
    for (;;) {
      int rc = avcodec_receive_frame(codec, frame);
      if (rc == 0) {
        const int64_t ts = frame->best_effort_timestamp;
        // A picture without a timestamp follows the last one by a frame duration: after 2.00 at 25
        // pictures per second it gets 2.04.
        double pts = ts == AV_NOPTS_VALUE ? lastPts + frameDuration : static_cast<double>(ts) * timeBase;
        if (lastPts >= 0 && pts < lastPts) pts = lastPts;  // never step back
        pendingPts = pts;
        lastPts = pts;
        pending = true;
        return true;
      }
      if (rc == AVERROR_EOF) break;
      if (rc != AVERROR(EAGAIN)) {
        Fail("decoding failed in", rc);
        break;
      }
      if (flushed) break;
      rc = av_read_frame(format, packet);
      if (rc < 0) {
        // A read error ends the input like the real end of the file, so pictures already inside
        // the decoder are still shown.
        if (rc != AVERROR_EOF) Log::Warning("MoviePlayer: reading \"" + path + "\" stopped: " + AvError(rc));
        avcodec_send_packet(codec, nullptr);
        flushed = true;
        continue;
      }
      if (packet->stream_index == stream) {
        rc = avcodec_send_packet(codec, packet);
        if (rc < 0 && rc != AVERROR(EAGAIN))
          Log::Warning("MoviePlayer: a damaged packet in \"" + path + "\" was skipped: " + AvError(rc));
      }
      av_packet_unref(packet);
    }
    // Stays set, so later calls return at once and Update can tell that no picture will follow.
    ended = true;
    return false;
  }

  // Converts frame into texture (rows from the bottom). False on an error.
  bool Convert(Texture& texture) {
    // Checked again although Open did it, because the size can change in the middle of a stream.
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0 || w > Texture::kMaxSize || h > Texture::kMaxSize) return Fail("a bad picture size in", AVERROR_INVALIDDATA);
    // Reuses the context while size and format stay the same; otherwise the old one is freed and a
    // new one returned, so the result must go back into sws.
    sws = sws_getCachedContext(sws, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                               SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return Fail("cannot convert the pictures of", AVERROR(EINVAL));
    const size_t row = static_cast<size_t>(w) * 4;
    rgba.resize(row * static_cast<size_t>(h));
    uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(row), 0, 0, 0};
    if (sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride) != h)
      return Fail("cannot convert a picture of", AVERROR(EINVAL));
    if ((texture.width() != w || texture.height() != h) && !texture.Resize(w, h)) return false;
    std::span<uint8_t> px = texture.pixels();
    // The row copies below rely on both buffers having the same size. For a height of 1080,
    // picture row 0 goes to texture row 1079.
    if (px.size() != rgba.size()) return false;
    for (int y = 0; y < h; ++y)  // top row of the picture goes to the texture's last row
      std::memcpy(px.data() + static_cast<size_t>(h - 1 - y) * row, rgba.data() + static_cast<size_t>(y) * row, row);
    texture.MarkAllDirty();
    texture.Apply(false);
    return true;
  }
};

MoviePlayer::MoviePlayer() {
  // The log callback is global to the library, so one installation serves all players.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(ForwardAvLog); });
}

MoviePlayer::~MoviePlayer() {
  // Teardown does not go through Finish, so destroying a player during a movie reports nothing to
  // the callback.
  onFinished_ = nullptr;
  StopSound();
  Detach();
}

bool MoviePlayer::Play(const std::string& path, bool cancellable) {
  // The running movie ends first and its callback gets true, even if the new file then fails to
  // open.
  if (playing_) Stop();
  auto decoder = std::make_unique<Decoder>();
  if (!decoder->Open(path)) return false;
  decoder_ = std::move(decoder);
  // The texture outlives a movie and is reused by the next; Convert resizes it when the pictures
  // differ in size.
  if (!texture_) texture_ = Texture::Create(decoder_->codec->width, decoder_->codec->height, "Movie");
  cancellable_ = cancellable;
  playing_ = true;
  start_ = Time::time();
  shownPts_ = 0;
  endTime_ = 0;
  framesShown_ = 0;
  // Decodes one picture before anything is attached, so a file without a usable picture fails here
  // with no callback, sound or overlay to undo.
  if (!DecodeNext()) {
    Log::Error("MoviePlayer: no picture could be decoded from \"" + path + "\"");
    playing_ = false;
    decoder_.reset();
    return false;
  }
  // The first picture shows at once, whatever its timestamp; the sound starts
  // with it, from the same point of the movie's time line.
  const double firstPts = decoder_->pendingPts;
  // Movie time is Time::time() - start_. Starting at 10 with a first picture at 0.5 moves start_
  // to 9.5, so movie time is 0.5 and that picture is due at once.
  start_ -= firstPts;
  StartSound(path, firstPts);
  Attach();
  Update();
  return true;
}

// A picture still waiting is kept; asking the decoder again would overwrite it unseen.
bool MoviePlayer::DecodeNext() { return decoder_->pending || decoder_->Next(); }

bool MoviePlayer::ShowPending() {
  Decoder& d = *decoder_;
  // Cleared before the conversion, so a picture that fails is not tried again.
  d.pending = false;
  if (!d.Convert(*texture_)) return false;
  shownPts_ = d.pendingPts;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  const int64_t frameDuration = d.frame->duration;
#else
  const int64_t frameDuration = d.frame->pkt_duration;
#endif
  // The frame's own duration is in time base units: 512 at 1/12800 is 0.04 seconds, so a picture
  // shown at 2.00 ends at 2.04. Without one, the stream's frame rate decides.
  const double duration = frameDuration > 0 ? static_cast<double>(frameDuration) * d.timeBase : d.frameDuration;
  endTime_ = shownPts_ + duration;
  ++framesShown_;
  return true;
}

void MoviePlayer::Update() {
  if (!playing_) return;
  // If movie time goes from 0 to 0.1 at 25 pictures per second, those at 0.04 and 0.08 are both
  // converted now, and the one at 0.12 stays pending.
  const double t = Time::time() - start_;
  // Every picture that is due goes through the texture in order; the last
  // one stays there.
  while (DecodeNext() && decoder_->pendingPts <= t) {
    if (!ShowPending()) {
      // Finish resets decoder_, which the loop condition uses, so the method must return right
      // after it. A failed conversion ends the movie as not cancelled.
      Finish(false);
      return;
    }
  }
  // The last picture stays up for its own duration before the movie counts as finished.
  if (decoder_->ended && !decoder_->pending && t >= endTime_) Finish(false);
}

bool MoviePlayer::HandleEvent(const SDL_Event& event) {
  if (!playing_) return false;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
      // Pointer events are reported as handled while a movie plays, even when a press cannot
      // cancel it; other events, such as keys, are not.
      if (cancellable_) Finish(true);
      return true;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return true;
    default:
      return false;
  }
}

void MoviePlayer::Stop() {
  if (playing_) Finish(true);
}

void MoviePlayer::StartSound(const std::string& path, double from) {
  double soundStart = 0;
  // Decodes the whole track before it returns, so a long sound track lengthens the call to Play.
  std::shared_ptr<PcmBuffer> pcm = DecodeSound(path, soundStart);
  if (!pcm) return;
  AudioMixer& mixer = AudioMixer::Get();
  mixer.Open();
  auto voice = std::make_shared<AudioVoice>();
  voice->pcm = std::move(pcm);
  // A track that starts later than the first picture waits for its time.
  const double offset = (from - soundStart) * AudioMixer::kFrequency;
  // Position and delay are in mixer frames. A first picture at 0.5 with sound from 0 skips half a
  // second of samples; a picture at 0 with sound from 0.5 starts at position 0 after half a second
  // of delay. The clamp covers a track that ends before the first picture.
  voice->position = std::clamp(offset, 0.0, static_cast<double>(voice->pcm->frames()));
  voice->delayFrames = offset < 0 ? static_cast<int64_t>(-offset) : 0;
  voice->playing = true;
  mixer.Add(voice);
  voice_ = std::move(voice);
}

void MoviePlayer::StopSound() {
  if (!voice_) return;
  // The mixer is asked to remove the voice by its raw pointer, so voice_ is released only
  // afterwards.
  AudioMixer::Get().Remove(voice_.get());
  voice_.reset();
}

void MoviePlayer::Finish(bool cancelled) {
  if (!playing_) return;
  // Cleared first, so a nested call returns at once. Sound, hooks and decoder are gone before the
  // callback runs, which leaves the player ready for a new Play from inside it.
  playing_ = false;
  StopSound();
  Detach();
  decoder_.reset();
  if (onFinished_) {
    auto fn = onFinished_;  // the callback may start another movie
    fn(cancelled);
  }
}

void MoviePlayer::Attach() {
  // Without an engine nothing is hooked up, and the movie advances only when Update is called from
  // outside.
  if (attached_ || !Engine::Exists()) return;
  Engine& engine = Engine::Get();
  // The hook, the handler and the overlay all refer to this object, so Detach has to run before it
  // is destroyed.
  frameHook_ = engine.AddFrameHook([this] { Update(); });
  eventHandler_ = engine.AddEventHandler([this](const SDL_Event& e) { return HandleEvent(e); });
  engine.renderList().AddOverlay(this);
  attached_ = true;
}

void MoviePlayer::Detach() {
  if (!attached_) return;
  // Reset before the engine check, so the player counts as detached even when its engine is gone.
  attached_ = false;
  // Frame hook ids are unique for the process: while ours is installed, the
  // engine that exists now is the one we attached to.
  if (!Engine::Exists() || !Engine::Get().HasFrameHook(frameHook_)) return;
  Engine& engine = Engine::Get();
  engine.RemoveFrameHook(frameHook_);
  engine.RemoveEventHandler(eventHandler_);
  engine.renderList().RemoveOverlay(this);
}

SDL_Rect MoviePlayer::FitRect(int videoWidth, int videoHeight, int screenWidth, int screenHeight) {
  if (videoWidth <= 0 || videoHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return SDL_Rect{0, 0, 0, 0};
  // Compare the aspects in integers: the side that fits decides the scale.
  int w = screenWidth, h = screenHeight;
  // A 1920x1080 movie on a 1024x768 screen compares 1474560 with 1105920: it is wider, so the full
  // width is used, the height becomes 576 and the top edge 96. The products are 64-bit so large
  // sizes do not overflow.
  if (static_cast<int64_t>(videoWidth) * screenHeight > static_cast<int64_t>(screenWidth) * videoHeight)
    h = static_cast<int>(static_cast<int64_t>(screenWidth) * videoHeight / videoWidth);
  else
    w = static_cast<int>(static_cast<int64_t>(screenHeight) * videoWidth / videoHeight);
  return SDL_Rect{(screenWidth - w) / 2, (screenHeight - h) / 2, w, h};
}

void MoviePlayer::DrawOverlay(RenderContext& ctx) {
  if (!playing_ || !texture_) return;
  SDL_Renderer* r = ctx.sdl();
  if (!r) return;
  // Without blending the black replaces whatever was drawn before, and it shows as bars wherever
  // the movie does not reach. If there is no device texture, the screen stays black.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderFillRect(r, nullptr);
  SDL_Texture* tex = texture_->deviceTexture();
  if (!tex) return;
  const SDL_Rect dst = FitRect(texture_->width(), texture_->height(), ctx.device.width(), ctx.device.height());
  SDL_RenderCopy(r, tex, nullptr, &dst);
}

}  // namespace orv::engine
