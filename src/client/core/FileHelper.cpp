// SPDX-License-Identifier: MIT
#include "client/core/FileHelper.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "client/core/CommonUtils.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// Reads, writes, moves and hashes whole files, converting text between UTF-8 strings and the
// encoding asked for. ReadAllLines builds on ReadAllText, which loads the raw bytes with ReadBytes
// and passes them to Decode. The WriteAll functions end in ReplaceFile, which fills a temporary
// file and renames it over the target, so a reader finds the old content or the new, not a
// half-written mix. AppendText and the stream from Create work on the target itself. ReplaceFile
// reports failure as a message and leaves the logging to its caller.
std::string Encode(std::string_view text, FileHelper::Encoding encoding) {
  if (encoding == FileHelper::Encoding::UTF8) return utf8::Sanitize(text);
  const std::vector<uint8_t> b = CommonUtils::ToBytes(text);
  return {b.begin(), b.end()};
}

std::string Decode(std::string bytes, FileHelper::Encoding encoding) {
  // A byte order mark decides, whatever was asked for.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return utf8::Sanitize(bytes.substr(3));
  // The bytes FF FE 41 00 lose their first two here, and 41 00 goes to ToText even when UTF8 was
  // asked for.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return CommonUtils::ToText(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()));
  if (encoding == FileHelper::Encoding::Unicode) return CommonUtils::ToText(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return utf8::Sanitize(bytes);
}

bool ReadBytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("Cannot open file : " + path);
    return false;
  }
  in.seekg(0, std::ios::end);
  // -1 when the position cannot be told, which takes the same branch below as an empty file.
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) {
    out.resize(static_cast<size_t>(size));
    in.read(out.data(), size);
    // Trims to what really arrived, in case the file shrank after it was measured.
    out.resize(static_cast<size_t>(in.gcount()));
  } else {  // not seekable or empty: read what comes
    // These iterators read the stream buffer directly, so a fail flag left by a refused seek does
    // not stop them.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Only bad() counts as an error: a read that meets the end early sets the fail flag too, and its
  // bytes are kept.
  if (in.bad()) {
    engine::Log::Error("Cannot read file : " + path);
    return false;
  }
  return true;
}

// FileHelper's writers: the replacement, logged on failure.
bool WriteReplacing(const std::string& path, const void* data, size_t size) {
  const std::string err = FileHelper::ReplaceFile(path, std::string_view(static_cast<const char*>(data), size));
  if (err.empty()) return true;
  engine::Log::Error("Cannot write file : " + path + " : " + err);
  return false;
}

}  // namespace

// Returns an empty string on success, otherwise the reason. The temporary lies beside the target
// because a rename cannot cross file systems.
std::string FileHelper::ReplaceFile(const std::string& path, std::string_view bytes, bool sync) {
  // A name of its own per write, so two writers of one file never share a temporary.
  static std::atomic<unsigned> counter{0};
  const std::string tmp = path + ".tmp" + std::to_string(std::random_device{}() ^ counter++);
  std::error_code ec;
  FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) return "cannot open " + tmp + " for writing";
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // The call stands before `&& ok` here and below so that it runs even after an earlier failure;
  // otherwise fclose could be skipped and the handle leaked.
  ok = std::fflush(out) == 0 && ok;
  // Must follow the flush: fsync only covers bytes that have already left the stdio buffer.
  if (sync) ok = fsync(fileno(out)) == 0 && ok;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    fs::remove(tmp, ec);
    return "cannot write " + tmp;
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return "cannot replace " + path + ": " + ec.message();
  }
  return {};
}

std::ifstream FileHelper::Open(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) engine::Log::Error("Cannot open file : " + path);
  return in;
}

bool FileHelper::Move(const std::string& source, const std::string& destination) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) {
    engine::Log::Error("Cannot move missing file : " + source);
    return false;
  }
  // Checked first because rename would silently replace an existing file.
  if (fs::exists(destination, ec)) {
    engine::Log::Error("Cannot move " + source + " onto existing " + destination);
    return false;
  }
  // Renames without copying, so a destination on another file system fails and the source stays.
  fs::rename(source, destination, ec);
  if (ec) {
    engine::Log::Error("Cannot move " + source + " to " + destination + " : " + ec.message());
    return false;
  }
  return true;
}

// False for a folder, and also when the path cannot be examined.
bool FileHelper::Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Existing content is gone as soon as the stream opens, before anything is written.
std::ofstream FileHelper::Create(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) engine::Log::Error("Cannot create file : " + path);
  return out;
}

std::ofstream FileHelper::CreateText(const std::string& path) { return Create(path); }

std::vector<uint8_t> FileHelper::GetMD5(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("Cannot open file : " + path);
    return {};
  }
  // The unique_ptr frees the digest context on every return path.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return {};
  std::vector<char> buf(64 * 1024);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const std::streamsize n = in.gcount();
    // The last read comes up short and fails the stream, yet its bytes still count. A file of
    // 150000 bytes is hashed as 65536, 65536 and 18928.
    if (n > 0) EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(n));
  }
  if (in.bad()) {
    engine::Log::Error("Cannot read file : " + path);
    return {};
  }
  std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) != 1) return {};
  // The buffer has room for the largest digest; MD5 fills 16 bytes of it.
  digest.resize(len);
  return digest;
}

// An unreadable file and an empty one both give an empty string; only the log tells them apart.
std::string FileHelper::ReadAllText(const std::string& path, Encoding encoding) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return {};
  return Decode(std::move(bytes), encoding);
}

std::vector<std::string> FileHelper::ReadAllLines(const std::string& path, Encoding encoding) {
  const std::string text = ReadAllText(path, encoding);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text, start, i - start);
    // Steps over the second half of a \r\n pair, which would otherwise add an empty line.
    // "a\r\nb\n\nc" gives "a", "b", "" and "c".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Keeps a last line without a terminator; a text ending in a line break gets no extra empty
  // entry.
  if (start < text.size()) lines.emplace_back(text, start);
  return lines;
}

// Nothing is decoded, so a byte order mark stays in the result.
std::vector<uint8_t> FileHelper::ReadAllBytes(const std::string& path) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return {};
  return {bytes.begin(), bytes.end()};
}

bool FileHelper::WriteAllText(const std::string& path, std::string_view contents, Encoding encoding) {
  const std::string b = Encode(contents, encoding);
  return WriteReplacing(path, b.data(), b.size());
}

bool FileHelper::WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteReplacing(path, bytes.data(), bytes.size());
}

// The last line gets its '\n' too, and an empty list writes empty text. An entry that itself
// contains a line break comes back from ReadAllLines as several.
bool FileHelper::WriteAllLines(const std::string& path, const std::vector<std::string>& data, Encoding encoding) {
  std::string text;
  for (const auto& line : data) {
    text += line;
    text += '\n';
  }
  return WriteAllText(path, text, encoding);
}

// Creates the file when it is missing. The caller must pass the encoding the file already has,
// since the existing content is not looked at.
bool FileHelper::AppendText(const std::string& path, std::string_view text, Encoding encoding) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) {
    engine::Log::Error("Cannot open file : " + path);
    return false;
  }
  const std::string b = Encode(text, encoding);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
  if (!out) {
    engine::Log::Error("Cannot write file : " + path);
    return false;
  }
  return true;
}

}  // namespace orv
