// SPDX-License-Identifier: MIT
#include "client/media/OrvParticle.h"

#include <algorithm>
#include <cstdio>

#include "client/core/ProjectSetting.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/SpriteRenderer.h"

namespace orv {

using engine::GameObject;
using engine::Transform;

// Plays particle effects by numeric id, each as an OrvParticle component on an instance of a
// cached template. The short Play overloads fill in defaults and call the full Play, which reaches
// LoadCallback directly for a cached template or through the asset loader otherwise. LoadCallback
// creates, places and registers the instance, sets the lifetime of one-shot effects and may trim
// the cache. Update then moves effects that have a path. Stop and OnDestroy both take entries out
// of particleTable, whose raw pointers must refer to live components only.
std::map<uint16_t, std::shared_ptr<engine::ObjectTemplate>> OrvParticle::particleCache;
// Time of the last play by id, with the same keys as particleCache; the two are filled and erased
// together.
std::map<uint16_t, float> OrvParticle::particleCacheTime;
// Templates dropped since the last asset unload; ReleaseParticleCache unloads once this passes 20.
int32_t OrvParticle::unloadedParticleCache = 0;
std::map<uint16_t, std::vector<OrvParticle*>> OrvParticle::particleTable;
// Frame of the last cache trim, which limits trimming after a play to once per frame.
int32_t OrvParticle::LastCleanFrame = 0;
bool OrvParticle::enableParticle = true;
engine::Handle<GameObject> OrvParticle::m_ParticleRoot;

namespace {
// A layer belongs to a single object, so every descendant has to be set as well.
void SetLayerRecursively(Transform* t, int layer) {
  t->gameObject()->setLayer(layer);
  for (Transform* c : t->children()) SetLayerRecursively(c, layer);
}
lua::Value Vec(const glm::vec3& v) { return lua::Value(v); }
}  // namespace

std::string OrvParticle::AssetName(uint16_t id) {
  char buf[20];
  // Id 12 gives "Particle_00012". Nine letters and signs, five digits and the terminator make 15
  // bytes, within the buffer.
  std::snprintf(buf, sizeof buf, "Particle_%05u", static_cast<unsigned>(id));
  return buf;
}

std::string OrvParticle::BundleName(uint16_t id) {
  std::string s = "Particle/" + AssetName(id);
  // Lowercases the whole path, so id 12 becomes "particle/particle_00012".
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

GameObject* OrvParticle::particleRoot() {
  // Made on first use, and again if the earlier root has been destroyed.
  if (auto* r = m_ParticleRoot.get()) return r;
  auto* go = GameObject::Create("OrvParticle");
  engine::Engine::Get().DontDestroyOnLoad(go);
  m_ParticleRoot = go;
  return go;
}

// The path travels in the argument array as a flat list of vectors after
// the fixed arguments (Value holds no arrays of its own).
void OrvParticle::Play(uint16_t id, bool loop, Transform* parent, glm::vec3 position, glm::vec3 scale,
                       glm::quat rotation, int layer, std::vector<glm::vec3> path, bool force) {
  // Tested before any loading, so a refused effect costs nothing; force passes the switch.
  if (!enableParticle && !force) return;
  // LoadCallback reads these by position: 0 id, 1 loop, 2 parent, 3 position, 4 scale, 5 rotation,
  // 6 layer. Path points follow from index 7, so a new fixed argument would shift them.
  lua::Args args{lua::Value(static_cast<int>(id)),
                 lua::Value(loop),
                 parent ? lua::Value(static_cast<engine::Object*>(parent)) : lua::Value(),
                 Vec(position),
                 Vec(scale),
                 lua::Value(rotation),
                 lua::Value(layer)};
  for (const glm::vec3& p : path) args.push_back(Vec(p));
  auto it = particleCache.find(id);
  if (it != particleCache.end()) {
    LoadCallback(AssetName(id), it->second, args);
    return;
  }
  OrvResource::LoadResByAB(AssetName(id), "", BundleName(id), OrvResourceLoadCallback(&OrvParticle::LoadCallback),
                           std::move(args));
}

void OrvParticle::PlayLoop(uint16_t id, Transform* parent) {
  // The quaternion is given w first, so (1, 0, 0, 0) means no rotation. Layer -1 with a parent
  // takes the parent's layer.
  Play(id, true, parent, glm::vec3(0), glm::vec3(1), glm::quat(1, 0, 0, 0), -1, {}, false);
}
void OrvParticle::PlayLoop(uint16_t id, Transform* parent, glm::vec3 position, glm::quat rotation) {
  Play(id, true, parent, position, glm::vec3(1), rotation, -1, {}, false);
}
void OrvParticle::PlayLoopScaled(uint16_t id, Transform* parent, glm::vec3 scale) {
  Play(id, true, parent, glm::vec3(0), scale, glm::quat(1, 0, 0, 0), -1, {}, false);
}
void OrvParticle::PlayLoopLayer(uint16_t id, Transform* parent, int layer) {
  Play(id, true, parent, glm::vec3(0), glm::vec3(1), glm::quat(1, 0, 0, 0), layer, {}, false);
}
void OrvParticle::Play(uint16_t id, Transform* parent, bool force) {
  Play(id, false, parent, glm::vec3(0), glm::vec3(1), glm::quat(1, 0, 0, 0), -1, {}, force);
}
void OrvParticle::PlayAt(uint16_t id, Transform* parent, glm::vec3 position) {
  Play(id, false, parent, position, glm::vec3(1), glm::quat(1, 0, 0, 0), -1, {}, false);
}
void OrvParticle::PlayLayer(uint16_t id, Transform* parent, int layer) {
  Play(id, false, parent, glm::vec3(0), glm::vec3(1), glm::quat(1, 0, 0, 0), layer, {}, false);
}
void OrvParticle::Play(uint16_t id, glm::vec3 position, glm::quat rotation) {
  Play(id, false, nullptr, position, glm::vec3(1), rotation, -1, {}, false);
}
void OrvParticle::PlayTween(uint16_t id, Transform* parent, glm::vec3 position, std::vector<glm::vec3> path) {
  Play(id, false, parent, position, glm::vec3(1), glm::quat(1, 0, 0, 0), -1, std::move(path), false);
}

void OrvParticle::LoadCallback(const std::string& assetName, const std::shared_ptr<engine::Object>& asset,
                               const lua::Args& a) {
  auto tmpl = std::dynamic_pointer_cast<engine::ObjectTemplate>(asset);
  // Seven is the number of fixed arguments; a shorter list or an asset that is not a template
  // creates nothing.
  if (!tmpl || a.size() < 7) return;
  const auto id = static_cast<uint16_t>(a[0].asInt());
  const bool loop = a[1].asBool();
  Transform* parent = a[2].asObject<Transform>();
  const int layer = static_cast<int>(a[6].asInt());
  std::vector<glm::vec3> path;
  for (size_t i = 7; i < a.size(); ++i) path.push_back(a[i].asVector3());

  particleCache[id] = tmpl;
  // Written on every play, cached or not, so it marks the last use and not the load. An effect
  // just played therefore has an age near zero and survives the trim below.
  particleCacheTime[id] = static_cast<float>(engine::Time::realtimeSinceStartup());

  GameObject* go = tmpl->Instantiate();
  if (!go) return;
  auto* fx = go->AddComponent<OrvParticle>();
  fx->particleId = id;
  // Registered at once, so that Stop can find the effect from here on.
  particleTable[id].push_back(fx);
  go->setName(assetName);

  const int target = layer == -1 && parent ? parent->gameObject()->layer() : ProjectSetting::Layer_Role;
  SetLayerRecursively(go->transform(), target);

  // Parented before the local values are set, so position, scale and rotation are relative to the
  // parent.
  go->transform()->SetParent(parent ? parent : particleRoot()->transform(), false);
  go->transform()->setLocalPosition(a[3].asVector3());
  go->transform()->setLocalScale(a[4].asVector3());
  go->transform()->setLocalRotation(a[5].asQuaternion());

  if (!loop) {
    // A one-shot lives as long as its slowest particle system: delays and durations of 0.5 + 2 and
    // 0 + 3 give 3 seconds. Looping effects get no timer and stay until they are stopped or their
    // object is destroyed.
    float life = 0;
    for (auto* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true))
      life = std::max(life, ps->startDelay + ps->duration);
    engine::Engine::Get().Destroy(go, life);
    if (!path.empty()) {
      // The start position becomes the first point, so even a path of one point has the two that
      // Update requires. The movement takes the whole lifetime.
      fx->path_.push_back(a[3].asVector3());
      fx->path_.insert(fx->path_.end(), path.begin(), path.end());
      fx->pathDuration_ = life;
    }
  }

  // Runs only above 30 templates.
  if (particleCache.size() > 30 && LastCleanFrame != engine::Time::frameCount()) ReleaseParticleCache();
}

void OrvParticle::Update() {
  // Effects without a path leave here; the duration test also prevents a division by zero below.
  if (path_.size() < 2 || pathDuration_ <= 0) return;
  // Linear easing over the whole path, each segment by its share of the length.
  pathTime_ = std::min(pathDuration_, pathTime_ + static_cast<float>(engine::Time::deltaTime()));
  float total = 0;
  for (size_t i = 1; i < path_.size(); ++i) total += glm::length(path_[i] - path_[i - 1]);
  // Distance to cover by now. With segments of 3 and 1 and a duration of 2 seconds, 1.75 seconds
  // give 4 * 0.875 = 3.5: the first segment uses up 3, and the effect stands halfway along the
  // second.
  float want = total * (pathTime_ / pathDuration_);
  // Stays at the last point if rounding leaves the distance slightly beyond the final segment.
  glm::vec3 at = path_.back();
  for (size_t i = 1; i < path_.size(); ++i) {
    const float seg = glm::length(path_[i] - path_[i - 1]);
    if (want <= seg) {
      // Two equal points make a segment of length zero, which must not be divided by.
      at = seg > 0 ? path_[i - 1] + (path_[i] - path_[i - 1]) * (want / seg) : path_[i];
      break;
    }
    want -= seg;
  }
  transform()->setLocalPosition(at);
}

void OrvParticle::Stop() {
  // Stop(id) empties the lists but keeps the map entries, so this loop's iterator stays valid.
  for (auto& [id, list] : particleTable) Stop(id);
}

void OrvParticle::Stop(uint16_t id) {
  auto it = particleTable.find(id);
  if (it == particleTable.end()) return;
  auto& list = it->second;
  while (!list.empty()) {
    OrvParticle* p = list.back();
    // Taken off the list before Destroy, since the object's OnDestroy searches the same list and
    // then finds nothing left to erase.
    list.pop_back();
    engine::Engine::Get().Destroy(p->gameObject());
  }
}

void OrvParticle::Stop(uint16_t id, Transform* parent) {
  if (!parent) return Stop(id);
  auto it = particleTable.find(id);
  if (it == particleTable.end()) return;
  auto& list = it->second;
  // Goes backwards, so erasing an entry shifts only those already visited.
  for (size_t i = list.size(); i-- > 0;) {
    OrvParticle* p = list[i];
    // Only direct children of the given parent match, not effects deeper below it.
    if (p->transform()->parent() != parent) continue;
    list.erase(list.begin() + static_cast<long>(i));
    engine::Engine::Get().Destroy(p->gameObject());
  }
}

void OrvParticle::SwitchParticle(bool enable) {
  enableParticle = enable;
  // Also ends effects that were started with force.
  if (!enable) Stop();
}

// The fuller the cache, the shorter an unused template may stay. One idle for 12 seconds is kept
// at a total of 40, where the limit is 20, but released at 60, where it is 10.
bool OrvParticle::DetermineReleaseParticle(int total, float lastUse) {
  float limit;
  if (total < 30) return false;
  if (total <= 50) limit = 20;
  else if (total <= 80) limit = 10;
  else if (total <= 100) limit = 5;
  else limit = 1;
  return static_cast<float>(engine::Time::realtimeSinceStartup()) - lastUse > limit;
}

void OrvParticle::ReleaseParticleCache() {
  LastCleanFrame = engine::Time::frameCount();
  // Taken once, so every template is judged by the same limit however many are dropped.
  const int total = static_cast<int>(particleCache.size());
  // Ids are collected first because erasing from particleCacheTime inside its own loop would
  // invalidate the iterator.
  std::vector<uint16_t> release;
  for (const auto& [id, t] : particleCacheTime)
    if (DetermineReleaseParticle(total, t)) release.push_back(id);
  for (uint16_t id : release) {
    particleCache.erase(id);
    particleCacheTime.erase(id);
  }
  unloadedParticleCache += static_cast<int32_t>(release.size());
  // Unloading is put off until enough has gathered: releases of 12 and then 9 make 21 and trigger
  // it.
  if (unloadedParticleCache > 20) {
    engine::Resources::UnloadUnusedAssets();
    unloadedParticleCache = 0;
  }
}

// Drops templates regardless of age; effects already playing stay in particleTable and run on.
void OrvParticle::ReleaseAllCache() {
  particleCache.clear();
  particleCacheTime.clear();
  engine::Resources::UnloadUnusedAssets();
  unloadedParticleCache = 0;
}

void OrvParticle::OnDestroy() {
  // Material copies made for this effect go with it.
  auto drop = [](const std::shared_ptr<engine::Material>& m) {
    // The name mark tells a private copy from a shared material, which other objects may still be
    // using and which must be left alone.
    if (m && m->name().find("(Instance)") != std::string::npos) engine::Engine::Get().Destroy(m.get());
  };
  for (auto* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) drop(ps->material());
  for (auto* sr : gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true)) drop(sr->material());
  for (auto* lr : gameObject()->GetComponentsInChildren<engine::LineRenderer>(true)) drop(lr->material());
  auto it = particleTable.find(particleId);
  // Needed for effects that end by their timer or with their parent; after Stop the entry is
  // already gone and nothing is erased.
  if (it != particleTable.end()) std::erase(it->second, this);
}

// Only clears the bookkeeping; objects still in the scene are not destroyed here.
void OrvParticle::ResetClassStateForTests() {
  particleCache.clear();
  particleCacheTime.clear();
  unloadedParticleCache = 0;
  particleTable.clear();
  LastCleanFrame = 0;
  enableParticle = true;
  m_ParticleRoot = nullptr;
}

ORV_TYPE(OrvParticle, engine::Component) {
  type.Field("particleId", &OrvParticle::particleId).Doc("The effect's id.");
}

}  // namespace orv
