/*
 * Draws Dear ImGui's output into a Picture in software, one triangle at a time. RasteriseDrawData
 * walks the draw lists, turns each command's clip rectangle into whole target pixels and resolves
 * its vertex indices. DrawTriangle then tests the pixel centres in the clipped bounding box,
 * interpolates colour and texture coordinates there and blends the result over what the target
 * holds, so later commands cover earlier ones. Target pixels are three bytes, blue first.
 */
#include "ui/imgui/draw_list_raster.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace vellum {
namespace {

struct Vec {
  float x, y;
};

// Twice the signed area of (a, b, p): which side of a→b the point p lies on.
float Edge(Vec a, Vec b, Vec p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// A point exactly on an edge belongs to the triangle only for edges running
// one way. A shared edge is walked in opposite directions by its two
// triangles, so exactly one of them takes the point.
bool OwnsEdge(Vec a, Vec b) { return b.y > a.y || (b.y == a.y && b.x < a.x); }

struct Rgba {
  float r, g, b, a;
};

// Red sits in the lowest byte and alpha in the highest: 0x80FF0000 gives b = 255 and a = 128. The
// values stay on the 0 to 255 scale, as floats, so that they can be weighted before rounding.
Rgba Unpack(ImU32 c) {
  return {float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF), float(c >> 24)};
}

// Adding 127 before the division rounds to nearest: 200 over 100 at alpha 128 is (25600 + 12700 +
// 127) / 255 = 150. Alpha 255 gives exactly the source, alpha 0 exactly the old value.
uint8_t Blend(float src, uint8_t dst, int alpha) {
  int s = int(src + 0.5f);
  return uint8_t((s * alpha + dst * (255 - alpha) + 127) / 255);
}

struct ClipBox {
  int x0, y0, x1, y1;  // half-open
};

void DrawTriangle(const ImDrawVert& va, const ImDrawVert& vb, const ImDrawVert& vc,
                  const AlphaTexture& tex, const Picture* image, const ClipBox& clip, Vec origin,
                  Picture& target) {
  const ImDrawVert* v[3] = {&va, &vb, &vc};
  Vec p[3];
  for (int i = 0; i < 3; ++i) p[i] = {v[i]->pos.x - origin.x, v[i]->pos.y - origin.y};
  float area = Edge(p[0], p[1], p[2]);
  // A triangle without area covers nothing, and its inverse below would divide by zero.
  if (area == 0) return;
  // Either winding is drawn. Swapping two corners makes the area positive, which the inside test
  // and OwnsEdge rely on; v and p are swapped together so that each corner keeps its colour and
  // texture position.
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(p[1], p[2]);
    area = -area;
  }
  // The box is rounded outwards and then cut to the clip, which the caller has held inside the
  // target, so the pixel loop needs no bounds checks of its own.
  const int x0 = std::max(clip.x0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
  const int x1 = std::min(clip.x1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
  const int y0 = std::max(clip.y0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
  const int y1 = std::min(clip.y1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
  if (x0 >= x1 || y0 >= y1) return;

  const Rgba c[3] = {Unpack(v[0]->col), Unpack(v[1]->col), Unpack(v[2]->col)};
  const bool owns[3] = {OwnsEdge(p[1], p[2]), OwnsEdge(p[2], p[0]), OwnsEdge(p[0], p[1])};
  const float inv = 1.0f / area;
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = target.Row(y);
    for (int x = x0; x < x1; ++x) {
      // Pixels are sampled at their centres: an upright edge at x = 10 includes pixel 10 (centre
      // 10.5) on its right and leaves out pixel 9 (centre 9.5).
      const Vec s{float(x) + 0.5f, float(y) + 0.5f};
      // Each value is twice the area of the part opposite corner i. The three add up to `area`, so
      // multiplied by `inv` they become corner weights that sum to 1.
      const float w[3] = {Edge(p[1], p[2], s), Edge(p[2], p[0], s), Edge(p[0], p[1], s)};
      bool inside = true;
      for (int i = 0; i < 3 && inside; ++i) inside = w[i] > 0 || (w[i] == 0 && owns[i]);
      if (!inside) continue;
      const float b0 = w[0] * inv, b1 = w[1] * inv, b2 = w[2] * inv;
      float u = b0 * v[0]->uv.x + b1 * v[1]->uv.x + b2 * v[2]->uv.x;
      float t = b0 * v[0]->uv.y + b1 * v[1]->uv.y + b2 * v[2]->uv.y;
      uint8_t* px = row + x * 3;
      if (image) {
        // A picture drawn as an image: its texel, tinted by the vertex colour.
        const int ix = std::clamp(int(std::floor(u * float(image->Width()))), 0, image->Width() - 1);
        const int iy = std::clamp(int(std::floor(t * float(image->Height()))), 0, image->Height() - 1);
        const uint8_t* texel = image->Row(iy) + ix * 3;
        // Opacity comes from the vertices alone, as the picture's three-byte texels carry none.
        const float a = b0 * c[0].a + b1 * c[1].a + b2 * c[2].a;
        const int alpha = std::clamp(int(a + 0.5f), 0, 255);
        if (alpha == 0) continue;
        // A white vertex colour leaves the texel as it is, since 255 * texel / 255 is the texel;
        // darker ones scale it down channel by channel.
        px[0] = Blend((b0 * c[0].b + b1 * c[1].b + b2 * c[2].b) * texel[0] / 255.0f, px[0], alpha);
        px[1] = Blend((b0 * c[0].g + b1 * c[1].g + b2 * c[2].g) * texel[1] / 255.0f, px[1], alpha);
        px[2] = Blend((b0 * c[0].r + b1 * c[1].r + b2 * c[2].r) * texel[2] / 255.0f, px[2], alpha);
        continue;
      }
      // A coordinate of exactly 1 would land one past the last texel, so it is clamped: with a
      // width of 512, 512 becomes 511.
      int tx = std::clamp(int(std::floor(u * float(tex.width))), 0, tex.width - 1);
      int ty = std::clamp(int(std::floor(t * float(tex.height))), 0, tex.height - 1);
      // The atlas gives only coverage, which scales the vertex alpha; the colour is the vertices'
      // own. Without texels, shapes are filled solid.
      const float texAlpha = tex.texels ? tex.texels[size_t(ty) * size_t(tex.width) + size_t(tx)] : 255.0f;
      const float a = (b0 * c[0].a + b1 * c[1].a + b2 * c[2].a) * texAlpha / 255.0f;
      const int alpha = std::clamp(int(a + 0.5f), 0, 255);
      if (alpha == 0) continue;
      px[0] = Blend(b0 * c[0].b + b1 * c[1].b + b2 * c[2].b, px[0], alpha);
      px[1] = Blend(b0 * c[0].g + b1 * c[1].g + b2 * c[2].g, px[1], alpha);
      px[2] = Blend(b0 * c[0].r + b1 * c[1].r + b2 * c[2].r, px[2], alpha);
    }
  }
}

}  // namespace

void RasteriseDrawData(const ImDrawData& data, const AlphaTexture& texture, Picture& target) {
  // Vertices and clip rectangles share ImGui's display coordinates; taking this off both puts the
  // display's corner at target pixel (0, 0).
  const Vec origin{data.DisplayPos.x, data.DisplayPos.y};
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const int vertexCount = list->VtxBuffer.Size;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) continue;  // no callbacks are used
      // The font atlas has no texture id; any other id is a Picture shown
      // as an image.
      const auto* image = static_cast<const Picture*>(cmd.TextureId);
      // An empty picture has no last texel for DrawTriangle to clamp to.
      if (image && image->Empty()) continue;
      // Low edges round down and high edges up, so partly covered pixels stay in: 10.4 to 20.2
      // becomes 10 up to, not including, 21.
      ClipBox clip{std::max(0, int(cmd.ClipRect.x - origin.x)),
                   std::max(0, int(cmd.ClipRect.y - origin.y)),
                   std::min(target.Width(), int(std::ceil(cmd.ClipRect.z - origin.x))),
                   std::min(target.Height(), int(std::ceil(cmd.ClipRect.w - origin.y)))};
      if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const unsigned base = cmd.IdxOffset + i;
        // Indices count from the command's own first vertex, so VtxOffset must be added before
        // they address the list's buffer.
        const int a = int(cmd.VtxOffset + indices[base]);
        const int b = int(cmd.VtxOffset + indices[base + 1]);
        const int c = int(cmd.VtxOffset + indices[base + 2]);
        // One index past the vertex buffer drops the whole triangle, before any vertex is read.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        DrawTriangle(vertices[a], vertices[b], vertices[c], texture, image, clip, origin, target);
      }
    }
  }
}

}  // namespace vellum
