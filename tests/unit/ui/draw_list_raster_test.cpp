// The software rasteriser of the in-window layer: fill rule, blending and
// clipping, on draw lists made by ImGui itself.
#include <gtest/gtest.h>
#include <imgui.h>

#include "graphics/picture.h"
#include "ui/imgui/draw_list_raster.h"

namespace vellum {
namespace {

// An ImGui context with its default font baked, for one frame of drawing.
class Frame {
 public:
  Frame() {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(64, 48);
    io.DeltaTime = 1.0f / 60;
    unsigned char* texels = nullptr;
    io.Fonts->GetTexDataAsAlpha8(&texels, &texture_.width, &texture_.height);
    texture_.texels = texels;
    ImGui::NewFrame();
  }
  ~Frame() { ImGui::DestroyContext(context_); }
  ImDrawList& List() { return *ImGui::GetBackgroundDrawList(); }
  // Ends the frame and draws it over `p`.
  void DrawOver(Picture& p) {
    ImGui::Render();
    RasteriseDrawData(*ImGui::GetDrawData(), texture_, p);
  }

 private:
  ImGuiContext* context_;
  AlphaTexture texture_;
};

TEST(DrawListRaster, AHalfTransparentQuadBlendsEachPixelOnce) {
  Frame frame;
  // Two triangles sharing a diagonal: a seam would blend its pixels twice.
  frame.List().AddRectFilled(ImVec2(10, 8), ImVec2(30, 20), IM_COL32(255, 0, 0, 128));
  Picture p(64, 48);
  frame.DrawOver(p);
  // Red over black at 128/255, rounded: (255·128 + 0·127 + 127) / 255 = 128.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 8 && y < 20;
      ASSERT_EQ(p.PixelAt(x, y), inside ? 0x000080u : 0u) << x << "," << y;
    }
}

TEST(DrawListRaster, APictureDrawnAsAnImageIsScaledNearestAndTinted) {
  // A 2 × 2 picture shown 4 × 4: each texel covers a 2 × 2 block.
  Picture image(2, 2);
  image.FillRect({0, 0, 1, 1}, 0x0000FF);
  image.FillRect({1, 0, 1, 1}, 0x00FF00);
  image.FillRect({0, 1, 1, 1}, 0xFF0000);
  image.FillRect({1, 1, 1, 1}, 0xFFFFFF);
  Frame frame;
  frame.List().AddImage(&image, ImVec2(4, 4), ImVec2(8, 8));
  // The same picture at half brightness through the vertex colour.
  frame.List().AddImage(&image, ImVec2(20, 4), ImVec2(24, 8), ImVec2(0, 0), ImVec2(1, 1),
                        IM_COL32(128, 128, 128, 255));
  Picture p(64, 48);
  frame.DrawOver(p);
  const struct {
    int x, y;
    Colour c;
  } cases[] = {{4, 4, 0x0000FF}, {5, 5, 0x0000FF}, {6, 4, 0x00FF00}, {7, 5, 0x00FF00},
               {4, 6, 0xFF0000}, {7, 7, 0xFFFFFF}, {8, 8, 0},        {3, 4, 0},
               {20, 4, 0x000080}, {23, 7, 0x808080}};
  for (const auto& c : cases) EXPECT_EQ(p.PixelAt(c.x, c.y), c.c) << c.x << "," << c.y;
}

TEST(DrawListRaster, ClipRectanglesAndThePictureBoundLimitTheFill) {
  Frame frame;
  frame.List().PushClipRect(ImVec2(0, 0), ImVec2(20, 48));
  frame.List().AddRectFilled(ImVec2(5, 5), ImVec2(100, 100), IM_COL32(0, 255, 0, 255));
  frame.List().PopClipRect();
  Picture p(64, 48);
  frame.DrawOver(p);
  EXPECT_EQ(p.PixelAt(5, 5), 0x00FF00u);
  EXPECT_EQ(p.PixelAt(19, 47), 0x00FF00u);
  EXPECT_EQ(p.PixelAt(20, 10), 0u);
  EXPECT_EQ(p.PixelAt(4, 5), 0u);
}

}  // namespace
}  // namespace vellum
