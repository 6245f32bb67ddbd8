// SPDX-License-Identifier: MIT
// MapManager: the component's life, the map load with its completion check,
// and the periodic work on wall-clock deadlines.
#include "client/map/MapManager.h"
#include "client/map/MapRoleLink.h"
#include "client/map/MapWallPaper.h"
#include "client/map/Map_Element.h"
#include "client/map/Map_Event_Door.h"
#include "client/map/RoomManager.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"

namespace orv {

namespace {
using engine::Log;
// Holds the manager's single instance, builds its parts, loads maps and runs the periodic work.
// InitializeObj must run before FixedUpdate does anything; LoadMap then starts the wallpaper,
// elements, door and block data, and CheckLoadOver polls until they are ready and fires the script
// callback. While a load is pending, MapManager_Update stops at that check, so moves, view and
// elements wait for it. Each periodic job keeps its own next deadline, and PrepareReload takes the
// parts down so that initialization can run again.
engine::Handle<MapManager> g_instance;

// Converts to the clock's own tick so the result can be added to a TimePoint; a fraction finer
// than one tick is cut off.
std::chrono::system_clock::duration Ms(double ms) {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double, std::milli>(ms));
}
}  // namespace

MapManager::TimePoint MapManager::Now() { return engine::Time::clock().WallClock(); }

// Creates the manager on first use, so callers need no null test. HasInstance and PrepareReload
// read the handle directly and create nothing.
MapManager* MapManager::instance() {
  if (MapManager* m = g_instance.get()) return m;
  engine::GameObject* go = engine::GameObject::Create("MapManager");
  engine::Engine::Get().DontDestroyOnLoad(go);
  auto* m = go->AddComponent<MapManager>();
  g_instance = m;
  return m;
}

bool MapManager::HasInstance() { return g_instance.get() != nullptr; }

void MapManager::Awake() {
  Log::Info("MapManager  Awake");
  g_instance = this;
  m_MainCamera = engine::Camera::main();
  // Only a root object is marked here; under a parent, its lifetime is left to that parent.
  if (gameObject()->transform()->parent() == nullptr) engine::Engine::Get().DontDestroyOnLoad(gameObject());
}

void MapManager::OnDestroy() {
  // Another manager may have taken over the handle in its own Awake, and destroying this one must
  // not clear that.
  if (g_instance.get() == this) g_instance = nullptr;
}

void MapManager::Initialize() { instance()->InitializeObj(); }

void MapManager::InitializeObj() {
  // Both flags block a second run, which would add every component twice. Only PrepareReload
  // clears them in this code.
  if (initialized || initializzing) return;
  initializzing = true;
  // Fills in the view sizes and draw rectangle before the parts are created, provided a camera
  // exists.
  ResetDrawPort();
  auto* wall = gameObject()->AddComponent<MapWallPaper>();
  m_WallPaper = wall;
  wall->Initialize(cView_Pice_Size);
  auto* ele = gameObject()->AddComponent<Map_Element>();
  m_MapElement = ele;
  ele->Initialize();
  engine::GameObject* doorObj = engine::GameObject::Create("Map_Event_Door");
  doorObj->setLayer(gameObject()->layer());
  doorObj->transform()->SetParent(transform(), false);
  auto* door = doorObj->AddComponent<Map_Event_Door>();
  m_MapEventDoor = door;
  door->Initialize();
  auto* room = gameObject()->AddComponent<RoomManager>();
  room->ObstacleSideLength = cInt_Block_Width;
  RoomManagerInstance = room;
  // The role manager may have no role 0 yet; then the main role and the camera focus stay as they
  // were.
  if (MapRoleLink::Get().MainRole) {
    if (engine::Component* role = MapRoleLink::Get().MainRole()) {
      m_Role_3d_base = role;
      if (MapRoleLink::Get().SetMainRole) MapRoleLink::Get().SetMainRole(role, true);
      m_CameraFocusRole = role;
    }
  }
  // The callback holds a handle and tests it, because the marker asset may arrive after this
  // manager is gone.
  engine::Handle<MapManager> self(this);
  OrvResource::LoadResByAB(cRes_Map_Info, cRes_LockName_always, RMSGlobal::GetMapABDir(cRes_Map_Data),
                           [](const std::string& name, const std::shared_ptr<engine::Object>& asset, const lua::Args&) {
                             try {
                               OnMapList(name, asset);
                             } catch (const std::exception& e) {
                               Log::Exception(e);  // the lines before the bad one stay
                             }
                           });
  OrvResource::LoadRes("TargetPositionFlag", "",
                       [self](const std::string&, const std::shared_ptr<engine::Object>& asset, const lua::Args&) {
                         if (self) self->LoadTargetPositionFlag(asset);
                       });
  // Means the parts exist and the requests are issued; nothing here waits for the map list or the
  // marker to arrive.
  initialized = true;
}

void MapManager::PrepareReload() {
  initialized = false;
  initializzing = false;
  // Reads the handle rather than instance(), which would create a manager just to tear it down.
  MapManager* m = g_instance.get();
  if (!m) return;
  m_MapData.clear();
  auto& engine = engine::Engine::Get();
  if (m->m_WallPaper) engine.Destroy(m->m_WallPaper.get());
  if (m->m_MapElement) engine.Destroy(m->m_MapElement.get());
  // The door has an object of its own, so that whole object goes. The wallpaper, elements and room
  // are components on the manager's object, which must survive.
  if (m->m_MapEventDoor) engine.Destroy(m->m_MapEventDoor->gameObject());
  if (m->RoomManagerInstance) engine.Destroy(m->RoomManagerInstance.get());
  if (m->TargetPositionFlag) engine.Destroy(m->TargetPositionFlag.get());
  m->m_WallPaper = nullptr;
  m->m_MapElement = nullptr;
  m->m_MapEventDoor = nullptr;
  m->RoomManagerInstance = nullptr;
  m->TargetPositionFlag = nullptr;
  // Dropping the callback and the pending load keeps CheckLoadOver from reporting a load whose
  // parts are destroyed.
  m->m_LoadMapCallback = {};
  m->bLoadMap = false;
}

// ---------------------------------------------------------------- loading

void MapManager::LuaLoadMap(const std::string& aMapId, int32_t aDoorMapId, lua::Callback aCallback, bool bLoadFirst) {
  MapManager* m = instance();
  // Stored before LoadMap starts, since CheckLoadOver takes it from this member when the load
  // completes.
  m->m_LoadMapCallback = std::move(aCallback);
  m->LoadMap(aMapId, aDoorMapId, bLoadFirst);
}

void MapManager::LoadMap(const std::string& aMapId, int32_t aDoorMapId, bool bLoadFirst) {
  auto it = m_MapData.find(aMapId);
  // An unknown id returns before the current map, camera or load state is touched.
  if (it == m_MapData.end()) {
    Log::Error("ReadElementData m_MapData Error, MapId: " + aMapId);
    return;
  }
  m_nowMap = it->second;
  bLoadMap = true;
  MapID = it->second.MapId;
  glm::vec3 rolePos(0);
  if (m_Role_3d_base) rolePos = m_Role_3d_base->transform()->position();
  // The new map's size must already be in m_nowMap, because the clamp reads it. Forced, since the
  // role may stand at the same position as before while the map around it has changed.
  CaluCarmaraPos(rolePos, true);
  UpdateView();
  LoadBlockRes(MapID);
  // Cleared before the request, so a callback that runs at once is not overwritten.
  bLoadWallPaper = false;
  engine::Handle<MapManager> self(this);
  if (m_WallPaper)
    m_WallPaper->LoadMapWallPaper(m_nowMap, [self] {
      if (self) self->LoadMapCallBack();
    });
  if (m_MapElement) m_MapElement->LoadElemet(MapID, bLoadFirst);
  if (m_MapEventDoor) m_MapEventDoor->LoadMapDoor(aDoorMapId);
  OrvResource::UnLoadRes();
}

void MapManager::LoadMapCallBack() {
  ReSetCameraOrthographicSize();
  bLoadWallPaper = true;
}

// Returns true when no load is pending or one has just finished. At most one real check is made
// per cCheck_Over_Time; calls in between return false.
bool MapManager::CheckLoadOver() {
  if (!bLoadMap) return true;
  const TimePoint now = Now();
  if (!(now > m_CheckOver_Time)) return false;
  m_CheckOver_Time = now + Ms(cCheck_Over_Time);
  if (m_MapElement && m_MapElement->bloading()) {
    // The normal element update is held back during a load, so loading elements are driven from
    // here.
    m_MapElement->UpdateMapEle();
    return false;
  }
  if (bLoadWallPaper && bIsNavmeshReady) {
    // The callback may start the next load: clear it first.
    lua::Callback cb = std::move(m_LoadMapCallback);
    m_LoadMapCallback = {};
    bLoadMap = false;
    if (cb) cb.Invoke();
    return true;
  }
  return false;
}

void MapManager::MapManager_Update(bool bForce) {
  if (!CheckLoadOver()) return;
  // Also entered when display is off but lines remain, so that ShowBlockLine can remove them.
  if (m_bShow_Block || m_BlockLines) ShowBlockLine();
  const TimePoint now = Now();
  if (now > m_Role_Move_Time || bForce) {
    m_Role_Move_Time = now + Ms(cDble_Role_Move_Time);
    if (MapRoleLink::Get().Role_Manager_Moving_Update) MapRoleLink::Get().Role_Manager_Moving_Update();
    // Follows the role movement so the camera uses this tick's positions, and precedes the element
    // update below.
    UpdateView();
  }
  // Unforced calls leave this job to Update. Both share m_NextTime, so a forced run also pushes
  // back the next one there.
  if (bForce && now > m_NextTime) {
    m_NextTime = now + Ms(cDble_Interval_Time);
    if (MapRoleLink::Get().Role_Manager_Update) MapRoleLink::Get().Role_Manager_Update(true);
  }
  if (now > m_Ele_Time || bForce) {
    m_Ele_Time = now + Ms(cDble_Ele_Time);
    if (m_MapElement) m_MapElement->UpdateMapEle();
    if (m_MapEventDoor) m_MapEventDoor->UpdateDoor();
  }
}

void MapManager::Start() { SetBuildSettings(); }

void MapManager::Update() {
  const TimePoint now = Now();
  if (now > m_NextTime) {
    m_NextTime = now + Ms(cDble_Interval_Time);
    if (MapRoleLink::Get().Role_Manager_Update) MapRoleLink::Get().Role_Manager_Update(false);
  }
}

void MapManager::FixedUpdate() {
  if (initialized) MapManager_Update(false);
}

void MapManager::OnApplicationFocus(bool focused) {
  // A release outside the window may never arrive, so losing focus during a press plays the
  // release through the room and the scripts.
  if (!focused && m_IsMouseDown) {
    m_IsMouseDown = false;
    DoMouseUp();
  }
}

}  // namespace orv
