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
  return out;
}

}  // namespace demo
