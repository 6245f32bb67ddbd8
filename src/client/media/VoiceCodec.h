// SPDX-License-Identifier: MIT
// The voice file: a recording compressed for upload, and back.
//
// Layout (docs/formats/voice.md): a little-endian int32 n, the recording's
// sample count, then a gzip stream of an n-byte buffer that holds the Speex
// narrowband bit stream of the recording (all frames packed into one bit
// stream, quality 5) followed by zero bytes. The bit stream's length in bytes
// (`encodedCount`) is not in the file: the sender reports it beside the file
// name and the receiver passes it back to Decompress.
//
// Recordings are mono at RecordFrequency (8000 Hz). Only whole 160-sample
// frames are encoded; a trailing partial frame decodes as silence.
//
// Every call starts the codec afresh (quality 5; the decoder with perceptual
// enhancement), so a file decodes to the same samples whatever came before.
//
// Voice files are outside bytes: Decompress logs one clear line and returns
// no samples for anything that does not match the layout, and never allocates
// more than kMaxSamples from the file's own count.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv {

class VoiceCodec {
 public:
  static constexpr int32_t RecordFrequency = 8000;
  // The longest recording a voice file may declare: ten minutes.
  static constexpr int32_t kMaxSamples = 10 * 60 * RecordFrequency;

  // The voice file of a recording, or none (encodedCount 0, a log line) when
  // its samples cannot be read: a sample that is not a finite number, or more
  // samples than kMaxSamples.
  std::optional<std::vector<uint8_t>> Compress(std::span<const float> samples, int32_t& encodedCount);
  // The recording of a voice file: n samples, mono, RecordFrequency. None
  // (and a log line) when the file is malformed.
  std::optional<std::vector<float>> Decompress(std::span<const uint8_t> compressedData, int32_t encodedCount);

  // Samples in -1..1 to 16-bit: x 32767, rounded to nearest, ties to even
  // (values outside -1..1 saturate).
  static std::vector<int16_t> CompressToShortArray(std::span<const float> samples);
  // 16-bit samples to floats: sample / 32767.
  static std::vector<float> DecompressToFloatArray(std::span<const int16_t> samples);
  // The signed 16-bit value second * 256 + first, / 32767.
  static float bytesToFloat(uint8_t firstByte, uint8_t secondByte);

  // Samples given to the encoder by the last Compress (whole frames only).
  int32_t encodedSamples = 0;
};

}  // namespace orv
