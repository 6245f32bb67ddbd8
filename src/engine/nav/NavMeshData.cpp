// SPDX-License-Identifier: MIT
#include "engine/nav/NavMeshData.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace orv::engine {

namespace {

// Holds navigation data as mesh parameters plus raw Detour tiles, and turns it into bytes and
// back. FromBytes reads fields in exactly the order ToBytes writes them, in the machine's own byte
// order, so a change to one needs the same change in the other and in kHeaderSize. FromBytes
// passes each tile through ValidateTile before keeping it, because Detour follows the counts and
// indices in a tile without checking them. The constructor does no such check.
constexpr char kMagic[4] = {'O', 'R', 'V', 'N'};
constexpr uint32_t kVersion = 1;
// Magic, version, five floats, two limits and the tile count: 40 bytes, a multiple of 4, which the
// padding in ToBytes relies on.
constexpr size_t kHeaderSize = 4 + 4 + 5 * 4 + 2 * 4 + 4;

// Rounds up to a multiple of 4: 10 gives 12, and 12 stays 12.
int64_t Align4(int64_t n) { return (n + 3) & ~int64_t{3}; }

// Returns false so a check can report and return in one statement; FromBytes follows it with a
// comma and nullptr. A null error drops the text.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// A cursor over bytes it does not own. Get and Skip check nothing, so the caller has to ask Has or
// Left first.
class Reader {
 public:
  Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool Has(size_t k) const { return n_ - p_ >= k; }
  template <class T>
  T Get() {
    T v;
    // Copied and not cast, as a value may sit at an unaligned address.
    std::memcpy(&v, d_ + p_, sizeof v);
    p_ += sizeof v;
    return v;
  }
  const uint8_t* Here() const { return d_ + p_; }
  void Skip(size_t k) { p_ += k; }
  size_t Left() const { return n_ - p_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t p_ = 0;
};

template <class T>
void Put(std::vector<uint8_t>& out, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

}  // namespace

NavMeshData::NavMeshData(Params params, std::vector<std::vector<uint8_t>> tiles)
    : params_(params), tiles_(std::move(tiles)) {}

// Sums the tile headers without building a mesh, so every tile must hold at least a full header.
// Off-mesh connections count as polygons too.
int NavMeshData::polygonCount() const {
  int n = 0;
  for (const auto& t : tiles_) {
    dtMeshHeader h;
    std::memcpy(&h, t.data(), sizeof h);
    n += h.polyCount;
  }
  return n;
}

// The order of checks matters: the size before the header is read, the counts before section
// offsets are computed, and the total before any record is touched. Each later check leans on the
// earlier ones.
bool NavMeshData::ValidateTile(const uint8_t* data, size_t size, int32_t maxPolys, std::string* error) {
  if (size < sizeof(dtMeshHeader)) return Fail(error, "tile shorter than its header");
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC) return Fail(error, "tile magic does not match");
  if (h.version != DT_NAVMESH_VERSION) return Fail(error, "tile version " + std::to_string(h.version) + " unknown");
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                        h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase};
  // A negative count would shrink the total below and let oversized sections pass.
  for (int c : counts)
    if (c < 0) return Fail(error, "negative count in tile header");
  for (float f : {h.bmin[0], h.bmin[1], h.bmin[2], h.bmax[0], h.bmax[1], h.bmax[2], h.bvQuantFactor, h.walkableHeight,
                  h.walkableRadius, h.walkableClimb})
    if (!std::isfinite(f)) return Fail(error, "tile bounds are not finite numbers");
  if (h.polyCount > maxPolys) return Fail(error, "tile has more polygons than the mesh allows");
  if (h.vertCount > 0xffff) return Fail(error, "too many vertices");
  // The section layout dtNavMesh::addTile assumes.
  const int64_t sections[] = {
      Align4(sizeof(dtMeshHeader)),
      Align4(int64_t{12} * h.vertCount),
      Align4(int64_t{sizeof(dtPoly)} * h.polyCount),
      Align4(int64_t{sizeof(dtLink)} * h.maxLinkCount),
      Align4(int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount),
      Align4(int64_t{12} * h.detailVertCount),
      Align4(int64_t{4} * h.detailTriCount),
      Align4(int64_t{sizeof(dtBVNode)} * h.bvNodeCount),
      Align4(int64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount),
  };
  int64_t offsets[9];
  int64_t total = 0;
  // Each section starts where the one before ends. The header takes 100 bytes, so vertices start
  // at 100; with 5 of them (60 bytes) polygons start at 160.
  for (int i = 0; i < 9; ++i) {
    offsets[i] = total;
    total += sections[i];
  }
  // Summed in 64 bits, so large counts cannot wrap round to a small total. Spare bytes after the
  // last section are allowed.
  if (total > static_cast<int64_t>(size)) return Fail(error, "tile sections exceed its bytes");

  auto at = [&](int section, int64_t index, size_t recordSize) { return data + offsets[section] + index * recordSize; };
  for (int i = 0; i < h.vertCount * 3; ++i) {
    float f;
    std::memcpy(&f, at(1, 0, 1) + 4 * i, 4);
    if (!std::isfinite(f)) return Fail(error, "vertex is not a finite number");
  }
  if (h.offMeshBase + h.offMeshConCount > h.polyCount) return Fail(error, "off-mesh connections outside the polygons");
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly p;
    std::memcpy(&p, at(2, i, sizeof(dtPoly)), sizeof p);
    const int type = p.getType();
    if (type != DT_POLYTYPE_GROUND && type != DT_POLYTYPE_OFFMESH_CONNECTION) return Fail(error, "unknown polygon type");
    const bool offMesh = type == DT_POLYTYPE_OFFMESH_CONNECTION;
    // An off-mesh connection is a segment with two ends; a ground polygon needs at least a
    // triangle.
    if (p.vertCount > DT_VERTS_PER_POLYGON || p.vertCount < (offMesh ? 2 : 3))
      return Fail(error, "polygon vertex count out of range");
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return Fail(error, "polygon vertex index out of range");
      // 0 means no neighbour, and other values are a polygon index plus one: with 10 polygons, 10
      // names the last and 11 is refused. With DT_EXT_LINK set, the value is a tile side and not
      // an index.
      const unsigned nei = p.neis[j];
      if (!(nei & DT_EXT_LINK) && nei != 0 && nei - 1 >= static_cast<unsigned>(h.polyCount))
        return Fail(error, "polygon neighbour out of range");
    }
    if (!offMesh) {
      // Ground polygon i uses detail mesh i, so the index itself must exist.
      if (i >= h.detailMeshCount) return Fail(error, "polygon without a detail mesh");
      dtPolyDetail pd;
      std::memcpy(&pd, at(4, i, sizeof(dtPolyDetail)), sizeof pd);
      // Widened because the base is a 32 bit unsigned value and the sum could wrap.
      if (int64_t{pd.vertBase} + pd.vertCount > h.detailVertCount) return Fail(error, "detail vertices out of range");
      if (int64_t{pd.triBase} + pd.triCount > h.detailTriCount) return Fail(error, "detail triangles out of range");
      // Detour's nearest point on a polygon walks the detail triangles'
      // boundary edges and reads a null edge when there is none, so a detail
      // mesh without one is refused (every built polygon has some).
      bool boundary = false;
      for (int t = 0; t < pd.triCount; ++t) {
        const uint8_t* tri = at(6, int64_t{pd.triBase} + t, 4);
        for (int k = 0; k < 3; ++k) {
          // Indices below p.vertCount name the polygon's own vertices and the rest its detail
          // vertices: with 4 and 2, 0 to 5 are valid.
          if (tri[k] >= p.vertCount + pd.vertCount) return Fail(error, "detail triangle index out of range");
          if (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) boundary = true;
        }
      }
      if (!boundary) return Fail(error, "detail mesh without a boundary edge");
    } else if (i < h.offMeshBase) {
      return Fail(error, "off-mesh polygon before the off-mesh base");
    }
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode n;
    std::memcpy(&n, at(7, i, sizeof(dtBVNode)), sizeof n);
    if (n.i >= h.polyCount) return Fail(error, "bounding-volume node names a missing polygon");
    // A negative value is how many nodes to skip when a box is missed. In a tree of 7, node 3
    // holding -4 leads to 7, just past the end, which stops the walk; -5 is refused.
    if (n.i < 0 && (int64_t{i} - n.i > h.bvNodeCount)) return Fail(error, "bounding-volume escape past the tree");
  }
  for (int i = 0; i < h.offMeshConCount; ++i) {
    dtOffMeshConnection c;
    std::memcpy(&c, at(8, i, sizeof(dtOffMeshConnection)), sizeof c);
    if (c.poly < h.offMeshBase || c.poly >= h.polyCount) return Fail(error, "off-mesh connection polygon out of range");
    dtPoly p;
    std::memcpy(&p, at(2, c.poly, sizeof(dtPoly)), sizeof p);
    if (p.getType() != DT_POLYTYPE_OFFMESH_CONNECTION) return Fail(error, "off-mesh connection on a ground polygon");
  }
  return true;
}

// Returns null at the first failure, with the reason in error. Bytes left after the last tile are
// ignored.
std::shared_ptr<NavMeshData> NavMeshData::FromBytes(const uint8_t* data, size_t size, std::string* error) {
  Reader r(data, size);
  if (!r.Has(kHeaderSize)) return Fail(error, "shorter than the header"), nullptr;
  if (std::memcmp(r.Here(), kMagic, 4) != 0) return Fail(error, "not navigation data (magic)"), nullptr;
  r.Skip(4);
  const uint32_t version = r.Get<uint32_t>();
  if (version != kVersion) return Fail(error, "navigation data version " + std::to_string(version) + " unknown"), nullptr;
  Params p;
  for (float& f : p.origin) f = r.Get<float>();
  p.tileWidth = r.Get<float>();
  p.tileHeight = r.Get<float>();
  p.maxTiles = r.Get<int32_t>();
  p.maxPolys = r.Get<int32_t>();
  const uint32_t count = r.Get<uint32_t>();
  for (float f : {p.origin[0], p.origin[1], p.origin[2], p.tileWidth, p.tileHeight})
    if (!std::isfinite(f)) return Fail(error, "parameters are not finite numbers"), nullptr;
  // Detour's 32-bit polygon references keep at least 10 salt bits: tile and
  // polygon bits together at most 22 (the builder gives a 1- or 2-tile mesh 21
  // polygon bits).
  auto bits = [](int32_t v) {
    int b = 0;
    while (b < 31 && (int64_t{1} << b) < v) ++b;
    return b;
  };
  // Data from the builder with 8 tiles and 1 << 19 polygons uses 3 + 19 = 22 bits and just passes.
  if (!(p.tileWidth > 0) || !(p.tileHeight > 0) || p.maxTiles < 1 || p.maxPolys < 1 || p.maxTiles > (1 << 20) ||
      p.maxPolys > (1 << 22) || bits(p.maxTiles) + bits(p.maxPolys) > 22)
    return Fail(error, "parameters out of range"), nullptr;
  if (count > static_cast<uint32_t>(p.maxTiles)) return Fail(error, "more tiles than the mesh allows"), nullptr;
  std::vector<std::vector<uint8_t>> tiles;
  for (uint32_t i = 0; i < count; ++i) {
    if (!r.Has(4)) return Fail(error, "tile " + std::to_string(i) + " missing"), nullptr;
    const uint32_t n = r.Get<uint32_t>();
    // Tests the padded length, so the Skip below cannot run past the end: a 10 byte tile needs 12
    // bytes left.
    if (static_cast<int64_t>(Align4(n)) > static_cast<int64_t>(r.Left()))
      return Fail(error, "tile " + std::to_string(i) + " exceeds the data"), nullptr;
    std::string why;
    if (!ValidateTile(r.Here(), n, p.maxPolys, &why))
      return Fail(error, "tile " + std::to_string(i) + ": " + why), nullptr;
    tiles.emplace_back(r.Here(), r.Here() + n);
    r.Skip(static_cast<size_t>(Align4(n)));
  }
  return std::make_shared<NavMeshData>(p, std::move(tiles));
}

std::vector<uint8_t> NavMeshData::ToBytes() const {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  Put(out, kVersion);
  for (float f : params_.origin) Put(out, f);
  Put(out, params_.tileWidth);
  Put(out, params_.tileHeight);
  Put(out, params_.maxTiles);
  Put(out, params_.maxPolys);
  Put(out, static_cast<uint32_t>(tiles_.size()));
  for (const auto& t : tiles_) {
    Put(out, static_cast<uint32_t>(t.size()));
    out.insert(out.end(), t.begin(), t.end());
    // Pads the whole output, which equals padding the tile alone because everything before it is a
    // multiple of 4. The stored size stays unpadded, and FromBytes works out the padding again.
    out.resize(static_cast<size_t>(Align4(static_cast<int64_t>(out.size()))), 0);
  }
  return out;
}

}  // namespace orv::engine
