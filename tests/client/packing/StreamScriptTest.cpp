// SPDX-License-Identifier: MIT
// The streams scripts open (FileStream, MemoryStream) and RMSGlobal's two
// copies over them, run in the client's Lua host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScriptTests.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

using namespace orv;

namespace {

// Run returns the script's error text, or an empty string on success, so Lua assertions surface as
// ordinary string comparisons.
class StreamScriptTest : public test::ScriptHostTest {};

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string,
// so compare with non-empty content to prove that it exists.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(StreamScriptTest, FileToMemoryToFileRoundTrip) {
  // 5000 bytes: two whole 2048-byte pieces and a short one, every byte value.
  std::string original;
  // 7 is odd, so each run of 256 steps produces every byte value once. The i / 256 term shifts
  // each run by one: position 0 holds 0 and position 256 holds 1. A 2048-byte piece copied twice
  // or to the wrong place therefore changes the content.
  for (int i = 0; i < 5000; ++i) original += static_cast<char>((i * 7 + i / 256) & 0xFF);
  test::WriteFile(folders().persistent() / "in/original.bin", original);
  // After the first copy the memory stream stands at its end, 5000, so Position has to go back to
  // 0 or the second copy would find nothing to read. The final Read asks for 10000 bytes and gets
  // the 5000 there are.
  EXPECT_EQ(Run(R"(
    local input = FileStream.OpenRead(RMSGlobal.GetLocalFilePath('in/original.bin'))
    assert(input.CanRead and not input.CanWrite and input.Length == 5000)
    local mem = MemoryStream()
    RMSGlobal.CopyStream(input, mem)
    input:Close()
    assert(not input.CanRead, 'closed')
    assert(mem.Length == 5000 and mem.Position == 5000, mem.Length .. ' ' .. mem.Position)
    mem.Position = 0
    local out = FileStream.Create('out/copy.bin')  -- relative: below the persistent data folder
    RMSGlobal.CopyStreamMem(mem, out)
    assert(out.Length == 5000, 'a file output keeps its length as written')
    out:Close()
    local again = FileStream.OpenRead('in/original.bin')
    assert(mem:ToArray() == again:Read(10000), 'the memory stream holds the file')
  )"), "");
  // Read from outside the script, after Close, since that is what puts the finished file under its
  // real name.
  EXPECT_EQ(Slurp(folders().persistent() / "out/copy.bin"), original);
  EXPECT_FALSE(std::filesystem::exists(folders().persistent() / "out/copy.bin.orvtmp"));
}

// The numbers follow from the rule below. For 2048 bytes into 2100, the length becomes 2048 + 255
// = 2303, so 52 old bytes and 203 zeros follow the copy. For 100 into 5000, 355 would be shorter,
// so nothing changes. 3000 into an empty output goes in pieces of 2048 and 952, and the length is
// below position + n each time, so no padding appears.
TEST_F(StreamScriptTest, CopyStreamMemGrowsAMemoryOutputButNeverCutsIt) {
  // Before each write of n bytes: length >= position + n makes the length
  // position + n + 255; a longer output keeps its bytes past the copy.
  EXPECT_EQ(Run(R"(
    local function copy(inputLen, outputLen, outputPos)
      local out = MemoryStream(string.rep('o', outputLen))
      out.Position = outputPos
      RMSGlobal.CopyStreamMem(MemoryStream(string.rep('i', inputLen)), out)
      return out.Length, out.Position, out:ToArray()
    end
    local len, pos, bytes = copy(2048, 2100, 0)
    assert(len == 2303 and pos == 2048, 'grown: ' .. len)
    assert(bytes:sub(2049, 2100) == string.rep('o', 52) and bytes:sub(2101) == string.rep('\0', 203))
    len, pos, bytes = copy(100, 5000, 0)
    assert(len == 5000 and bytes:sub(1, 100) == string.rep('i', 100) and bytes:sub(101) == string.rep('o', 4900),
           'a longer output is not cut: ' .. len)
    len, pos = copy(3000, 0, 0)
    assert(len == 3000 and pos == 3000, 'an empty output: the plain copy, ' .. len)
    len, pos, bytes = copy(10, 3, 3)
    assert(len == 13 and bytes == 'oooiiiiiiiiii', 'an output shorter than position + n just grows by the write')
    -- CopyStream leaves the length alone.
    local out = MemoryStream(string.rep('o', 2100))
    RMSGlobal.CopyStream(MemoryStream(string.rep('i', 2048)), out)
    assert(out.Length == 2100)
  )"), "");
}

TEST_F(StreamScriptTest, BadStreamsAndPathsAreErrors) {
  test::WriteFile(folders().persistent() / "a.txt", "abc");
  // The file really exists, so the two escape attempts below must be stopped by the path check; a
  // missing file could not explain the error.
  test::WriteFile(folders().root() / "outside.txt", "secret");
  struct Case {
    const char* code;
    const char* message;
  };
  // Each message is a fragment the error must contain. The empty one accepts any wording, because
  // that call passes a table instead of a stream and just has to fail.
  const Case cases[] = {
      {"local s = MemoryStream('abc'); s:Close(); s:Read(1)", "the stream is closed"},
      {"local s = MemoryStream('abc'); s:Close(); RMSGlobal.CopyStream(s, MemoryStream())", "cannot be read"},
      {"RMSGlobal.CopyStream(MemoryStream('a'), FileStream.OpenRead('a.txt'))", "cannot be written"},
      {"RMSGlobal.CopyStream(FileStream.Create('b.txt'), MemoryStream())", "cannot be read"},
      {"RMSGlobal.CopyStream(nil, MemoryStream())", "input stream is nil"},
      {"RMSGlobal.CopyStreamMem(MemoryStream(), {})", ""},
      {"FileStream.OpenRead('missing.txt')", "missing.txt"},
      {"FileStream.OpenRead('../outside.txt')", "is not below"},
      {"FileStream.OpenRead(RMSGlobal.GetLocalFilePath('a.txt') .. '/../../outside.txt')", "is not below"},
      {"FileStream.Create('/tmp/orv-stream-test.txt')", "is not below"},
      {"FileStream.Create('')", "a file path is needed"},
      {"FileStream.OpenRead('a.txt'):SetLength(1)", "not supported"},
      {"MemoryStream():SetLength(-1)", "negative"},
      {"MemoryStream():SetLength(2^40)", "more than it holds"},
      {"MemoryStream('abc'):Read(-1)", "negative count"},
  };
  for (const Case& c : cases) {
    const std::string error = Run(c.code);
    // Needed on its own: an empty fragment is found in every string, so without this check that
    // row would pass even if no error occurred.
    EXPECT_NE(error, "") << c.code;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " -> " << error;
  }
  // A refused Create must be refused before anything is made on disk, not cleaned up afterwards.
  EXPECT_FALSE(std::filesystem::exists("/tmp/orv-stream-test.txt"));
  // Reading a file from the cache folder is allowed; a large count reads what is there.
  test::WriteFile(folders().cache() / "c.bin", "cache");
  // The cache folder lies outside the persistent one, so this shows that reading has more than one
  // permitted root. The first Read returns all five bytes despite the huge count, and a further
  // one at the end gives an empty string, not an error.
  EXPECT_EQ(Run("local s = FileStream.OpenRead('" + (folders().cache() / "c.bin").string() +
                "'); assert(s:Read(2^30) == 'cache' and s:Read(10) == '')"),
            "");
}

TEST_F(StreamScriptTest, AFileDroppedUnclosedLeavesTheOldFile) {
  test::WriteFile(folders().persistent() / "keep.txt", "old");
  // Dropping the last reference and collecting at once runs the stream's clean-up inside this
  // script. Flush is called first to show that flushed data still does not replace the old file.
  EXPECT_EQ(Run("local s = FileStream.Create('keep.txt'); s:Write('new'); s:Flush(); s = nil; collectgarbage()"), "");
  EXPECT_EQ(Slurp(folders().persistent() / "keep.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(folders().persistent() / "keep.txt.orvtmp"));
  // Close is what replaces the old content, and calling it a second time must do nothing.
  EXPECT_EQ(Run("local s = FileStream.Create('keep.txt'); s:Write('new'); s:Close(); s:Close()"), "");
  EXPECT_EQ(Slurp(folders().persistent() / "keep.txt"), "new");
}

}  // namespace
