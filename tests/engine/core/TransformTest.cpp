// SPDX-License-Identifier: MIT
// Cached world values: reads after changes anywhere up the chain, and
// hasChanged for the readers that consume it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {

class TransformTest : public orv::test::EngineTest {
 protected:
  // A chain root -> ... -> leaf of n objects, each offset, turned and scaled.
  std::vector<Transform*> Chain(int n) {
    std::vector<Transform*> out;
    for (int i = 0; i < n; ++i) {
      Transform* t = GameObject::Create("t" + std::to_string(i))->transform();
      if (!out.empty()) t->SetParent(out.back(), false);
      t->setLocalPosition({1.0f, 0.5f * i, 0.0f});
      t->setLocalRotation(glm::angleAxis(glm::radians(10.0f * i), glm::vec3(0, 0, 1)));
      t->setLocalScale({1.0f + 0.1f * i, 1.0f, 1.0f});
      out.push_back(t);
    }
    return out;
  }
  // The world matrix worked out from the local values, without any cache.
  static glm::mat4 Uncached(const Transform* t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                  glm::scale(glm::mat4(1.0f), t->localScale());
    return t->parent() ? Uncached(t->parent()) * m : m;
  }
  static void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
  static void ExpectWorldIsCurrent(const std::vector<Transform*>& chain) {
    for (Transform* t : chain) ExpectNear(t->position(), glm::vec3(Uncached(t)[3]));
  }
};

TEST_F(TransformTest, WorldValuesFollowChangesAnywhereUpTheChain) {
  auto chain = Chain(9);
  ExpectWorldIsCurrent(chain);
  // Each kind of change, at the root, in the middle and at the leaf; the
  // reads in between leave clean caches that each change must reach.
  chain[0]->setLocalPosition({5, 0, 0});
  ExpectWorldIsCurrent(chain);
  chain[4]->setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  ExpectWorldIsCurrent(chain);
  chain[2]->setLocalScale({2, 2, 2});
  chain[2]->setLocalScale({3, 3, 3});  // a second change while already dirty
  ExpectWorldIsCurrent(chain);
  chain[8]->setPosition({1, 1, 1});
  ExpectNear(chain[8]->position(), {1, 1, 1});
  ExpectWorldIsCurrent(chain);
  // Re-parenting the middle of the chain under another root, keeping the
  // world position, then not keeping it.
  Transform* other = GameObject::Create("other")->transform();
  other->setLocalPosition({-3, 0, 0});
  const glm::vec3 before = chain[5]->position();
  chain[5]->SetParent(other, true);
  ExpectNear(chain[5]->position(), before);
  other->setLocalPosition({0, 7, 0});
  ExpectWorldIsCurrent(chain);
  chain[5]->SetParent(nullptr, false);
  ExpectWorldIsCurrent(chain);
  ExpectNear(chain[8]->TransformPoint({0, 0, 0}), chain[8]->position());
  ExpectNear(chain[8]->InverseTransformPoint(chain[8]->position()), {0, 0, 0});
}

TEST_F(TransformTest, HasChangedIsSetByOwnAndAncestorChangesUntilCleared) {
  auto chain = Chain(3);
  for (Transform* t : chain) t->setHasChanged(false);
  chain[2]->setHasChanged(false);
  chain[1]->setLocalPosition({0, 2, 0});
  EXPECT_FALSE(chain[0]->hasChanged());
  EXPECT_TRUE(chain[1]->hasChanged());
  EXPECT_TRUE(chain[2]->hasChanged()) << "a descendant moves with its parent";

  // A reader clears the leaf's flag without reading its position; two more
  // moves of the parent must still reach it.
  chain[2]->setHasChanged(false);
  chain[1]->setLocalPosition({0, 3, 0});
  EXPECT_TRUE(chain[2]->hasChanged());
  chain[2]->setHasChanged(false);
  chain[1]->setLocalPosition({0, 4, 0});
  EXPECT_TRUE(chain[2]->hasChanged());
  ExpectWorldIsCurrent(chain);

  for (Transform* t : chain) t->setHasChanged(false);
  (void)chain[2]->position();
  EXPECT_FALSE(chain[2]->hasChanged()) << "reading changes nothing";
}

}  // namespace
