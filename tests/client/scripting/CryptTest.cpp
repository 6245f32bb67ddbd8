// SPDX-License-Identifier: MIT
// The script cipher and loader against the standard openssl command.
#include <gtest/gtest.h>

#include "client/resources/OrvResource.h"

#include "ScriptingTestSupport.h"
#include "client/scripting/ArtifactLuaFileUtils.h"
#include "client/scripting/CryptUtils.h"
#include "client/scripting/ScriptPackage.h"

using namespace orv;
using engine::LogLevel;

namespace {

// Exercises script decryption from two sides: in process, where the loader reads files that the
// test helpers enciphered, and through the command line tool, whose output is handed to openssl
// and then back to the tool. A loader read yields text, or an empty optional when the name is not
// found or the bytes do not decipher. The tool tests look at exit codes and at what is left on
// disk. Inputs are created by the tests themselves, in the engine fixture's persistent folder or
// in a temporary directory.
class CryptTest : public test::EngineTest {};

TEST_F(CryptTest, OpensslEncipheredFilesLoadThroughReadFileWithoutTheirByteOrderMark) {
  OrvResource::WasUpdated = true;  // downloaded scripts: no packaged fallback for a missing file
  ArtifactLuaFileUtils loader;
  // Names given to ReadFile are relative to this folder, and the .lua ending may be left off.
  loader.AddSearchPath((folders().persistent() / "Lua").string());
  test::WriteEnciphered(folders().persistent() / "Lua/Logic/A.lua", "return 1 -- \xe4\xb8\xad");
  // The byte order mark sits inside the enciphered text, so the loader can drop it only after
  // deciphering.
  test::WriteEnciphered(folders().persistent() / "Lua/Logic/Bom.lua", "\xEF\xBB\xBFreturn 2");
  test::WriteEnciphered(folders().persistent() / "Lua/Empty.lua", "");
  EXPECT_EQ(loader.ReadFile("Logic/A"), "return 1 -- \xe4\xb8\xad");
  EXPECT_EQ(loader.ReadFile("Logic/A.lua"), "return 1 -- \xe4\xb8\xad");
  EXPECT_EQ(loader.ReadFile("Logic/Bom"), "return 2");
  // An empty script must come back as a present, empty string. An empty optional would mean
  // failure and would not compare equal here.
  EXPECT_EQ(loader.ReadFile("Empty"), "");
  EXPECT_FALSE(loader.ReadFile("Logic/Missing"));
  EXPECT_FALSE(loader.ReadFile("../persistent/Lua/Logic/A"));
  // The count covers the two refused reads above as well: a name that is not found is not logged
  // as an error.
  EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(CryptTest, WrongKeyTruncatedOrUnpaddedCipherTextIsLoggedAndYieldsNothing) {
  ArtifactLuaFileUtils loader;
  loader.AddSearchPath((folders().persistent() / "Lua").string());
  // This key has the right length of 16 bytes, so the failure has to come from the deciphered
  // result and not from a length check.
  std::vector<uint8_t> other(16, 'z');
  test::WriteEnciphered(folders().persistent() / "Lua/WrongKey.lua", "return 1 -- some text to fill blocks", other);
  test::WriteEnciphered(folders().persistent() / "Lua/Good.lua", "return 1 -- some text to fill two blocks");
  std::string good = test::ReadFile(folders().persistent() / "Lua/Good.lua");
  // The 40 characters of the good script pad to 48 bytes. Cutting 3 leaves 45, which is not a
  // whole number of 16-byte blocks.
  test::WriteFile(folders().persistent() / "Lua/Truncated.lua", good.substr(0, good.size() - 3));
  // Two full blocks of plain letters pass the block length test, so it takes the padding check to
  // reject them.
  test::WriteFile(folders().persistent() / "Lua/Plain.lua", std::string(32, 'p'));
  for (const char* name : {"WrongKey", "Truncated", "Plain"}) {
    // Clearing per file ties the count of one error to the file being read.
    log().Clear();
    EXPECT_FALSE(loader.ReadFile(name)) << name;
    EXPECT_EQ(log().Count(LogLevel::Error, "A Cryptographic error occurred : "), 1) << name;
  }
  const auto& key = ProjectSetting::Project_EnCrypt_Key();
  // Calls the cipher directly with two bytes of data and a second argument one byte short of a
  // block: the refusal is a false result, not an exception.
  EXPECT_FALSE(CryptUtils::DeCrypt({1, 2}, std::vector<uint8_t>(15), key));
}

TEST_F(CryptTest, ToolOutputDeciphersWithOpensslForFilesAndFolders) {
  test::TempDir dir;
  test::WriteFile(dir / "src/Logic/Main.lua", "print('main')\n");
  test::WriteFile(dir / "src/UI/Login.lua", "return {}\n");
  std::string out;
  ASSERT_EQ(test::RunCommand(std::string(ORV_TOOLS_EXE) + " crypt encrypt " + (dir / "src").string() + " " +
                                 (dir / "enc").string(), &out), 0) << out;
  // For a single input file the second path names the output file itself, whereas for a folder it
  // names the root of a mirrored tree.
  ASSERT_EQ(test::RunCommand(std::string(ORV_TOOLS_EXE) + " crypt encrypt " + (dir / "src/UI/Login.lua").string() + " " +
                                 (dir / "one.lua").string(), &out), 0) << out;
  // The key and IV are passed as raw hex, so openssl derives nothing from a password. Padding
  // stays on, which means a successful exit also vouches for the padding the tool wrote.
  const std::string dec = std::string(ORV_OPENSSL_EXE) + " enc -d -aes-128-cbc -K " + test::Hex(ProjectSetting::Project_EnCrypt_Key()) +
                          " -iv " + test::Hex(ProjectSetting::Project_EnCrypt_IV()) + " -in ";
  for (auto [enc, plain] : {std::pair{"enc/Logic/Main.lua", "print('main')\n"}, {"enc/UI/Login.lua", "return {}\n"},
                            {"one.lua", "return {}\n"}}) {
    EXPECT_NE(test::ReadFile(dir / enc), plain);
    ASSERT_EQ(test::RunCommand(dec + (dir / enc).string() + " -out " + (dir / "check").string(), &out), 0) << out;
    EXPECT_EQ(test::ReadFile(dir / "check"), plain) << enc;
  }
  // And back.
  ASSERT_EQ(test::RunCommand(std::string(ORV_TOOLS_EXE) + " crypt decrypt " + (dir / "enc").string() + " " +
                                 (dir / "dec").string(), &out), 0) << out;
  EXPECT_EQ(test::ReadFile(dir / "dec/Logic/Main.lua"), "print('main')\n");
  // A file that is not cipher text fails the tool.
  EXPECT_NE(test::RunCommand(std::string(ORV_TOOLS_EXE) + " crypt decrypt " + (dir / "src/UI/Login.lua").string() + " " +
                                 (dir / "bad").string(), &out), 0);
  // A failed run must not leave a partial or empty output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
}

TEST_F(CryptTest, ToolRefusesAKeyOrIvOfTheWrongLengthAndWritesNothing) {
  test::TempDir dir;
  test::WriteFile(dir / "src/Main.lua", "print('main')\n");
  // Exactly 16 characters, so in each case below just one of the two values is wrong.
  const std::string good = "0123456789abcdef";
  struct Case {
    const char* name;
    std::string settings;
  };
  // The short key has 5 bytes and the long IV has 16 + 1 = 17. The third key is a JSON number,
  // which has to be reported with the same message as a wrong length.
  const Case cases[] = {
      {"short key", R"({"project": {"encryptKey": "short", "encryptIV": ")" + good + R"("}})"},
      {"long IV", R"({"project": {"encryptKey": ")" + good + R"(", "encryptIV": ")" + good + R"(x"}})"},
      {"key not text", R"({"project": {"encryptKey": 12, "encryptIV": ")" + good + R"("}})"},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir / "settings.json", c.settings);
    for (const char* mode : {"encrypt", "decrypt"}) {
      // A folder and a single file are both tried. With three cases and two modes that makes 12
      // runs.
      for (const char* in : {"src", "src/Main.lua"}) {
        std::string out;
        EXPECT_NE(test::RunCommand(std::string(ORV_TOOLS_EXE) + " crypt --settings " + (dir / "settings.json").string() +
                                       " " + mode + " " + (dir / in).string() + " " + (dir / "out").string(),
                                   &out),
                  0)
            << c.name << " " << mode << " " << in;
        EXPECT_NE(out.find("must be 16 bytes"), std::string::npos) << out;
        // The runs share one output path that is not cleaned in between, so anything written by an
        // earlier run would also show up here.
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.name << " " << mode << " " << in;
      }
    }
  }
}

}  // namespace
