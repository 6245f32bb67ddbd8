// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <lz4.h>

#include <filesystem>
#include <memory>

#include "PackTestUtil.h"
#include "client/core/Coroutines.h"
#include "client/packing/CompressManager.h"
#include "engine/io/LZ4ChunkReader.h"
#include "engine/io/LZ4ChunkWriter.h"
#include "client/packing/LZ4Compress.h"

using namespace orv;
using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// Checks the chunked LZ4 container from both ends: the exact bytes written, the ways of reading
// them back, the refusal of damaged input, and decompression spread over frames. A chunk is a
// varint of flags, a varint raw length, a varint compressed length if flag bit 0 is set, and the
// payload. Input is cut into blocks of MiB bytes. CompressToBytes supplies real containers through
// a file in the fixture's folder, and ParseChunks takes them apart without using the reader under
// test.
constexpr size_t MiB = 1048576;

class LZ4ContainerTest : public EngineTest {
 protected:
  std::string P(const std::string& rel) { return (folders().root() / rel).string(); }
  // Leaves c.lz4 behind, and the file-mode part of the round-trip test reads it, so that part must
  // run before the next call overwrites the file. The check is an EXPECT because gtest's ASSERT
  // macros can't be used in a function that returns a value.
  Bytes CompressToBytes(const Bytes& data) {
    EXPECT_TRUE(CompressManager::Compress(data, P("c.lz4"))) << CompressManager::compressBase().lastError();
    return ToBytes(ReadFile(P("c.lz4")));
  }
};

// For a raw chunk cmpLen stays 0 and the payload is rawLen bytes long.
struct Chunk {
  uint64_t flags = 0, rawLen = 0, cmpLen = 0;
  Bytes payload;
};

uint64_t Varint(const Bytes& b, size_t& at) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t x = b.at(at++);
    v |= static_cast<uint64_t>(x & 0x7F) << shift;
    if (!(x & 0x80)) return v;
  }
}

// An independent parse of the container, to pin its bytes.
std::vector<Chunk> ParseChunks(const Bytes& b) {
  std::vector<Chunk> chunks;
  size_t at = 0;
  while (at < b.size()) {
    Chunk c;
    c.flags = Varint(b, at);
    c.rawLen = Varint(b, at);
    // Bit 0 decides both whether a compressed length follows and which length measures the
    // payload. cmpLen is read inside the expression, so at must not be used for the payload before
    // this line.
    const size_t n = (c.flags & 1) ? static_cast<size_t>(c.cmpLen = Varint(b, at)) : static_cast<size_t>(c.rawLen);
    c.payload.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
    at += n;
    chunks.push_back(std::move(c));
  }
  return chunks;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(LZ4ContainerTest, ByteLayoutOfTheWriter) {
  // Empty input: empty container, and back.
  EXPECT_TRUE(CompressToBytes({}).empty());
  EXPECT_TRUE(CompressManager::Decompress(Bytes{}).empty());

  // 3 MiB of zeros: three compressed 1 MiB chunks with flags 3.
  const Bytes zeros(3 * MiB, 0);
  const auto zc = ParseChunks(CompressToBytes(zeros));
  ASSERT_EQ(zc.size(), 3u);
  for (const auto& c : zc) {
    // Bit 0 marks a compressed chunk and bit 1 the high-compression writer, which together make 3.
    EXPECT_EQ(c.flags, 3u);
    EXPECT_EQ(c.rawLen, MiB);
    EXPECT_LT(c.cmpLen, c.rawLen);
    // Filled with 0xFF so that the zeros compared below must come from the decoder and not from
    // the buffer's initial state.
    Bytes block(MiB, 0xFF);
    // Decoding each payload alone with the LZ4 library shows that it is a plain LZ4 block that
    // doesn't depend on earlier chunks.
    EXPECT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(c.payload.data()), reinterpret_cast<char*>(block.data()),
                                  static_cast<int>(c.cmpLen), static_cast<int>(MiB)),
              static_cast<int>(MiB));
    EXPECT_EQ(block, Bytes(MiB, 0));
  }

  // 100 random bytes: stored raw, flags 2 (HighCompression only).
  const Bytes r100 = RandomBytes(100, 1);
  // Random data doesn't shrink, so bit 0 is clear, no compressed length is stored, and the header
  // is just two bytes.
  EXPECT_EQ(CompressToBytes(r100), Cat({{0x02, 100}, r100}));

  // 1 MiB + 1 random bytes: a full raw chunk (length 80 80 40), then one byte.
  const Bytes r = RandomBytes(MiB + 1, 2);
  const Bytes rc = CompressToBytes(r);
  EXPECT_EQ(Bytes(rc.begin(), rc.begin() + 4), (Bytes{0x02, 0x80, 0x80, 0x40}));
  const auto rchunks = ParseChunks(rc);
  ASSERT_EQ(rchunks.size(), 2u);
  EXPECT_EQ(rchunks[1].flags, 2u);
  EXPECT_EQ(rchunks[1].payload, Bytes{r.back()});
}

TEST_F(LZ4ContainerTest, RoundTripsThroughEveryReadPath) {
  // Two text blocks followed by one and a half blocks of noise put compressed and raw chunks, and
  // a short last chunk, into one container.
  Bytes mixed = TextLike(2 * MiB, 3);
  const Bytes noise = RandomBytes(MiB + MiB / 2, 4);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  // The sizes cover no chunk, a one-byte chunk, exactly one full chunk, one byte more than that,
  // and a mix of chunk kinds.
  const Bytes inputs[] = {{}, {42}, TextLike(MiB, 5), TextLike(MiB + 1, 6), mixed};
  for (const Bytes& data : inputs) {
    const Bytes c = CompressToBytes(data);
    EXPECT_EQ(CompressManager::Decompress(c), data) << data.size();

    orv::engine::LZ4ChunkReader small;  // tiny reads cross every chunk boundary
    small.OpenMemory(c);
    Bytes got;
    // 7 does not divide 1048576, so some reads have to join the end of one chunk to the start of
    // the next.
    uint8_t piece[7];
    for (size_t n; (n = small.Read(piece, sizeof piece)) > 0;) got.insert(got.end(), piece, piece + n);
    EXPECT_EQ(got, data) << data.size();

    orv::engine::LZ4ChunkReader some;  // short reads rather than a chunk through the block buffer
    some.OpenMemory(c);
    Bytes viaSome, area(MiB + MiB / 2);
    for (size_t n; (n = some.ReadSome(area.data(), area.size())) > 0;) {
      // ReadSome may return less than asked, but only at a chunk boundary or at the end of the
      // data. With room for 1.5 MiB, a return of 1 MiB is therefore fine, while an arbitrary count
      // is not.
      EXPECT_TRUE(n == area.size() || n % MiB == 0 || viaSome.size() + n == data.size()) << n;
      viaSome.insert(viaSome.end(), area.begin(), area.begin() + static_cast<long>(n));
    }
    EXPECT_EQ(viaSome, data) << data.size();

    orv::engine::FileSource file(P("c.lz4"));  // file mode
    orv::engine::LZ4ChunkReader fromFile;
    fromFile.OpenFile(file);
    // The ten spare bytes let the reader, not a full buffer, end the loop, and would reveal output
    // beyond the expected size.
    Bytes viaFile(data.size() + 10);
    size_t total = 0;
    for (size_t n; (n = fromFile.Read(viaFile.data() + total, std::min<size_t>(300000, viaFile.size() - total))) > 0;)
      total += n;
    viaFile.resize(total);
    EXPECT_EQ(viaFile, data) << data.size();
  }

  // The fast (not high-compression) writer reads back the same way and
  // leaves the HighCompression flag off.
  orv::engine::LZ4ChunkWriter fast(false, MiB);
  Bytes c;
  orv::engine::VectorSink sink(c);
  fast.Open(sink);
  fast.Write(mixed.data(), mixed.size());
  fast.Close();
  EXPECT_EQ(ParseChunks(c).front().flags, 1u);
  EXPECT_EQ(CompressManager::Decompress(c), mixed);

  // File to file, and chunks of length 0 are skipped.
  WriteFile(P("in.bin"), ToString(mixed));
  ASSERT_TRUE(CompressManager::Compress(P("in.bin"), P("in.lz4")));
  EXPECT_EQ(CompressManager::Decompress(ToBytes(ReadFile(P("in.lz4")))), mixed);
  // Zero-length chunks, one raw before the text and one compressed after it, must not be taken for
  // the end of the data.
  const Bytes withEmpty = Cat({{0x02, 0x00}, {0x02, 0x03, 'a', 'b', 'c'}, {0x03, 0x00, 0x00}});
  EXPECT_EQ(ToString(CompressManager::Decompress(withEmpty)), "abc");
}

TEST_F(LZ4ContainerTest, BadContainersAreRefusedWithTheirMessage) {
  const Bytes good = CompressToBytes(TextLike(5000, 7));
  // Flags 3 confirm a compressed chunk, which the row that cuts three bytes off the end relies on.
  ASSERT_EQ(good[0], 3);
  // One LZ4 block of 300 bytes, announced as 400.
  const Bytes text = TextLike(300, 8);
  Bytes block(LZ4_compressBound(300));
  block.resize(static_cast<size_t>(LZ4_compress_default(reinterpret_cast<const char*>(text.data()),
                                                        reinterpret_cast<char*>(block.data()), 300,
                                                        static_cast<int>(block.size()))));
  // 400 is 0x10 + (3 << 7), hence the bytes 90 03. The block really holds 300 bytes, so it decodes
  // without an LZ4 error and only the comparison with the announced length can reject it.
  Bytes announced{0x03, 0x90, 0x03};  // flags 3, 400
  // Ten bytes are enough for a 64-bit value at seven bits per byte.
  uint8_t v[10];
  announced.insert(announced.end(), v, v + orv::engine::WriteVarint(v, block.size()));
  const std::string eos = orv::engine::kLZ4EndOfStream;
  // Each row breaks one rule of the format. In the last, 80 80 80 01 is 1 << 21 = 2097152, twice
  // the block size, and the chunk is refused for that announced length.
  const struct {
    const char* what;
    Bytes data;
    std::string message;
  } cases[] = {
      {"compressed length above uncompressed", {0x01, 10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, eos},
      {"Passes bit on a compressed chunk", Cat({{0x05, 10, 5}, Bytes(5, 0)}), orv::engine::kLZ4MultiplePasses},
      {"payload cut short (raw)", Cat({{0x02, 100}, Bytes(50, 1)}), eos},
      {"payload cut short (compressed)", Bytes(good.begin(), good.end() - 3), eos},
      {"varint cut after its continuation bit", {0x03, 0x80}, eos},
      {"chunk header cut after the flags", {0x03}, eos},
      {"compressed length missing", {0x03, 0x10}, eos},
      {"corrupt LZ4 block", Cat({{0x03, 100, 5}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), orv::engine::kLZ4Corrupted},
      {"block decodes to fewer bytes than said",
       Cat({announced, block}), orv::engine::kLZ4Corrupted},
      {"varint longer than 64 bits", Cat({Bytes(10, 0x80), {0x01}}), orv::engine::kLZ4Corrupted},
      {"compressed chunk above the block size", Cat({{0x03, 0x80, 0x80, 0x80, 0x01, 4}, Bytes(4, 0)}),
       "LZ4 chunk of 2097152 bytes exceeds the 1048576-byte block size."},
  };
  for (const auto& c : cases) {
    try {
      // Decompress reports damage by throwing, whereas DecompressCheck below returns false and
      // keeps the same text in lastError(). Callers may use either, so both are checked on each
      // row.
      CompressManager::Decompress(c.data);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const orv::engine::LZ4ChunkError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
    WriteFile(P("target.bin"), "previous");
    EXPECT_FALSE(CompressManager::DecompressCheck(c.data, P("target.bin"))) << c.what;
    EXPECT_EQ(CompressManager::compressBase().lastError(), c.message) << c.what;
    // A failed run must keep the old target and leave no temporary file beside it.
    EXPECT_EQ(ReadFile(P("target.bin")), "previous") << c.what;
    EXPECT_FALSE(fs::exists(P("target.bin.orvtmp"))) << c.what;
  }
  EXPECT_FALSE(CompressManager::Compress(P("missing.bin"), P("x.lz4")));
  EXPECT_FALSE(fs::exists(P("x.lz4")));
}

TEST_F(LZ4ContainerTest, ResumableDecompressionWritesAPiecePerFrame) {
  // The 5,242,880 bytes come out as pieces of 2,000,000, 2,000,000 and 1,242,880. A further step
  // is needed to discover that no data is left.
  const Bytes data = Cat({TextLike(3 * MiB, 8), RandomBytes(2 * MiB, 9)});  // 5 MiB: three 2,000,000-byte pieces
  const Bytes c = CompressToBytes(data);
  WriteFile(P("in.lz4"), ToString(c));
  for (bool fromFile : {false, true}) {
    Coroutines::ENotifyCause cause = Coroutines::ENotifyCause::None;
    auto notify = [&](const Coroutines::CoroutineInfoPtr&, Coroutines::ENotifyCause cc) { cause = cc; };
    auto task = fromFile ? Coroutines::Start(CompressManager::Decompress(P("in.lz4"), P("out.bin")), notify)
                         : Coroutines::Start(CompressManager::Decompress(std::make_shared<const Bytes>(c), P("out.bin")),
                                             notify);
    // Start already performs the first step, so two frames bring the task to its third piece, but
    // it doesn't count as ended yet.
    runFrames(2);  // steps 1 (in Start) to 3 wrote the three pieces
    EXPECT_FALSE(task->ended);
    runFrames(1);  // step 4 finds the end
    EXPECT_TRUE(task->ended);
    EXPECT_EQ(cause, Coroutines::ENotifyCause::Ok);
    EXPECT_EQ(ReadFile(P("out.bin")), ToString(data));
    // Without this the second pass could succeed on the output of the first.
    fs::remove(P("out.bin"));
  }

  // A cut container ends the task with the error and writes nothing.
  WriteFile(P("out.bin"), "previous");
  Coroutines::ENotifyCause cause = Coroutines::ENotifyCause::None;
  // The cut falls in the last chunk. The four chunks before it hold 4,194,304 good bytes, enough
  // for two whole pieces, so the error comes after decompression has made progress and the old
  // out.bin must still survive.
  auto cut = std::make_shared<const Bytes>(c.begin(), c.end() - 100);
  auto task = Coroutines::Start(CompressManager::Decompress(cut, P("out.bin")),
                                [&](const Coroutines::CoroutineInfoPtr&, Coroutines::ENotifyCause cc) { cause = cc; });
  ASSERT_TRUE(runUntil([&] { return task->ended; }, 10));
  EXPECT_EQ(cause, Coroutines::ENotifyCause::Error);
  EXPECT_EQ(task->errorMessage, orv::engine::kLZ4EndOfStream);
  EXPECT_EQ(ReadFile(P("out.bin")), "previous");
  EXPECT_FALSE(fs::exists(P("out.bin.orvtmp")));
}

}  // namespace
