// SPDX-License-Identifier: MIT
// Thin file-system wrappers used by the client and the scripts.
//
// Failures are written to the log (with the path) and give neutral results:
// false, an empty text, an empty array, a stream that is not open. Whole-file
// writes (WriteAll*) go to a temporary file next to the target that is then
// renamed over it, so a crash or a full disk leaves the old or the new file,
// never a torn one.
//
// Texts are UTF-8 std::strings. Reading detects a UTF-8 or UTF-16LE byte
// order mark and drops it; writing never adds one.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class FileHelper {
 public:
  enum class Encoding { UTF8, Unicode /* UTF-16 little-endian */ };

  // Opens for reading (binary).
  static std::ifstream Open(const std::string& path);
  // Renames; false when the source is missing or the destination exists.
  static bool Move(const std::string& source, const std::string& destination);
  static bool Exists(const std::string& path);  // a file (not a folder)
  // A new (or truncated) file, open for writing (binary).
  static std::ofstream Create(const std::string& path);
  // A new (or truncated) UTF-8 text file, open for writing.
  static std::ofstream CreateText(const std::string& path);
  // The 16-byte MD5 digest of the file's contents; empty when it cannot be read.
  static std::vector<uint8_t> GetMD5(const std::string& path);

  static std::string ReadAllText(const std::string& path, Encoding encoding = Encoding::UTF8);
  // Lines split at "\n", "\r\n" or "\r"; a final line break ends the last line.
  static std::vector<std::string> ReadAllLines(const std::string& path, Encoding encoding = Encoding::UTF8);
  static std::vector<uint8_t> ReadAllBytes(const std::string& path);
  static bool WriteAllText(const std::string& path, std::string_view contents, Encoding encoding = Encoding::UTF8);
  static bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes);
  // Every line followed by "\n".
  static bool WriteAllLines(const std::string& path, const std::vector<std::string>& data,
                            Encoding encoding = Encoding::UTF8);
  // Replaces the file with `bytes` through a temporary file beside it and a
  // rename, so a reader (or a crash) sees the old or the new contents, never
  // half. With `sync` the data reaches the disk before the rename. Logs
  // nothing; returns the error text, empty on success.
  static std::string ReplaceFile(const std::string& path, std::string_view bytes, bool sync = false);
  // Appends (creating the file when missing).
  static bool AppendText(const std::string& path, std::string_view text, Encoding encoding = Encoding::UTF8);
};

}  // namespace orv
