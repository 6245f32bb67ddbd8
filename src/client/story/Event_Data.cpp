// SPDX-License-Identifier: MIT
#include "client/story/Event_Data.h"

#include <utility>

#include "client/net/DataReader.h"
#include "client/resources/OrvResource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace orv {

namespace {
// Loads the story files into one process-wide EventTables and marks the moment they are complete.
// Initialize finds or makes the component and has it request every file; each callback goes
// through ReadFile, which reads the bytes and then tries to build. Arrival order does not matter,
// since Build refuses until the last file is in. The tables and flags belong to the class, so they
// outlive the component.
engine::Handle<Event_Data> g_instance;
Event_Data::DataLoader g_loader;

using Reader = void (*)(const std::string&, DataReader&);
// Indexed by the EventFile number, like the names LoadEveData pairs them with; a swapped entry
// would parse one file's bytes as another's.
constexpr Reader kReaders[kEventFileCount] = {
    &Event_Data::ReadClient_k1, &Event_Data::ReadClient_k2,         &Event_Data::ReadClient_k3,
    &Event_Data::ReadClient_k4, &Event_Data::ReadClient_k5,         &Event_Data::ReadClient_k6,
    &Event_Data::ReadClient_k7, &Event_Data::ReadClient_EvtExplain, &Event_Data::ReadClient_npc,
};
}  // namespace

EventTables& Event_Data::Tables() {
  static EventTables tables;
  return tables;
}

Event_Data::~Event_Data() = default;

Event_Data* Event_Data::instance() {
  if (Event_Data* d = g_instance.get()) return d;
  for (const auto& go : engine::Engine::Get().objects()) {
    if (auto* d = go->GetComponent<Event_Data>()) {
      g_instance = d;
      return d;
    }
  }
  engine::GameObject* go = engine::GameObject::Create("Event_Data");
  engine::Engine::Get().DontDestroyOnLoad(go);
  auto* d = go->AddComponent<Event_Data>();
  g_instance = d;
  return d;
}

void Event_Data::Awake() {
  // A later component does not replace an instance already set.
  if (!g_instance.get()) g_instance = this;
}

void Event_Data::OnDestroy() {
  if (g_instance.get() == this) g_instance = nullptr;
}

void Event_Data::ResetClassStateForTests() {
  Tables() = EventTables();
  initialized = initializzing = false;
  g_loader = nullptr;
  g_instance = nullptr;
}

void Event_Data::SetDataLoader(DataLoader loader) { g_loader = std::move(loader); }

void Event_Data::Initialize() {
  if (initialized || initializzing) return;
  // Set before loading because the loader may call back at once. In this class only the test reset
  // clears it, so a file that fails is not requested again.
  initializzing = true;
  instance()->LoadEveData();
}

void Event_Data::LoadEveData() {
  // The flags are those of the tables: a file read earlier (none, in the
  // client) would count as in.
  for (int i = 0; i < kEventFileCount; ++i) {
    const std::string name = EventFileName(static_cast<EventFile>(i));
    if (g_loader) g_loader(name, kReaders[i]);
    else OrvResource::LoadData(name, kReaders[i]);
  }
}

// If Read throws, the build attempt is skipped and the exception goes on to the caller.
void Event_Data::ReadFile(EventFile file, DataReader& reader) {
  Tables().Read(file, reader);
  Initializedata();
}

void Event_Data::ReadClient_k1(const std::string&, DataReader& r) { ReadFile(EventFile::k1, r); }
void Event_Data::ReadClient_k2(const std::string&, DataReader& r) { ReadFile(EventFile::k2, r); }
void Event_Data::ReadClient_k3(const std::string&, DataReader& r) { ReadFile(EventFile::k3, r); }
void Event_Data::ReadClient_k4(const std::string&, DataReader& r) { ReadFile(EventFile::k4, r); }
void Event_Data::ReadClient_k5(const std::string&, DataReader& r) { ReadFile(EventFile::k5, r); }
void Event_Data::ReadClient_k6(const std::string&, DataReader& r) { ReadFile(EventFile::k6, r); }
void Event_Data::ReadClient_k7(const std::string&, DataReader& r) { ReadFile(EventFile::k7, r); }
void Event_Data::ReadClient_EvtExplain(const std::string&, DataReader& r) { ReadFile(EventFile::EvtExplain, r); }
void Event_Data::ReadClient_npc(const std::string&, DataReader& r) { ReadFile(EventFile::Npc, r); }

void Event_Data::Initializedata() {
  // Build answers true once, on the call that finds the last file in.
  if (Tables().Build()) initialized = true;
}

}  // namespace orv
