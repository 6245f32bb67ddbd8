// SPDX-License-Identifier: MIT
// The map's text and binary readers over arbitrary bytes: the input is read
// as an element info file and as an element list. A reader raising on data
// cut short is expected; a crash or a sanitizer report is a fault.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/map/Map_Element.h"
#include "client/map/Map_Element_Base.h"
#include "client/net/DataReader.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orv::engine::Log::SetConsole(false), true);
  (void)quiet;
  std::vector<orv::sElementInfo> info;
  orv::DataReader r(data, size);
  try {
    orv::Map_Element_Base::ReadElementInfo(r, info);
    if (info.size() > 255) __builtin_trap();
  } catch (const std::exception&) {
    if (!info.empty()) __builtin_trap();  // a refused file leaves nothing behind
  }
  const auto list = orv::Map_Element::ParseElementList(std::string(reinterpret_cast<const char*>(data), size));
  for (const auto& e : list)
    if (e.AutoFrame > 1) __builtin_trap();
  return 0;
}
