// SPDX-License-Identifier: MIT
// The render list's bookkeeping and keys, the batch's choice of path, the
// cameras' point conversions, overlay passes and screen capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "GfxTestEngine.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/SortingGroup.h"
#include "engine/gfx/SortingLayer.h"
#include "engine/platform/Application.h"

using namespace orv::engine;
using orv::engine::LogLevel;

namespace {

// Checks the list both with and without drawing. Tests place sprites in the scene, then either run
// a frame and read statistics, log entries and pixels, or call Build and read the sorted renderers
// directly. Statistics of the batch are reset before the frame they are meant to describe. The
// camera comes from the base fixture, and tests that change its viewport, depth or state rely on
// its starting view of 20 pixels per unit, centred on the origin.
class RenderListTest : public orv::test::GfxTestEngine {
 protected:
  RenderList& list() { return engine().renderList(); }
};

TEST_F(RenderListTest, RenderersAreListedExactlyWhileActiveAndEnabled) {
  auto s = Whole(Solid(4, 4, 1, 2, 3));
  GameObject* parent = GameObject::Create("parent");
  SpriteRenderer* a = Place(s, {0, 0, 0}, "a");
  a->transform()->SetParent(parent->transform());
  SpriteRenderer* b = Place(s, {0, 0, 0}, "b");
  EXPECT_EQ(list().size(), 2u);
  // No frame runs between these steps: enabling and disabling must change the list at once.
  a->setEnabled(false);
  EXPECT_EQ(list().size(), 1u);
  a->setEnabled(true);
  parent->SetActive(false);
  EXPECT_EQ(list().size(), 1u) << "an inactive parent takes its children out";
  parent->SetActive(true);
  EXPECT_EQ(list().size(), 2u);
  engine().Destroy(b->gameObject());
  // Destruction is checked only after a frame, unlike disabling, which shows immediately.
  runFrames(1);
  EXPECT_EQ(list().size(), 1u);
  // A renderer without a sprite is listed but has nothing to draw.
  GameObject::Create("empty")->AddComponent<SpriteRenderer>();
  runFrames(1);
  // The child of the parent object and the empty renderer are listed; only the first has a sprite
  // and gets prepared.
  EXPECT_EQ(list().stats().renderers, 2);
  EXPECT_EQ(list().stats().prepared, 1);
}

TEST_F(RenderListTest, CopiesOfRenderersKeepTheirFieldsAndJoinTheList) {
  const int front = SortingLayer::Add("Front");
  auto s = Whole(Quadrants());
  SpriteRenderer* r = Place(s, {1, 2, 0});
  // Each field gets a value that is easy to tell apart, so a field the copy drops shows up below.
  r->setColor({1, 0.5f, 0.5f, 1});
  r->flipX = true;
  r->sortingOrder = 7;
  r->setSortingLayerID(front);
  r->setMaterial(Material::Additive());
  auto* group = r->gameObject()->AddComponent<SortingGroup>();
  group->sortingOrder = 3;
  GameObject* copy = engine().Instantiate(r->gameObject());
  auto* c = copy->GetComponent<SpriteRenderer>();
  ASSERT_TRUE(c);
  // Compares pointers: the copy shares the sprite and does not duplicate it.
  EXPECT_EQ(c->sprite(), s);
  EXPECT_EQ(c->color(), r->color());
  EXPECT_TRUE(c->flipX);
  EXPECT_EQ(c->sortingOrder, 7);
  EXPECT_EQ(c->sortingLayerID(), front);
  EXPECT_EQ(c->material(), Material::Additive());
  EXPECT_EQ(copy->GetComponent<SortingGroup>()->sortingOrder, 3);
  // The copy has joined the list by itself, before any frame has run.
  EXPECT_EQ(list().size(), 2u);
}

TEST_F(RenderListTest, KeysSortByLayerThenOrderThenFarthestFirst) {
  // Each row must sort before the next.
  struct K {
    int layer, order;
    float z;
  } rows[] = {{-128, 32767, -1e9f}, {-1, 0, 0}, {0, -32768, 0}, {0, -1, 1e9f}, {0, 0, 1.1f},
              {0, 0, 0.5f},         {0, 0, 1e-7f}, {0, 0, 0.0f}, {0, 0, -0.0f}, {0, 0, -1e-7f},
              {0, 0, -3},           {0, 1, 100}, {1, -32768, 100}};
  // The last argument fills the low 8 bits and only breaks ties. The earlier row gets the highest
  // value and the later row the lowest, so the order can only come from layer, order and depth.
  for (size_t i = 0; i + 1 < std::size(rows); ++i) {
    const auto a = RenderList::PackKey(rows[i].layer, rows[i].order, rows[i].z, 0xFF);
    const auto b = RenderList::PackKey(rows[i + 1].layer, rows[i + 1].order, rows[i + 1].z, 0);
    // In C++ 0.0f == -0.0f holds, so that pair lands here. Shifting out the 8 tie-breaking bits
    // must leave equal keys.
    if (rows[i].z == rows[i + 1].z && rows[i].layer == rows[i + 1].layer && rows[i].order == rows[i + 1].order)
      EXPECT_EQ(a >> 8, b >> 8) << "row " << i << ": 0 and -0 are one depth";
    else
      EXPECT_LT(a, b) << "row " << i;
  }
  // Orders beyond 16 bits clamp rather than wrap.
  EXPECT_LT(RenderList::PackKey(0, 40000, 0, 0), RenderList::PackKey(1, -40000, 0, 0));
  // 40000 is held at 32767 and stays above 32000; wrapped to 16 bits it would be -25536 and sort
  // far below.
  EXPECT_GT(RenderList::PackKey(0, 40000, 0, 0), RenderList::PackKey(0, 32000, 0, 0));
}

TEST_F(RenderListTest, SortingLayersKeepTheirIdsWhenLayersAreInserted) {
  const int fg = SortingLayer::Add("Foreground");
  const int bg = SortingLayer::Insert("Background", 0);
  EXPECT_EQ(SortingLayer::Add("Foreground"), fg) << "a name is added once";
  // A layer's value is its place relative to Default, which stays 0. Inserting in front of Default
  // therefore gives -1, while the ids handed out earlier still name the same layers.
  EXPECT_EQ(SortingLayer::GetLayerValueFromID(bg), -1);
  EXPECT_EQ(SortingLayer::GetLayerValueFromID(0), 0);
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("Foreground"), 1);
  EXPECT_EQ(SortingLayer::Names(), (std::vector<std::string>{"Background", "Default", "Foreground"}));
  auto* r = Place(Whole(Solid(4, 4, 0, 0, 0)), {0, 0, 0});
  r->setSortingLayerName("Foreground");
  EXPECT_EQ(r->sortingLayerID(), fg);
  // An unknown name leaves the renderer on its present layer and logs a warning.
  r->setSortingLayerName("Nope");
  EXPECT_EQ(r->sortingLayerName(), "Foreground");
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "no sorting layer named \"Nope\""));
}

TEST_F(RenderListTest, ASortingGroupKeepsItsRenderersTogetherAtTheGroupsPlace) {
  auto s = Whole(Solid(4, 4, 1, 2, 3));
  // Two characters of two layers; without groups their layers interleave by depth.
  auto character = [&](const char* name, float z, float secondLayerZ) {
    GameObject* root = GameObject::Create(name);
    root->transform()->setPosition({0, 0, z});
    std::vector<SpriteRenderer*> layers;
    // Offsets from the root's depth: a's renderers are placed at z 0.5 and 0.2, b's at 0.4 and
    // 0.35, so b's pair falls between a's.
    for (float local : {0.0f, secondLayerZ - z}) {
      SpriteRenderer* r = Place(s, {0, 0, z + local});
      r->transform()->SetParent(root->transform());
      layers.push_back(r);
    }
    return std::make_pair(root, layers);
  };
  auto [a, al] = character("a", 0.5f, 0.2f);
  auto [b, bl] = character("b", 0.4f, 0.35f);
  // Sorts without drawing. The order is read from the last build, so each change below is followed
  // by a new one.
  list().Build();
  EXPECT_EQ(list().SortedRenderers(), (std::vector<Renderer*>{al[0], bl[0], bl[1], al[1]}));
  a->AddComponent<SortingGroup>();
  auto* gb = b->AddComponent<SortingGroup>();
  list().Build();
  // Each group now sorts as one at its root's depth: a at 0.5 is farther than b at 0.4, so all of
  // a comes first. Inside a group the renderers keep their own order.
  EXPECT_EQ(list().SortedRenderers(), (std::vector<Renderer*>{al[0], al[1], bl[0], bl[1]}));
  gb->sortingOrder = -1;  // the group's order moves all of b behind a
  list().Build();
  EXPECT_EQ(list().SortedRenderers(), (std::vector<Renderer*>{bl[0], bl[1], al[0], al[1]}));
  // Disabling the groups is enough to bring the interleaving back; they need not be removed.
  gb->setEnabled(false);
  a->GetComponent<SortingGroup>()->setEnabled(false);
  list().Build();
  EXPECT_EQ(list().SortedRenderers(), (std::vector<Renderer*>{al[0], bl[0], bl[1], al[1]}));
}

TEST_F(RenderListTest, AxisAlignedQuadsAreCopiesAndTheRestRunsOfGeometry) {
  auto t = Quadrants();
  for (int i = 0; i < 5; ++i) Place(Whole(t), {-3.0f + i, 1, 0});  // plain: 5 copies
  // At z 0.5 these lie behind the plain row, so they are adjacent in draw order with no copy in
  // between. That and their one shared texture let them go out in a single call.
  for (int i = 0; i < 4; ++i) {
    auto* r = Place(Whole(t), {-3.0f + i, -1, 0.5f});  // rotated, same texture: one run
    r->transform()->setEulerAngles({0, 0, 10});
  }
  runFrames(1);
  auto& batch = list().batch();
  // Clears the counts of the frame before, so the numbers below belong to exactly one frame.
  batch.ResetStats();
  runFrames(1);
  EXPECT_EQ(batch.stats().copies, 5);
  EXPECT_EQ(batch.stats().geometryQuads, 4);
  EXPECT_EQ(batch.stats().geometryCalls, 1);
  batch.setGeometryOnly(true);
  batch.ResetStats();
  runFrames(1);
  EXPECT_EQ(batch.stats().copies, 0);
  // The 5 plain quads now take the geometry path too, next to the 4 rotated ones.
  EXPECT_EQ(batch.stats().geometryQuads, 9);
}

TEST_F(RenderListTest, ARendererThatThrowsIsLoggedAndTheOthersStillDraw) {
  struct Throwing : Renderer {
    void Render(RenderContext&) override { throw std::runtime_error("broken renderer"); }
  };
  // Order -1 puts the failing renderer before the sprite. Were it drawn last, the sprite's pixel
  // would not show that drawing went on after the exception.
  GameObject::Create("bad")->AddComponent<Throwing>()->sortingOrder = -1;
  Place(Whole(Solid(32, 32, 250, 0, 0)), {0, 0, 0});
  runFrames(1);
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "broken renderer"));
  // Pixel (80, 60) is the world origin, in the middle of the sprite.
  EXPECT_EQ(Px(orv::test::ReadFrame(engine().device()), 80, 60)[0], 250);
}

TEST_F(RenderListTest, CameraPointsRoundTripThroughViewportAndScreen) {
  camera->setRect({0.25f, 0.5f, 0.5f, 0.5f});  // 80 x 60 at (40, 60)
  // The orthographic size of 3 is half the height, so the view is 6 units high, and the aspect of
  // 2 makes it 12 wide whatever the shape of the viewport.
  camera->setAspect(2.0f);                      // 12 x 6 units on 80 x 60 pixels
  camera->transform()->setPosition({5, -2, -10});
  EXPECT_EQ(camera->pixelRect(), (Rect{40, 60, 80, 60}));
  EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
  struct Case {
    glm::vec3 world, viewport, screen;
  } cases[] = {
      {{5, -2, 0}, {0.5f, 0.5f, 10}, {80, 90, 10}},
      {{-1, -5, 0}, {0, 0, 10}, {40, 60, 10}},
      {{11, 1, 3}, {1, 1, 13}, {120, 120, 13}},
  };
  // The cases are the centre and two opposite corners. World x = -1 is 6 units left of the camera,
  // the left edge: viewport 0, pixel 40. The third number is the distance from the camera, so z =
  // 3 seen from -10 gives 13.
  for (const Case& c : cases) {
    const glm::vec3 v = camera->WorldToViewportPoint(c.world);
    const glm::vec3 s = camera->WorldToScreenPoint(c.world);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[i], c.viewport[i], 1e-5f);
      EXPECT_NEAR(s[i], c.screen[i], 1e-4f);
    }
    // The way back needs the distance in the screen point's z to recover the world z.
    const glm::vec3 w = camera->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    EXPECT_NEAR(w.z, c.world.z, 1e-4f);
    const glm::vec3 sv = camera->ScreenToViewportPoint(c.screen);
    EXPECT_NEAR(sv.x, c.viewport.x, 1e-6f);
  }
  // The camera turned a quarter counter-clockwise: the world turns the other
  // way on screen, its +x pointing down.
  camera->ResetAspect();
  // With the fixed aspect dropped and the whole screen in use, a unit is 20 pixels again.
  camera->setRect({0, 0, 1, 1});
  camera->transform()->setPosition({0, 0, -10});
  camera->transform()->setEulerAngles({0, 0, 90});
  const glm::vec3 up = camera->WorldToScreenPoint({1, 0, 0});
  EXPECT_NEAR(up.x, 80, 1e-3f);
  // One unit below the centre: 60 - 20, with screen y counted from the bottom.
  EXPECT_NEAR(up.y, 40, 1e-3f);
}

TEST_F(RenderListTest, MainIsTheLowestDepthActiveCamera) {
  auto* second = GameObject::Create("second")->AddComponent<Camera>();
  // Below the depth of the fixture's camera, so the newer camera becomes the main one.
  second->setDepth(-1);
  EXPECT_EQ(Camera::main(), second);
  EXPECT_EQ(Camera::allCamerasCount(), 2);
  // An inactive object and, further down, a disabled component both take a camera out of the
  // choice.
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), camera);
  camera->setEnabled(false);
  // With no active camera left the result is null, which callers have to expect.
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderListTest, OverlaysDrawAfterTheCamerasInTheirOrder) {
  std::vector<std::string> calls;
  struct Pass : OverlayPass {
    Pass(std::vector<std::string>& c, std::string n, int o) : calls(c), name(std::move(n)), order(o) {}
    int overlayOrder() const override { return order; }
    void DrawOverlay(RenderContext& ctx) override {
      // The suffix would show up in the expected names if an overlay were handed a camera, so the
      // comparisons also check that it gets none.
      calls.push_back(name + (ctx.camera ? "+camera" : ""));
      EXPECT_TRUE(ctx.batch);
    }
    std::vector<std::string>& calls;
    std::string name;
    int order;
  };
  // Added with the highest order first, so the result must come from sorting; the two at -5 keep
  // the order in which they were added.
  Pass top(calls, "top", 10), first(calls, "first", -5), second(calls, "second", -5);
  list().AddOverlay(&top);
  list().AddOverlay(&first);
  list().AddOverlay(&second);
  runFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "top"}));
  list().RemoveOverlay(&first);
  list().RemoveOverlay(&top);
  calls.clear();
  runFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  // The list holds plain pointers to these local passes, so the last one must also be taken out
  // before it goes out of scope.
  list().RemoveOverlay(&second);
}

TEST_F(RenderListTest, ScreenCaptureGivesTheFrameAsATextureAndAPngBelowThePersistentFolder) {
  camera->setBackgroundColor(Color::FromBytes(0, 0, 0));
  Place(Whole(Quadrants(), {0, 0}), {0, 0, 0});  // fills pixels 80..99 x 40..59 from the top-left
  // The frame has to be drawn before there is anything to capture.
  runFrames(1);
  auto tex = ScreenCapture::CaptureScreenshotAsTexture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), kWidth);
  // Texture rows count from the bottom: screen row 59 from the top is y = 60.
  EXPECT_EQ(tex->GetPixel(81, 60), Color::FromBytes(230, 30, 30));
  // Row 79 from the bottom is row 40 from the top, the sprite's uppermost row, inside the blue
  // quadrant.
  EXPECT_EQ(tex->GetPixel(81, 79), Color::FromBytes(30, 30, 230));

  ScreenCapture::CaptureScreenshot("shots/frame.png");
  // This path climbs out of the folder and the next is absolute; both must be refused and leave no
  // file.
  ScreenCapture::CaptureScreenshot("../outside.png");
  ScreenCapture::CaptureScreenshot((folders().root() / "abs.png").string());
  // The files are looked for only after another frame has run.
  runFrames(1);
  const auto shot = std::filesystem::path(Application::persistentDataPath()) / "shots/frame.png";
  ASSERT_TRUE(std::filesystem::exists(shot));
  // No partly written file may remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(shot.string() + ".part"));
  EXPECT_FALSE(std::filesystem::exists(folders().root() / "outside.png"));
  EXPECT_FALSE(std::filesystem::exists(folders().root() / "abs.png"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Screenshot refused : ../outside.png"));
  const std::string bytes = orv::test::ReadFile(shot);
  auto back = Texture::FromImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(back);
  // PNG is lossless and the scene did not change between the two captures, so the pixels must
  // agree exactly, row order included.
  EXPECT_EQ(back->GetPixels32(), tex->GetPixels32());
}

}  // namespace
