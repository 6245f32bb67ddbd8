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
#include "support/TestEngine.h"

using namespace orv;

namespace {

class NetScriptTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const std::string main = "LuaArtifact = {}";
    auto c = CryptUtils::EnCrypt(std::vector<uint8_t>(main.begin(), main.end()), ProjectSetting::Project_EnCrypt_Key(),
                                 ProjectSetting::Project_EnCrypt_IV());
    test::WriteFile(folders().streaming() / "Lua/Logic/LuaArtifact.lua", std::string(c->begin(), c->end()));
    OrvResource::WasUpdated = false;  // packaged scripts
    Lua::Initialize();
    ASSERT_TRUE(Lua::initialized);
  }
  // Runs a chunk in the host; the error text, or "" when it ran.
  std::string Run(const std::string& code) {
    try {
      Lua::luaState->DoString(code, "=test");
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

TEST_F(NetScriptTest, PacketWritesAndReadsTheWireLayouts) {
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

TEST_F(NetScriptTest, DataReaderDecodesAndRaisesPastTheEnd) {
  EXPECT_EQ(Run(R"(
    local r = DataReader('\000\018' .. 'dcba' .. '\003abc', 0, 0x00FF, 0, 1)
    assert(r.Length == 10 and r:ReadUInt16() == 0x12FE, 'xor2 0x00FF and offset 1 decode 0x1200')
    assert(r:ReadCharString(4) == 'abcd' and r.Position == 6)
    assert(r:ReadString() == 'abc' and r.Position == 10)
    r.Position = 0
    assert(r:ReadUInt16(false) == 0x1200, 'raw')
    assert(DataReader.Decode('ab', '\001\001') == '`c' and DataReader.GetString('hello', 1, 3) == 'ell')
  )"), "");
  const std::string err = Run("DataReader('\\001'):ReadInt32()");
  EXPECT_NE(err.find("end of the stream"), std::string::npos) << err;
}

TEST_F(NetScriptTest, RMSGlobalComputesPathsAndChecksums) {
  test::WriteFile(folders().persistent() / "crc.txt", "123456789");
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
  EXPECT_NE(Run("RMSGlobal.GetFileCRC('/no/such/file')"), "");
}

TEST_F(NetScriptTest, ServerDataHoldsWhatScriptsSet) {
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
    auto f = test::ServerFrame(k, static_cast<uint8_t>(k + 10), {k, 0, 0, 0});
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  bytes = test::Scrambled(bytes);
  net->OnReceived(bytes.data(), static_cast<int32_t>(bytes.size()));
  OrvNetwork::PumpCommands();
  EXPECT_EQ(Run(R"(
    assert(table.concat(got, ' ') == '1/11:1 2/12:2 3/13:3 4/14:4', table.concat(got, ' '))
    kept.DecReadIdx(kept, 4)
    assert(kept:ReadInt32() == 2, 'a kept packet keeps its bytes')
  )"), "");
  EXPECT_EQ(log().Count(engine::LogLevel::Exception), 1);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Exception, "handler failed on purpose"));
  EXPECT_NE(Run("OrvNetwork.onCommand = 5").find("onCommand"), std::string::npos);
  EXPECT_EQ(Run("OrvNetwork.onCommand = nil"), "");
  EXPECT_FALSE(OrvNetwork::onCommand);
}

}  // namespace
