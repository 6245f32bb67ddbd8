// SPDX-License-Identifier: MIT
// Where resources live, and the small stream helpers the rest of the client
// shares: a whole-file CRC-32, stream copying, and zlib (RFC 1950)
// compression of files and arrays.
//
// Everything is class-wide. The URLs carry a cache-busting query: "?" and the
// local time now as an OLE Automation date (days since 1899-12-30).
//
// Files written here appear complete or not at all: the output goes to a
// temporary file beside the target that is renamed over it at the end, so a
// failure keeps the previous file (and never leaves a torn or empty one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace orv {

namespace engine {
class Stream;
}

class AtomicFile;
class ZOutputStream;

class RMSGlobal {
 public:
  static constexpr const char* RESOURCES_EXTENSION = "";
  static constexpr const char* TXT_FORMAT = ".txt";
  static constexpr const char* ASSETS_PATH = "Assets/";
  static constexpr const char* RESOURCES_PATH = "Resources/";
  static constexpr const char* PLATFORM_TEXT = "Android";
  static constexpr const char* BUNDLE_NAME = "AssetsBundles_ANDROID";
  static constexpr const char* STREAM_PATH = "!/assets/";
  static constexpr const char* RESOURCES_PATH_FILENAME = "ResourcePath_ANDROID.txt";
  static constexpr const char* DOWNLOADURL_FILENAME = "DownloadUrl_ANDROID.txt";
  static constexpr const char* RESOURCES_LIST_FILENAME = "ResourceList";
  static constexpr const char* SAVE_BUNBLE_PATH = "Z_AssetsBundleData/";
  static constexpr const char* SAVE_BUNBLE_PATH_DATA = "Z_AssetsBundleData/Bundle/";
  static constexpr const char* BUNDLE_PATH = "BundleOutPut/AssetsBundles_ANDROID/";
  static constexpr const char* BasePackage_PATH = "BasePackageOut/AssetsBundles_ANDROID/";
  static constexpr const char* CONFIG_FILE_NAME = "config.txt";
  static constexpr const char* SAVE_BASEPACKAGE_BUNBLE_PATH = "Z_BasePackageData/AssetsBundles_ANDROID/";
  static constexpr const char* SAVE_BASEPACKAGE_BUNBLE_PATH_DATA = "Z_BasePackageData/AssetsBundles_ANDROID/Bundle/";
  static constexpr const char* SAVE_BASEPACKAGE_BUNBLE_PATH_INFO = "Z_BasePackageData/AssetsBundles_ANDROID/Txt/";
  static constexpr const char* SAVE_BASEPACKAGE_BUNBLE_PATH_DETAIL_LOG =
      "Z_BasePackageData/AssetsBundles_ANDROID/DetailLog/";
  static constexpr const char* ZFP_FORMAT = ".zfp";
  static constexpr const char* BASEPACKAGE_PATH = "BasePackage/";
  static constexpr const char* BASEPACKAGE_LIST_FILENAME = "BasePackageList.txt";
  static constexpr const char* Resource_LIST_MD5_FILENAME = "ResourceListMD5.txt";
  static constexpr const char* INITIALBUNDLE_PATH = "InitialAsset/";
  static constexpr const char* INITIALPACKAGE_LIST_FILENAME = "InitialAssetList.txt";
  static constexpr const char* BUNDLE_MAP_DIR = "map/";
  static constexpr const char* BUNDLE_MAN_DIR = "man3d_";
  static constexpr const char* BUNDLE_NPC_DIR = "npc/";

  // "https://" + the download host (setting project.ftpAddress) + "/QDX/".
  static std::string HTTP_PATH();
  // "https://" + the upload host (setting project.uploadAddress) + "/QDX/".
  static std::string Upload_PATH();

  // The streaming-assets folder followed by "/Lua" (fixed at first use).
  static std::string& STREAMINGASSETS_LUA_PATH();
  // The current resource version; written by the scripts. Initially "".
  static inline std::string RESOURCES_VERSION;
  // The hosting page's absolute URL; always empty for the desktop client.
  static inline std::string absoluteURL;

  // Paths and URLs.
  static std::string GetLocalFilePath(std::string_view assetName);
  static std::string GetResourceLocalPath(std::string_view assetName);
  static std::string GetAssetPath(std::string_view assetName, bool bAddExt = false);  // bAddExt has no effect
  static std::string GetAssetUrl(std::string_view assetName);
  static std::string GetStreamingFilePath(std::string_view assetName);
  static std::string GetUseAssetFilePath(std::string_view assetName);
  static std::string FixPath(std::string_view assetName);
  static std::string GetServerUrl();
  static std::string GetResourcePath(std::string_view assetName);
  static std::string GetCommonPath(std::string_view assetName, bool withPlatformText);
  static std::string GetMapABDir(std::string_view aABName);
  static std::string GetManABDir(std::string_view aABName);
  static std::string GetNPCABDir(std::string_view aABName);
  // The cache-buster: the local time now as an OLE Automation date, in decimal.
  static std::string CacheBuster();

  // CRC-32 of the whole file, as a non-negative number. Throws
  // std::runtime_error when the file cannot be read.
  static int64_t GetFileCRC(const std::string& filePath);

  // Copies in pieces of 2048 bytes until a read gives 0 or less, then
  // flushes the output. Throws (std::runtime_error) when the input cannot be
  // read or the output written, and what the streams throw.
  static void CopyStream(engine::Stream& input, engine::Stream& output);
  // The same copy, for an output whose length may have to grow: before each
  // write of n bytes, when the output's length is at least its position + n,
  // it is made position + n + 255 bytes long. The length only ever grows
  // here: an output that is already longer keeps every byte past the copy.
  // For the outputs whose length stays 0 (the zlib writer) it is CopyStream.
  static void CopyStreamMem(engine::Stream& input, engine::Stream& output);

  // Called with the input bytes done so far (tools show a progress bar).
  using ProgressFn = std::function<void(uint64_t done)>;

  // Compresses inFile into outFile as one zlib stream at level 9. A missing
  // inFile or an outFile that cannot be created throws std::runtime_error
  // (nothing is created then). A failure while copying is logged as an
  // exception and gives false; outFile is left as it was.
  static bool CompressFile(const std::string& inFile, const std::string& outFile, const ProgressFn& progress = {});
  // Inflates the zlib stream in inFile into outFile; failures as CompressFile
  // (corrupt or truncated data gives false and keeps outFile as it was).
  static bool DecompressFile(const std::string& inFile, const std::string& outFile, const ProgressFn& progress = {});
  // Inflates the zlib data inArray into outArray, whose size the caller
  // knows. Corrupt data, a truncated stream or a too small outArray is
  // logged as an exception and gives false.
  static bool DecompressArray(std::span<const uint8_t> inArray, std::span<uint8_t> outArray);
  // The same, also telling how many bytes of outArray the stream filled (a
  // stream may end before the array is full; callers that know the exact
  // size check it).
  static bool DecompressArray(std::span<const uint8_t> inArray, std::span<uint8_t> outArray, size_t& written);

  // Pollable form of DecompressToFile: Begin, then Step once per frame until
  // it returns false. Each step feeds up to 2048 compressed bytes.
  class DecompressToFileJob {
   public:
    static constexpr size_t kSlice = 2048;  // [Unit: bytes of compressed input per step]
    DecompressToFileJob();
    ~DecompressToFileJob();
    // [in] data: must outlive the job. Creates the output (as a temporary
    // file beside saveFilePath); throws when it cannot be created.
    void Begin(std::span<const uint8_t> data, const std::string& saveFilePath);
    // True while input is left. The step that finds none ends the zlib
    // stream and puts the file in place. Throws on corrupt or truncated data
    // (the temporary file is removed; saveFilePath keeps what it held).
    bool Step();
    // Drops the work; the temporary file is removed.
    void Abort();
    // The routine of DecompressToFile over this job (self keeps it alive).
    engine::Routine Run(std::shared_ptr<DecompressToFileJob> self, std::shared_ptr<const std::vector<uint8_t>> data,
                        std::string saveFilePath);

   private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    std::unique_ptr<AtomicFile> file_;
    std::unique_ptr<ZOutputStream> z_;
  };

  // Resumable task: inflates data into a new file at saveFilePath, one
  // 2048-byte slice per step (an input of n bytes takes ceil(n / 2048) + 1
  // steps). Start it with Coroutines::Start. A failure ends the task with the
  // error; stopping it early removes the unfinished output.
  static engine::Routine DecompressToFile(std::shared_ptr<const std::vector<uint8_t>> data,
                                          std::string saveFilePath);
};

}  // namespace orv
