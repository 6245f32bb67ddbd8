// SPDX-License-Identifier: MIT
// The head of a request the browser sends back to the loopback listener, from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/platform/LoopbackRedirectListener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string head(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> params;
  if (orv::LoopbackRedirectListener::Expected(head, "/callback", "s1", params) && params["state"] != "s1")
    __builtin_trap();
  orv::LoopbackRedirectListener::ParseQuery(head);
  return 0;
}
