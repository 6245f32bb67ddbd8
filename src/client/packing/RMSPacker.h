// SPDX-License-Identifier: MIT
// The base-package packer (a developer tool, run by `orv-tools pack`): cuts a
// bundle output folder into file packs of bounded size.
//
// For every top-level folder F of the source (in listing order, skipping the
// names given) and then for the files lying directly in the source (F = ""):
//   - the files are grouped into packs: a file over 20971521 bytes is a pack
//     of its own; otherwise files join the current pack until half their
//     sizes reach 10485760 or their records 20379 bytes (so every header
//     fits the reader's 20480 bytes);
//   - pack k is written as <out>F/F<kkk>.zfp, with the list <out>F/F<kkk>.txt
//     (one line per packed file: its source path with "/" separators).
// Entry names are the source paths without the source root; a ".txt" below a
// "Z_AssetsBundleData/" folder is named from its last such component on.
// Files ending in ".meta" or ".manifest" and files named
// "AssetsBundles_ANDROID" are left out.
//
// Failures are logged and the packer goes on with the next file or pack.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/packing/ZSourceData.h"

namespace orv {

class RMSPacker {
 public:
  static constexpr int64_t cSingleFileLimit = 20971521;  // [Unit: bytes] larger files are packed alone
  static constexpr int64_t cHalfSizeBudget = 10485760;   // [Unit: bytes] sum of half sizes per pack
  static constexpr int32_t cRecordBudget = 20379;        // [Unit: bytes] sum of record sizes per pack

  enum class SearchOption { TopDirectoryOnly, AllDirectories };

  // What a packing run did.
  struct Report {
    int32_t packs = 0;   // packs written
    int32_t files = 0;   // files packed
    int32_t errors = 0;  // files or packs that failed (each logged)
    int64_t bytes = 0;   // [Unit: bytes] of the packs written
  };

  // Called after each file read for a pack: the file, and bytes done / total
  // of the whole run (tools show a progress bar).
  using ProgressFn = std::function<void(const std::string& file, int64_t done, int64_t total)>;
  static inline ProgressFn progressHandler;

  // PackBasePackage(path, "BasePackageOut/AssetsBundles_ANDROID/", skipdir).
  static Report PackBasePackage(const std::string& path, const std::vector<std::string>& skipdir);
  // [in] outpath: output folder; a missing trailing "/" is added.
  static Report PackBasePackage(const std::string& path, const std::string& outpath,
                                const std::vector<std::string>& skipdir);

  // Collects the files of path (all depths, or only those directly in it)
  // and groups them into packs.
  static std::vector<std::vector<std::string>> GetBasePackageSortedBundlePathList(const std::string& path,
                                                                                  const std::string& aPathReplace,
                                                                                  SearchOption searchOption);
  // The grouping itself, over files in the order given.
  static std::vector<std::vector<std::string>> GroupFiles(const std::vector<std::string>& files,
                                                          const std::string& aPathReplace);
  // The entry name of a source file (see above).
  static std::string GetEntryName(const std::string& fileName, const std::string& aPathReplace);
  // 10 + the UTF-8 byte count of the file's entry name (its record size).
  static int32_t GetSavedSize(const std::string& fileName, const std::string& aPathReplace);
  // Reads the files of one pack. Unreadable files are logged
  // ("<path> Export Editor Error") and left out; `packed` receives the
  // source paths of the entries returned.
  static std::vector<ZSourceData> GetBasePackageExportZSourceData(const std::string& bundleName,
                                                                  const std::string& aPathReplace,
                                                                  const std::vector<std::string>& files, bool isSave,
                                                                  int32_t aNow, int32_t aTotal,
                                                                  std::vector<std::string>* packed = nullptr);
  // Writes the packs and lists of one folder named bundleName into aOutPath.
  static Report ExportBundleData(const std::vector<std::vector<std::string>>& basePackageBundleList,
                                 const std::string& aOutPath, const std::string& bundleName,
                                 const std::string& aPathReplace);
  static int64_t GetFileCRC(const std::string& filePath);

 private:
  static inline int64_t s_done = 0;
  static inline int64_t s_total = 0;
};

}  // namespace orv
