// SPDX-License-Identifier: MIT
#include "support/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <numbers>

namespace orv::test {

namespace {
// Encodes one solid-colour picture per list entry and, if asked, a sine tone, and puts both into
// one AVI file. WriteTestVideo sets up the encoders and streams first, then writes the header, the
// pictures, the tone and the trailer in that order. Writer owns the libav objects, so an early
// return frees them too, and its Drain moves finished packets from an encoder into the file. Both
// encoders share one packet, which works because they are drained one after the other.
struct Writer {
  AVFormatContext* out = nullptr;
  AVCodecContext* enc = nullptr;
  AVCodecContext* audioEnc = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVStream* stream = nullptr;
  bool headerWritten = false;
  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avcodec_free_context(&audioEnc);
    if (out) {
      // The output file is opened apart from the format context, so it has to be closed before the
      // context that points to it is freed.
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
  }
  bool Drain() { return Drain(enc, stream); }
  bool Drain(AVCodecContext* e, AVStream* st) {
    for (;;) {
      const int rc = avcodec_receive_packet(e, packet);
      // EAGAIN means the encoder wants another frame first, EOF that a flush has handed out its
      // last packet; both end the drain without an error.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return false;
      // The muxer may choose another stream time base when it writes the header, so timestamps are
      // converted from the encoder's units.
      av_packet_rescale_ts(packet, e->time_base, st->time_base);
      packet->stream_index = st->index;
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
  }
};
}  // namespace

bool WriteTestVideo(const std::filesystem::path& path, const std::vector<Rgb>& colours, int width, int height,
                    int fps, double toneHz) {
  Writer w;
  const std::string file = path.string();
  if (avformat_alloc_output_context2(&w.out, nullptr, "avi", file.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  w.stream = avformat_new_stream(w.out, nullptr);
  w.enc = avcodec_alloc_context3(codec);
  if (!w.stream || !w.enc) return false;
  w.enc->width = width;
  w.enc->height = height;
  w.enc->pix_fmt = AV_PIX_FMT_YUV420P;
  w.enc->time_base = AVRational{1, fps};
  w.enc->framerate = AVRational{fps, 1};
  w.enc->gop_size = 1;  // every frame a key frame: solid colours stay exact
  w.enc->bit_rate = 4000000;
  w.enc->qmin = w.enc->qmax = 2;
  if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.enc, codec, nullptr) < 0) return false;
  if (avcodec_parameters_from_context(w.stream->codecpar, w.enc) < 0) return false;
  w.stream->time_base = w.enc->time_base;
  if (toneHz > 0) {
    // 16-bit PCM, mono at 44.1 kHz: the player has to resample it.
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!pcm) return false;
    w.audioStream = avformat_new_stream(w.out, nullptr);
    w.audioEnc = avcodec_alloc_context3(pcm);
    if (!w.audioStream || !w.audioEnc) return false;
    w.audioEnc->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audioEnc->sample_rate = 44100;
    av_channel_layout_default(&w.audioEnc->ch_layout, 1);
    w.audioEnc->time_base = AVRational{1, 44100};
    if (avcodec_open2(w.audioEnc, pcm, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(w.audioStream->codecpar, w.audioEnc) < 0) return false;
    w.audioStream->time_base = w.audioEnc->time_base;
  }
  if (avio_open(&w.out->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.out, nullptr) < 0) return false;
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return false;
  w.frame->format = w.enc->pix_fmt;
  w.frame->width = width;
  w.frame->height = height;
  if (av_frame_get_buffer(w.frame, 0) < 0) return false;
  for (size_t i = 0; i < colours.size(); ++i) {
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame
    // one of its own before it is painted over.
    if (av_frame_make_writable(w.frame) < 0) return false;
    const double r = colours[i][0], g = colours[i][1], b = colours[i][2];
    // BT.601 limited range, as the decoder's conversion expects.
    const auto y = static_cast<uint8_t>(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5);
    // The added 0.5 rounds, as the cast cuts off the fraction: pure red (255, 0, 0) gives y 82, u
    // 90 and v 240.
    const auto u = static_cast<uint8_t>(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5);
    const auto v = static_cast<uint8_t>(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5);
    for (int row = 0; row < height; ++row)
      for (int x = 0; x < width; ++x) w.frame->data[0][row * w.frame->linesize[0] + x] = y;
    // The chroma planes of 4:2:0 have half the width and height. Rows lie linesize apart, which
    // may be more than the width.
    for (int row = 0; row < height / 2; ++row)
      for (int x = 0; x < width / 2; ++x) {
        w.frame->data[1][row * w.frame->linesize[1] + x] = u;
        w.frame->data[2][row * w.frame->linesize[2] + x] = v;
      }
    // Counted in units of 1/fps, so the picture with index 3 at 10 fps shows at 0.3 s.
    w.frame->pts = static_cast<int64_t>(i);
    if (avcodec_send_frame(w.enc, w.frame) < 0 || !w.Drain()) return false;
  }
  // A null frame starts the flush, and Drain then collects the packets the encoder still held.
  if (avcodec_send_frame(w.enc, nullptr) < 0 || !w.Drain()) return false;
  if (w.audioEnc) {
    // The tone lasts as long as the pictures, at half of full scale.
    const int64_t total = static_cast<int64_t>(colours.size()) * 44100 / fps;
    // For 5 pictures at 10 fps the total is 22050 samples: 21 chunks of 1024 and a last one of
    // 546.
    constexpr int kChunk = 1024;
    AVFrame* a = av_frame_alloc();
    if (!a) return false;
    bool ok = true;
    for (int64_t at = 0; ok && at < total; at += kChunk) {
      av_frame_unref(a);
      a->format = AV_SAMPLE_FMT_S16;
      a->sample_rate = 44100;
      a->nb_samples = static_cast<int>(std::min<int64_t>(kChunk, total - at));
      ok = av_channel_layout_copy(&a->ch_layout, &w.audioEnc->ch_layout) == 0 && av_frame_get_buffer(a, 0) >= 0;
      if (!ok) break;
      auto* pcm = reinterpret_cast<int16_t*>(a->data[0]);
      // The phase comes from at + i, the sample's place in the whole tone, so the sine runs on
      // without a jump between chunks.
      for (int i = 0; i < a->nb_samples; ++i)
        pcm[i] = static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * toneHz * double(at + i) / 44100));
      a->pts = at;
      ok = avcodec_send_frame(w.audioEnc, a) >= 0 && w.Drain(w.audioEnc, w.audioStream);
    }
    av_frame_free(&a);
    if (!ok || avcodec_send_frame(w.audioEnc, nullptr) < 0 || !w.Drain(w.audioEnc, w.audioStream)) return false;
  }
  return av_write_trailer(w.out) == 0;
}

}  // namespace orv::test
