// SPDX-License-Identifier: MIT
// The story tables as readable JSON, for the content tool: one array of
// records per file, each record an object with the field names of the
// records (EventRecords.h). Build writes a file's bytes from such an array
// (the count follows from the slot rules: records - 1 for "Client_k3" and
// "Client_k4", records + 1 for "Client_Npc", records for the others); Dump
// reads a file the way the client does and gives the array back.
//
// Fixed texts are padded with NUL bytes when built; the dump leaves trailing
// NULs out, so a built file dumps back to its source.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "client/story/EventTables.h"

namespace orv {

class EventTableJson {
 public:
  // Fields left out are 0 or the empty text. Throws std::runtime_error naming
  // the record and field for an unknown field, a value of the wrong kind or
  // out of range, or a text too long for its field.
  static std::vector<uint8_t> Build(EventFile file, const nlohmann::json& records);
  // Throws like EventTables::Read for bad data.
  static nlohmann::json Dump(EventFile file, const std::vector<uint8_t>& bytes);
};

}  // namespace orv
