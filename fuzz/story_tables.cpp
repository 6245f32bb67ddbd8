// SPDX-License-Identifier: MIT
// The story table readers over arbitrary bytes: the input is read as each of
// the nine files in turn, then the derived tables are built and queried.
// A reader raising on bad data is expected; a crash or a sanitizer report is
// a fault.
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "client/net/DataReader.h"
#include "client/story/EventTables.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orv::engine::Log::SetConsole(false), true);
  (void)quiet;
  auto t = std::make_unique<orv::EventTables>();
  for (int i = 0; i < orv::kEventFileCount; ++i) {
    orv::DataReader r(data, size);
    try {
      t->Read(static_cast<orv::EventFile>(i), r);
    } catch (const std::exception&) {
      // Bad data: the table stays empty; mark it read with a count of -1 (no records) so
      // the derived tables are still built from the others.
      const uint8_t none[4] = {0xff, 0xff, 0xff, 0xff};
      orv::DataReader empty(none, 4);
      t->Read(static_cast<orv::EventFile>(i), empty);
    }
  }
  t->Build();
  for (int32_t i = -2; i < 40; ++i) {
    t->GetNpcData(i);
    t->GetEventData(i);
    t->GetTouchData(i);
    t->GetChangePointSceneByEventID(i);
    t->GetNpcAutoTalkLineMax(i);
    t->GetNpcAutoTalkStr(i, i);
    t->GetNpcAutoTalkStr(i, 1);
    t->GetRAL(i % 22, i * 700);
  }
  return 0;
}
