// SPDX-License-Identifier: MIT
#include "client/packing/ZPackHeader.h"

#include <stdexcept>
#include <string>

#include "client/packing/ZlibFilesPack.h"

namespace orv {

std::optional<std::vector<ZFileInfo>> ZPackHeader::ReadInfos(std::span<const uint8_t> data, int64_t off,
                                                             int64_t len) {
  std::vector<ZFileInfo> records;
  if (!ReadInfos(data, off, len, records)) return std::nullopt;
  return records;
}

bool ZPackHeader::ReadInfos(std::span<const uint8_t> data, int64_t off, int64_t len,
                            std::vector<ZFileInfo>& records) {
  // Both values are known to be non-negative when they are added, so the unsigned sum cannot wrap.
  if (len <= 7 || off < 0 || static_cast<uint64_t>(off) + static_cast<uint64_t>(len) > data.size()) return false;
  // Records are read from this window only, so bytes of data behind len are never taken for part
  // of the header.
  const auto window = data.subspan(static_cast<size_t>(off), static_cast<size_t>(len));
  infosSize = ZlibFilesPack::readint(window, 0);
  fileNum = ZlibFilesPack::readint(window, 4);
  // The header is longer than the bytes given, so the caller can try again with more. The two
  // fields are already set by then.
  if (len < infosSize) return false;
  if (infosSize < 8) throw std::runtime_error("ZPackHeader infosSize " + std::to_string(infosSize) + " is below 8");
  // Every record takes at least 10 bytes: a count that cannot fit is corrupt
  // (checked before anything is sized by it).
  if (fileNum < 0 || static_cast<uint64_t>(fileNum) > static_cast<uint64_t>(len - 8) / ZFileInfo::cnamesize)
    throw std::runtime_error("ZPackHeader fileNum " + std::to_string(fileNum) + " does not fit the header");
  // A len of 100 lets at most (100 - 8) / 10 = 9 records get here.
  records.resize(static_cast<size_t>(fileNum));
  size_t at = 8;
  // Records vary in length, so each one starts where the size returned by Load says the last one
  // ended.
  for (auto& r : records) at += static_cast<size_t>(r.Load(window, at));
  return true;
}

}  // namespace orv
