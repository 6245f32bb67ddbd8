// SPDX-License-Identifier: MIT
// UIGifImage as scripts see it: the ways to set its frames, the finish
// callbacks and its timing properties.
#include "client/ui/UIGifImage.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Image.h"
#include "luabind/Class.h"

// Gives scripts the flip-book component: ways to load its frames, two finish callbacks, a round
// counter and a read-only view of the frames and the image. The lambdas adapt script arguments to
// the C++ methods, and the three SetSprite entries share one name but take six, three and nine
// arguments after the component. Both callback setters tie the script function to the component
// before handing it on.
ORV_LUA_BINDING(UIGifImage) {
  using orv::UIGifImage;
  using orv::lua::Args;
  using orv::lua::Callback;
  using orv::lua::Value;
  using std::string;
  orv::lua::Class<UIGifImage>("UIGifImage")
      .Base<orv::engine::Component>()
      .Doc("A flip-book on a UI image: sprites shown in turn, rounds, a play count and finish callbacks.")
      .Method("SetSprite",
              +[](UIGifImage& g, string atlas, string sprite, int count, int cur, int src, int des) {
                // Passes the arguments on in the order given: count, then the current, first and
                // last frame of a round. The three-argument form below leaves those last three to
                // the C++ side.
                g.SetSprite(atlas, sprite, count, cur, src, des);
              })
      .Doc("From an atlas: the frames spriteName0 .. spriteName(spriteCount - 1), or the still sprite spriteName when spriteCount is 1 or less; then the current, first and last frame of a round (-1: the last). Or from a bundle (abName, spriteName, startidx, spriteCount, len, bShaderAdd, ...), loaded asynchronously; bShaderAdd: additive.",
           {"atlasName", "spriteName", "spriteCount", "defcurrentIdx", "defSrcIdx", "defDesIdx"})
      .Method("SetSprite",
              +[](UIGifImage& g, string atlas, string sprite, int count) { g.SetSprite(atlas, sprite, count); })
      .Doc("", {"atlasName", "spriteName", "spriteCount"})
      .Method("SetSprite",
              +[](UIGifImage& g, string ab, string sprite, int start, int count, int len, bool add, int cur, int src,
                  int des) { g.SetSprite(ab, sprite, start, count, len, add, cur, src, des); })
      .Doc("", {"abName", "spriteName", "startidx", "spriteCount", "len", "bShaderAdd", "defcurrentIdx", "defSrcIdx",
                "defDesIdx"})
      .Method("SetSpriteFromAtlas",
              +[](UIGifImage& g, string atlas, string prefix, int start, int count, int len, int cur, int src,
                  int des) { g.SetSpriteFromAtlas(atlas, prefix, start, count, len, cur, src, des); })
      .Doc("Frames spritePrefix + the number padded with 0 to len digits, startidx onwards.",
           {"atlasName", "spritePrefix", "startidx", "spriteCount", "len", "defcurrentIdx", "defSrcIdx", "defDesIdx"})
      .Method("SetByAtlas", +[](UIGifImage& g, orv::engine::SpriteAtlas* atlas) {
        // The script side hands over a plain pointer, so shared ownership is recovered from the
        // object itself and cast back from its base type. A null atlas has to be tested first,
        // because shared_from_this cannot be called through a null pointer; it goes on as an empty
        // pointer.
        g.SetByAtlas(atlas ? std::static_pointer_cast<orv::engine::SpriteAtlas>(atlas->shared_from_this()) : nullptr);
      })
      .Doc("Every sprite of the atlas, sorted by name.", {"atlas"})
      .Method("SetCallBackLuaFun",
              +[](UIGifImage& g, Callback f, Args args) { g.SetCallBackLuaFun(f.SetOwner(&g), std::move(args)); })
      .Doc("The function called once with args when playback ends or the object is disabled.", {"aLuaFun", "args"})
      .Method("SetCallBack",
              +[](UIGifImage& g, Callback f) {
                // The owner is set first because the lambda on the next line captures f by copy.
                f.SetOwner(&g);
                // Calls with no arguments, unlike SetCallBackLuaFun, which passes its args along.
                g.SetCallBack([f] { f.Invoke(); });
              })
      .Doc("A second finish callback, called once after the first.", {"callback"})
      .Method("ResetNowPlayCount", &UIGifImage::ResetNowPlayCount)
      .Doc("Starts counting the rounds again.")
      .Property("sprites",
                +[](const UIGifImage& g) {
                  // The list is built anew on each read, so a script that changes it does not
                  // change the component's frames.
                  Args out;
                  // An empty slot is pushed as well, which keeps positions true: with the second
                  // of three frames still loading, the list has three entries and the second comes
                  // from a null pointer.
                  for (const auto& s : g.sprites) out.push_back(Value(static_cast<orv::engine::Object*>(s.get())));
                  return out;
                })
      .Doc("The frames (nil for a slot still loading).")
      .Property("image", +[](UIGifImage& g) { return static_cast<orv::engine::Component*>(g.image()); })
      .Doc("The image the frames are shown on.");
}
