// SPDX-License-Identifier: MIT
// The engine's script faces, one bind_<Class>.cpp per engine class in this
// folder, each defining Bind<Class>() with ORV_ENGINE_BINDING(<Class>).
// BindingRegistry::Describe calls BindEngineClasses() first, before the
// client's bind files (this library is not linked whole, so the engine's
// faces are listed here rather than registered by static initialisers).
//
// To add one: write bind_<Class>.cpp, and add one line below. A class whose
// script base is declared in the same list is best put after it.
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

void BindEngineClasses() {
  ORV_BIND_ENGINE_CLASS(Object);
  ORV_BIND_ENGINE_CLASS(GameObject);
  ORV_BIND_ENGINE_CLASS(Component);
  ORV_BIND_ENGINE_CLASS(Camera);
  ORV_BIND_ENGINE_CLASS(Texture);
  ORV_BIND_ENGINE_CLASS(Sprite);
  ORV_BIND_ENGINE_CLASS(Material);
  ORV_BIND_ENGINE_CLASS(TextAsset);
  ORV_BIND_ENGINE_CLASS(FontAsset);
  ORV_BIND_ENGINE_CLASS(AudioClip);
  ORV_BIND_ENGINE_CLASS(AudioSource);
  ORV_BIND_ENGINE_CLASS(AudioListener);
  ORV_BIND_ENGINE_CLASS(Microphone);
  ORV_BIND_ENGINE_CLASS(SpriteAtlas);
  ORV_BIND_ENGINE_CLASS(ObjectTemplate);
  ORV_BIND_ENGINE_CLASS(AssetBundle);
  ORV_BIND_ENGINE_CLASS(Renderer);
  ORV_BIND_ENGINE_CLASS(SpriteRenderer);
  ORV_BIND_ENGINE_CLASS(LineRenderer);
  ORV_BIND_ENGINE_CLASS(ParticleSystem);
  ORV_BIND_ENGINE_CLASS(SortingLayer);
  ORV_BIND_ENGINE_CLASS(SortingGroup);
  ORV_BIND_ENGINE_CLASS(ScreenCapture);
  ORV_BIND_ENGINE_CLASS(Transform);
  ORV_BIND_ENGINE_CLASS(LuaLooper);
  ORV_BIND_ENGINE_CLASS(Time);
  ORV_BIND_ENGINE_CLASS(Application);
  ORV_BIND_ENGINE_CLASS(Screen);
  ORV_BIND_ENGINE_CLASS(Debug);
  ORV_BIND_ENGINE_CLASS(RectTransform);
  ORV_BIND_ENGINE_CLASS(Canvas);
  ORV_BIND_ENGINE_CLASS(Graphic);
  ORV_BIND_ENGINE_CLASS(Image);
  ORV_BIND_ENGINE_CLASS(Text);
  ORV_BIND_ENGINE_CLASS(RectMask2D);
  ORV_BIND_ENGINE_CLASS(RawImage);
  ORV_BIND_ENGINE_CLASS(Selectable);
  ORV_BIND_ENGINE_CLASS(Button);
  ORV_BIND_ENGINE_CLASS(Toggle);
  ORV_BIND_ENGINE_CLASS(ToggleGroup);
  ORV_BIND_ENGINE_CLASS(Slider);
  ORV_BIND_ENGINE_CLASS(Scrollbar);
  ORV_BIND_ENGINE_CLASS(ScrollRect);
  ORV_BIND_ENGINE_CLASS(LoopVerticalScrollRect);
  ORV_BIND_ENGINE_CLASS(Dropdown);
  ORV_BIND_ENGINE_CLASS(InputField);
  ORV_BIND_ENGINE_CLASS(HorizontalLayoutGroup);
  ORV_BIND_ENGINE_CLASS(VerticalLayoutGroup);
  ORV_BIND_ENGINE_CLASS(GridLayoutGroup);
  ORV_BIND_ENGINE_CLASS(LayoutElement);
  ORV_BIND_ENGINE_CLASS(ContentSizeFitter);
  ORV_BIND_ENGINE_CLASS(CanvasGroup);
  ORV_BIND_ENGINE_CLASS(Shadow);
  ORV_BIND_ENGINE_CLASS(Outline);
  ORV_BIND_ENGINE_CLASS(Tween);
  ORV_BIND_ENGINE_CLASS(Sequence);
  ORV_BIND_ENGINE_CLASS(Animator);
  ORV_BIND_ENGINE_CLASS(AnimatorController);
  ORV_BIND_ENGINE_CLASS(BoxCollider);
  ORV_BIND_ENGINE_CLASS(PhysicsRaycaster);
  ORV_BIND_ENGINE_CLASS(Stream);
  ORV_BIND_ENGINE_CLASS(MemoryStream);
  ORV_BIND_ENGINE_CLASS(FileStream);
  ORV_BIND_ENGINE_CLASS(Routine);
  ORV_BIND_ENGINE_CLASS(Coroutine);
}

}  // namespace orv::lua
