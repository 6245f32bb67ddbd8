// SPDX-License-Identifier: MIT
#include "client/packing/CompressBase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace orv {

using engine::Log;

namespace {
// Unpacks a pack of compressed entries into files, in steps that the caller can spread over
// frames. BeginUnpack parses the header into mZFileInfoAy and hands over to StartEntries;
// StepUnpack then walks the entries in header order, and UnpackEntry cuts each one's bytes from
// data_ at pos_ and passes them to the back-end's DecompressCheck. phase_ decides what a step may
// do, and result_ collects the outcome until EndUnpack moves it to lastResult_. data_ is only a
// view, so the caller's bytes must stay in place until EndUnpack.
constexpr const char* kReadInfosError = "ReadInfos Info Error";

std::string DevelopmentOutputFolder() {
  std::string data = engine::Application::dataPath();
  // Removes each occurrence, not just the last: "/proj/Assets" becomes "/proj/", and the slash
  // left over joins it to the fixed subfolder.
  for (size_t at; (at = data.find("Assets")) != std::string::npos;) data.erase(at, 6);
  return data + "BasePackageOut/STANDALONE/cc/";
}
}  // namespace

CompressBase::CompressBase() { EnsureBuffers(); }
CompressBase::~CompressBase() = default;

void CompressBase::EnsureBuffers() {
  // Resizes only on a size mismatch, so a warm back-end keeps its memory, and one emptied by
  // Dispose gets it back on the next use.
  if (mHeadInfoBuffer.size() != static_cast<size_t>(HEAD_INFO_BUFFER_SIZE)) mHeadInfoBuffer.resize(HEAD_INFO_BUFFER_SIZE);
  if (mBuffer.size() != static_cast<size_t>(BUFFER_SIZE)) mBuffer.resize(BUFFER_SIZE);
}

void CompressBase::Dispose() {
  Clear();
  // Swapping with an empty temporary releases the memory; clear() would keep the capacity.
  std::vector<uint8_t>().swap(mHeadInfoBuffer);
  std::vector<uint8_t>().swap(mBuffer);
  std::vector<ZFileInfo>().swap(mZFileInfoAy);
  mZPackHeader = {};
}

void CompressBase::Clear() {
  mHeadInfoSize = 0;
  mfrcvsz = 0;
  mDecompressCount = 0;
}

bool CompressBase::IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // Checks whole components, so "a/../b" is refused while "a..b" passes. With no further slash the
  // component runs to the end of the name, and start then passes size() and ends the loop.
  while (start <= name.size()) {
    const size_t slash = std::min(name.find('/', start), name.size());
    if (name.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::string CompressBase::EscapeForLog(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

float CompressBase::decompressProgress() const {
  if (phase_ == Phase::Idle || !result_.headerRead || result_.entryCount <= 0) return 0.0f;
  // The count includes entries that were refused or failed to decompress, so this shows how far
  // the pack has been worked through, not how much was written.
  return static_cast<float>(mDecompressCount) / static_cast<float>(result_.entryCount);
}

void CompressBase::BeginUnpack(std::span<const uint8_t> data, std::string_view aSavepath) {
  EnsureBuffers();
  EndUnpack();
  result_ = {};
  // Done rather than Idle: if the header turns out too short or corrupt, StepUnpack has nothing to
  // do, yet EndUnpack still clears the counters and stores the result.
  phase_ = Phase::Done;
  SavePath = engine::Application::persistentDataPath() + "/";
  const std::string savePath = aSavepath.empty() ? SavePath : std::string(aSavepath);

  // The header is collected in its own buffer, as much as fits.
  const size_t room = static_cast<size_t>(HEAD_INFO_BUFFER_SIZE - mHeadInfoSize);
  const size_t copied = std::min(data.size(), room);
  std::memcpy(mHeadInfoBuffer.data() + mHeadInfoSize, data.data(), copied);
  mHeadInfoSize += static_cast<int32_t>(copied);

  const bool parsed = mZPackHeader.ReadInfos(mHeadInfoBuffer, 0, mHeadInfoSize, mZFileInfoAy);
  if (!parsed) {
    // A full buffer that still does not parse means the header exceeds the limit; a buffer with
    // room left means the data simply ended.
    if (mHeadInfoSize >= HEAD_INFO_BUFFER_SIZE) {
      phase_ = Phase::Idle;
      Clear();
      throw std::runtime_error(kReadInfosError);
    }
    return;  // too short a pack: nothing to unpack
  }
  result_.headerRead = true;
  result_.entryCount = mZPackHeader.fileNum;
  // The entry data start at infosSize of the pack, i.e. that far into data
  // (less what earlier calls had put into the header buffer).
  const size_t pos = copied + static_cast<size_t>(mZPackHeader.infosSize) - static_cast<size_t>(mHeadInfoSize);
  // For a 100000-byte pack with a 300-byte header, copied and mHeadInfoSize are both 20480, so pos
  // is 20480 + 300 - 20480 = 300.
  StartEntries(data, pos, savePath);
}

void CompressBase::StartEntries(std::span<const uint8_t> data, size_t pos, std::string_view savePath) {
  data_ = data;
  pos_ = pos;
  entry_ = 0;
  mfrcvsz = 0;
  savePath_.assign(savePath);
  lastFolder_.clear();
  phase_ = Phase::Entries;
  sw.Restart();
}

bool CompressBase::StepUnpack(bool strict) {
  switch (phase_) {
    case Phase::Idle:
    case Phase::Done: return false;
    // The true returned after the last entry left this phase behind; this call ends the pack. A
    // pack with one entry thus gives true, true, false.
    case Phase::FinalYield: phase_ = Phase::Done; return false;
    case Phase::Entries: break;
  }
  while (entry_ < mZFileInfoAy.size()) {
    // Advanced before the work, so an entry is not tried again by a later step, whatever its
    // outcome.
    const size_t i = entry_++;
    if (!UnpackEntry(i, strict)) {
      phase_ = Phase::Done;
      return false;
    }
    ++mDecompressCount;
    if (i == 0) return true;
    if (sw.ElapsedMilliseconds() > cReturnInterval) {
      sw.Restart();
      return true;
    }
  }
  phase_ = Phase::FinalYield;
  return true;
}

void CompressBase::Fail(const ZFileInfo& info, std::string reason) {
  result_.failures.push_back({info.name, std::move(reason)});
}

bool CompressBase::EnsureFolder(const std::string& target, const ZFileInfo& info) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  // Entries of one folder often follow each other, so a match with the last folder skips even the
  // stat. The length check is needed because compare alone looks at the target's prefix only.
  if (target.compare(0, slash, lastFolder_) == 0 && lastFolder_.size() == slash) return true;
  lastFolder_.assign(target, 0, slash);
  // Most folders exist already (earlier entries, earlier packs): a stat on
  // the kept string costs no allocation, create_directories does.
  struct stat st {};
  if (::stat(lastFolder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  std::error_code ec;
  std::filesystem::create_directories(lastFolder_, ec);
  if (ec) {
    Log::Error("ReadFile cannot create the folder of file:" + EscapeForLog(info.name) + " (" + ec.message() + ")");
    Fail(info, ec.message());
    // Forgotten, so that the next entry for this folder tries again instead of taking it as
    // present.
    lastFolder_.clear();
    return false;
  }
  return true;
}

bool CompressBase::UnpackEntry(size_t i, bool strict) {
  const ZFileInfo& info = mZFileInfoAy[i];
  mExtension = info.name == RESOURCES_LIST_FILENAME ? TXT_FORMAT : RESOURCES_EXTENSION;
  const size_t need = static_cast<size_t>(info.cmpSize);
  // The guard keeps the unsigned subtraction from wrapping to a huge size when pos_ lies past the
  // end of the data.
  const size_t left = pos_ <= data_.size() ? data_.size() - pos_ : 0;
  if (left < need) {
    // The pack was cut inside this entry: what is there is dropped.
    Log::Error("ReadFile add too big!! file:" + EscapeForLog(info.name));
    Fail(info, "truncated");
    mfrcvsz = 0;
    return false;
  }
  const auto entryData = data_.subspan(pos_, need);
  // Moved on before the name check and the decompression, so a refused or failed entry does not
  // shift the ones after it.
  pos_ += need;
  mfrcvsz = 0;

  if (!IsSafeEntryName(info.name)) {
    Log::Error("ReadFile refused unsafe entry name!! file:" + EscapeForLog(info.name));
    Fail(info, "unsafe name");
    return true;
  }
  // Only ReadFileTest can get here with an empty path, since BeginUnpack puts the persistent data
  // folder in its place.
  if (savePath_.empty())
    target_ = DevelopmentOutputFolder();
  else
    target_.assign(savePath_);
  target_ += info.name;
  target_ += mExtension;
  if (!EnsureFolder(target_, info)) return true;

  if (DecompressCheck(entryData, target_)) {
    ++result_.writtenCount;
    return true;
  }
  Log::Error("Decompress Error : " + EscapeForLog(info.name));
  Fail(info, mLastError);
  // The failure is recorded before the throw, so the result stored by the caller's End guard still
  // lists it.
  if (strict) throw std::runtime_error("Decompress Error : " + info.name);
  return true;
}

UnpackResult CompressBase::EndUnpack() {
  // A second call changes nothing and returns the stored result again, which lets the End guards
  // run after an explicit EndUnpack.
  if (phase_ == Phase::Idle) return lastResult_;
  phase_ = Phase::Idle;
  data_ = {};
  Clear();
  lastResult_ = std::move(result_);
  result_ = {};
  return lastResult_;
}

namespace {
const std::vector<uint8_t>& EmptyBytes() {
  static const std::vector<uint8_t> empty;
  return empty;
}
}  // namespace

// Keeps the back-end and the data alive for the task, and ends the pack
// however the task ends. (A non-static member: see RMSGlobal.cpp on clang 14.)
engine::Routine CompressBase::UnpackTask(std::shared_ptr<CompressBase> self,
                                         std::shared_ptr<const std::vector<uint8_t>> data, std::string savePath,
                                         std::shared_ptr<UnpackResult> result) {
  // Declared before BeginUnpack so that its destructor also runs when the header throws or the
  // suspended routine is destroyed. Locals go before the coroutine's parameters, so self and data
  // are still alive at that point.
  struct End {
    CompressBase* self;
    UnpackResult* out;
    ~End() {
      UnpackResult r = self->EndUnpack();
      if (out) *out = std::move(r);
    }
  } end{self.get(), result.get()};
  BeginUnpack(data ? std::span<const uint8_t>(*data) : std::span<const uint8_t>(EmptyBytes()), savePath);
  while (StepUnpack()) co_yield nullptr;
}

engine::Routine CompressBase::DataReadAndDeCompress(std::shared_ptr<const std::vector<uint8_t>> downloadData,
                                                    std::string aSavepath, std::shared_ptr<UnpackResult> result) {
  // shared_from_this requires the back-end to be owned by a shared_ptr already; otherwise it
  // throws std::bad_weak_ptr.
  return UnpackTask(shared_from_this(), std::move(downloadData), std::move(aSavepath), std::move(result));
}

UnpackResult CompressBase::ReadInfoTest(std::span<const uint8_t> data, int64_t off, int64_t len,
                                        std::string_view aSavepath) {
  // Two non-negative int64 values cannot overflow an unsigned 64-bit sum. A bad range returns an
  // empty result, for which allWritten() is false.
  if (off < 0 || len < 0 || static_cast<uint64_t>(off) + static_cast<uint64_t>(len) > data.size()) return {};
  struct End {
    CompressBase* self;
    ~End() { self->EndUnpack(); }
  } end{this};
  BeginUnpack(data.subspan(static_cast<size_t>(off), static_cast<size_t>(len)), aSavepath);
  while (StepUnpack(true)) {
  }
  return EndUnpack();
}

UnpackResult CompressBase::ReadFileTest(std::span<const uint8_t> data, int64_t off, int64_t len,
                                        std::string_view aSavepath) {
  if (off < 0 || len < 0 || static_cast<uint64_t>(off) + static_cast<uint64_t>(len) > data.size()) return {};
  EnsureBuffers();
  EndUnpack();
  result_ = {};
  result_.headerRead = true;
  // No header is parsed here: the list left by an earlier read stands in for it, which works
  // because Clear does not touch mZFileInfoAy. After Dispose the list is empty and nothing is
  // unpacked.
  result_.entryCount = static_cast<int32_t>(mZFileInfoAy.size());
  struct End {
    CompressBase* self;
    ~End() { self->EndUnpack(); }
  } end{this};
  // Position 0, because this range holds entry data alone, with no header in front.
  StartEntries(data.subspan(static_cast<size_t>(off), static_cast<size_t>(len)), 0, aSavepath);
  while (StepUnpack(true)) {
  }
  return EndUnpack();
}

UnpackResult CompressBase::DataReadAndDeCompressTest(std::span<const uint8_t> data, std::string_view aSavepath) {
  return ReadInfoTest(data, 0, static_cast<int64_t>(data.size()), aSavepath);
}

}  // namespace orv
