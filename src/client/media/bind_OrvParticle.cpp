// SPDX-License-Identifier: MIT
// OrvParticle as scripts see it: the play forms (chosen by argument count
// and types), the stop forms, the switch and the cache rules. PlayTween's
// path is an array (a table) of Vector3 points.
#include "client/media/OrvParticle.h"
#include "engine/core/Transform.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"
#include "luabind/Stack.h"

namespace {

using orv::OrvParticle;
using orv::engine::Transform;

// Exposes the particle effects to Lua by registering overloads that share a name and forward to
// the static functions of OrvParticle. A script call reaches one of the small lambdas below, which
// narrows the id with Id and, for a tween, turns the Lua table into a vector with Points before
// the C++ call is made. The registration itself keeps no state: the switch, the cache count and
// the root are read from OrvParticle each time a script asks.
std::vector<glm::vec3> Points(const orv::lua::Value& table) {
  std::vector<glm::vec3> out;
  if (table.kind() != orv::lua::Value::Kind::Table) throw std::invalid_argument("the path must be an array of Vector3");
  lua_State* L = table.ref().Push();
  // With no state to read from, nothing was pushed, so the function leaves with an empty path and
  // no pop.
  if (!L) return out;
  // The length operator's count is only reliable for an array without holes: a nil in the middle
  // may end the path early.
  const int n = static_cast<int>(lua_objlen(L, -1));
  for (int i = 1; i <= n; ++i) {
    // Index -1 is the table only because each pass leaves the stack as it found it. Lua arrays
    // start at 1, so three points are read at 1, 2 and 3.
    lua_rawgeti(L, -1, i);
    out.push_back(orv::lua::ToValue(L, -1).asVector3());
    // Without this pop the next lua_rawgeti would index the point just read instead of the table.
    lua_pop(L, 1);
  }
  // Removes the table itself, which balances the Push above.
  lua_pop(L, 1);
  return out;
}

// Keeps the low 16 bits of the script's number, so 65537 selects the same effect as 1, and -1
// becomes 65535.
uint16_t Id(int id) { return static_cast<uint16_t>(id); }

}  // namespace

// Overloads with equal argument counts are told apart by type, so a new form must differ from the
// existing ones in count or types. Mind the third argument: a Vector3 after the parent is a scale
// for PlayLoop but a position for Play, and an integer there is a layer for both. The unary plus
// turns a lambda without captures into a plain function pointer.
ORV_LUA_BINDING(OrvParticle) {
  orv::lua::Class<OrvParticle>("OrvParticle")
      .Doc("Particle effects by id, with a self-releasing template cache.")
      .Base<orv::engine::Component>()
      .Static("PlayLoop", +[](int id) { OrvParticle::PlayLoop(Id(id)); })
      .Doc("Starts a looping effect under the particle root.", {"particleId"})
      .Static("PlayLoop", +[](int id, Transform* parent) { OrvParticle::PlayLoop(Id(id), parent); })
      .Doc("Starts a looping effect under parent.", {"particleId", "parent"})
      .Static("PlayLoop", +[](int id, Transform* parent, glm::vec3 position, glm::quat rotation) {
        // Here the Vector3 is a position, unlike the three-argument form, where it is a scale; the
        // added rotation is what selects this overload.
        OrvParticle::PlayLoop(Id(id), parent, position, rotation);
      })
      .Doc("Starts a looping effect under parent at a local position and rotation.",
           {"particleId", "parent", "position", "rotation"})
      .Static("PlayLoop", +[](int id, Transform* parent, glm::vec3 scale) { OrvParticle::PlayLoopScaled(Id(id), parent, scale); })
      .Doc("Starts a looping effect under parent with a local scale.", {"particleId", "parent", "scale"})
      .Static("PlayLoop", +[](int id, Transform* parent, int layer) { OrvParticle::PlayLoopLayer(Id(id), parent, layer); })
      .Doc("Starts a looping effect under parent (layer -1: the parent's).", {"particleId", "parent", "layer"})
      .Static("Play", +[](int id) { OrvParticle::Play(Id(id)); })
      .Doc("Plays a one-shot effect under the particle root.", {"particleId"})
      .Static("Play", +[](int id, Transform* parent) { OrvParticle::Play(Id(id), parent); })
      .Doc("Plays a one-shot effect under parent.", {"particleId", "parent"})
      .Static("Play", +[](int id, Transform* parent, bool force) { OrvParticle::Play(Id(id), parent, force); })
      .Doc("Plays a one-shot effect under parent; force plays it while effects are switched off.",
           {"particleId", "parent", "force"})
      .Static("Play", +[](int id, Transform* parent, glm::vec3 position) { OrvParticle::PlayAt(Id(id), parent, position); })
      .Doc("Plays a one-shot effect under parent at a local position.", {"particleId", "parent", "position"})
      .Static("Play", +[](int id, Transform* parent, int layer) { OrvParticle::PlayLayer(Id(id), parent, layer); })
      .Doc("Plays a one-shot effect under parent (layer -1: the parent's).", {"particleId", "parent", "layer"})
      .Static("Play", +[](int id, glm::vec3 position, glm::quat rotation) { OrvParticle::Play(Id(id), position, rotation); })
      .Doc("Plays a one-shot effect under the particle root at a position and rotation.",
           {"particleId", "position", "rotation"})
      .Static("PlayTween", +[](int id, Transform* parent, glm::vec3 position, orv::lua::Value path) {
        // The path is converted before PlayTween is entered, so a path that is not a table throws
        // and no effect is started. An empty table is passed on as an empty vector.
        OrvParticle::PlayTween(Id(id), parent, position, Points(path));
      })
      .Doc("Plays a one-shot effect that moves from position through the path's points over its lifetime.",
           {"particleId", "parent", "position", "path"})
      .Static("Stop", +[] { OrvParticle::Stop(); })
      .Doc("Destroys every live effect.")
      .Static("Stop", +[](int id) { OrvParticle::Stop(Id(id)); })
      .Doc("Destroys every live effect of this id.", {"particleId"})
      .Static("Stop", +[](int id, Transform* parent) { OrvParticle::Stop(Id(id), parent); })
      .Doc("Destroys the live effects of this id under parent (all of them when parent is nil).",
           {"particleId", "parent"})
      .Static("SwitchParticle", &OrvParticle::SwitchParticle)
      .Doc("Effects on or off; off stops every live effect.", {"enable"})
      .Static("ReleaseParticleCache", &OrvParticle::ReleaseParticleCache)
      .Doc("Releases the templates idle longer than the cache's limit.")
      .Static("DetermineReleaseParticle", +[](int total, float ts) { return OrvParticle::DetermineReleaseParticle(total, ts); })
      .Doc("Whether a template last used at this real time goes, with this many cached.",
           {"totalParticle", "particleTimestamp"})
      .Static("ReleaseAllCache", &OrvParticle::ReleaseAllCache)
      .Doc("Forgets every template and sweeps unused assets.")
      .StaticProperty("enableParticle", +[] { return OrvParticle::enableParticle; })
      .Doc("Effects on.")
      .StaticProperty("cacheCount", +[] { return static_cast<int>(OrvParticle::particleCache.size()); })
      .Doc("Templates cached now.")
      .StaticProperty("particleRoot", +[] { return OrvParticle::particleRoot(); })
      .Doc("Parent of effects started without one.")
      .Property("particleId", &OrvParticle::particleId)
      .Doc("The effect's id.");
}
