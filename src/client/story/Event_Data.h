// SPDX-License-Identifier: MIT
// Event_Data: the story tables for the whole run. Initialize requests the
// nine files once; each arrives through the data loader with its reader as
// the callback (OrvResource::LoadData), in any order; when the last one is in, the change points and
// the lookup table are built and `initialized` is set. The tables are never
// cleared or reloaded. The queries (class-wide) read the tables as they are,
// so before the files are in they answer false / none / 0.
//
// The readers throw on bad data (see EventTables); the data loader reports
// that ("Read Data <name> Fial !! <message>") and the file's load flag stays
// clear, so `initialized` stays false.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/story/EventTables.h"
#include "engine/core/Component.h"

namespace orv {

class DataReader;

class Event_Data final : public engine::Component {
  ORV_COMPONENT(Event_Data)

 public:
  // A reader as the data loader calls it: asset name and the reader over the
  // file's bytes. Throws on bad data.
  using DataCallback = std::function<void(const std::string& assetName, DataReader& reader)>;
  // Requests one data asset by name and calls back with its reader when it
  // is there (possibly at once, possibly never when it cannot be loaded).
  using DataLoader = std::function<void(const std::string& assetName, DataCallback callback)>;

  static constexpr int cTeleport_Door_Max = EventTables::cTeleport_Door_Max;
  static constexpr int cRAL_Col_Max = EventTables::cRAL_Col_Max;
  static constexpr int cRAL_Row_Max = EventTables::cRAL_Row_Max;

  // The component; the first one in the scene, else a new scene object
  // "Event_Data" kept across scene changes.
  static Event_Data* instance();

  static inline bool initialized = false;
  static inline bool initializzing = false;

  // Where the files come from: OrvResource::LoadData unless another loader
  // is set (tests, tools). An empty loader goes back to OrvResource.
  static void SetDataLoader(DataLoader loader);

  // Starts loading once.
  static void Initialize();
  void LoadEveData();

  // The readers (load callbacks): read one file, set its flag, try to complete.
  static void ReadClient_k1(const std::string& name, DataReader& reader);
  static void ReadClient_k2(const std::string& name, DataReader& reader);
  static void ReadClient_k3(const std::string& name, DataReader& reader);
  static void ReadClient_k4(const std::string& name, DataReader& reader);
  static void ReadClient_k5(const std::string& name, DataReader& reader);
  static void ReadClient_k6(const std::string& name, DataReader& reader);
  static void ReadClient_k7(const std::string& name, DataReader& reader);
  static void ReadClient_EvtExplain(const std::string& name, DataReader& reader);
  static void ReadClient_npc(const std::string& name, DataReader& reader);
  // Builds the derived tables once all nine files are in.
  static void Initializedata();

  // The tables (read-only for everyone but the readers).
  static const EventTables& tables() { return Tables(); }
  // The load flag of one file.
  static bool bDataLoad(EventFile file) { return Tables().IsLoaded(file); }

  // Back to a fresh process's state (the tests' reset).
  static void ResetClassStateForTests();

  ~Event_Data() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  static EventTables& Tables();
  static void ReadFile(EventFile file, DataReader& reader);
};

}  // namespace orv
