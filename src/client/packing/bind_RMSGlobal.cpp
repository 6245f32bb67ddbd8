// SPDX-License-Identifier: MIT
// RMSGlobal as scripts see it: every folder and file-name constant, the two
// server base addresses, the two class-wide variables, the path and URL
// operations, the whole-file CRC and the zlib helpers. Byte arrays travel as
// Lua strings; DecompressArray returns the decompressed bytes (Lua strings
// cannot be filled in place). The stream copies take the engine's streams
// (FileStream, MemoryStream).
#include "client/core/Coroutines.h"
#include "client/packing/RMSGlobal.h"
#include "engine/io/Stream.h"
#include "luabind/Class.h"

namespace {

using orv::RMSGlobal;
using Bytes = std::vector<uint8_t>;

// Registers RMSGlobal for scripts and adapts the calls whose C++ form a script cannot use
// directly. Constants and properties are handed over as they are, while most operations go through
// small captureless lambdas that forward to the static functions. The helpers in the unnamed
// namespace do the rest: they check script arguments, turn stream pointers into references and
// hand data over to a task. Argument mistakes such as a negative size or a nil stream are thrown
// as std::invalid_argument.
std::string StreamingLuaPath() { return RMSGlobal::STREAMINGASSETS_LUA_PATH(); }
// The path is reached through an accessor function, so it needs this getter and setter pair;
// RESOURCES_VERSION is a plain variable and is bound by its address instead.
void SetStreamingLuaPath(std::string v) { RMSGlobal::STREAMINGASSETS_LUA_PATH() = std::move(v); }

orv::lua::Value DecompressArray(Bytes in, int32_t size) {
  // Checked before the cast below, which would turn -1 into the largest size_t value and ask for a
  // buffer of that many bytes.
  if (size < 0) throw std::invalid_argument("RMSGlobal.DecompressArray: the size is negative");
  // The whole output buffer is allocated up front from the script's number, before any of the
  // input is looked at.
  Bytes out(static_cast<size_t>(size));
  // Failure gives an empty Value, so a script can tell it from a successful result of no bytes,
  // which is an empty string.
  if (!RMSGlobal::DecompressArray(in, out)) return {};
  // Built from a pair of iterators rather than a C string, so zero bytes inside the data are kept.
  return orv::lua::Value(std::string(out.begin(), out.end()));
}

using StreamPtr = std::shared_ptr<orv::engine::Stream>;

// Turns a script's stream pointer into a reference. The reference is only borrowed: it stays valid
// because the binding lambdas hold their StreamPtr parameters by value until the copy returns. op
// and which serve the error text alone, as in "RMSGlobal.CopyStream: the input stream is nil".
orv::engine::Stream& Open(const StreamPtr& s, const char* op, const char* which) {
  if (!s) throw std::invalid_argument(std::string("RMSGlobal.") + op + ": the " + which + " stream is nil");
  return *s;
}

void DecompressToFile(Bytes data, std::string saveFilePath) {
  // The bytes move into a shared constant buffer and the path is moved along with them, so the
  // task owns what it reads and does not depend on the script's string once this call has
  // returned. The script gets no result back from the task.
  orv::Coroutines::Start(
      RMSGlobal::DecompressToFile(std::make_shared<const Bytes>(std::move(data)), std::move(saveFilePath)));
}

}  // namespace

// The quoted names below are what scripts look up, so changing one breaks the scripts that use it
// even when the C++ member keeps its name.
ORV_LUA_BINDING(RMSGlobal) {
  auto c = orv::lua::Class<RMSGlobal>("RMSGlobal");
  c.Doc("Where resources live: folder and list names, local paths, server URLs, and CRC-32 and zlib helpers.");
  // Constants.
  c.Constant("RESOURCES_EXTENSION", RMSGlobal::RESOURCES_EXTENSION).Doc("Extension added to resource names (empty).");
  c.Constant("TXT_FORMAT", RMSGlobal::TXT_FORMAT).Doc("Extension of text files.");
  c.Constant("ASSETS_PATH", RMSGlobal::ASSETS_PATH).Doc("The assets folder of the project.");
  c.Constant("RESOURCES_PATH", RMSGlobal::RESOURCES_PATH).Doc("The built-in resources folder.");
  c.Constant("PLATFORM_TEXT", RMSGlobal::PLATFORM_TEXT).Doc("The platform folder name on the server.");
  c.Constant("BUNDLE_NAME", RMSGlobal::BUNDLE_NAME).Doc("The bundle folder name of this platform.");
  c.Constant("STREAM_PATH", RMSGlobal::STREAM_PATH).Doc("The in-package path of the streaming assets.");
  c.Constant("RESOURCES_PATH_FILENAME", RMSGlobal::RESOURCES_PATH_FILENAME).Doc("The server's version file.");
  c.Constant("DOWNLOADURL_FILENAME", RMSGlobal::DOWNLOADURL_FILENAME).Doc("The server's store-address file.");
  c.Constant("RESOURCES_LIST_FILENAME", RMSGlobal::RESOURCES_LIST_FILENAME).Doc("Base name of the resource index.");
  // The key repeats the member's spelling letter for letter, and scripts have to use it in this
  // form.
  c.Constant("SAVE_BUNBLE_PATH", RMSGlobal::SAVE_BUNBLE_PATH).Doc("Local folder of downloaded bundles.");
  c.Constant("SAVE_BUNBLE_PATH_DATA", RMSGlobal::SAVE_BUNBLE_PATH_DATA).Doc("Local folder of bundle data.");
  c.Constant("BUNDLE_PATH", RMSGlobal::BUNDLE_PATH).Doc("The development bundle output folder.");
  c.Constant("BasePackage_PATH", RMSGlobal::BasePackage_PATH).Doc("The development base-package output folder.");
  c.Constant("CONFIG_FILE_NAME", RMSGlobal::CONFIG_FILE_NAME).Doc("The run-time configuration file.");
  c.Constant("SAVE_BASEPACKAGE_BUNBLE_PATH", RMSGlobal::SAVE_BASEPACKAGE_BUNBLE_PATH)
      .Doc("Local folder of the installed base package.");
  c.Constant("SAVE_BASEPACKAGE_BUNBLE_PATH_DATA", RMSGlobal::SAVE_BASEPACKAGE_BUNBLE_PATH_DATA)
      .Doc("Local folder of the base package's bundles.");
  c.Constant("SAVE_BASEPACKAGE_BUNBLE_PATH_INFO", RMSGlobal::SAVE_BASEPACKAGE_BUNBLE_PATH_INFO)
      .Doc("Local folder of the base package's lists.");
  c.Constant("SAVE_BASEPACKAGE_BUNBLE_PATH_DETAIL_LOG", RMSGlobal::SAVE_BASEPACKAGE_BUNBLE_PATH_DETAIL_LOG)
      .Doc("Local folder of the base package's detail logs.");
  c.Constant("ZFP_FORMAT", RMSGlobal::ZFP_FORMAT).Doc("Extension of file packs.");
  c.Constant("BASEPACKAGE_PATH", RMSGlobal::BASEPACKAGE_PATH).Doc("Server folder of the base package.");
  c.Constant("BASEPACKAGE_LIST_FILENAME", RMSGlobal::BASEPACKAGE_LIST_FILENAME).Doc("The base package's list file.");
  c.Constant("Resource_LIST_MD5_FILENAME", RMSGlobal::Resource_LIST_MD5_FILENAME)
      .Doc("The digest file of the resource index.");
  c.Constant("INITIALBUNDLE_PATH", RMSGlobal::INITIALBUNDLE_PATH).Doc("Server folder of the initial assets.");
  c.Constant("INITIALPACKAGE_LIST_FILENAME", RMSGlobal::INITIALPACKAGE_LIST_FILENAME)
      .Doc("The initial assets' list file.");
  c.Constant("BUNDLE_MAP_DIR", RMSGlobal::BUNDLE_MAP_DIR).Doc("Folder prefix of map bundles.");
  c.Constant("BUNDLE_MAN_DIR", RMSGlobal::BUNDLE_MAN_DIR).Doc("Name prefix of character bundles.");
  c.Constant("BUNDLE_NPC_DIR", RMSGlobal::BUNDLE_NPC_DIR).Doc("Folder prefix of NPC bundles.");
  // Bound as a function, with a getter and no setter; STREAMINGASSETS_LUA_PATH below passes both.
  c.StaticProperty("HTTP_PATH", &RMSGlobal::HTTP_PATH).Doc("HTTPS base URL of the resource download server (\".../QDX/\").");
  c.StaticProperty("Upload_PATH", &RMSGlobal::Upload_PATH).Doc("HTTPS base URL of the upload server (\".../QDX/\").");
  // Variables.
  c.StaticProperty("STREAMINGASSETS_LUA_PATH", &StreamingLuaPath, &SetStreamingLuaPath)
      .Doc("Folder of the packaged scripts (the streaming-assets folder + \"/Lua\").");
  // Bound by address, so the scripts and the C++ code share one variable and no setter function
  // stands between them.
  c.StaticVariable("RESOURCES_VERSION", &RMSGlobal::RESOURCES_VERSION)
      .Doc("The current resource version, written by the scripts and copied into resource indexes.");
  // Paths and URLs.
  c.Static("GetLocalFilePath", +[](std::string a) { return RMSGlobal::GetLocalFilePath(a); })
      .Doc("The persistent data folder joined with assetName.", {"assetName"});
  // The unary plus converts the captureless lambda to a plain function pointer, which gives Static
  // an exact signature to work from. The same form is used for the other wrapped calls.
  c.Static("GetResourceLocalPath", +[](std::string a) { return RMSGlobal::GetResourceLocalPath(a); })
      .Doc("The local path of a downloaded resource.", {"assetName"});
  c.Static("GetAssetPath", +[](std::string a) { return RMSGlobal::GetAssetPath(a); })
      .Doc("The local path of a resource (bAddExt has no effect).", {"assetName"});
  // A function pointer carries no default arguments, so the forms with and without bAddExt are
  // registered separately under one name. The documentation text sits on the first of them.
  c.Static("GetAssetPath", +[](std::string a, bool ext) { return RMSGlobal::GetAssetPath(a, ext); })
      .Doc("", {"assetName", "bAddExt"});
  c.Static("GetAssetUrl", +[](std::string a) { return RMSGlobal::GetAssetUrl(a); })
      .Doc("\"file://\" followed by the local path of a resource.", {"assetName"});
  c.Static("GetStreamingFilePath", +[](std::string a) { return RMSGlobal::GetStreamingFilePath(a); })
      .Doc("The streaming-assets folder joined with assetName.", {"assetName"});
  c.Static("GetUseAssetFilePath", +[](std::string a) { return RMSGlobal::GetUseAssetFilePath(a); })
      .Doc("The path of a resource in the development bundle output.", {"assetName"});
  c.Static("FixPath", +[](std::string a) { return RMSGlobal::FixPath(a); })
      .Doc("assetName unchanged.", {"assetName"});
  // Takes no arguments that need adapting, so the function is passed by address without a wrapper;
  // GetFileCRC is bound the same way.
  c.Static("GetServerUrl", &RMSGlobal::GetServerUrl)
      .Doc("The base URL of server requests: the hosting page's folder, or HTTP_PATH.");
  c.Static("GetResourcePath", +[](std::string a) { return RMSGlobal::GetResourcePath(a); })
      .Doc("The server URL of a resource, with the cache-busting query.", {"assetName"});
  // Registered in the two-argument form only, so there is no variant here that leaves out
  // withPlatformText.
  c.Static("GetCommonPath", +[](std::string a, bool p) { return RMSGlobal::GetCommonPath(a, p); })
      .Doc("The server URL of a file (below \"Android/\" with withPlatformText), with the cache-busting query.",
           {"assetName", "withPlatformText"});
  c.Static("GetMapABDir", +[](std::string a) { return RMSGlobal::GetMapABDir(a); })
      .Doc("\"map/\" + aABName.", {"aABName"});
  c.Static("GetManABDir", +[](std::string a) { return RMSGlobal::GetManABDir(a); })
      .Doc("\"man3d_\" + aABName.", {"aABName"});
  c.Static("GetNPCABDir", +[](std::string a) { return RMSGlobal::GetNPCABDir(a); })
      .Doc("\"npc/\" + aABName.", {"aABName"});
  // Checksums and compression.
  c.Static("GetFileCRC", &RMSGlobal::GetFileCRC)
      .Doc("The CRC-32 of a whole file; raises an error when the file cannot be read.", {"filePath"});
  // The bool result goes back to the script, which has to test it.
  c.Static("CompressFile", +[](std::string in, std::string out) { return RMSGlobal::CompressFile(in, out); })
      .Doc("Compresses inFile into outFile as one zlib stream (level 9); false when copying failed.",
           {"inFile", "outFile"});
  c.Static("DecompressFile", +[](std::string in, std::string out) { return RMSGlobal::DecompressFile(in, out); })
      .Doc("Inflates the zlib stream in inFile into outFile; false on corrupt data.", {"inFile", "outFile"});
  // The unqualified name picks the adapter in the unnamed namespace above, not the RMSGlobal
  // function of the same name.
  c.Static("DecompressArray", &DecompressArray)
      .Doc("The zlib data inflated into outSize bytes, or nil on corrupt data or a too small size.",
           {"inArray", "outSize"});
  c.Static("CopyStream", +[](StreamPtr in, StreamPtr out) {
     // Both Open calls finish before CopyStream starts, so a nil stream is reported before any
     // byte moves. C++ does not fix the order of the two, so when both are nil either one may be
     // named in the error.
     RMSGlobal::CopyStream(Open(in, "CopyStream", "input"), Open(out, "CopyStream", "output"));
   }).Doc("Copies input to output in 2048-byte pieces until a read gives nothing, then flushes output.",
          {"input", "output"});
  c.Static("CopyStreamMem", +[](StreamPtr in, StreamPtr out) {
     // The operation name is passed separately so that the error names the function the script
     // really called.
     RMSGlobal::CopyStreamMem(Open(in, "CopyStreamMem", "input"), Open(out, "CopyStreamMem", "output"));
   }).Doc("CopyStream for an output whose length may grow: before each write of n bytes, an output at least "
          "position + n long is made position + n + 255 long (never shorter).",
          {"input", "output"});
  // Also the local adapter, which wraps the script's bytes for the task and starts it.
  c.Static("DecompressToFile", &DecompressToFile)
      .Doc("Starts a task that inflates data into a new file, 2048 compressed bytes per frame.",
           {"data", "saveFilePath"});
}
