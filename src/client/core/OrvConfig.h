// SPDX-License-Identifier: MIT
// The run-time configuration: a small JSON document ("config.txt") downloaded
// from the resource server after the version check. It switches a few
// behaviours of the resource system without a new build.
//
//   {"PlayLoadingVideo": false, "CopyResourceFromStreamingAsset": false,
//    "EnableLoadFromStreaminAsset": true, "EnableDownloadTimeOutBreak": true}
//
// Every member is a boolean read by name; unknown members are ignored and
// missing ones keep their defaults. A text that does not parse (or is empty,
// as after a failed download) gives all defaults and an empty OriginalJson.
//
// Instance() may be called from any thread; everything else belongs to the
// main thread.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

class OrvConfig {
 public:
  // The parsed document, with the defaults of members that are absent.
  struct JsonData {
    bool PlayLoadingVideo = false;
    bool CopyResourceFromStreamingAsset = false;
    bool EnableLoadFromStreaminAsset = true;
    bool EnableDownloadTimeOutBreak = true;
  };

  OrvConfig() = default;

  // The single instance, created on first use (exactly one even when several
  // threads ask at once).
  static OrvConfig* Instance();

  // Parses a configuration text. On success OriginalJson is the text; on a
  // parse error (written to the log) or a text without an object, the values
  // are the defaults and OriginalJson is empty.
  void Deserilize(std::string_view text);

  // The raw text of the last successful parse; empty otherwise. Scripts read it.
  const std::string& OriginalJson() const { return originalJson_; }
  // Not read by the client itself; scripts read the raw document.
  bool PlayLoadingVideo() const { return data().PlayLoadingVideo; }
  // Always false in this build: the packaged-resource copy at boot is never
  // started, whatever the document says (the parsed value stays in jsonData()).
  bool CopyResourceFromStreamingAsset() const { return false; }
  bool EnableLoadFromStreaminAsset() const { return data().EnableLoadFromStreaminAsset; }
  bool EnableDownloadTimeOutBreak() const { return data().EnableDownloadTimeOutBreak; }

  // Absent until the first Deserilize; the properties give the defaults meanwhile.
  const std::optional<JsonData>& jsonData() const { return jsonData_; }

 private:
  const JsonData& data() const;

  static std::atomic<OrvConfig*> instance;
  static std::mutex singleton;

  std::string originalJson_;
  std::optional<JsonData> jsonData_;
};

}  // namespace orv
