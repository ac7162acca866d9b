// The demo's picture list: names as the scripts use them.
#include "pictures.h"

namespace demo {

std::vector<NamedPicture> DemoPictures() {
  using S = PictureStore;
  std::vector<NamedPicture> out;
  auto add = [&](std::string name, S store, Picture p) {
    out.push_back({std::move(name), store, std::move(p)});
  };
  // What the engine loads at start-up.
  add("sys_tw", S::Packed, DrawWindowFrame());
  add("sys_sw", S::Packed, DrawChoiceButton(false));
  add("sys_sw2", S::Packed, DrawChoiceButton(true));
  add("sys_qbtn", S::Packed, DrawQuickButtons());
  add("sys_clickw", S::Packed, DrawClickIcon());
  add("sys_gaiji", S::Packed, DrawGaiji());
  add("AUTO_BAR", S::Packed, DrawAutoBar());
  add("AUTO_CR", S::Packed, DrawAutoCursor());
  add("sys_m1btn", S::Packed, DrawMenuButton());
  add("sys_empty", S::Packed, DrawEmptyThumbnail());
  // What the backlog loads when it opens.
  add("sys_bl_bar", S::Packed, DrawBacklogBar());
  add("sys_bl_cur", S::Packed, DrawBacklogCursor());
  add("sys_blVR", S::Packed, DrawVoiceIcon(false));
  add("sys_blVR2", S::Packed, DrawVoiceIcon(true));
  // The touch scene's hand cursor ("ICON 1").
  add("sys_cur25", S::Packed, DrawHandCursor());
  // What recollection mode loads when it opens.
  add("ss_kaiso", S::Packed, DrawRecollectionScreen(false));
  add("ss_kaiso2", S::Packed, DrawRecollectionScreen(true));
  add("ss_kaiso_p", S::Packed, DrawRecollectionPanel());
  // Backgrounds: flat-coloured ones packed, photographic ones as JPEG.
  add("A_TITLE", S::Jpeg, DrawTitleSky());
  add("A_STREET", S::Packed, DrawDuskStreet());
  add("A_RIVER", S::Jpeg, DrawRiverside());
  add("A_MAP", S::Packed, DrawTownMap());
  add("A_HILL", S::Jpeg, DrawHillObservatory());
  add("A_SEA", S::Jpeg, DrawSeaLighthouse());
  add("A_DOME", S::Packed, DrawPlanetarium());
  // The dome's twinkling sky (bg_anim frames), its sparkle and the emblem.
  for (int f = 0; f < kTwinkleFrames; ++f)
    add("A_DOME_T" + std::to_string(f), S::Packed, DrawPlanetariumTwinkle(f));
  add("O_SPARKLE", S::Packed, DrawSparkle());
  add("P_EMBLEM", S::Packed, DrawEmblem());
  add("A_NIGHTSKY", S::Jpeg, DrawNightSkyTall());
  // The town walk: each place's view in four directions, the panels, the
  // mini-map of area 5 and the clock of the evening walk.
  for (int place : {1, 2, 3, 7, 8, 9})
    for (int f = 0; f < 4; ++f)
      add("ABG50" + std::to_string(place) + "NESW"[f], S::Packed, DrawTownView(place, f));
  add("sys_mcb", S::Packed, DrawMapCompass());
  add("sys_mab", S::Packed, DrawMapAction());
  add("sys_mpm5", S::Packed, DrawMiniMapTitle());
  add("sys_mpb5", S::Packed, DrawMiniMapBoard());
  for (int f = 0; f < 4; ++f) add("sys_mpc" + std::to_string(f), S::Packed, DrawFacingMarker(f));
  add("c19_30", S::Packed, DrawTimeBadge(19, 30));
  // The selection tree: unprimed names are the lit look.
  add("TreeMain", S::Packed, DrawTreePanel());
  for (bool lit : {true, false}) {
    const std::string prime = lit ? "" : "'";
    add("TreeA" + prime, S::Packed, DrawTreeNode(kTreeRootWidth, lit));
    add("TreeB" + prime, S::Packed, DrawTreeNode(kTreeRowWidth, lit));
    add("8TreeA" + prime, S::Packed, DrawTreeNode(kTreeChildFirstWidth, lit));
    add("8TreeB" + prime, S::Packed, DrawTreeNode(kTreeChildWidth, lit));
  }
  // Characters, two expressions each: 1 calm, 2 bright.
  struct Cast {
    const char* name;
    Character who;
  };
  for (Cast cast : {Cast{"KOHARU", Character::Koharu}, Cast{"AKARI", Character::Akari},
                    Cast{"MINATO", Character::Minato}, Cast{"KANCHO", Character::Director}}) {
    for (int e = 1; e <= 2; ++e) {
      CharacterPicture p = DrawCharacter(cast.who, e == 1 ? Expression::Calm : Expression::Bright);
      std::string base = std::string("_") + cast.name + char('0' + e);
      add("B" + base, S::Packed, std::move(p.colour));
      add("M" + base, S::Packed, std::move(p.mask));
    }
  }
  // The viewer: each screen's page, hover layer and thumbnail sheet, the
  // thumbnails shrunk from the backgrounds they stand for.
  auto shot = [&](const char* name) -> const Picture* {
    for (const NamedPicture& p : out)
      if (p.name == name) return &p.picture;
    return nullptr;
  };
  using VS = ViewerScreen;
  using VL = ViewerLook;
  const std::vector<const Picture*> gallery0 = {shot("A_STREET"), shot("A_DOME"), shot("A_RIVER")};
  const std::vector<const Picture*> gallery1 = {shot("A_MAP"), shot("A_HILL"), shot("A_SEA")};
  const std::vector<const Picture*> scenes = {shot("A_RIVER"), shot("A_HILL")};
  std::vector<NamedPicture> viewer;
  auto addViewer = [&](std::string name, Picture p) {
    viewer.push_back({std::move(name), S::Packed, std::move(p)});
  };
  addViewer("V_GAL", DrawViewerScreen(VS::Gallery, VL::Page, {}));
  addViewer("V_GALH0", DrawViewerScreen(VS::Gallery, VL::Hover, gallery0));
  addViewer("V_GALT0", DrawViewerScreen(VS::Gallery, VL::Thumbnails, gallery0));
  addViewer("V_GALH1", DrawViewerScreen(VS::Gallery, VL::Hover, gallery1));
  addViewer("V_GALT1", DrawViewerScreen(VS::Gallery, VL::Thumbnails, gallery1));
  addViewer("V_SCN", DrawViewerScreen(VS::Scenes, VL::Page, {}));
  addViewer("V_SCNH", DrawViewerScreen(VS::Scenes, VL::Hover, scenes));
  addViewer("V_SCNT", DrawViewerScreen(VS::Scenes, VL::Thumbnails, scenes));
  addViewer("V_MUS", DrawViewerScreen(VS::Music, VL::Page, {}));
  addViewer("V_MUSH", DrawViewerScreen(VS::Music, VL::Hover, {}));
  addViewer("V_MUST", DrawViewerScreen(VS::Music, VL::Thumbnails, {}));
  addViewer("V_PLATE", DrawViewerPlate());
  addViewer("sys_vwnum", DrawViewerDigits());
  for (NamedPicture& p : viewer) out.push_back(std::move(p));
  return out;
}

}  // namespace demo
