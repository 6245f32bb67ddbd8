// SPDX-License-Identifier: MIT
#include "client/ui/LoadingScreen.h"

#include "client/boot/Artifact.h"
#include "client/ui/UIWait.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace orv {

using namespace orv::engine;

namespace {

// Builds the boot's loading canvas in code and puts it up or takes it down as the boot's state
// changes. Update decides whether a screen is due and calls Build; LateUpdate notices that the
// screen was destroyed elsewhere or that HotfixRunning is reached. Hide removes the screen and
// also serves OnDestroy. The handle and the two flags carry the state between these calls: up_
// together with an empty handle means that something else destroyed the screen.
constexpr glm::vec2 kReference{1280.0f, 720.0f};
constexpr glm::vec2 kPanelSize{720.0f, 150.0f};
constexpr float kPanelBottom = 150.0f;  // [Unit: reference pixels from the bottom edge]
constexpr glm::vec2 kSliderSize{820.0f, 28.0f};
// The slider spans 70 to 98 above the bottom edge. The two texts over it take 104 to 134, which
// stays below the tip panel at 150, and the message under it takes 32 to 62.
constexpr float kSliderBottom = 70.0f;

// Returns null when the resource is missing or is not a texture; the callers then fall back to a
// plain colour.
std::shared_ptr<Texture> Picture(const char* name) {
  auto t = std::dynamic_pointer_cast<Texture>(Resources::Load(std::string("Loading/") + name, AssetType::Texture));
  if (!t) Log::Warning(std::string("Boot: the loading screen picture Loading/") + name + " is missing");
  return t;
}

// A sliced sprite over a whole picture; its borders keep their size.
std::shared_ptr<Sprite> Sliced(const char* name, float border) {
  auto t = Picture(name);
  // Null is passed on so that SlicedImage can choose its fallback colour.
  if (!t) return nullptr;
  auto s = Sprite::Create(t, Rect{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())});
  if (s) s->setBorder({border, border, border, border});
  return s;
}

RectTransform* Box(const char* name, Transform* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                   glm::vec2 size) {
  RectTransform* rt = RectTransform::Create(name, parent);
  // Both anchors sit at one point, so the size is the box's own and does not stretch with the
  // parent.
  rt->setAnchors(anchor, anchor);
  rt->setPivot(pivot);
  rt->setAnchoredPosition(position);
  rt->setSizeDelta(size);
  return rt;
}

RectTransform* Stretched(const char* name, Transform* parent) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->StretchToParent();
  return rt;
}

Image* SlicedImage(RectTransform* rt, const char* picture, float border, Color fallback) {
  auto* img = rt->gameObject()->AddComponent<Image>();
  // Clicks are not caught here; they are left to the backdrop.
  img->raycastTarget = false;
  if (auto s = Sliced(picture, border)) {
    img->setSprite(s);
    img->setType(ImageType::Sliced);
  } else {
    img->setColor(fallback);
  }
  return img;
}

Text* Label(RectTransform* rt, int size, Color c, TextAnchor align) {
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->setFontSize(size);
  t->setColor(c);
  t->setAlignment(align);
  t->raycastTarget = false;
  auto* shadow = rt->gameObject()->AddComponent<Shadow>();
  shadow->setEffectColor(Color{0, 0, 0, 0.6f});
  shadow->setEffectDistance({1.5f, -1.5f});
  return t;
}

}  // namespace

UIWait* LoadingScreen::Build() {
  Canvas* canvas = Canvas::Create("UIWait");
  canvas->sortingOrder = kSortingOrder;
  canvas->referenceResolution = kReference;
  GameObject* root = canvas->gameObject();
  // Built inactive: UIWait takes its tip texts when it wakes, with its fields set.
  root->SetActive(false);
  Transform* top = canvas->transform();

  // The backdrop fills the screen and takes every click meant for what lies below.
  auto* backdrop = Stretched("Backdrop", top)->gameObject()->AddComponent<RawImage>();
  if (auto bg = Picture("loading_bg"))
    backdrop->setTexture(bg);
  else
    backdrop->setColor(Color::FromBytes(30, 26, 60));

  // The tip panel: title and content.
  RectTransform* panel = Box("TipPanel", top, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, kPanelBottom}, kPanelSize);
  SlicedImage(panel, "loading_panel", 24, Color::FromBytes(16, 14, 38, 200));
  // The title hangs 18 below the top of the 150 high panel and takes 92 to 132; the content takes
  // 20 to 92. The two just touch, so changing a height or an offset alone makes them overlap or
  // drift apart.
  RectTransform* title = Box("TipTitle", panel, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -18}, {kPanelSize.x - 60, 40});
  RectTransform* content = Box("TipContent", panel, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 20}, {kPanelSize.x - 60, 72});

  // The progress: a tip at the left above the slider, the percentage at its
  // right, the loading message under it.
  RectTransform* sliderRt = Box("Progress", top, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, kSliderBottom}, kSliderSize);
  SlicedImage(sliderRt, "loading_track", 13, Color::FromBytes(20, 16, 40, 230));
  RectTransform* fillArea = Stretched("FillArea", sliderRt);
  // An inset of 4 on each side leaves 812 by 20 of the 820 by 28 track for the fill.
  fillArea->setOffsetMin({4, 4});
  fillArea->setOffsetMax({-4, -4});
  RectTransform* fill = Stretched("Fill", fillArea);
  SlicedImage(fill, "loading_fill", 9, Color::FromBytes(246, 170, 100));
  auto* slider = sliderRt->gameObject()->AddComponent<Slider>();
  // The player cannot drag the bar; it moves only when code sets it.
  slider->setInteractable(false);
  slider->setFillRect(fill);

  // Its pivot is the lower left corner, so x = -410 + 4 = -406 places the left edge just inside
  // the slider's left end. The percentage mirrors this with its right edge at 406. They cover -406
  // to 94 and 166 to 406, so they do not meet.
  RectTransform* progressTip = Box("ProgressTip", top, {0.5f, 0.0f}, {0.0f, 0.0f},
                                   {-kSliderSize.x / 2 + 4, kSliderBottom + kSliderSize.y + 6}, {500, 30});
  RectTransform* percent = Box("ProgressPercent", top, {0.5f, 0.0f}, {1.0f, 0.0f},
                               {kSliderSize.x / 2 - 4, kSliderBottom + kSliderSize.y + 6}, {240, 30});
  RectTransform* message = Box("ProgressText", top, {0.5f, 0.0f}, {0.5f, 1.0f}, {0, kSliderBottom - 8},
                               {kSliderSize.x, 30});

  auto* wait = root->AddComponent<UIWait>();
  const Color cream = Color::FromBytes(255, 238, 206), soft = Color::FromBytes(226, 220, 238);
  wait->TipTitle = Label(title, 28, Color::FromBytes(255, 214, 150), TextAnchor::MiddleCenter);
  wait->TipContent = Label(content, 21, soft, TextAnchor::MiddleCenter);
  wait->ProgressTip = Label(progressTip, 20, soft, TextAnchor::LowerLeft);
  wait->text_ProgressPercent = Label(percent, 20, cream, TextAnchor::LowerRight);
  wait->text_Progress = Label(message, 20, cream, TextAnchor::UpperCenter);
  wait->slider_Progress = slider;
  // Set after the slider and texts are assigned and before the root is activated, so the screen
  // starts out at zero.
  wait->ShowProgress(0);
  root->SetActive(true);
  return wait;
}

void LoadingScreen::Update() {
  const Artifact::EState s = Artifact::state();
  if (s == Artifact::EState::None) tookOver_ = false;  // a (re)start shows it again
  // The up_ test prevents a second canvas. It also holds back a rebuild in the time between a
  // script destroying the screen and LateUpdate noticing it.
  if (up_ || tookOver_ || s == Artifact::EState::HotfixRunning || s == Artifact::EState::Over) return;
  wait_ = Build();
  up_ = true;
  Log::Info("Boot: loading screen shown");
}

void LoadingScreen::LateUpdate() {
  if (!up_) return;
  if (!wait_) {
    // Destroyed by a script that took over.
    up_ = false;
    // Without this flag the next Update would build a new screen over whatever the script has put
    // up, as the boot may still be before HotfixRunning.
    tookOver_ = true;
    Log::Info("Boot: loading screen hidden");
  } else if (Artifact::state() == Artifact::EState::HotfixRunning) {
    Hide();
  }
}

void LoadingScreen::OnDestroy() { Hide(); }

void LoadingScreen::Hide() {
  // Makes repeated calls harmless: when LateUpdate has already hidden the screen, OnDestroy does
  // nothing and logs nothing.
  if (!up_) return;
  up_ = false;
  // The UIWait sits on the canvas root, so destroying its object removes the whole screen.
  if (UIWait* w = wait_.get()) Engine::Get().Destroy(w->gameObject());
  wait_ = {};
  Log::Info("Boot: loading screen hidden");
}

ORV_TYPE(LoadingScreen, engine::Component) {}

}  // namespace orv
