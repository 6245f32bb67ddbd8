// SPDX-License-Identifier: MIT
// A flat 2D image of one character for portraits in the user interface:
// a front and a back canvas (384 x 620 RGBA, rows from the bottom) composed
// from 2D role picture data files (Role_3d_Reader), their textures, and a
// 184 x 184 head crop of each.
//
// The targets are UI components that show a texture (a raw image: any
// component whose "texture" field takes a texture asset); they are set by
// the scripts. The canvases and the head buffer are allocated once.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "luabind/Value.h"

namespace orv::engine {
class Texture;
}

namespace orv {

class Role_2d_base final : public engine::Component {
  ORV_COMPONENT(Role_2d_base)

 public:
  static constexpr int32_t cRole2DImage_Width = 384;
  static constexpr int32_t cRole2DImage_Height = 620;
  static constexpr int32_t cBigHeadSize = 184;
  // The head crop: canvas columns 100 to 283, rows 395 to 578 from the bottom.
  static constexpr int32_t cBigHeadStart = 607120;  // byte offset of its first row
  static constexpr int32_t cCanvasRowBytes = cRole2DImage_Width * 4;

  std::vector<uint8_t> m_rawData, m_rawData_back;
  std::shared_ptr<engine::Texture> m_Role2D, m_Role2D_back;
  engine::Handle<engine::Component> m_Role2D_render, m_Role2D_render_back;
  std::vector<uint8_t> m_BigHeadrawData;
  std::shared_ptr<engine::Texture> m_BigHeadRole2D, m_BigHeadBackRole2D;
  bool initialized = false;

  // Textures and buffers (once); shows the front canvas in a target already set.
  void Initialized();
  void SetRawImage(engine::Component* aRawImage);
  void SetBackRawImage(engine::Component* aRawImage);
  // Crops both heads out of the canvases into their textures.
  void SetBigHead();
  void Draw2DBigHead(engine::Component* aRawImage);
  void Draw2DBigHeadBack(engine::Component* aRawImage);
  void ClearData();
  // Loads a data file from a bundle at once and composes it into the front
  // canvas (aindx 1) or the back one (any other value).
  void Load2dPic(const std::string& fileName, const std::string& aABName, int32_t aindx = 1);
  // The asset's bytes composed into the canvas aindx names.
  void Compose(const std::string& fileName, std::span<const uint8_t> bytes, int32_t aindx);
  // Uploads both canvases, shows them in their targets, then SetBigHead().
  void Sed2dPicRawdata();

  void Awake() override { Initialized(); }

  // Shows a texture in a raw-image target; false when it has no texture field.
  static bool ShowTexture(engine::Component* aRawImage, const std::shared_ptr<engine::Texture>& texture);
};

}  // namespace orv
