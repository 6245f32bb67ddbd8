// SPDX-License-Identifier: MIT
#include "engine/ui/CanvasBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

namespace {

// Turns the meshes of UI graphics into sprite batch calls. Draw walks the graphics in list order,
// rebuilds stale meshes, takes each one into screen_ with its tint applied, and drops quads and
// triangles outside the screen or clip. A quad goes to TryRectangle first; if that returns false,
// or the batch is in geometry-only mode, AddPolygon clips and submits it, as it does triangles.
// texW_ and texH_ are shared state: textureOf inside Draw sets them and TryRectangle reads them,
// so the texture must be resolved before a rectangle is tried.
constexpr float kEps = 1e-3f;

// A NaN on either side compares as not near, which sends the quad down the polygon path.
bool Near(float a, float b, float eps = kEps) { return std::fabs(a - b) < eps; }

bool SameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

SDL_Vertex Lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  auto mix = [t](Uint8 x, Uint8 y) {
    // Mixed in float, then rounded: 0 to 255 at t = 0.5 is 127.5 and becomes 128.
    return static_cast<Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
  };
  SDL_Vertex v;
  v.position = {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t};
  v.color = {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)};
  v.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
                 a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
  return v;
}

// Clips a convex polygon to one side of an axis-aligned line; `keep` tells
// whether a point is inside, `cross` where an edge crosses the line.
template <class Inside, class Cross>
int ClipEdge(const SDL_Vertex* in, int n, SDL_Vertex* out, Inside keep, Cross cross) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const SDL_Vertex& a = in[i];
    // The modulo closes the polygon by pairing the last vertex with the first; with n = 0 the loop
    // body never runs.
    const SDL_Vertex& b = in[(i + 1) % n];
    const bool ia = keep(a), ib = keep(b);
    if (ia) out[m++] = a;
    // The two ends lie on different sides here, so their coordinates differ and the division in
    // `cross` has a non-zero divisor. A triangle with one corner outside keeps 2 vertices and
    // gains 2 crossings, 4 in all.
    if (ia != ib) out[m++] = Lerp(a, b, cross(a, b));
  }
  return m;
}

// Sutherland-Hodgman against the four edges of `c` (SDL space). At most
// n + 4 vertices come out.
int ClipPolygon(const SDL_Vertex* in, int n, const Rect& c, SDL_Vertex* out) {
  // A convex polygon gains at most one vertex per cut, so a quad leaves the four cuts with 8 at
  // most.
  SDL_Vertex a[12], b[12];
  const float x0 = c.xMin(), x1 = c.xMax(), y0 = c.yMin(), y1 = c.yMax();
  auto tx = [](float edge) {
    // The fraction of the way from p to q at which x reaches the edge: from 10 to 30 with the edge
    // at 15 it is 5 / 20 = 0.25.
    return [edge](const SDL_Vertex& p, const SDL_Vertex& q) { return (edge - p.position.x) / (q.position.x - p.position.x); };
  };
  auto ty = [](float edge) {
    return [edge](const SDL_Vertex& p, const SDL_Vertex& q) { return (edge - p.position.y) / (q.position.y - p.position.y); };
  };
  // Each pass reads one buffer while writing another, so a and b take turns and the last pass
  // writes to `out`. A polygon cut away entirely stays at 0 vertices through the remaining passes.
  int m = ClipEdge(in, n, a, [x0](const SDL_Vertex& p) { return p.position.x >= x0; }, tx(x0));
  m = ClipEdge(a, m, b, [x1](const SDL_Vertex& p) { return p.position.x <= x1; }, tx(x1));
  m = ClipEdge(b, m, a, [y0](const SDL_Vertex& p) { return p.position.y >= y0; }, ty(y0));
  m = ClipEdge(a, m, out, [y1](const SDL_Vertex& p) { return p.position.y <= y1; }, ty(y1));
  return m;
}

}  // namespace

void CanvasBatcher::AddPolygon(SpriteBatch& batch, SDL_Texture* texture, BlendMode blend, const SDL_Vertex* v, int n,
                               const Rect* clip) {
  // Declared outside the branch because v may point into it until DrawPolygon returns.
  SDL_Vertex clipped[12];
  if (clip) {
    // Vertices exactly on the clip's edge count as inside, so a polygon that just fills its mask
    // is submitted without clipping.
    bool inside = true;
    for (int i = 0; i < n; ++i)
      inside = inside && v[i].position.x >= clip->xMin() && v[i].position.x <= clip->xMax() &&
               v[i].position.y >= clip->yMin() && v[i].position.y <= clip->yMax();
    if (!inside) {
      n = ClipPolygon(v, n, *clip, clipped);
      v = clipped;
      if (n < 3) {
        ++stats_.culled;
        return;
      }
    }
  }
  batch.DrawPolygon(texture, v, n, blend);
  ++stats_.polygons;
}

// True means the quad is dealt with, even when nothing was drawn; false means the caller must
// submit it as a polygon. Snapping and cutting work on local copies, so after false the caller
// still holds the unsnapped corners.
bool CanvasBatcher::TryRectangle(SpriteBatch& batch, SDL_Texture* texture, BlendMode blend, const SDL_Vertex* v,
                                 const Rect* clip) {
  // Top-left, top-right, bottom-right, bottom-left, screen-aligned, one colour.
  if (!Near(v[0].position.y, v[1].position.y) || !Near(v[3].position.y, v[2].position.y) ||
      !Near(v[0].position.x, v[3].position.x) || !Near(v[1].position.x, v[2].position.x))
    return false;
  // Mirrored and zero-sized quads are left to the polygon path.
  if (!(v[0].position.x < v[1].position.x) || !(v[0].position.y < v[3].position.y)) return false;
  if (!SameColor(v[0].color, v[1].color) || !SameColor(v[0].color, v[2].color) || !SameColor(v[0].color, v[3].color))
    return false;
  float x0 = v[0].position.x, y0 = v[0].position.y, x1 = v[1].position.x, y1 = v[3].position.y;
  float sx = 0, sy = 0, sw = 0, sh = 0;
  if (texture) {
    const SDL_FPoint& a = v[0].tex_coord;
    const SDL_FPoint& b = v[2].tex_coord;
    // Texture coordinates need a tighter tolerance than positions: on a 2048 texel texture 1e-3
    // would be about 2 texels, 1e-6 about 0.002.
    if (!Near(a.y, v[1].tex_coord.y, 1e-6f) || !Near(a.x, v[3].tex_coord.x, 1e-6f) ||
        !Near(b.y, v[3].tex_coord.y, 1e-6f) || !Near(b.x, v[1].tex_coord.x, 1e-6f) || !(a.x < b.x) || !(a.y < b.y))
      return false;
    // From fractions to texels: u from 0.25 to 0.5 on a texture 256 wide gives sx = 64 and sw =
    // 64.
    sx = a.x * static_cast<float>(texW_);
    sy = a.y * static_cast<float>(texH_);
    sw = (b.x - a.x) * static_cast<float>(texW_);
    sh = (b.y - a.y) * static_cast<float>(texH_);
    // The far edge is the rounded start plus the texel count, which keeps the size equal to the
    // source: 7 texels starting at 10.4 cover 10 to 17. Scaled textured quads keep their
    // fractional edges.
    if (Near(x1 - x0, sw, 0.01f) && Near(y1 - y0, sh, 0.01f)) {
      // Drawn 1:1: on whole pixels, so the glyph's pixels land on pixels.
      x0 = std::round(x0);
      y0 = std::round(y0);
      x1 = x0 + std::round(sw);
      y1 = y0 + std::round(sh);
    }
  } else {
    // Whole pixels, so that neighbouring panels meet without seams.
    x0 = std::round(x0);
    y0 = std::round(y0);
    x1 = std::round(x1);
    y1 = std::round(y1);
  }
  // An untextured quad from 10.1 to 10.4 rounds to 10 on both sides. Returning true keeps it from
  // coming back as a polygon; it counts neither as drawn nor as culled.
  if (x1 <= x0 || y1 <= y0) return true;  // less than a pixel: nothing
  if (clip) {
    // The clip is rounded as well, so the cut falls on whole pixels.
    const float cx0 = std::max(x0, std::round(clip->xMin())), cy0 = std::max(y0, std::round(clip->yMin()));
    const float cx1 = std::min(x1, std::round(clip->xMax())), cy1 = std::min(y1, std::round(clip->yMax()));
    if (cx1 <= cx0 || cy1 <= cy0) {
      ++stats_.culled;
      return true;
    }
    if (texture) {
      // Texels per pixel; both divisors are positive after the check above. With 50 texels shown
      // over 100 pixels kx is 0.5, so cutting 20 pixels off the left moves sx on by 10.
      const float kx = sw / (x1 - x0), ky = sh / (y1 - y0);
      sx += (cx0 - x0) * kx;
      sy += (cy0 - y0) * ky;
      sw = (cx1 - cx0) * kx;
      sh = (cy1 - cy0) * ky;
    }
    x0 = cx0;
    y0 = cy0;
    x1 = cx1;
    y1 = cy1;
  }
  SDL_Rect src{};
  if (texture) {
    // SDL copies from whole texels; a cut that is not whole goes as triangles.
    src = {static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)), static_cast<int>(std::lround(sw)),
           static_cast<int>(std::lround(sh))};
    if (!Near(sx, static_cast<float>(src.x), 0.01f) || !Near(sy, static_cast<float>(src.y), 0.01f) ||
        !Near(sw, static_cast<float>(src.w), 0.01f) || !Near(sh, static_cast<float>(src.h), 0.01f))
      return false;
  }
  const SDL_Color& c = v[0].color;
  if (texture)
    batch.DrawQuad(texture, texW_, texH_, src, {glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x1, y1), glm::vec2(x0, y1)},
                   c, blend);
  else
    batch.FillRect({x0, y0, x1 - x0, y1 - y0}, c, blend);
  ++stats_.rectangles;
  return true;
}

void CanvasBatcher::Draw(RenderDevice& device, SpriteBatch& batch, const std::vector<Graphic*>& graphics,
                         const std::vector<const Rect*>& clips) {
  // Reset before the renderer check, so stats() describes the latest call, with zeros if there was
  // nothing to draw to.
  stats_ = {};
  if (!device.renderer()) return;
  // The texture that texW_ and texH_ currently describe. It outlives a single graphic, so
  // neighbours sharing a texture query its size once.
  SDL_Texture* sizeOf = nullptr;
  SDL_Texture* textures[256];
  const float W = static_cast<float>(device.width()), H = static_cast<float>(device.height());
  std::vector<SDL_Vertex>& sv = screen_;
  for (size_t gi = 0; gi < graphics.size(); ++gi) {
    Graphic* g = graphics[gi];
    // Both checks come before mesh() is read, so the vertices and indices used below belong to the
    // rebuilt mesh.
    if (g->MeshOutOfDate()) g->SetVerticesDirty();
    if (g->verticesDirty()) g->Rebuild();
    const VertexHelper& vh = g->mesh();
    if (vh.indices().empty()) continue;
    Color tint = g->tint();
    // A tint alpha of 0.5 in a group at 0.5 gives 0.25; at zero the graphic is skipped before any
    // texture lookup.
    tint.a *= g->groupAlpha();
    if (tint.a <= 0) continue;
    // `clips` may be shorter than `graphics`; the graphics past its end are not clipped.
    const Rect* clip = gi < clips.size() ? clips[gi] : nullptr;
    if (clip && (clip->width <= 0 || clip->height <= 0)) {
      ++stats_.culled;
      continue;
    }
    RectTransform* rt = g->rectTransform();
    if (!rt) continue;
    // The graphic's textures, looked up once each.
    int known = 0;
    auto textureOf = [&](int index) {
      // Fills the slots in order up to the one asked for, so a first request for index 2 looks up
      // 0, 1 and 2. `known` starts at 0 for each graphic, which keeps the previous graphic's
      // entries from being reused.
      while (known <= index) {
        textures[known] = g->MainTexture(device, known);
        ++known;
      }
      SDL_Texture* t = textures[index];
      if (t && t != sizeOf) {
        SDL_QueryTexture(t, nullptr, nullptr, &texW_, &texH_);
        sizeOf = t;
      }
      return t;
    };
    const BlendMode blend = g->blend();
    ++stats_.graphics;

    // To the screen: world (y up) with the matrix, then y down for SDL.
    const glm::mat4 m = rt->localToWorldMatrix();
    const bool white = tint == Color::White();
    const float tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
    const auto& verts = vh.vertices();
    sv.resize(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) {
      const UIVertex& u = verts[i];
      // glm matrices are indexed column first, so m[3] is the translation. The vertex's z plays no
      // part.
      const float x = m[0][0] * u.position.x + m[1][0] * u.position.y + m[3][0];
      const float y = m[0][1] * u.position.x + m[1][1] * u.position.y + m[3][1];
      SDL_Vertex& o = sv[i];
      // On a screen 600 high, world y = 50 becomes 550.
      o.position = {x, H - y};
      if (white) {
        o.color = {u.color.r, u.color.g, u.color.b, u.color.a};
      } else {
        // The clamp keeps a tint above 1 from overflowing the byte: 200 with a factor of 1.5 stays
        // 200.
        auto mul = [](Uint8 c, float k) { return static_cast<Uint8>(std::lround(static_cast<float>(c) * std::clamp(k, 0.0f, 1.0f))); };
        o.color = {mul(u.color.r, tr), mul(u.color.g, tg), mul(u.color.b, tb), mul(u.color.a, ta)};
      }
      o.tex_coord = {u.uv.x, u.uv.y};
    }

    auto offScreen = [&](const SDL_Vertex* v, int n) {
      float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
      for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].position.x);
        x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        y1 = std::max(y1, v[i].position.y);
      }
      // Tests the bounding box, so a rotated shape can pass here and still be cut to nothing in
      // AddPolygon. Merely touching an edge counts as outside.
      if (x1 <= 0 || y1 <= 0 || x0 >= W || y0 >= H) return true;
      return clip && (x1 <= clip->xMin() || y1 <= clip->yMin() || x0 >= clip->xMax() || y0 >= clip->yMax());
    };
    if (g->meshIsQuads_) {
      // Takes the vertices in fours without reading the index list; an incomplete group at the end
      // is left out.
      for (size_t q = 0; q + 3 < sv.size(); q += 4) {
        const SDL_Vertex* v = &sv[q];
        ++stats_.quads;
        // Fully transparent quads count as looked at but not as culled.
        if (v[0].color.a == 0 && v[1].color.a == 0 && v[2].color.a == 0 && v[3].color.a == 0) continue;
        if (offScreen(v, 4)) {
          ++stats_.culled;
          continue;
        }
        // The first vertex's texture index stands for the whole quad.
        SDL_Texture* texture = textureOf(verts[q].texture);
        if (!batch.geometryOnly() && TryRectangle(batch, texture, blend, v, clip)) continue;
        AddPolygon(batch, texture, blend, v, 4, clip);
      }
    } else {
      const auto& idx = vh.indices();
      for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        // Copied together because the indices may point anywhere in the mesh, while AddPolygon
        // needs consecutive vertices.
        const SDL_Vertex tri[3] = {sv[static_cast<size_t>(idx[t])], sv[static_cast<size_t>(idx[t + 1])],
                                   sv[static_cast<size_t>(idx[t + 2])]};
        ++stats_.quads;
        if (offScreen(tri, 3)) {
          ++stats_.culled;
          continue;
        }
        AddPolygon(batch, textureOf(verts[static_cast<size_t>(idx[t])].texture), blend, tri, 3, clip);
      }
    }
  }
}

}  // namespace orv::engine
