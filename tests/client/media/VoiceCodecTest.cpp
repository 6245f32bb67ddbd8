// SPDX-License-Identifier: MIT
#include "client/media/VoiceCodec.h"

#include <gtest/gtest.h>
#include <speex/speex.h>
#include <speex/speex_header.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "support/TestEngine.h"
#include "support/TestFiles.h"

using namespace orv;
using orv::engine::LogLevel;
using orv::test::ReadFile;
using orv::test::ScopedLogCapture;
using orv::test::TempDir;
using orv::test::WriteFile;

namespace {

// A voiced, speech-like signal at 8000 Hz: a fundamental gliding between
// 110 and 170 Hz, its harmonics below 3800 Hz weighted by three formant
// resonances (700, 1200 and 2500 Hz), in syllables of 0.25 s shaped by a
// raised-cosine envelope, with short pauses between them.
std::vector<float> SpeechLike(int n) {
  std::vector<float> out(static_cast<size_t>(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i / 8000.0;
    const double f0 = 140.0 + 30.0 * std::sin(2 * std::numbers::pi * 1.3 * t);
    // The phase is summed sample by sample, so the gliding pitch changes without jumps. Computing
    // sin(2 * pi * f0 * t) directly would distort the frequency as f0 moves.
    phase += 2 * std::numbers::pi * f0 / 8000.0;
    double v = 0;
    // The limit keeps the harmonics under the 4000 Hz that 8000 Hz sampling can hold. At f0 = 140
    // the last one is k = 27, at 3780 Hz.
    for (int k = 1; k * f0 < 3800; ++k) {
      double a = 0;
      // Each resonance weighs 1 at its centre and one half at an eighth of its frequency away, for
      // example at 700 ± 87.5 Hz.
      for (double formant : {700.0, 1200.0, 2500.0}) a += 1 / (1 + std::pow((k * f0 - formant) / (formant / 8), 2));
      v += a * std::sin(k * phase);
    }
    const double syllable = std::fmod(t, 0.3);
    // The squared sine is 0 at both ends of the 0.25 s syllable and 1 at its middle, so it fades
    // in and out without clicks. The remaining 0.05 s of the 0.3 s cycle is silent.
    const double env = syllable < 0.25 ? std::pow(std::sin(std::numbers::pi * syllable / 0.25), 2) : 0.0;
    out[static_cast<size_t>(i)] = static_cast<float>(0.15 * env * v);
  }
  return out;
}

// Inflates the gzip part of a voice file.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& file, size_t room) {
  std::vector<uint8_t> out(room);
  z_stream z{};
  // 15 is the largest window; adding 16 makes zlib expect a gzip wrapper instead of its own.
  inflateInit2(&z, 15 + 16);
  // Skips the 4-byte sample count in front of the gzip data. `file` must hold at least those 4
  // bytes, or the size below wraps around.
  z.next_in = const_cast<Bytef*>(file.data() + 4);
  z.avail_in = static_cast<uInt>(file.size() - 4);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call has to finish the stream, so `room` must cover the whole inflated size. Callers pass
  // n + 1, which lets a buffer one byte too long show up in the size instead of being cut to n.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// A voice file around an arbitrary buffer, with an arbitrary declared count.
std::vector<uint8_t> VoiceFile(int32_t declared, const std::vector<uint8_t>& buffer) {
  // compressBound allows for the zlib wrapper. The gzip header and trailer are larger, hence the
  // extra 64 bytes.
  std::vector<uint8_t> gz(compressBound(static_cast<uLong>(buffer.size())) + 64);
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<Bytef*>(buffer.data());
  z.avail_in = static_cast<uInt>(buffer.size());
  z.next_out = gz.data();
  z.avail_out = static_cast<uInt>(gz.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  gz.resize(z.total_out);
  deflateEnd(&z);
  std::vector<uint8_t> file(4);
  std::memcpy(file.data(), &declared, 4);  // the test machines are little-endian
  file.insert(file.end(), gz.begin(), gz.end());
  return file;
}

// One Ogg page (RFC 3533) holding one whole packet.
std::string OggPage(uint8_t flags, uint64_t granule, uint32_t sequence, const std::string& packet) {
  std::string page = "OggS";
  // The stream structure version, which is 0.
  page += '\0';
  // In this file 0x02 marks the first page of the stream and 0x04 the last.
  page += static_cast<char>(flags);
  for (int i = 0; i < 8; ++i) page += static_cast<char>(granule >> (8 * i));
  // Stream serial, page number and a zero placeholder for the CRC, low byte first. The serial has
  // to be the same on the pages of a stream, or a reader would not join them.
  for (uint32_t v : {0x566F6963u, sequence, 0u})
    for (int i = 0; i < 4; ++i) page += static_cast<char>(v >> (8 * i));
  // A packet's length is written as a run of 255s ended by a smaller value. 600 bytes give 255,
  // 255, 90; 510 bytes give 255, 255, 0, where the final 0 is needed to mark the end of the
  // packet.
  std::string lacing(packet.size() / 255, '\xFF');
  lacing += static_cast<char>(packet.size() % 255);
  // The segment count is a single byte, so a packet of more than 65024 bytes does not fit on one
  // page.
  EXPECT_LE(lacing.size(), 255u);
  page += static_cast<char>(lacing.size());
  page += lacing + packet;
  uint32_t crc = 0;  // polynomial 0x04C11DB7, not reflected, over the page with its CRC field 0
  // The bytes must be unsigned here: a negative char would sign-extend and spoil the upper bits
  // after the shift.
  for (unsigned char c : page) {
    crc ^= static_cast<uint32_t>(c) << 24;
    for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  // The CRC field starts at 22 = 4 + 1 + 1 + 8 + 4 + 4, after the magic, version, flags, granule,
  // serial and page number.
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>(crc >> (8 * i));
  return page;
}

// The signal-to-noise ratio of `decoded` against `reference`, in dB, at the
// codec delay (searched over 0..400 samples) that gives the best figure.
double BestSnrDb(const std::vector<float>& reference, const std::vector<float>& decoded, size_t usable) {
  double best = -std::numeric_limits<double>::infinity();
  for (size_t delay = 0; delay <= 400; ++delay) {
    double signal = 0, noise = 0;
    // The codec's output lags its input, so reference sample i is compared with decoded sample i +
    // delay. Signal and noise are summed over the same overlap, which shrinks as the delay grows.
    for (size_t i = 0; i + delay < usable; ++i) {
      const double r = reference[i], d = decoded[i + delay];
      signal += r * r;
      noise += (r - d) * (r - d);
    }
    best = std::max(best, 10 * std::log10(signal / noise));
  }
  return best;
}

TEST(VoiceCodecTest, SpeechRoundTripsAtTheDeclaredLengthWithinTheMeasuredNoise) {
  const int n = 3 * 8000 + 77;  // three seconds and a partial frame
  const std::vector<float> speech = SpeechLike(n);
  VoiceCodec codec;
  int32_t encodedCount = -1;
  const auto file = codec.Compress(speech, encodedCount);
  ASSERT_TRUE(file);
  // 24077 samples hold 150 whole frames of 160, so 24000 are encoded and the last 77 are dropped.
  EXPECT_EQ(codec.encodedSamples, n / 160 * 160);
  EXPECT_GT(encodedCount, 0);
  // n / 4 is 6019 bytes for 24077 samples, about 2 bits per sample.
  EXPECT_LT(encodedCount, n / 4) << "a few bits per sample";

  int32_t declared;
  std::memcpy(&declared, file->data(), 4);
  EXPECT_EQ(declared, n);
  // The inflated buffer is n bytes long, one per sample, though the encoded data fills only its
  // first `encodedCount` bytes. The loop below checks that the rest is zero padding.
  const auto buffer = Inflate(*file, static_cast<size_t>(n) + 1);
  ASSERT_EQ(buffer.size(), static_cast<size_t>(n));
  for (size_t i = static_cast<size_t>(encodedCount); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0) << i;

  const auto decoded = codec.Decompress(*file, encodedCount);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), static_cast<size_t>(n));
  for (size_t i = static_cast<size_t>(codec.encodedSamples); i < decoded->size(); ++i)
    ASSERT_EQ((*decoded)[i], 0.0f) << "the dropped partial frame is silent: " << i;

  // Compress normalised the loudest sample to full scale.
  float peak = 0;
  for (float s : speech) peak = std::max(peak, std::fabs(s));
  // The reference must be scaled in the same way as the codec's input, or the difference in
  // loudness would count as noise.
  std::vector<float> reference(speech);
  for (float& s : reference) s /= peak;
  // Comparing only up to the encoded samples keeps the silent tail out of the noise sum.
  const double snr = BestSnrDb(reference, *decoded, static_cast<size_t>(codec.encodedSamples));
  RecordProperty("snr_db", std::to_string(snr));
  // Measured 11.6 dB with libspeex 1.2.1 (the waveform SNR at the codec delay).
  EXPECT_GT(snr, 9.0) << "measured " << snr << " dB";

  // A fresh codec state per call: the same file decodes to the same samples.
  EXPECT_EQ(codec.Decompress(*file, encodedCount), decoded);
}

// The Speex stream inside the file is plain Speex: wrapped as one packet of
// all its frames in an Ogg Speex file, the reference decoder turns it into the
// same samples.
TEST(VoiceCodecTest, TheReferenceDecoderReadsTheSameSamples) {
  // speexdec is an external program, so the test is skipped on machines without it.
  if (std::system("command -v speexdec >/dev/null 2>&1") != 0) GTEST_SKIP() << "speexdec is not installed";
  const int n = 2 * 8000 + 50;
  VoiceCodec codec;
  int32_t encodedCount = 0;
  const auto file = codec.Compress(SpeechLike(n), encodedCount);
  ASSERT_TRUE(file);
  const auto ours = codec.Decompress(*file, encodedCount);
  ASSERT_TRUE(ours);
  const int frames = codec.encodedSamples / 160;
  const auto buffer = Inflate(*file, static_cast<size_t>(n) + 1);

  SpeexHeader header;
  speex_init_header(&header, VoiceCodec::RecordFrequency, 1, &speex_nb_mode);
  // The stream is one packet, and the decoder learns from the header how many frames to take out
  // of it: 100 here, from 16050 samples.
  header.frames_per_packet = frames;
  int headerSize = 0;
  char* headerPacket = speex_header_to_packet(&header, &headerSize);
  std::string ogg = OggPage(0x02, 0, 0, std::string(headerPacket, static_cast<size_t>(headerSize)));
  speex_header_free(headerPacket);
  const std::string vendor = "orv";
  // A comment packet is a 4-byte little-endian vendor length, the vendor text and a 4-byte comment
  // count. This one is 3, 0, 0, 0, "orv" and four zero bytes, 11 in all.
  std::string comments(1, static_cast<char>(vendor.size()));
  comments += std::string(3, '\0') + vendor + std::string(4, '\0');
  ogg += OggPage(0, 0, 1, comments);
  // The granule position of the last page is the total sample count, 100 * 160 = 16000. Only
  // `encodedCount` bytes go in, without the zero padding.
  ogg += OggPage(0x04, static_cast<uint64_t>(frames) * 160, 2,
                 std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(encodedCount)));

  TempDir dir;
  WriteFile(dir / "voice.spx", ogg);
  const std::string command = "speexdec --quiet '" + (dir / "voice.spx").string() + "' '" +
                              (dir / "voice.raw").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string raw = ReadFile(dir / "voice.raw");
  // The raw output has no header, just 2 bytes per sample.
  ASSERT_EQ(raw.size(), static_cast<size_t>(codec.encodedSamples) * 2);
  for (int i = 0; i < codec.encodedSamples; ++i) {
    int16_t s;
    std::memcpy(&s, raw.data() + 2 * i, 2);
    // Exact equality is meant: both sides come from 16-bit samples divided by 32767, so a
    // difference of one step would show.
    ASSERT_EQ(static_cast<float>(s) / 32767.0f, (*ours)[static_cast<size_t>(i)]) << "sample " << i;
  }
}

TEST(VoiceCodecTest, ShortAndSilentRecordings) {
  VoiceCodec codec;
  int32_t encodedCount = -1;
  // 1000 samples: six whole frames encoded, the last 40 samples silent.
  std::vector<float> tone(1000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.3 * std::sin(i * 0.2));
  auto file = codec.Compress(tone, encodedCount);
  ASSERT_TRUE(file);
  EXPECT_EQ(codec.encodedSamples, 960);
  // 1000 is 0x03E8, stored low byte first. The count is the full input length, not the 960 encoded
  // samples.
  EXPECT_EQ(std::vector<uint8_t>(file->begin(), file->begin() + 4), (std::vector<uint8_t>{0xE8, 0x03, 0, 0}));
  auto decoded = codec.Decompress(*file, encodedCount);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 1000u);
  for (size_t i = 960; i < 1000; ++i) EXPECT_EQ((*decoded)[i], 0.0f) << i;

  // Silence stays silent (no division by a zero peak).
  file = codec.Compress(std::vector<float>(800, 0.0f), encodedCount);
  ASSERT_TRUE(file);
  decoded = codec.Decompress(*file, encodedCount);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 800u);
  // The codec may leave a few steps of noise: 1e-3 is about 33 of 32767.
  for (float s : *decoded) ASSERT_LT(std::fabs(s), 1e-3f);

  // Fewer samples than a frame, and none at all: nothing encoded, n kept.
  for (size_t len : {size_t{0}, size_t{100}}) {
    file = codec.Compress(std::vector<float>(len, 0.5f), encodedCount);
    ASSERT_TRUE(file);
    EXPECT_EQ(encodedCount, 0);
    decoded = codec.Decompress(*file, encodedCount);
    ASSERT_TRUE(decoded);
    // The 0.5 input comes back as zeros because it never filled a frame; only the length survives.
    EXPECT_EQ(*decoded, std::vector<float>(len, 0.0f));
  }
}

TEST(VoiceCodecTest, UnreadableSamplesGiveNoFile) {
  ScopedLogCapture log;
  VoiceCodec codec;
  int32_t encodedCount = -1;
  std::vector<float> samples(480, 0.1f);
  samples[7] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(codec.Compress(samples, encodedCount));
  // The count starts at -1, so 0 shows that a refused call still writes it.
  EXPECT_EQ(encodedCount, 0);
  samples[7] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(codec.Compress(samples, encodedCount));
  EXPECT_EQ(log.sink().Count(LogLevel::Error, "Compress voice"), 2);
}

TEST(VoiceCodecTest, SampleConversions) {
  // Samples are scaled by 32767 and rounded: 0.5 gives 16383.5, then 16384. Values beyond ±1 are
  // clamped, so -32768 is not produced.
  EXPECT_EQ(VoiceCodec::CompressToShortArray(std::vector<float>{0.0f, 1.0f, -1.0f, 0.5f, -0.25f, 2.0f, -3.0f}),
            (std::vector<int16_t>{0, 32767, -32767, 16384, -8192, 32767, -32767}));
  EXPECT_EQ(VoiceCodec::DecompressToFloatArray(std::vector<int16_t>{0, 32767, -32767}),
            (std::vector<float>{0.0f, 1.0f, -1.0f}));
  // The low byte comes first: 0xFF, 0x7F is 0x7FFF = 32767. The pair 0x00, 0x80 below is -32768,
  // which lands just under -1 since the divisor stays 32767.
  EXPECT_EQ(VoiceCodec::bytesToFloat(0xFF, 0x7F), 1.0f);
  EXPECT_EQ(VoiceCodec::bytesToFloat(0x01, 0x00), 1.0f / 32767.0f);
  EXPECT_EQ(VoiceCodec::bytesToFloat(0x00, 0x80), -32768.0f / 32767.0f);
  EXPECT_EQ(VoiceCodec::bytesToFloat(0xFF, 0xFF), -1.0f / 32767.0f);
}

TEST(VoiceCodecTest, MalformedFilesAreRefusedWithALogLine) {
  VoiceCodec codec;
  int32_t encodedCount = 0;
  const auto good = *codec.Compress(SpeechLike(1600), encodedCount);
  ASSERT_GT(encodedCount, 2);
  // Only the four count bytes change; the gzip part stays intact and still inflates to 1600 bytes,
  // so a refusal comes from the mismatch alone.
  auto withCount = [&](int32_t n) {
    auto f = good;
    std::memcpy(f.data(), &n, 4);
    return f;
  };
  auto corrupt = good;
  // Byte 20 lies beyond the 4-byte count and the 10-byte fixed gzip header, so the damage hits the
  // content and not the signature.
  corrupt[20] ^= 0x5A;
  // Wideband bit 0, then mode 12: no narrowband mode has that number.
  std::vector<uint8_t> badMode(320, 0);
  // 0x60 is 0110 0000 in binary: the first bit is 0 and the next four, 1100, are 12.
  badMode[0] = 0x60;

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int32_t encodedCount;
    const char* fragment;
  };
  // "Count only" declares 1600 (0x0640) with no gzip data behind it. Cutting 9 bytes removes the
  // 8-byte gzip trailer and one byte of compressed data. The encoded count is checked against n,
  // so 1601 is one past the 1600 of the good file. The invalid mode sits in a well-formed file of
  // 320 samples, so that only the Speex decoder can object, at frame 0.
  const std::vector<Case> cases = {
      {"empty", {}, 0, "too short"},
      {"no room for the count", {1, 0, 0}, 0, "too short"},
      {"count only", {0x40, 0x06, 0, 0}, 0, "truncated"},
      {"truncated gzip", std::vector<uint8_t>(good.begin(), good.end() - 9), encodedCount, "truncated"},
      {"corrupt gzip", corrupt, encodedCount, "corrupt"},
      {"count one below the data", withCount(1599), encodedCount, "declares 1599"},
      {"count far below the data", withCount(800), encodedCount, "more than the 800 bytes"},
      {"count above the data", withCount(1601), encodedCount, "declares 1601"},
      {"negative count", withCount(-1), 0, "outside"},
      {"huge count", withCount(std::numeric_limits<int32_t>::max()), 0, "outside"},
      {"one past the bound", withCount(VoiceCodec::kMaxSamples + 1), 0, "outside"},
      {"encoded count past n", good, 1601, "encoded byte count"},
      {"negative encoded count", good, -5, "encoded byte count"},
      {"bit stream cut short", good, encodedCount - 1, "does not decode"},
      {"invalid Speex mode", VoiceFile(320, badMode), 10, "Speex frame 0 does not decode"},
  };
  for (const auto& c : cases) {
    // A new capture per case, so a message from an earlier case cannot satisfy the checks. The
    // fragment ties the refusal to its intended reason.
    ScopedLogCapture log;
    EXPECT_FALSE(codec.Decompress(c.file, c.encodedCount)) << c.name;
    EXPECT_TRUE(log.sink().Contains(LogLevel::Error, "Decompress voice file refused")) << c.name;
    EXPECT_TRUE(log.sink().Contains(LogLevel::Error, c.fragment)) << c.name;
  }
  // The same codec object went through the refusals above, so this shows that no failed call
  // leaves state behind that breaks the next one.
  EXPECT_TRUE(codec.Decompress(good, encodedCount)) << "the codec still works afterwards";
}

}  // namespace
