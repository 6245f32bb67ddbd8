// SPDX-License-Identifier: MIT
// The colour gradient on a UI graphic and the spinning decoration.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "client/ui/GradientColor.h"
#include "client/ui/Rotate.h"
#include "client/ui/UIWait.h"
#include "client/core/ConstString.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;
using namespace orv::engine;

namespace {

class SmallWidgetsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvas = Canvas::Create();
  }
  // A 100 x 50 image whose pivot is at `pivot`, in the colour `c`.
  Image* Quad(glm::vec2 pivot, Color c) {
    RectTransform* rt = RectTransform::Create("quad", canvas->transform());
    rt->setSizeDelta({100, 50});
    rt->setPivot(pivot);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->setColor(c);
    return img;
  }
  Canvas* canvas = nullptr;
};

TEST_F(SmallWidgetsTest, GradientMultipliesEachVertexByItsBlend) {
  // Vertices: top-left, top-right, bottom-right, bottom-left.
  using C = glm::u8vec4;
  const struct {
    int direction;
    glm::vec2 pivot;
    float vLevel, hLevel;
    Color tint;
    C tl, tr, br, bl;
  } cases[] = {
      // Vertical: white at the top, black at the bottom; alpha kept.
      {0, {0, 0}, 0, 0, Color(1, 1, 1, 0.5f), {255, 255, 255, 128}, {255, 255, 255, 128}, {0, 0, 0, 128}, {0, 0, 0, 128}},
      // Horizontal: red on the left, blue on the right, times the vertex colour.
      {1, {0, 0}, 0, 0, Color(1, 0.5f, 1, 1), {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}},
      // Both: top-left white x red = red; bottom anything is black.
      {2, {0, 0}, 0, 0, Color::White(), {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
      // The box includes the origin: with the pivot above the quad the
      // quad's top is at the origin, which is the top of the box.
      {0, {0, 1}, 0, 0, Color::White(), {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
      // A level shifts the blend: +0.5 makes the bottom mid grey.
      {0, {0, 0}, 0.5f, 0, Color::White(), {255, 255, 255, 255}, {255, 255, 255, 255}, {127, 127, 127, 255},
       {127, 127, 127, 255}},
      // Any other direction leaves the colours alone.
      {7, {0, 0}, 0, 0, Color::White(), {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
       {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    Image* img = Quad(c.pivot, c.tint);
    auto* g = img->gameObject()->AddComponent<GradientColor>();
    g->direction = c.direction;
    g->VerticalLevel = c.vLevel;
    g->HorizontalLevel = c.hLevel;
    g->Refresh();
    runFrames(1);
    const auto& v = img->mesh().vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].color, c.tl) << "direction " << c.direction;
    EXPECT_EQ(v[1].color, c.tr) << "direction " << c.direction;
    EXPECT_EQ(v[2].color, c.br) << "direction " << c.direction;
    EXPECT_EQ(v[3].color, c.bl) << "direction " << c.direction;
    img->gameObject()->SetActive(false);
  }
}

TEST_F(SmallWidgetsTest, GradientOverAMidPivotBlendsFromTheBoxEdges) {
  Image* img = Quad({0.5f, 0.5f}, Color::White());
  auto* g = img->gameObject()->AddComponent<GradientColor>();
  g->direction = 0;
  g->colorTop = Color(1, 0, 0, 1);
  g->colorBottom = Color(0, 0, 1, 1);
  runFrames(1);
  EXPECT_EQ(img->mesh().vertices()[0].color, glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(img->mesh().vertices()[3].color, glm::u8vec4(0, 0, 255, 255));
  g->setEnabled(false);
  runFrames(1);
  EXPECT_EQ(img->mesh().vertices()[0].color, glm::u8vec4(255, 255, 255, 255)) << "disabled: no gradient";
}

TEST_F(SmallWidgetsTest, RotateSpinsAboutYAtAHundredDegreesPerSecond) {
  GameObject* go = GameObject::Create("spinner");
  go->transform()->setEulerAngles({10, 20, 0});
  auto* r = go->AddComponent<Rotate>();
  runFrames(1);  // starts, then turns by one frame
  const double frames = 30;
  runFrames(static_cast<int>(frames) - 1);
  EXPECT_NEAR(r->angle.y, 20 + 100 * frameSeconds() * frames, 1e-3);
  EXPECT_NEAR(r->angle.x, 10, 1e-3);
  const glm::quat expected = glm::quat(glm::radians(glm::vec3(10, 20 + 100 * frameSeconds() * frames, 0)));
  EXPECT_NEAR(std::abs(glm::dot(go->transform()->rotation(), expected)), 1.0f, 1e-4);
}

TEST_F(SmallWidgetsTest, LoadingScreenShowsTheTipsAndTheProgress) {
  auto text = [&](const char* name) {
    return RectTransform::Create(name, canvas->transform())->gameObject()->AddComponent<Text>();
  };
  GameObject* go = GameObject::Create("wait");
  go->SetActive(false);  // fields first, as a window template sets them
  auto* wait = go->AddComponent<UIWait>();
  wait->TipTitle = text("title");
  wait->TipContent = text("content");
  wait->ProgressTip = text("tip");
  wait->text_Progress = text("progress");
  wait->text_ProgressPercent = text("percent");
  auto* bar = RectTransform::Create("bar", canvas->transform())->gameObject()->AddComponent<Slider>();
  wait->slider_Progress = bar;
  go->SetActive(true);
  const ConstString_Basic* s = ConstString::Inst();
  EXPECT_EQ(wait->TipTitle->text(), s->LoadingTipTitle);
  EXPECT_EQ(wait->TipContent->text(), s->LoadingTipContent);
  EXPECT_EQ(wait->ProgressTip->text(), s->LoadingProgressTip);

  wait->ShowProgress(0.1234f);
  EXPECT_EQ(wait->text_Progress->text(), s->FormatGameLoading(0.1234f));
  EXPECT_EQ(wait->text_ProgressPercent->text(), "12.34 %");
  EXPECT_FLOAT_EQ(bar->value(), 0.1234f);
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  wait->ShowProgress(0);
  EXPECT_FALSE(bar->gameObject()->activeSelf()) << "hidden at 0";
}

class SmallWidgetsScriptTest : public test::ScriptHostTest {};

TEST_F(SmallWidgetsScriptTest, ScriptsAddTheGradientAndTheSpinner) {
  Canvas* canvas = Canvas::Create();
  RectTransform::Create("panel", canvas->transform())->gameObject()->AddComponent<Image>();
  ASSERT_EQ(Run(R"(
    local panel = GameObject.Find("panel")
    local g = panel:AddComponent("GradientColor")
    g.direction = 1
    g.colorLeft = Color.New(0, 1, 0, 1)
    g:Refresh()
    spinner = GameObject.New("spinner"):AddComponent("Rotate")
  )"), "");
  runFrames(2);
  Image* img = GameObject::Find("panel")->GetComponent<Image>();
  EXPECT_EQ(img->mesh().vertices()[0].color, glm::u8vec4(0, 255, 0, 255));
  EXPECT_TRUE(Eval("spinner.angle.y > 0"));
}

}  // namespace
