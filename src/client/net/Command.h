// SPDX-License-Identifier: MIT
// One decoded server command: the two kind bytes and the payload packet
// (written from index 0, read index 0). Owned by the command queue until it is
// handed to the command handler on the main thread.
#pragma once

#include <cstdint>

#include "client/net/Packet.h"

namespace orv {

class Command {
 public:
  uint8_t mainKind = 0;
  uint8_t subKind = 0;
  Packet packet;

  void Clear() {
    mainKind = 0;
    subKind = 0;
    packet.Clear();
  }
};

}  // namespace orv
