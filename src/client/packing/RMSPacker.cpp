// SPDX-License-Identifier: MIT
// Grouping note: the file that opens a new pack counts towards that pack's
// budgets. Not counting it would let a pack grow past the half-size budget by
// one file and its header past 20480 bytes by one record, and such a header
// is refused by the writer (the pack would be lost).
#include "client/packing/RMSPacker.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "client/packing/AtomicFile.h"
#include "engine/io/FileSource.h"
#include "client/packing/RMSGlobal.h"
#include "client/packing/ZlibFilesPack.h"
#include "engine/core/Log.h"

namespace orv {

namespace fs = std::filesystem;
using engine::Log;

namespace {
// The trailing slash makes this match only a folder, so a file called "Z_AssetsBundleData.txt" is
// not taken for one.
constexpr std::string_view kBundleFolder = "Z_AssetsBundleData/";

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Expects "/" separators. The dot must come after the last slash, so "a.b/c" has no extension,
// while "a/x.tar.gz" gives ".gz". The dot is part of the result.
std::string Extension(const std::string& file) {
  const size_t slash = file.rfind('/');
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return file.substr(dot);
}

std::string BaseName(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Returns false on any standard exception, and out may then hold part of the file, so the caller
// must drop it.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& out) {
  try {
    engine::FileSource in(path);
    const uint64_t size = in.Size();
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < out.size()) {
      // One read may return less than asked for, hence the loop. Zero means the end came early.
      const size_t n = in.Read(out.data() + got, out.size() - got);
      if (n == 0) break;
      got += n;
    }
    // If the file shrank after Size() was taken, this cuts off the zero bytes that resize() put at
    // the end.
    out.resize(got);
    // A file that grew while being read: take the rest too.
    uint8_t buf[65536];
    for (size_t n; (n = in.Read(buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

RMSPacker::Report RMSPacker::PackBasePackage(const std::string& path, const std::vector<std::string>& skipdir) {
  return PackBasePackage(path, RMSGlobal::BasePackage_PATH, skipdir);
}

// Works in two passes: first every folder is grouped and its sizes summed, then the packs are
// written. An unusable output folder or an unreadable source ends the run before anything is
// packed.
RMSPacker::Report RMSPacker::PackBasePackage(const std::string& path, const std::string& outpath,
                                             const std::vector<std::string>& skipdir) {
  Report report;
  std::string root = Slashes(path);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // This prefix is cut from the source paths to form entry names: with root "a/b", the file
  // "a/b/F/x.png" is stored as "F/x.png".
  const std::string replace = root + "/";
  std::string out = Slashes(outpath);
  if (!out.empty() && out.back() != '/') out += '/';
  std::error_code ec;
  if (!out.empty()) fs::create_directories(out, ec);
  if (ec) {
    Log::Error("RMSPacker cannot create the output folder " + out + ": " + ec.message());
    ++report.errors;
    return report;
  }

  // The top-level folders in listing order, then the root itself.
  std::vector<std::pair<std::string, std::string>> folders;  // (name, path)
  // An error also ends the iteration, so ec has to be checked after the loop to tell a failed
  // listing from a finished one.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code dec;
    if (!it->is_directory(dec)) continue;
    const std::string p = Slashes(it->path().string());
    folders.emplace_back(BaseName(p), p);
  }
  if (ec) {
    Log::Error("RMSPacker cannot read the folder " + root + ": " + ec.message());
    ++report.errors;
    return report;
  }
  // The root must stay last and keep its empty name: the loop below recognises it by its index,
  // and its packs are then named "001.zfp", "002.zfp" and so on.
  folders.emplace_back(std::string(), root);

  // Group everything first, so the progress total is known.
  struct Folder {
    std::string name;
    std::vector<std::vector<std::string>> packs;
  };
  std::vector<Folder> groups;
  // Both counters are static and start again with each run. s_total is summed only here, so a
  // direct call of ExportBundleData reports progress against the total of the last run.
  s_done = s_total = 0;
  for (size_t i = 0; i < folders.size(); ++i) {
    const bool isRoot = i + 1 == folders.size();
    const auto& [name, p] = folders[i];
    // Names are compared exactly, and only for top-level folders; a deeper folder with the same
    // name is still packed.
    if (!isRoot && std::find(skipdir.begin(), skipdir.end(), name) != skipdir.end()) continue;
    // The root is listed without its subfolders. A full listing would pack the files of every
    // folder a second time and bring back the skipped ones.
    Folder g{name, GetBasePackageSortedBundlePathList(
                       p, replace, isRoot ? SearchOption::TopDirectoryOnly : SearchOption::AllDirectories)};
    for (const auto& pack : g.packs)
      for (const auto& f : pack) s_total += static_cast<int64_t>(fs::file_size(f, ec));
    groups.push_back(std::move(g));
  }
  for (const auto& g : groups) {
    const Report r = ExportBundleData(g.packs, out + g.name + "/", g.name, replace);
    report.packs += r.packs;
    report.files += r.files;
    report.errors += r.errors;
    report.bytes += r.bytes;
  }
  return report;
}

std::vector<std::vector<std::string>> RMSPacker::GetBasePackageSortedBundlePathList(const std::string& path,
                                                                                    const std::string& aPathReplace,
                                                                                    SearchOption searchOption) {
  std::vector<std::string> files;
  std::error_code ec;
  auto take = [&](const fs::directory_entry& e) {
    std::error_code fec;
    if (e.is_regular_file(fec)) files.push_back(Slashes(e.path().string()));
  };
  if (searchOption == SearchOption::AllDirectories) {
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) take(*it);
  } else {
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) take(*it);
  }
  // The files found before the failure are still grouped and returned.
  if (ec) Log::Error("RMSPacker cannot read the folder " + path + ": " + ec.message());
  return GroupFiles(files, aPathReplace);
}

// Fills one open pack in a single pass and never goes back to an earlier one, so the order of the
// input decides which files share a pack.
std::vector<std::vector<std::string>> RMSPacker::GroupFiles(const std::vector<std::string>& files,
                                                            const std::string& aPathReplace) {
  std::vector<std::vector<std::string>> packs;
  std::vector<std::string> current;
  int64_t sum = 0, total = 0;
  for (const auto& file : files) {
    std::error_code ec;
    // Files that are gone by now, or whose size cannot be read, are left out without an error.
    if (!fs::is_regular_file(file, ec)) continue;
    const std::string ext = Extension(file);
    if (ext == ".meta" || ext == ".manifest" || BaseName(file) == RMSGlobal::BUNDLE_NAME) continue;
    const auto size = static_cast<int64_t>(fs::file_size(file, ec));
    if (ec) continue;
    if (size > cSingleFileLimit) {
      // The open pack is left as it is, so the large file's pack comes before it in the result:
      // small a, large b, small c give {b}, {a, c}.
      packs.push_back({file});
      continue;
    }
    const int32_t record = GetSavedSize(file, aPathReplace);
    // Integer division: a file of 1 byte adds 0 and is bounded only by the record budget.
    const int64_t half = size / 2;
    // Two files of 12582912 bytes have halves of 6291456; together they make 12582912, which is
    // over 10485760, so the second opens a new pack. The emptiness check lets in a file that
    // reaches the budget alone (20971521 / 2 = 10485760) and keeps empty packs out of the result.
    if (!current.empty() && (total + half >= cHalfSizeBudget || sum + record > cRecordBudget)) {
      packs.push_back(std::move(current));
      // A moved-from vector has no specified content, so it is cleared before it is used again.
      current.clear();
      sum = total = 0;
    }
    current.push_back(file);
    sum += record;
    total += half;
  }
  // The last pack rarely reaches a budget, so it has to be added here.
  if (!current.empty()) packs.push_back(std::move(current));
  return packs;
}

// With the prefix "src/", "src/F/Z_AssetsBundleData/a.txt" becomes "Z_AssetsBundleData/a.txt", but
// a ".png" beside it keeps the "F/" in front.
std::string RMSPacker::GetEntryName(const std::string& fileName, const std::string& aPathReplace) {
  const std::string file = Slashes(fileName);
  if (Extension(file) == RMSGlobal::TXT_FORMAT) {
    // The last "Z_AssetsBundleData/" that is a whole component.
    for (size_t at = file.rfind(kBundleFolder); at != std::string::npos;
         at = at == 0 ? std::string::npos : file.rfind(kBundleFolder, at - 1)) {
      // The match has to start the path or follow a slash. "My_Z_AssetsBundleData/" fails this,
      // and the search goes on to the left.
      if (at == 0 || file[at - 1] == '/') return file.substr(at);
    }
  }
  const std::string replace = Slashes(aPathReplace);
  // A path that does not start with the prefix keeps its full length as the entry name.
  if (!replace.empty() && file.compare(0, replace.size(), replace) == 0) return file.substr(replace.size());
  return file;
}

int32_t RMSPacker::GetSavedSize(const std::string& fileName, const std::string& aPathReplace) {
  // Has to use the same naming as GetBasePackageExportZSourceData, or the record budget would be
  // measured on other names than those stored.
  return ZFileInfo::cnamesize + static_cast<int32_t>(GetEntryName(fileName, aPathReplace).size());
}

std::vector<ZSourceData> RMSPacker::GetBasePackageExportZSourceData(const std::string& /*bundleName*/,
                                                                    const std::string& aPathReplace,
                                                                    const std::vector<std::string>& files,
                                                                    bool isSave, int32_t /*aNow*/, int32_t /*aTotal*/,
                                                                    std::vector<std::string>* packed) {
  std::vector<ZSourceData> entries;
  entries.reserve(files.size());
  for (const auto& file : files) {
    ZSourceData src;
    src.name = GetEntryName(file, aPathReplace);
    if (Extension(file) == RMSGlobal::TXT_FORMAT) Log::Info("ZSourceData File:" + src.name);
    // With isSave false nothing is read: the entries carry names but no data, and s_done does not
    // move.
    if (isSave && !ReadWhole(file, src.data)) {
      Log::Error(file + " Export Editor Error");
      continue;
    }
    // Counts the bytes really read, so the sum can differ from s_total when files change after
    // grouping.
    s_done += static_cast<int64_t>(src.data.size());
    if (progressHandler) progressHandler(file, s_done, s_total);
    // Stays in step with entries: both skip an unreadable file, so packed[i] is the source of
    // entries[i].
    if (packed) packed->push_back(Slashes(file));
    entries.push_back(std::move(src));
  }
  return entries;
}

RMSPacker::Report RMSPacker::ExportBundleData(const std::vector<std::vector<std::string>>& basePackageBundleList,
                                              const std::string& aOutPath, const std::string& bundleName,
                                              const std::string& aPathReplace) {
  Report report;
  std::error_code ec;
  fs::create_directories(aOutPath, ec);
  if (ec) {
    Log::Error("RMSPacker cannot create the folder " + aOutPath + ": " + ec.message());
    ++report.errors;
    return report;
  }
  const auto total = static_cast<int32_t>(basePackageBundleList.size());
  for (int32_t k = 0; k < total; ++k) {
    const auto& files = basePackageBundleList[static_cast<size_t>(k)];
    std::vector<std::string> packed;
    // The data of one whole pack is held in memory and released before the next pack is read.
    std::vector<ZSourceData> entries =
        GetBasePackageExportZSourceData(bundleName, aPathReplace, files, true, k, total, &packed);
    // Unreadable files are counted by difference: 5 files with 4 packed add 1 error.
    report.errors += static_cast<int32_t>(files.size() - packed.size());
    // Numbers start at 1 and are padded to three digits: "Out/F/" and "F" give "Out/F/F001" for k
    // = 0. The thousandth pack simply gets four digits.
    const std::string stem = aOutPath + bundleName + fmt::format("{:03d}", k + 1);
    const std::string listPath = stem + RMSGlobal::TXT_FORMAT;
    try {
      // When this throws, bytes, packs and files all stay unchanged for this pack.
      report.bytes += ZlibFilesPack::GeneratePack(stem + RMSGlobal::ZFP_FORMAT, entries);
    } catch (const std::exception& e) {
      Log::Error("ZlibFilesPack.GeneratePack Error, bundleName:" + bundleName);
      Log::Error(e.what());
      ++report.errors;
      // A list for a pack that was not written would lie.
      fs::remove(listPath, ec);
      continue;
    }
    ++report.packs;
    report.files += static_cast<int32_t>(packed.size());
    // An old list goes first, so that a failed write below cannot leave it beside the new pack.
    // The pack itself stays counted even then.
    fs::remove(listPath, ec);
    try {
      std::string text;
      for (const auto& f : packed) {
        text += f;
        text += '\n';
      }
      AtomicFile list(listPath);
      list.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      list.Commit();
    } catch (const std::exception& e) {
      Log::Error(std::string("RMSPacker cannot write the list: ") + e.what());
      ++report.errors;
    }
  }
  return report;
}

int64_t RMSPacker::GetFileCRC(const std::string& filePath) { return RMSGlobal::GetFileCRC(filePath); }

}  // namespace orv
