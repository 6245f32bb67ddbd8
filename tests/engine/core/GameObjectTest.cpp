// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {

// Drives game objects through hand-stepped frames and checks which component callbacks arrive and
// in what order, and what becomes of objects that are deactivated, destroyed, copied, re-parented
// or left behind by a scene unload. Recorder turns each callback into a "tag:callback" string and
// pushes it through this pointer into the fixture's vector; while the pointer is null it records
// nothing. Several tests clear the vector after their setup, so that only the calls under test are
// compared.
std::vector<std::string>* g_calls = nullptr;

class Recorder : public Component {
  ORV_COMPONENT(Recorder)

 public:
  std::string tag = "r";
  Recorder() = default;
  Recorder(const Recorder&) = default;
  // The copy constructor takes tag along, so a copied Recorder still reports under the tag of its
  // original.
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }

 private:
  void Note(const char* what) {
    if (g_calls) g_calls->push_back(tag + ":" + what);
  }
};

class GameObjectTest : public orv::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls = &calls;
  }
  void TearDown() override {
    // The base goes first, while g_calls still points at calls: callbacks raised during its
    // teardown land in a live vector. The pointer must be null before the fixture and its vector
    // are gone.
    EngineTest::TearDown();
    g_calls = nullptr;
  }
  std::vector<std::string> calls;
};

TEST_F(GameObjectTest, LifecycleCallsComeInEngineOrder) {
  auto* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  calls.clear();
  setFrameSeconds(0.02);
  runFrames(2);  // each frame is one fixed step long
  // Start comes once, ahead of the first fixed step. With 0.02 s frames each frame holds a single
  // FixedUpdate; a longer frame would repeat it and break this exact list.
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate",
                                             "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(GameObjectTest, InactiveObjectDefersAwakeAndDisableBalancesEnable) {
  auto* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  EXPECT_TRUE(calls.empty());
  go->SetActive(true);
  // No frame runs between the two SetActive calls, so Start never becomes due and the list holds
  // only the calls made directly by activation and deactivation.
  go->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:OnDisable"}));
  calls.clear();
  runFrames(1);
  EXPECT_TRUE(calls.empty()) << "an inactive object gets no Start or Update";
}

TEST_F(GameObjectTest, DestroyIsDeferredAndHandlesReadNullAfterwards) {
  auto* parent = GameObject::Create("parent");
  auto* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  // The tag is set after AddComponent has returned, so Awake and OnEnable were noted under "r";
  // the clear below drops them together with the first frame's Start.
  child->AddComponent<Recorder>()->tag = "c";
  Handle<GameObject> hp(parent), hc(child);
  setFrameSeconds(0.02);
  runFrames(1);
  calls.clear();
  engine().Destroy(parent);
  EXPECT_TRUE(hp) << "still alive until the end of the frame";
  runFrames(1);
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc) << "children go with their parent";
  // The doomed child still gets its full last frame before OnDisable and OnDestroy.
  EXPECT_EQ(calls, (std::vector<std::string>{"c:FixedUpdate", "c:Update", "c:LateUpdate", "c:OnDisable",
                                             "c:OnDestroy"}));
  EXPECT_EQ(GameObject::Find("child"), nullptr);
}

TEST_F(GameObjectTest, DelayedDestroyWaitsForGameTime) {
  auto* go = GameObject::Create("a");
  Handle<GameObject> h(go);
  engine().Destroy(go, 0.5);
  runFrames(10);  // 1/3 s
  EXPECT_TRUE(h);
  // 20 frames make 2/3 s in all, past the 0.5 s delay.
  runFrames(10);
  EXPECT_FALSE(h);
}

TEST_F(GameObjectTest, FindComponentsAndInstantiate) {
  auto* root = GameObject::Create("Root");
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(a->transform());
  b->AddComponent<Recorder>()->tag = "b";
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("Root/A"), a);
  EXPECT_EQ(GameObject::Find("B"), nullptr) << "Find sees active objects only";
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(false).size(), 0u);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
  EXPECT_NE(b->GetComponent("Recorder"), nullptr);

  root->transform()->setLocalPosition({1, 2, 3});
  calls.clear();
  GameObject* copy = engine().Instantiate(root);
  EXPECT_EQ(copy->name(), "Root(Clone)");
  EXPECT_EQ(copy->transform()->localPosition(), glm::vec3(1, 2, 3));
  // The path is relative to the copy, and only the copied root has its name changed, so the
  // children are still found as "A/B".
  Transform* cb = copy->transform()->Find("A/B");
  ASSERT_NE(cb, nullptr);
  EXPECT_FALSE(cb->gameObject()->activeSelf());
  auto* rec = cb->gameObject()->GetComponent<Recorder>();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->tag, "b");
  EXPECT_TRUE(calls.empty()) << "the copied component sits on an inactive object";
}

TEST_F(GameObjectTest, WorldTransformFollowsParent) {
  auto* p = GameObject::Create("p");
  auto* c = GameObject::Create("c");
  p->transform()->setLocalPosition({10, 0, 0});
  p->transform()->setLocalScale({2, 2, 2});
  c->transform()->SetParent(p->transform(), false);
  c->transform()->setLocalPosition({1, 1, 0});
  // World position is the parent's offset plus the scaled local one: 10 + 2 * 1 = 12 and 0 + 2 * 1
  // = 2. Passing true to SetParent below keeps that result, so the parent's scale of 2 moves into
  // the local scale.
  EXPECT_EQ(c->transform()->position(), glm::vec3(12, 2, 0));
  c->transform()->SetParent(nullptr, true);
  EXPECT_EQ(c->transform()->position(), glm::vec3(12, 2, 0));
  EXPECT_EQ(c->transform()->localScale(), glm::vec3(2, 2, 2));
}

TEST_F(GameObjectTest, UnloadSceneKeepsKeepAliveRoots) {
  auto* keep = GameObject::Create("keep");
  auto* gone = GameObject::Create("gone");
  engine().DontDestroyOnLoad(keep);
  Handle<GameObject> hk(keep), hg(gone);
  engine().UnloadScene();
  runFrames(1);
  EXPECT_TRUE(hk);
  EXPECT_FALSE(hg);
}

TEST_F(GameObjectTest, PauseReachesComponentsAndFailingUpdateIsLogged) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom in update"); }
  };
  auto* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  go->AddComponent<Thrower>();
  calls.clear();
  engine().SetPaused(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Pause(true)"}));
  runFrames(2);
  // Two frames give two log entries: a throwing Update is called again in the next frame.
  EXPECT_EQ(log().Count(LogLevel::Exception, "boom in update"), 2);
}

}  // namespace
