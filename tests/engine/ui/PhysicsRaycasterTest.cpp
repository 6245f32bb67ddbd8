// SPDX-License-Identifier: MIT
// Pointer events on world objects: box colliders hit by a camera's ray, under
// the UI, delivered through event triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

class PhysicsRaycasterTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override {
    Start(800, 600);
    auto* cam = GameObject::Create("Camera");
    camera = cam->AddComponent<Camera>();
    camera->setOrthographicSize(3);  // 100 pixels a world unit
    cam->AddComponent<PhysicsRaycaster>();
    es = EventSystem::EnsureExists();
  }
  // A box at world (x, y, z), 1 x 1 (flat in z), whose trigger records its events.
  GameObject* Box(const std::string& name, glm::vec3 at) {
    auto* go = GameObject::Create(name);
    go->transform()->setPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = {1, 1, 0};
    auto* t = go->AddComponent<EventTrigger>();
    for (auto kind : {EventTriggerType::PointerDown, EventTriggerType::PointerUp, EventTriggerType::PointerClick,
                      EventTriggerType::Drag})
      t->AddEntry(kind, [this, name, kind](BaseEventData&) {
        events.push_back(name + ":" + std::to_string(static_cast<int>(kind)));
      });
    return go;
  }
  std::vector<std::string> events;
  Camera* camera = nullptr;
  EventSystem* es = nullptr;
};

TEST_F(PhysicsRaycasterTest, TheFrontBoxUnderThePointerTakesDownUpAndClick) {
  Box("back", {0, 0, 0.8f});
  Box("front", {0.3f, 0, 0.2f});
  // Screen centre (400, 300) is world (0, 0): both boxes; (365, 300) is x = -0.35: only the back one.
  auto hits = es->RaycastAll({400, 300});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name(), "front");
  es->SimulateClick({400, 300});
  es->SimulateClick({365, 300});
  es->SimulateClick({100, 100});  // nothing there
  EXPECT_EQ(events, (std::vector<std::string>{"front:2", "front:3", "front:4", "back:2", "back:3", "back:4"}));
}

TEST_F(PhysicsRaycasterTest, ADragPastTheThresholdDragsBetweenDownAndUp) {
  Box("role", {0, 0, 0.5f});
  es->SimulatePointerDown({400, 300});
  es->SimulatePointerMove({405, 300});  // within 10 pixels: no drag yet
  es->SimulatePointerMove({420, 300});
  es->SimulatePointerMove({440, 300});
  es->SimulatePointerUp({440, 300});
  // Released over the object that took the press and dragged: still a click.
  EXPECT_EQ(events, (std::vector<std::string>{"role:2", "role:5", "role:5", "role:3", "role:4"}));
}

TEST_F(PhysicsRaycasterTest, UiOverTheWorldIsHitFirstAndScaledRotatedBoxesFollowTheirTransform) {
  Box("role", {0, 0, 0.5f});
  Canvas* canvas = Canvas::Create();
  RectTransform* rt = RectTransform::Create("panel", canvas->transform());
  rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->setSizeDelta({50, 50});
  rt->gameObject()->AddComponent<Image>();
  auto hits = es->RaycastAll({400, 300});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name(), "panel");
  EXPECT_EQ(hits[1].gameObject->name(), "role");

  auto* wide = GameObject::Create("wide");
  wide->transform()->setPosition({2, 0, 0});
  wide->transform()->setLocalScale({3, 1, 1});
  wide->transform()->setLocalEulerAngles({0, 0, 90});  // now 1 wide and 3 tall
  wide->AddComponent<BoxCollider>()->size = {1, 1, 0};
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({{2, 1.4f, -5}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "wide");
  EXPECT_FLOAT_EQ(hit.distance, 5.0f);
  EXPECT_FALSE(Physics::Raycast({{2.6f, 0, -5}, {0, 0, 1}}, hit));
  wide->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({{2, 1.4f, -5}, {0, 0, 1}}, hit));
}

}  // namespace
