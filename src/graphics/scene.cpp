#include "graphics/scene.h"

#include "platform/platform.h"
#include "shell/engine.h"

namespace vellum {

Scene::Scene(Engine& engine) : engine_(engine) {}

void Scene::CreatePictures() {
  for (Picture* p : {&background_, &scene_, &composed_, &previous_, &effectWork_, &spare_})
    p->Resize(kWidth, kHeight);
  for (auto& c : characters_) {
    c.colour.Resize(kCharacterWidth, kHeight);
    c.mask.Resize(kCharacterWidth, kHeight);
    c.name.clear();
  }
}

void Scene::PresentComposed() { PresentComposed(composed_.Bounds()); }

void Scene::PresentComposed(const Rect& area) {
  Picture& box = engine_.Platform().PaintBox();
  box.CopyFrom(composed_, area.x, area.y, area.w, area.h, area.x, area.y);
  engine_.Platform().Invalidate(area);
}

// Composition arrives with the scene feature.
void Scene::ShowGraphic(std::string_view) {}
void Scene::ClearCharacters(std::string_view) {}
int Scene::SetCharacters(std::string_view) { return 0; }
void Scene::UpdateScreen(int) {}
void Scene::FixScreen() {}
void Scene::RefreshScreen() {}
void Scene::RebuildScene() {}

}  // namespace vellum
