// Draws Dear ImGui's triangle lists into a 24-bit picture in software. The
// window and the headless mode share it, so a dialog has the same pixels on
// screen and in a headless screenshot, and no graphics driver is needed.
#pragma once

#include <cstdint>

#include "graphics/picture.h"

struct ImDrawData;

namespace vellum {

// The font atlas as ImGui bakes it: one alpha byte per texel.
struct AlphaTexture {
  const uint8_t* texels = nullptr;
  int width = 0, height = 0;
};

// Blends every command list of `data` over `target` (source-over, vertex
// colours times the texture's alpha), clipped to each command's rectangle
// and to the picture. Pixel centres are sampled; shared triangle edges are
// filled once (top-left rule), so quads never blend twice along their
// diagonal. A command whose texture id is set draws that `const Picture*`
// as an image (ImGui::Image); the font atlas is the texture without an id.
void RasteriseDrawData(const ImDrawData& data, const AlphaTexture& texture, Picture& target);

}  // namespace vellum
