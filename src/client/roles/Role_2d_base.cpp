// SPDX-License-Identifier: MIT
#include "client/roles/Role_2d_base.h"

#include <algorithm>
#include <any>
#include <cstring>

#include "client/resources/OrvResource.h"
#include "client/roles/Role_3d_Reader.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/FieldValue.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Texture.h"

namespace orv {

namespace {
// Keeps a front and a back picture of a character as raw bytes and publishes them as textures.
// Compose blends files into one of the two buffers and changes nothing on screen; Sed2dPicRawdata
// then uploads both buffers, hands the textures to their targets and refreshes the head crops.
// ClearData comes before a new set of pictures, because composing blends over what is already
// there. The methods that need the buffers run Initialized themselves if it has not run yet.
constexpr size_t kCanvasBytes = size_t{Role_2d_base::cRole2DImage_Width} * Role_2d_base::cRole2DImage_Height * 4;
constexpr size_t kHeadBytes = size_t{Role_2d_base::cBigHeadSize} * Role_2d_base::cBigHeadSize * 4;

std::shared_ptr<engine::Texture> MakeTexture(int w, int h, const char* name) {
  auto t = engine::Texture::Create(w, h, name);
  return t;
}

// Apply runs only after the bytes were accepted; a null texture or a refused load leaves things as
// they were, without a message.
void Upload(const std::shared_ptr<engine::Texture>& t, const std::vector<uint8_t>& bytes) {
  if (t && t->LoadRawTextureData(bytes)) t->Apply(false);
}
}  // namespace

// The field is set by its name, so the target can be any component type that has it. A null
// texture is passed on as a null asset with an empty name.
bool Role_2d_base::ShowTexture(engine::Component* aRawImage, const std::shared_ptr<engine::Texture>& texture) {
  if (!aRawImage) return false;
  engine::AssetRef ref;
  ref.name = texture ? texture->name() : "";
  ref.asset = texture;
  return engine::TypeRegistry::SetField(*aRawImage, "texture", engine::FieldValue(ref)) == engine::FieldStatus::Ok;
}

void Role_2d_base::Initialized() {
  if (initialized) return;
  if (!m_Role2D) m_Role2D = MakeTexture(cRole2DImage_Width, cRole2DImage_Height, "Role2D");
  if (!m_Role2D_back) m_Role2D_back = MakeTexture(cRole2DImage_Width, cRole2DImage_Height, "Role2D_back");
  if (!m_BigHeadRole2D) m_BigHeadRole2D = MakeTexture(cBigHeadSize, cBigHeadSize, "BigHeadRole2D");
  if (!m_BigHeadBackRole2D) m_BigHeadBackRole2D = MakeTexture(cBigHeadSize, cBigHeadSize, "BigHeadBackRole2D");
  m_rawData.assign(kCanvasBytes, 0);
  m_rawData_back.assign(kCanvasBytes, 0);
  // One head buffer serves both crops, which SetBigHead makes one after the other.
  m_BigHeadrawData.assign(kHeadBytes, 0);
  if (auto* target = m_Role2D_render.get()) {
    Upload(m_Role2D, m_rawData);
    ShowTexture(target, m_Role2D);
  }
  initialized = true;
}

void Role_2d_base::SetRawImage(engine::Component* aRawImage) {
  // The target is remembered even while m_Role2D is still null; Initialized and Sed2dPicRawdata
  // show the texture in it later.
  m_Role2D_render = aRawImage;
  ShowTexture(aRawImage, m_Role2D);
}

void Role_2d_base::SetBackRawImage(engine::Component* aRawImage) {
  m_Role2D_render_back = aRawImage;
  ShowTexture(aRawImage, m_Role2D_back);
}

void Role_2d_base::Draw2DBigHead(engine::Component* aRawImage) { ShowTexture(aRawImage, m_BigHeadRole2D); }
void Role_2d_base::Draw2DBigHeadBack(engine::Component* aRawImage) { ShowTexture(aRawImage, m_BigHeadBackRole2D); }

void Role_2d_base::ClearData() {
  // Zero alpha matters as well as zero colour: the blend adds to the alpha it finds. The textures
  // keep the old picture until the next upload.
  std::fill(m_rawData.begin(), m_rawData.end(), uint8_t{0});
  std::fill(m_rawData_back.begin(), m_rawData_back.end(), uint8_t{0});
}

// The crop start is (395 * 384 + 100) * 4 = 607120. Rows are 736 bytes long and 1536 apart, so the
// last one ends at byte 888944, inside the 952320 of the canvas.
void Role_2d_base::SetBigHead() {
  if (!initialized) Initialized();
  const size_t rowBytes = size_t{cBigHeadSize} * 4;
  const auto crop = [&](const std::vector<uint8_t>& canvas, const std::shared_ptr<engine::Texture>& tex) {
    for (int32_t row = 0; row < cBigHeadSize; ++row)
      std::memcpy(m_BigHeadrawData.data() + size_t(row) * rowBytes,
                  canvas.data() + size_t(cBigHeadStart) + size_t(row) * size_t(cCanvasRowBytes), rowBytes);
    // Must stay inside the crop, since the next call overwrites the shared head buffer.
    Upload(tex, m_BigHeadrawData);
  };
  crop(m_rawData, m_BigHeadRole2D);
  crop(m_rawData_back, m_BigHeadBackRole2D);
}

void Role_2d_base::Compose(const std::string& fileName, std::span<const uint8_t> bytes, int32_t aindx) {
  // The canvases must have their full size first: SetRawData refuses a smaller one.
  if (!initialized) Initialized();
  Role_3d_Reader::LoadRole2DData(fileName, bytes, aindx == 1 ? m_rawData : m_rawData_back);
}

void Role_2d_base::Load2dPic(const std::string& fileName, const std::string& aABName, int32_t aindx) {
  // The cast also gives null for a resource that is not a text asset.
  auto asset = std::dynamic_pointer_cast<engine::TextAsset>(OrvResource::LoadResImmediately(fileName, aABName));
  if (!asset) return;  // absent: nothing to compose
  Compose(fileName, asset->bytes(), aindx);
}

void Role_2d_base::Sed2dPicRawdata() {
  if (!initialized) Initialized();
  Upload(m_Role2D, m_rawData);
  Upload(m_Role2D_back, m_rawData_back);
  if (auto* t = m_Role2D_render.get()) ShowTexture(t, m_Role2D);
  if (auto* t = m_Role2D_render_back.get()) ShowTexture(t, m_Role2D_back);
  SetBigHead();
}

}  // namespace orv
