// SPDX-License-Identifier: MIT
// OrvAtlas as scripts see it: the atlas lookups, the loose pictures and the
// dynamic pages, PrepareReload, the constants and the default names.
#include "client/media/OrvAtlas.h"
#include "engine/ui/RawImage.h"
#include "luabind/Class.h"

namespace {
// Raw images cross as components until the raw image has a script face of its own.
orv::engine::RawImage* Raw(orv::engine::Component* c) { return dynamic_cast<orv::engine::RawImage*>(c); }
}  // namespace

// Registers OrvAtlas's static functions, state and constants under the names scripts use.
// Functions whose parameters already suit scripts are bound directly; small lambdas adapt the
// others, mostly to turn a component into a raw image through Raw, which yields null for a
// component of another type. The properties read the class's statics at each access, so scripts
// see current values. Only the two default names have a setter; initialized and pageCount are
// read-only. The strings, including the spelling "defual_", are what scripts must write, so
// changing one breaks the scripts that use it.
ORV_LUA_BINDING(OrvAtlas) {
  using orv::OrvAtlas;
  using orv::lua::Args;
  // Each Doc belongs to the entry registered just before it, and its list names that entry's
  // arguments in order, so an entry and its Doc have to be moved or changed together.
  orv::lua::Class<OrvAtlas>("OrvAtlas")
      .Doc("The UI's small pictures: prebuilt sprite atlases by name with fallbacks, loose pictures as sprites, and dynamic 1024 x 1024 pages of 64 x 64 cells.")
      .Static("Initialize", +[](Args names) {
        // Every argument is read as a string and kept in call order. A call without arguments
        // passes Initialize an empty list.
        std::vector<std::string> list;
        for (const auto& v : names) list.push_back(v.asString());
        OrvAtlas::Initialize(list);
      })
      .Doc("Loads the named sprite atlases (each locked under its own name).", {"atlasNames"})
      .Static("Get", &OrvAtlas::Get)
      .Doc("A sprite of a loaded atlas, with the fallbacks; nil when the atlas is not loaded.", {"atlasName", "spriteName"})
      .Static("GetFromAB", &OrvAtlas::GetFromAB)
      .Doc("A loose picture of a bundle as a stand-alone sprite; nil when it does not load.", {"atlasName", "spriteName"})
      .Static("AddTexture", +[](orv::engine::Texture* t, std::string name) { OrvAtlas::AddTexture(t, name); })
      .Doc("Copies a picture (up to 64 x 64) into the next free cell of the dynamic pages.", {"aTex", "aName"})
      .Static("GetTexture", +[](orv::engine::Component* r, std::string n) { return OrvAtlas::GetTexture(Raw(r), n); })
      .Doc("Shows a picture's cell in a raw image; false when the name is unknown.", {"rawImage", "spriteName"})
      .Static("GetTextureDef", +[](orv::engine::Component* r) { return OrvAtlas::GetTextureDef(Raw(r)); })
      .Doc("Shows cell 0 of page 0; false when there is none.", {"rawImage"})
      .Static("GetTextureFromAB", &OrvAtlas::GetTextureFromAB)
      .Doc("Adds a loose picture of a bundle to the pages; false when it does not load.", {"atlasName", "spriteName"})
      .Static("GetFromABText", +[](orv::engine::Component* r, std::string a, std::string n) {
        // The result goes back unchanged, so a script cannot take false as a failure: it is also
        // the answer for a picture that was already in the pages.
        return OrvAtlas::GetFromABText(Raw(r), a, n);
      })
      .Doc("Shows a picture in a raw image, adding it from its bundle first when needed (false when it was there already).",
           {"rawImage", "atlasName", "spriteName"})
      .Static("PrepareReload", &OrvAtlas::PrepareReload)
      .Doc("Forgets every atlas and page before a resource reload.")
      .StaticProperty("initialized", +[] { return OrvAtlas::initialized; })
      .Doc("True once every atlas asked for has arrived.")
      .StaticProperty("defual_atlasNameStr", +[] { return OrvAtlas::defual_atlasNameStr; },
                      +[](std::string v) { OrvAtlas::defual_atlasNameStr = v; })
      .Doc("The atlas of the default sprite.")
      .StaticProperty("defual_spriteNameStr", +[] { return OrvAtlas::defual_spriteNameStr; },
                      +[](std::string v) { OrvAtlas::defual_spriteNameStr = v; })
      .Doc("The default sprite.")
      .StaticProperty("pageCount", +[] { return static_cast<int>(OrvAtlas::m_Texture2Dlist.size()); })
      .Doc("The number of dynamic pages.")
      .Constant("cColNum", OrvAtlas::cColNum)
      .Doc("Cells per row and column of a page.")
      .Constant("cColSize", OrvAtlas::cColSize)
      .Doc("Cell size in pixels.")
      .Constant("cColRect", OrvAtlas::cColRect)
      .Doc("Cell size as a fraction of the page.")
      .Constant("cSingleTextureMax", OrvAtlas::cSingleTextureMax)
      .Doc("Cells per page.");
}
