// SPDX-License-Identifier: MIT
#include "client/media/VoiceCodec.h"

#include <speex/speex.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Log.h"

namespace orv {

namespace {

using engine::Log;

// Turns a float recording into a voice file and back. Compress checks the samples, scales them to
// full level, makes them 16-bit, runs whole frames through Speex, pads the bit stream to one byte
// per sample and gzips that behind the count. Decompress goes the other way and checks each layer
// before the next one uses it. SpeexCoder ties the codec's state and bit reader to one call, so
// encodedSamples is the one thing a VoiceCodec object keeps between calls.
constexpr int kQuality = 5;
// Gzip and Decompress share this value: with 16 added, inflate takes a gzip header only, so a
// change here makes existing files unreadable.
constexpr int kGzipWindowBits = 15 + 16;  // zlib: a gzip wrapper, not zlib's own

// One Speex state and its bit buffer for the length of a call.
class SpeexCoder {
 public:
  // The bit buffer is the caller's (the codec would otherwise grow its own,
  // complaining on the console each time).
  SpeexCoder(bool encoder, char* buffer, int size) : encoder_(encoder) {
    state_ = encoder ? speex_encoder_init(&speex_nb_mode) : speex_decoder_init(&speex_nb_mode);
    // The encoder's buffer starts empty, the decoder's counts as already filled: a size of 55
    // gives 440 bits to read. Neither call copies the buffer, so it must outlive the coder.
    if (encoder)
      speex_bits_init_buffer(&bits_, buffer, size);
    else
      speex_bits_set_bit_buffer(&bits_, buffer, size);
    if (encoder) {
      int quality = kQuality;
      speex_encoder_ctl(state_, SPEEX_SET_QUALITY, &quality);
      speex_encoder_ctl(state_, SPEEX_GET_FRAME_SIZE, &frameSize_);
    } else {
      int enhance = 1;
      speex_decoder_ctl(state_, SPEEX_SET_ENH, &enhance);
      speex_decoder_ctl(state_, SPEEX_GET_FRAME_SIZE, &frameSize_);
    }
  }
  ~SpeexCoder() {
    speex_bits_destroy(&bits_);  // leaves the caller's buffer alone
    if (encoder_)
      speex_encoder_destroy(state_);
    else
      speex_decoder_destroy(state_);
  }
  // A copy would share state_ and destroy it a second time.
  SpeexCoder(const SpeexCoder&) = delete;
  SpeexCoder& operator=(const SpeexCoder&) = delete;

  void* state() { return state_; }
  SpeexBits* bits() { return &bits_; }
  int frameSize() const { return frameSize_; }

 private:
  bool encoder_;
  void* state_;
  SpeexBits bits_;
  // Replaced by the codec's own answer in the constructor; 160 samples are 20 ms at 8000 Hz.
  int frameSize_ = 160;
};

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the wrapper and settings, so it is asked for after deflateInit2. A buffer
  // this large lets a single deflate call finish the stream; the resize below cuts it to the bytes
  // written.
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);  // the output buffer holds the whole stream
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void Refuse(const std::string& why) { Log::Error("Decompress voice file refused: " + why); }

}  // namespace

std::optional<std::vector<uint8_t>> VoiceCodec::Compress(std::span<const float> samples, int32_t& encodedCount) {
  // Cleared ahead of the checks, so a refused recording does not leave the last call's numbers
  // behind.
  encodedCount = 0;
  encodedSamples = 0;
  if (samples.size() > static_cast<size_t>(kMaxSamples)) {
    Log::Error("Compress voice: the recording has " + std::to_string(samples.size()) + " samples, more than " +
               std::to_string(kMaxSamples));
    return std::nullopt;
  }
  float peak = 0.0f;
  for (float s : samples) {
    // Has to come before the max: comparisons with NaN are false, so std::max would keep the old
    // peak and the bad sample would pass unnoticed.
    if (!std::isfinite(s)) {
      Log::Error("Compress voice: the recording's samples cannot be read (a sample is not a number)");
      return std::nullopt;
    }
    peak = std::max(peak, std::fabs(s));
  }
  std::vector<float> normalised(samples.begin(), samples.end());
  // Silence is left alone, since 1 / 0 is no usable scale. Otherwise the loudest sample becomes 1
  // or -1: with a peak of 0.25 the scale is 4 and -0.1 becomes -0.4. The scale is not stored, so
  // decoding does not bring back the original level.
  if (peak > 0.0f) {
    const float scale = 1.0f / peak;
    for (float& s : normalised) s *= scale;
  }
  std::vector<int16_t> pcm = CompressToShortArray(normalised);

  const int32_t n = static_cast<int32_t>(samples.size());
  // Quality 5 packs 220 bits per 160 samples, far less than a byte per
  // sample: the n-byte buffer always holds the bit stream.
  std::vector<char> bitBuffer(static_cast<size_t>(n) + 64);
  SpeexCoder coder(true, bitBuffer.data(), static_cast<int>(bitBuffer.size()));
  const int f = coder.frameSize();
  // Integer division drops the partial frame: 1000 samples give 6 frames, 960 samples, and the
  // last 40 are not encoded.
  encodedSamples = n / f * f;
  // Zero-filled and exactly n bytes long, because Decompress refuses any other length.
  std::vector<uint8_t> buffer(static_cast<size_t>(n), 0);
  // A recording shorter than one frame skips the encoder and still yields a valid file, with
  // encodedCount 0.
  if (encodedSamples > 0) {
    // The bits are not reset between frames, so frames need not start on a byte: 7 frames of 220
    // bits are 1540 bits, which speex_bits_write rounds up to 193 bytes.
    for (int32_t at = 0; at < encodedSamples; at += f) speex_encode_int(coder.state(), pcm.data() + at, coder.bits());
    encodedCount = speex_bits_write(coder.bits(), reinterpret_cast<char*>(buffer.data()), n);
  }

  std::vector<uint8_t> gz = Gzip(buffer);
  std::vector<uint8_t> file(4 + gz.size());
  const uint32_t un = static_cast<uint32_t>(n);
  // Shifting fixes the byte order whatever the machine: 1000 is stored as E8 03 00 00.
  for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(un >> (8 * i));
  std::memcpy(file.data() + 4, gz.data(), gz.size());
  return file;
}

std::optional<std::vector<float>> VoiceCodec::Decompress(std::span<const uint8_t> compressedData,
                                                         int32_t encodedCount) {
  if (compressedData.size() < 4) {
    Refuse(std::to_string(compressedData.size()) + " bytes, too short for the sample count");
    return std::nullopt;
  }
  const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(compressedData[0]) |
                                         static_cast<uint32_t>(compressedData[1]) << 8 |
                                         static_cast<uint32_t>(compressedData[2]) << 16 |
                                         static_cast<uint32_t>(compressedData[3]) << 24);
  // Must precede the allocations below, which are sized by n. A count with its top bit set arrives
  // here as a negative number.
  if (n < 0 || n > kMaxSamples) {
    Refuse("sample count " + std::to_string(n) + " outside 0.." + std::to_string(kMaxSamples));
    return std::nullopt;
  }
  // The decoder reads this many bytes of the inflated buffer, so a larger count would send it past
  // the end.
  if (encodedCount < 0 || encodedCount > n) {
    Refuse("encoded byte count " + std::to_string(encodedCount) + " outside 0.." + std::to_string(n));
    return std::nullopt;
  }
  const std::span<const uint8_t> gz = compressedData.subspan(4);
  if (gz.size() > std::numeric_limits<uInt>::max()) {
    Refuse("the gzip stream is too large");
    return std::nullopt;
  }

  // One byte of room past n tells a longer buffer from an exact one.
  std::vector<uint8_t> buffer(static_cast<size_t>(n) + 1);
  z_stream z{};
  if (inflateInit2(&z, kGzipWindowBits) != Z_OK) {
    Refuse("zlib cannot start");
    return std::nullopt;
  }
  z.next_in = const_cast<Bytef*>(gz.data());
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = buffer.data();
  z.avail_out = static_cast<uInt>(buffer.size());
  const int ret = inflate(&z, Z_FINISH);
  const uLong inflated = z.total_out;
  const bool full = z.avail_out == 0;
  const std::string zlibMessage = z.msg ? std::string(": ") + z.msg : std::string();
  inflateEnd(&z);
  // Inflate also reports Z_BUF_ERROR when the output runs out, so full is tested before
  // truncation. With n = 1000 there is room for 1001 bytes; a stream of exactly 1001 can still end
  // normally and is caught by the length check below.
  if (ret != Z_STREAM_END) {
    if (full)
      Refuse("the gzip stream holds more than the " + std::to_string(n) + " bytes the sample count declares");
    else if (ret == Z_BUF_ERROR)
      Refuse("the gzip stream is truncated");
    else
      Refuse("the gzip stream is corrupt" + zlibMessage);
    return std::nullopt;
  }
  if (inflated != static_cast<uLong>(n)) {
    Refuse("the gzip stream holds " + std::to_string(inflated) + " bytes, the sample count declares " +
           std::to_string(n));
    return std::nullopt;
  }

  // Starts as silence, which is what remains for the partial last frame and for frames the bit
  // stream does not reach.
  std::vector<int16_t> pcm(static_cast<size_t>(n), 0);
  SpeexCoder coder(false, reinterpret_cast<char*>(buffer.data()), encodedCount);
  const int f = coder.frameSize();
  // Limits the loop by the room in pcm, not by the bit stream, so every decoded frame fits.
  const int32_t frames = n / f;
  for (int32_t i = 0; i < frames; ++i) {
    const int r = speex_decode_int(coder.state(), coder.bits(), pcm.data() + static_cast<size_t>(i) * f);
    if (r == -1) break;  // the end of the bit stream: the rest stays silent
    // A frame read past the end of the bit stream is as broken as a bad mode.
    if (r != 0 || speex_bits_remaining(coder.bits()) < 0) {
      Refuse("Speex frame " + std::to_string(i) + " does not decode");
      return std::nullopt;
    }
  }
  return DecompressToFloatArray(pcm);
}

// Full scale is symmetric: -1 gives -32767, and -32768 is not produced. A tie such as 0.5 * 32767
// = 16383.5 goes to the even 16384.
std::vector<int16_t> VoiceCodec::CompressToShortArray(std::span<const float> samples) {
  std::vector<int16_t> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // nearbyint rounds in the default mode: to nearest, ties to even.
    const float v = std::nearbyint(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    // clamp lets NaN through, and converting NaN to an integer is undefined. Compress can produce
    // one from finite input: a peak of 1e-40 makes its scale infinite, and a zero sample times
    // infinity is NaN.
    out[i] = static_cast<int16_t>(std::isnan(v) ? 0.0f : v);
  }
  return out;
}

std::vector<float> VoiceCodec::DecompressToFloatArray(std::span<const int16_t> samples) {
  std::vector<float> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i]) / 32767.0f;
  return out;
}

// The low byte comes first, and the 16-bit cast restores the sign: FF 7F is 32767 and gives 1.0,
// while 00 80 is -32768 and gives slightly less than -1.
float VoiceCodec::bytesToFloat(uint8_t firstByte, uint8_t secondByte) {
  const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(secondByte << 8 | firstByte));
  return static_cast<float>(v) / 32767.0f;
}

}  // namespace orv
