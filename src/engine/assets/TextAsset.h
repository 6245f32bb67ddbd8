// SPDX-License-Identifier: MIT
// Raw bytes kept as they were stored: data tables, texts, JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class TextAsset final : public Asset {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<TextAsset>(); }
  TextAsset(std::string name, ByteBuffer bytes);

  const ByteBuffer& bytes() const { return bytes_; }
  // The bytes as text (UTF-8 expected, not checked).
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  size_t byteSize() const override { return bytes_.size(); }

 protected:
  void ReleaseResources() override;

 private:
  ByteBuffer bytes_;
};

}  // namespace orv::engine
