// SPDX-License-Identifier: MIT
// The field visitor through which the generic Packet::Write / Packet::Read
// walk a C++ record. A record declares, next to its definition, a free
// function found by argument-dependent lookup:
//
//   struct sPoint { uint16_t x = 0; uint16_t y = 0; std::optional<std::vector<int32_t>> extra; };
//   inline void VisitFields(orv::PacketFields& f, sPoint& r) {
//     f.Field(r.x);
//     f.Field(r.y);
//     f.Field(r.extra, orv::ArrayAttribute(4));
//   }
//
// Rules, the same for every record:
//   - fields are visited in declaration order; constants (static members) are
//     simply not visited;
//   - a nested record is visited recursively;
//   - an array writes every element in order and no count. An absent array
//     (std::optional without a value) writes nothing; when read it is created
//     with the ArrayAttribute's element count, or stays absent (and is skipped)
//     when the field has no attribute. A std::vector or std::array is always
//     present and is read element by element in place.
//   - text (std::string, UTF-8) is the wire's string: uint16 count of UTF-16
//     code units, then UTF-16LE; a date-time is an OLE Automation date (double).
// The writer does not change the record although it takes it by reference.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/net/ArrayAttribute.h"
#include "engine/core/Clock.h"

namespace orv {

class PacketFields;

template <class R>
concept PacketRecord = requires(PacketFields& f, R& r) { VisitFields(f, r); };

class PacketFields {
 public:
  virtual ~PacketFields() = default;
  // True for the reader, false for the writer.
  virtual bool reading() const = 0;

  virtual void Field(bool& v) = 0;
  virtual void Field(char16_t& v) = 0;
  virtual void Field(int8_t& v) = 0;
  virtual void Field(uint8_t& v) = 0;
  virtual void Field(int16_t& v) = 0;
  virtual void Field(uint16_t& v) = 0;
  virtual void Field(int32_t& v) = 0;
  virtual void Field(uint32_t& v) = 0;
  virtual void Field(int64_t& v) = 0;
  virtual void Field(uint64_t& v) = 0;
  virtual void Field(float& v) = 0;
  virtual void Field(double& v) = 0;
  virtual void Field(engine::DateTime& v) = 0;
  virtual void Field(std::string& v) = 0;

  template <PacketRecord R>
  void Field(R& record) {
    VisitFields(*this, record);
  }
  template <class T>
  void Field(std::vector<T>& array) {
    for (auto& e : array) Field(e);
  }
  template <class T, size_t N>
  void Field(std::array<T, N>& array) {
    for (auto& e : array) Field(e);
  }
  template <class T>
  void Field(std::optional<std::vector<T>>& array) {
    if (array) Field(*array);
  }
  template <class T>
  void Field(std::optional<std::vector<T>>& array, const ArrayAttribute& attribute) {
    if (!array) {
      if (!reading()) return;
      array.emplace(static_cast<size_t>(attribute.length < 0 ? 0 : attribute.length));
    }
    Field(*array);
  }
};

}  // namespace orv
