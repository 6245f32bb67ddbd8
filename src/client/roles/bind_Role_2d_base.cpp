// SPDX-License-Identifier: MIT
// Role_2d_base as scripts see it: the flat front and back image of a
// character and its head crops, shown in raw images.
#include "client/roles/Role_2d_base.h"
#include "luabind/Class.h"

// Describes the flat portrait component to the script layer, mostly by handing over its member
// functions as they are. As the entries describe it, pictures are first composed into a front and
// a back canvas, and a separate call then uploads both, shows them in the two remembered targets
// and crops the heads. Loading a picture alone is therefore not the last step.
ORV_LUA_BINDING(Role_2d_base) {
  using orv::Role_2d_base;
  // The two target properties use small functions because the members are not plain pointers: the
  // getter unwraps with get() and the setter assigns the component. Assigning one only stores the
  // target, whereas SetRawImage also shows the image.
  orv::lua::Class<Role_2d_base>("Role_2d_base")
      .Doc("A flat 2D image of a character (front, back, head crops) for portraits.")
      .Base<orv::engine::Component>()
      .Method("Initialized", &Role_2d_base::Initialized)
      .Doc("Makes the textures and canvases (once).")
      .Method("SetRawImage", &Role_2d_base::SetRawImage)
      .Doc("Shows the front image in a raw image and keeps it as the front target.", {"aRawImage"})
      .Method("SetBackRawImage", &Role_2d_base::SetBackRawImage)
      .Doc("Shows the back image in a raw image and keeps it as the back target.", {"aRawImage"})
      .Method("SetBigHead", &Role_2d_base::SetBigHead)
      .Doc("Crops both heads out of the canvases.")
      .Method("Draw2DBigHead", &Role_2d_base::Draw2DBigHead)
      .Doc("Shows the front head in a raw image.", {"aRawImage"})
      .Method("Draw2DBigHeadBack", &Role_2d_base::Draw2DBigHeadBack)
      .Doc("Shows the back head in a raw image.", {"aRawImage"})
      .Method("ClearData", &Role_2d_base::ClearData)
      .Doc("Makes both canvases transparent.")
      .Method("Load2dPic", &Role_2d_base::Load2dPic)
      .Doc("Composes a 2D role picture file from a bundle into the front (aindx 1) or back canvas.",
           {"fileName", "aABName", "aindx"})
      .Method("Sed2dPicRawdata", &Role_2d_base::Sed2dPicRawdata)
      .Doc("Uploads both canvases, shows them in their targets and crops the heads.")
      .Property(
          "m_Role2D_render", +[](const Role_2d_base& r) { return r.m_Role2D_render.get(); },
          +[](Role_2d_base& r, orv::engine::Component* c) { r.m_Role2D_render = c; })
      .Doc("The front raw-image target.")
      .Property(
          "m_Role2D_render_back", +[](const Role_2d_base& r) { return r.m_Role2D_render_back.get(); },
          +[](Role_2d_base& r, orv::engine::Component* c) { r.m_Role2D_render_back = c; })
      .Doc("The back raw-image target.");
}
