// SPDX-License-Identifier: MIT
// Particle effects by numeric id.
//
// The effect with id 12 is the object template "Particle_00012" in the bundle
// "particle/particle_00012". A template is loaded once, kept in the template
// cache with the real time of its last use, and instantiated for every play
// under the caller's parent (or the class's root object "OrvParticle").
// A one-shot effect destroys itself once its longest particle system has
// run (start delay + duration, inactive systems included) and may travel
// along a path meanwhile; a looping effect runs until a Stop form, or its
// parent, ends it.
//
// The cache releases templates idle longer than a limit that shrinks as the
// cache grows (DetermineReleaseParticle); the check runs at most once a
// frame, when a play leaves more than 30 templates cached. Effects alive are
// never touched by it; a sweep of unused assets follows every 21 released
// templates.
//
// OrvParticle is both the component on the root of every live effect and
// the class-wide service. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "luabind/Value.h"

namespace orv {

class OrvParticle final : public engine::Component {
  ORV_COMPONENT(OrvParticle)

 public:
  uint16_t particleId = 0;

  static std::map<uint16_t, std::shared_ptr<engine::ObjectTemplate>> particleCache;
  static std::map<uint16_t, float> particleCacheTime;
  static int32_t unloadedParticleCache;
  static std::map<uint16_t, std::vector<OrvParticle*>> particleTable;
  static int32_t LastCleanFrame;
  static bool enableParticle;
  static engine::GameObject* particleRoot();

  // "Particle_00012" for 12; the bundle is "particle/particle_00012".
  static std::string AssetName(uint16_t particleId);
  static std::string BundleName(uint16_t particleId);

  // The full play; the short forms below fill in the rest.
  // [in] layer: -1 takes the parent's layer (the Role layer without a parent);
  //      any other value gives the Role layer.
  // [in] path: points the one-shot effect's local position moves through.
  static void Play(uint16_t particleId, bool loop, engine::Transform* parent, glm::vec3 position, glm::vec3 scale,
                   glm::quat rotation, int layer, std::vector<glm::vec3> path, bool force);
  static void PlayLoop(uint16_t id, engine::Transform* parent = nullptr);
  static void PlayLoop(uint16_t id, engine::Transform* parent, glm::vec3 position, glm::quat rotation);
  static void PlayLoopScaled(uint16_t id, engine::Transform* parent, glm::vec3 scale);
  static void PlayLoopLayer(uint16_t id, engine::Transform* parent, int layer);
  static void Play(uint16_t id, engine::Transform* parent = nullptr, bool force = false);
  static void PlayAt(uint16_t id, engine::Transform* parent, glm::vec3 position);
  static void PlayLayer(uint16_t id, engine::Transform* parent, int layer);
  static void Play(uint16_t id, glm::vec3 position, glm::quat rotation);
  static void PlayTween(uint16_t id, engine::Transform* parent, glm::vec3 position, std::vector<glm::vec3> path);

  // args: (id, loop, parent, position, scale, rotation, layer, path).
  static void LoadCallback(const std::string& assetName, const std::shared_ptr<engine::Object>& asset,
                           const lua::Args& args);

  static void Stop();
  static void Stop(uint16_t particleId);
  static void Stop(uint16_t particleId, engine::Transform* parent);
  static void SwitchParticle(bool enable);

  static void ReleaseParticleCache();
  // Whether a template last used at `particleTimestamp` (real seconds) goes,
  // with `totalParticle` templates cached.
  static bool DetermineReleaseParticle(int totalParticle, float particleTimestamp);
  static void ReleaseAllCache();

  static void ResetClassStateForTests();

  void Update() override;
  void OnDestroy() override;

 private:
  static engine::Handle<engine::GameObject> m_ParticleRoot;
  // Travel along a path (one-shot effects with a path).
  std::vector<glm::vec3> path_;
  float pathTime_ = 0, pathDuration_ = 0;
};

}  // namespace orv
