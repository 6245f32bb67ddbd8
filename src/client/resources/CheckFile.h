// SPDX-License-Identifier: MIT
// A stand-alone verifier: fetches a resource list and every file it names,
// and logs for each whether its MD5 matches the list. Nothing in the client
// calls it; it is there for developers and scripts checking a server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace orv {

class CheckFile {
 public:
  // A routine (start it with Coroutines::Start). aFtpUrl: folder address
  // ending in "/"; aListFile: the list in it; progressBar(count, total) is
  // called before each line and once at the end (may be empty).
  static engine::Routine CheckDownload(std::string aFtpUrl, std::string aListFile,
                                       std::function<void(int32_t, int32_t)> progressBar);
};

}  // namespace orv
