// SPDX-License-Identifier: MIT
// Base of everything a canvas draws: a colour, whether ray casts see it, and
// the drawing hook. Graphics are not world renderers: their canvas draws them
// in the render list's overlay pass, in hierarchy order, with the render
// device's SDL renderer (nothing on the null device), and only while they sit
// below an enabled canvas.
#pragma once

#include <array>

#include "engine/gfx/Color.h"
#include "engine/core/Component.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/Rect.h"

struct SDL_Renderer;

namespace orv::engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
  ORV_COMPONENT(Graphic)

 public:
  Graphic() = default;
  Graphic(const Graphic& other);

  const Color& color() const { return color_; }
  virtual void setColor(const Color& c) { color_ = c; }
  // A multiplier on top of the colour, for state feedback (a pressed button)
  // that must not overwrite the colour the author chose. White: none.
  const Color& tint() const { return tint_; }
  void setTint(const Color& c) { tint_ = c; }
  // The colour drawn: colour times tint.
  Color drawColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }
  // Seen by the event system's ray casts.
  bool raycastTarget = true;

  // nullptr when the object has no RectTransform.
  RectTransform* rectTransform() const;
  // The root canvas this graphic draws on; nullptr when there is none.
  Canvas* canvas() const;
  // Draw index within the canvas as of the last layout (-1 before any).
  int depth() const { return drawIndex_; }

  // True when a screen point (pixels, y up) is on the graphic.
  virtual bool Raycast(glm::vec2 screenPoint);

  // Draws the graphic now (its canvas calls this in the overlay pass).
  void Render(RenderContext& ctx);

 protected:
  // The rect's corners in SDL's screen space (pixels, y down), in the order
  // bottom-left, top-left, top-right, bottom-right of the rect.
  struct ScreenQuad {
    std::array<glm::vec2, 4> corners;
    bool axisAligned = false;
    // Bounds of the corners in SDL space; exact when axisAligned.
    float x = 0, y = 0, w = 0, h = 0;
  };
  ScreenQuad ToScreen(int screenHeight);
  // Draws the graphic; `renderer` is never nullptr.
  virtual void Draw(SDL_Renderer* renderer, int screenWidth, int screenHeight) = 0;

  Color color_ = Color::White();
  Color tint_ = Color::White();

 private:
  friend class Canvas;
  Canvas* FindCanvas() const;
  Canvas* drawCanvas_ = nullptr;
  int drawIndex_ = -1;
  int builtFrame_ = -2;
};

}  // namespace orv::engine
