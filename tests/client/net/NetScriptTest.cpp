// SPDX-License-Identifier: MIT
// Packet, DataReader, RMSGlobal, ServerData and OrvNetwork as scripts see
// them, run in the client's Lua host; and end to end, a script talking to
// orv-tools gamesim over loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "NetTestSupport.h"
#include "client/core/ProjectSetting.h"
#include "client/net/OrvNetwork.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/CryptUtils.h"
#include "client/scripting/Lua.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// Run executes a script and returns its error text, so an empty string means that every assert in
// it held.
class NetScriptTest : public test::ScriptHostTest {};

// The expected bytes show the layouts: 4660 is 0x1234 and goes out as 34 12, WriteString puts a
// 16-bit character count before UTF-16LE text, and Write(3) stores the number as an eight-byte
// double. Read picks its type from its argument: false reads a boolean, 0 a number.
TEST_F(NetScriptTest, PacketWritesAndReadsTheWireLayouts) {
  // 21 bytes are written into a storage of 34. Once they are read, ReadInt32 still moves the index
  // by four, to 25, and gives 0 because the storage reaches that far. 2^53 is the limit for 64-bit
  // values because above it a double no longer holds every integer.
  EXPECT_EQ(Run(R"(
    local function hex(p)
      local d, out = p:GetData(), {}
      for i = p.ReadIndex + 1, p.WriteIndex do out[#out + 1] = string.format('%02x', d:byte(i)) end
      return table.concat(out)
    end
    local p = Packet()
    assert(p.Length == 0 and p:GetData() == '' and p:ReadInt32() == 0, 'no storage before the first write')
    p:WriteUInt16(4660); p:WriteString('ab'); p:AddString(Packet.EncodingType.Utf8, 'abc', 3)
    p:AddString('Utf8', 'abc', 1); p:WriteBoolean(true); p:Write(3)
    assert(hex(p) == '3412' .. '020061006200' .. '03616263' .. '01' .. '0000000000000840', hex(p))
    assert(#p:GetData() == 34, 'the first write grows the storage to 2 + 32 bytes: ' .. #p:GetData())
    assert(p:ReadUInt16() == 4660 and p:ReadString(Packet.EncodingType.Unicode, 4, 2) == 'ab')
    assert(p:ReadByte() == 3 and p:ReadBytes(3) == 'abc' and p:Read(false) == true and p:Read(0) == 3)
    assert(p.Length == 0 and p:ReadInt32() == 0 and p.ReadIndex == 25, 'reads within the capacity give zeros')
    -- 64-bit values are exact up to 2^53.
    local q = Packet(); q:WriteInt64(2^53); q:WriteUInt64(2^53 - 1); q:WriteInt64(-5)
    assert(q:ReadInt64() == 2^53 and q:ReadUInt64() == 2^53 - 1 and q:ReadInt64() == -5)
    -- Moving bytes between packets, the shared scratch packets, the encodings.
    local src = Packet(); src:WriteBytes('xyz', 0, 3)
    q:Clear(); q:WriteInt32(src, 2)
    assert(q:ReadBytes(2) == 'xy' and src.Length == 1)
    assert(Packet.sendPacket == Packet.sendPacket and Packet.sendPacket ~= Packet.StrPacket)
    assert(Packet.Encoding_Big5:GetString(Packet.Encoding_Big5:GetBytes('中')) == '中')
    assert(Packet.GetTextEncoding(5) == nil and Packet.GetTextEncoding(2).name == 'utf-8')
  )"), "");
  // Failures a script can cause are Lua errors, not crashes.
  for (const char* bad : {"Packet():ReadBytes(-1)", "Packet():WriteInt32(nil, 2)", "Packet():Write({})",
                          "Packet():AddString('Latin1', 'a', 1)"})
    EXPECT_NE(Run(bad), "") << bad;
}

// Lua's \018 is decimal, so the first two bytes are 00 12. The position then moves by 2 for the
// ushort, 4 for the reversed text and 4 for the length byte with "abc", ending at 10.
TEST_F(NetScriptTest, DataReaderDecodesAndRaisesPastTheEnd) {
  // Decode xors byte by byte: 'a' is 0x61 and becomes 0x60, the backquote, and 'b' becomes 'c'.
  // GetString counts from 0, unlike Lua's own string functions, so start 1 and length 3 of "hello"
  // give "ell".
  EXPECT_EQ(Run(R"(
    local r = DataReader('\000\018' .. 'dcba' .. '\003abc', 0, 0x00FF, 0, 1)
    assert(r.Length == 10 and r:ReadUInt16() == 0x12FE, 'xor2 0x00FF and offset 1 decode 0x1200')
    assert(r:ReadCharString(4) == 'abcd' and r.Position == 6)
    assert(r:ReadString() == 'abc' and r.Position == 10)
    r.Position = 0
    assert(r:ReadUInt16(false) == 0x1200, 'raw')
    assert(DataReader.Decode('ab', '\001\001') == '`c' and DataReader.GetString('hello', 1, 3) == 'ell')
  )"), "");
  // One byte cannot fill an int32. The reader's exception has to reach the script as an ordinary
  // Lua error with its message.
  const std::string err = Run("DataReader('\\001'):ReadInt32()");
  EXPECT_NE(err.find("end of the stream"), std::string::npos) << err;
}

TEST_F(NetScriptTest, RMSGlobalComputesPathsAndChecksums) {
  // "123456789" is the usual check input for CRC-32; its checksum 0xCBF43926 is the 3421780262
  // expected below.
  test::WriteFile(folders().persistent() / "crc.txt", "123456789");
  // The find call runs in plain mode, so dots and question marks in the path are not taken as
  // pattern characters; a result of 1 means the path starts with that text. DecompressArray takes
  // the unpacked size, 9 here, and gives nil for data it cannot unpack.
  EXPECT_EQ(Run(R"(
    assert(RMSGlobal.GetMapABDir('m01') == 'map/m01' and RMSGlobal.GetManABDir('a01') == 'man3d_a01')
    assert(RMSGlobal.GetNPCABDir('x01') == 'npc/x01' and RMSGlobal.ZFP_FORMAT == '.zfp')
    local url = RMSGlobal.GetAssetUrl('a/b.txt')
    assert(url == 'file://' .. RMSGlobal.GetLocalFilePath('a/b.txt') and url:sub(-8) == '/a/b.txt', url)
    assert(RMSGlobal.GetCommonPath('x.txt', true):find(RMSGlobal.HTTP_PATH .. 'Android/x.txt?', 1, true) == 1)
    assert(RMSGlobal.GetFileCRC(RMSGlobal.GetLocalFilePath('crc.txt')) == 3421780262)
    local plain, packed = RMSGlobal.GetLocalFilePath('crc.txt'), RMSGlobal.GetLocalFilePath('crc.z')
    assert(RMSGlobal.CompressFile(plain, packed))
    local z = io.open(packed, 'rb'):read('*a')
    assert(RMSGlobal.DecompressArray(z, 9) == '123456789' and RMSGlobal.DecompressArray('junk', 9) == nil)
  )"), "");
  // A missing file raises an error instead of returning some checksum a script could mistake for a
  // real one.
  EXPECT_NE(Run("RMSGlobal.GetFileCRC('/no/such/file')"), "");
}

TEST_F(NetScriptTest, ServerDataHoldsWhatScriptsSet) {
  // The first assert has to come before the writes, since it checks the starting values; after
  // them each field must read back its own value.
  EXPECT_EQ(Run(R"(
    assert(ServerData.Project_Version == 20 and ServerData.GameYear == 0)
    ServerData.GameYear = 2024; ServerData.GameMin = 59; ServerData.ServerNo = 3
    assert(ServerData.GameYear == 2024 and ServerData.GameMin == 59 and ServerData.ServerNo == 3)
  )"), "");
}

// Commands fed to the receive path reach the script's handler on the main
// thread, in order; a handler error is logged and the next command arrives;
// a packet the script keeps stays valid after later commands.
TEST_F(NetScriptTest, CommandsReachTheScriptHandlerOneByOne) {
  // got and kept are globals on purpose: later Run calls use the same Lua state and look at them.
  // The handler adds to got before it raises, so the failing command is recorded too.
  ASSERT_EQ(Run(R"(
    got, kept = {}, nil
    OrvNetwork.onCommand = function(main, sub, packet)
      got[#got + 1] = main .. '/' .. sub .. ':' .. packet:ReadInt32()
      if main == 2 then kept = packet end
      if main == 3 then error('handler failed on purpose') end
    end
    assert(type(OrvNetwork.onCommand) == 'function')
  )"), "");
  OrvNetwork* net = OrvNetwork::instance();
  std::vector<uint8_t> bytes;
  for (uint8_t k : {1, 2, 3, 4}) {
    // Frame k has sub kind k + 10 and the int32 k as payload, so the first one is noted as
    // "1/11:1".
    auto f = test::ServerFrame(k, static_cast<uint8_t>(k + 10), {k, 0, 0, 0});
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  bytes = test::Scrambled(bytes);
  // The bytes go straight into the receive path, so no socket or server is involved; PumpCommands
  // then delivers them on this thread.
  net->OnReceived(bytes.data(), static_cast<int32_t>(bytes.size()));
  OrvNetwork::PumpCommands();
  // Later chunks take the memory the first one's commands came in.
  for (int round = 0; round < 3; ++round) {
    bytes.clear();
    for (uint8_t k : {5, 6, 7, 8}) {
      // The payloads differ from the first round in all but the lowest byte, so a kept packet that
      // still pointed into reused memory would no longer read as 2.
      auto f = test::ServerFrame(k, static_cast<uint8_t>(k + 10), {k, 0xFF, 0xFF, 0xFF});
      bytes.insert(bytes.end(), f.begin(), f.end());
    }
    bytes = test::Scrambled(bytes);
    net->OnReceived(bytes.data(), static_cast<int32_t>(bytes.size()));
    OrvNetwork::PumpCommands();
  }
  // Three rounds of four commands are taken off the end, which leaves the first four. The handler
  // had already read the kept packet's int32, so the read index is moved back by 4 to read it
  // again.
  EXPECT_EQ(Run(R"(
    for i = 1, 12 do table.remove(got) end
    assert(table.concat(got, ' ') == '1/11:1 2/12:2 3/13:3 4/14:4', table.concat(got, ' '))
    kept.DecReadIdx(kept, 4)
    assert(kept:ReadInt32() == 2, 'a kept packet keeps its bytes')
  )"), "");
  // Only main kind 3 raises, and the later rounds use kinds 5 to 8, so one exception is the exact
  // count.
  EXPECT_EQ(log().Count(engine::LogLevel::Exception), 1);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Exception, "handler failed on purpose"));
  // A value that is not a function is refused with an error naming the field; nil is accepted and
  // empties the C++ handler as well.
  EXPECT_NE(Run("OrvNetwork.onCommand = 5").find("onCommand"), std::string::npos);
  EXPECT_EQ(Run("OrvNetwork.onCommand = nil"), "");
  EXPECT_FALSE(OrvNetwork::onCommand);
}

}  // namespace

namespace {

// The simulator's side of the end-to-end run: each command of the client is
// answered in a way that exercises one path of the client's receive side.
const char* const kSimScript = R"(
local function reply(main, sub, payload)   -- int32 length, the payload, a WriteString text
  return struct.pack('<i', #payload) .. payload .. struct.pack('<H', 2) .. 'o\0k\0'
end
function on_command(main, sub, payload)
  if main == 1 then                        -- login (no sub-kind byte on the wire): one whole frame
    send(1, 2, reply(main, sub, payload))
  elseif main == 3 then                    -- no sub-kind byte either: the answer arrives byte by byte
    local f = frame(3, 1, reply(main, sub, payload))
    for i = 1, #f do write(f:sub(i, i)); sleep(0.001) end
  elseif main == 2 then                    -- three frames and half of a fourth in one write, then the rest
    local d = frame(2, 4, reply(main, sub, payload))
    write(frame(2, 1, reply(main, sub, 'a')) .. frame(2, 2, reply(main, sub, 'b')) .. frame(2, 3, reply(main, sub, 'c')) .. d:sub(1, 5))
    sleep(0.05)
    write(d:sub(6))
  elseif main == 5 then                    -- a frame with a broken magic, then a good one
    write('\0\0\0' .. frame(5, 1, reply(main, sub, 'bad')):sub(4))
    send(5, 2, reply(main, sub, 'good'))
  elseif main == 9 then                    -- the client's handler raises on (9, 1); (9, 2) must still arrive
    send(9, 1, reply(main, sub, 'boom')); send(9, 2, reply(main, sub, 'after'))
  else                                     -- a move and anything else: echoed
    send(main, sub, reply(main, sub, payload))
  end
end
)";

// Script plays against script: the client's Lua sends commands, kSimScript answers each kind over
// a different delivery pattern, and the C++ side only pumps frames and compares the text the
// handler collected.
TEST_F(NetScriptTest, ScriptTalksToTheSimulatorOverLoopback) {
  test::TempDir dir;
  const auto script = dir / "sim.lua";
  test::WriteFile(script, kSimScript);
  // Without --once, because the client leaves and connects a second time.
  test::GameSimProcess sim({"--port", "0", "--script", script.string()});
  ASSERT_NE(sim.port(), 0);
  // Picked while the simulator already holds its own port, so the two cannot be the same.
  const uint16_t refused = test::ClosedPort();
  // The handler mirrors reply(): an int32 length, that many bytes, then a text whose 16-bit
  // character count is doubled to get bytes. Other characters than letters, digits and '|' become
  // %xx, so binary payloads can be compared as text. connected(n) wants n connect events and a
  // live socket, so an event from an earlier connection is not enough.
  ASSERT_EQ(Run(R"(
    events, got = {}, {}
    OrvNetwork.onSocketConnected = function() events[#events + 1] = 'connected' end
    OrvNetwork.onSocketError = function(code) events[#events + 1] = 'error ' .. code end
    OrvNetwork.onCommand = function(main, sub, p)
      local n = p:ReadInt32()
      local text = p:ReadBytes(n) .. '|' .. p:ReadString(Packet.EncodingType.Unicode, p:ReadUInt16() * 2, 0)
      text = text:gsub('[^%w|]', function(c) return string.format('%%%02x', c:byte()) end)
      got[#got + 1] = main .. '/' .. sub .. ' ' .. text
      if main == 9 and sub == 1 then error('the handler fails on purpose') end
    end
    function send(main, sub, payload)
      local p = Packet.sendPacket
      p:Clear(); p:WriteBytes(payload, 0, #payload)
      OrvNetwork.SendPacket(main, sub, p)
      assert(p.Length == 0, 'the payload is consumed')
    end
    function connected(n)
      local c = 0
      for _, e in ipairs(events) do if e == 'connected' then c = c + 1 end end
      return c >= n and OrvNetwork.instance.SocketConnected
    end
    OrvNetwork.Connect('127.0.0.1', )" + std::to_string(sim.port()) + R"()
  )"), "");
  // Turns a Lua expression into a bool, true when the assert raises nothing, so script state can
  // serve as a wait condition.
  auto eval = [this](const std::string& expr) { return Run("assert(" + expr + ")").empty(); };
  ASSERT_TRUE(pump([&] { return eval("connected(1)"); }));
  // The status may already have moved on to CanLogin by the time it is read, so both are accepted.
  EXPECT_TRUE(eval("OrvNetwork.instance:Status() == ENetStatus.Connected or OrvNetwork.instance:Status() == ENetStatus.CanLogin"));

  // The sub kind 7 never reaches the simulator for main kinds 1 and 3; the 2 and 1 in the answers
  // are chosen by its script.
  ASSERT_EQ(Run(R"(
    send(1, 7, 'login'); send(3, 7, 'bytes'); send(2, 0, 'd')
    local move = Packet.sendPacket
    move:Clear(); move:AddUshort(300); move:AddUshort(10); OrvNetwork.SendPacket(4, 1, move)
    send(5, 0, ''); send(9, 0, '')
  )"), "");
  // Answers stand in the order of the sends. "bad" is in the list because a frame with a broken
  // magic is still delivered, and "after" shows that a failing handler does not hold up the next
  // command.
  const char* expected =
      "1/2 login|ok;3/1 bytes|ok;2/1 a|ok;2/2 b|ok;2/3 c|ok;2/4 d|ok;4/1 %2c%01%0a%00|ok;5/1 bad|ok;5/2 good|ok;"
      "9/1 boom|ok;9/2 after|ok";
  // Eleven answers: one each for kinds 1, 3 and 4, four for kind 2, two each for 5 and 9.
  ASSERT_TRUE(pump([&] { return eval("#got >= 11"); })) << "commands received: " << (eval("#got >= 1") ? "some" : "none");
  EXPECT_TRUE(eval(std::string("table.concat(got, ';') == '") + expected + "'"))
      << (Run("error(table.concat(got, ';'))"));
  // The kinds the client sent, as the simulator read them: no sub-kind byte for 1 and 3.
  EXPECT_TRUE(sim.WaitLine("main=1 sub=0 len=5 payload=6c6f67696e"));
  // Sent with sub kind 7, read as 0.
  EXPECT_TRUE(sim.WaitLine("main=3 sub=0 len=5"));
  EXPECT_TRUE(sim.WaitLine("main=4 sub=1 len=4 payload=2c010a00"));
  // The broken frame has three zeroed bytes at its head, and exactly three head errors are logged.
  EXPECT_EQ(log().Count(engine::LogLevel::Error, "333333333333333333333333  Head Error!!"), 3);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Exception, "the handler fails on purpose"));

  // Reset and connect again: the same handlers go on working.
  ASSERT_EQ(Run("got = {}; OrvNetwork.Reset(); OrvNetwork.Connect('127.0.0.1', " + std::to_string(sim.port()) + ")"), "");
  // Waits for the second connect event, since the first one is still in the list.
  ASSERT_TRUE(pump([&] { return eval("connected(2)"); }));
  ASSERT_EQ(Run("send(4, 2, 'again')"), "");
  // got was emptied before the reconnect, so any entry in it belongs to the new connection.
  ASSERT_TRUE(pump([&] { return eval("#got >= 1"); }));
  EXPECT_TRUE(eval("got[1] == '4/2 again|ok'"));

  // A refused connection arrives as onSocketError with its code.
  ASSERT_EQ(Run("OrvNetwork.Connect('127.0.0.1', " + std::to_string(refused) + ")"), "");
  // This Connect follows without a Reset while the second connection is still in place, and its
  // outcome must be the newest event in the list.
  ASSERT_TRUE(pump([&] { return eval("events[#events]:sub(1, 5) == 'error'"); }));
  EXPECT_TRUE(eval("events[#events] == 'error ' .. SocketError.ConnectionRefused and SocketError.ConnectionRefused == 10061"));
}

}  // namespace
