// The demo game's pictures, one function per family. Each returns the
// picture exactly as the engine loads it by name: sheets hold their masks
// beside or below the colour, as the engine reads them.
#pragma once

#include <string>
#include <vector>

#include "graphics/picture.h"

namespace demo {

using vellum::Picture;

// The picture area.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// sys_tw: the message window, colour rows above mask rows.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 136;
// Its header band behind the speaker's name: solid down to this row, then
// fading into the glass by the second.
constexpr int kHeaderSolidEnd = 16;
constexpr int kHeaderFadeEnd = 26;
// Names are centred on x = 50 of the frame; up to six full-width
// characters end left of this x, where the band's ornament begins.
constexpr int kNameRoomRight = 130;
// Where the engine puts text in the frame (placed at y = 454): ruby over
// the first text line in rows 21..30, that line's cells from row 31.
constexpr int kFirstRubyRow = 21;
constexpr int kFirstTextRow = 31;
// sys_sw / sys_sw2: one choice button, colour left and mask right. A row of
// the choice box is 42 pixels high; the button's last rows are clear, so
// that the buttons stand apart.
constexpr int kChoiceWidth = 400;
constexpr int kChoiceHeight = 42;
// sys_qbtn: four cells of the quick-button panel side by side (normal look,
// mask, look under the pointer, pressed look).
constexpr int kQuickPanelWidth = 136;
constexpr int kQuickPanelHeight = 152;
// sys_clickw: eight frames of the click-wait icon side by side, masks below.
constexpr int kClickIconSize = 24;
constexpr int kClickIconFrames = 8;
// sys_gaiji: a row of symbol cells, masks below.
constexpr int kGaijiCell = 24;
constexpr int kGaijiCells = 8;
// AUTO_BAR and AUTO_CR: the auto-play speed bar and its cursor.
constexpr int kAutoBarWidth = 160;
constexpr int kAutoBarHeight = 16;
constexpr int kAutoCursorSize = 16;
// sys_m1btn: a menu button, normal and lit side by side.
constexpr int kMenuButtonWidth = 96;
constexpr int kMenuButtonHeight = 32;
// sys_empty: the thumbnail of an empty save slot.
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;
// sys_bl_bar: the backlog's scroll bar, placed at (690, 10): 32 colour
// columns, its mask 96 columns to their right, arrows in the top and
// bottom 20 rows.
constexpr int kBacklogBarWidth = 32;
constexpr int kBacklogBarMaskOffset = 96;
constexpr int kBacklogBarHeight = 570;
constexpr int kBacklogArrowHeight = 20;
// sys_bl_cur: the cursor on the bar, mask below.
constexpr int kBacklogCursorWidth = 24;
constexpr int kBacklogCursorHeight = 30;
// sys_blVR, sys_blVR2: the voice icon of a backlog row (19 pixels apart),
// mask to the right.
constexpr int kVoiceIconWidth = 80;
constexpr int kVoiceIconHeight = 18;
// Character pictures: the character slots start at this size, and with it
// four characters side by side at x-centres 100, 300, 500, 700 just fit.
constexpr int kCharacterWidth = 200;
constexpr int kCharacterHeight = 600;

Picture DrawWindowFrame();                   // sys_tw
Picture DrawChoiceButton(bool highlighted);  // sys_sw, sys_sw2
Picture DrawQuickButtons();                  // sys_qbtn
Picture DrawClickIcon();                     // sys_clickw
Picture DrawGaiji();                         // sys_gaiji
Picture DrawAutoBar();                       // AUTO_BAR
Picture DrawAutoCursor();                    // AUTO_CR
Picture DrawMenuButton();                    // sys_m1btn
Picture DrawEmptyThumbnail();                // sys_empty
Picture DrawBacklogBar();                    // sys_bl_bar
Picture DrawBacklogCursor();                 // sys_bl_cur
Picture DrawVoiceIcon(bool lit);             // sys_blVR, sys_blVR2
// panic.bmp: the cover picture, an ordinary bitmap file in the game folder
// (a plain page of work that hides the game at once).
Picture DrawCoverPicture();

// Backgrounds, 800 x 600.
Picture DrawTitleSky();         // the title: a starry sky over the town
Picture DrawDuskStreet();       // the shopping street at dusk
Picture DrawRiverside();        // the river on a summer afternoon
Picture DrawTownMap();          // the map of the town (the click map)
Picture DrawHillObservatory();  // the old observatory on the hill at night
Picture DrawSeaLighthouse();    // the lighthouse by the sea at night
Picture DrawPlanetarium();      // inside the planetarium dome
// The night sky over the planetarium's hill, 800 x kNightSkyHeight: the
// `scroll` command looks up it from the horizon to the zenith.
constexpr int kNightSkyHeight = 1200;
Picture DrawNightSkyTall();

// The planetarium sky twinkling: frame 0..kTwinkleFrames-1 of the animated
// background (A_DOME with some of its stars lit).
constexpr int kTwinkleFrames = 3;
Picture DrawPlanetariumTwinkle(int frame);
// O_SPARKLE: a sprite object, colour over mask.
constexpr int kSparkleSize = 32;
Picture DrawSparkle();
// P_EMBLEM: a parts sheet, the emblem on the colour key (cyan) that ptset
// leaves out.
constexpr int kEmblemSize = 64;
constexpr vellum::Colour kPartsKey = 0xFFFF00;
Picture DrawEmblem();

// The town walk. A view of place `place` (1-3, 7-9: the spot of position
// 500 + place on the mini-map) facing 0 north .. 3 west, 800 x 600.
Picture DrawTownView(int place, int facing);
// sys_mcb: ten compass cells side by side (mask, normal, four lit, four
// pressed); sys_mab: four action cells (mask, normal, lit, pressed).
constexpr int kMapCompassSize = 128;
constexpr int kMapActionWidth = 128;
constexpr int kMapActionHeight = 56;
Picture DrawMapCompass();  // sys_mcb
Picture DrawMapAction();   // sys_mab
// The mini-map's title and board (colour over mask) and the facing marker.
constexpr int kMiniMapWidth = 184;
constexpr int kMiniMapTitleHeight = 22;
constexpr int kMiniMapBoardHeight = 94;
constexpr int kFacingMarkerSize = 20;
Picture DrawMiniMapTitle();            // sys_mpm5
Picture DrawMiniMapBoard();            // sys_mpb5
Picture DrawFacingMarker(int facing);  // sys_mpc0..3
// The time badge: a clock face, image left and mask right.
constexpr int kTimeBadgeWidth = 152;
constexpr int kTimeBadgeHeight = 147;
Picture DrawTimeBadge(int hour, int minute);  // c19_30
// The selection tree: its panel and node buttons (image left, mask right).
constexpr int kTreePanelWidth = 760;
constexpr int kTreePanelHeight = 572;
constexpr int kTreeNodeHeight = 40;
constexpr int kTreeRootWidth = 180;
constexpr int kTreeRowWidth = 164;
constexpr int kTreeChildFirstWidth = 310;
constexpr int kTreeChildWidth = 288;
Picture DrawTreePanel();                     // TreeMain
Picture DrawTreeNode(int width, bool lit);   // TreeA, TreeB, 8TreeA, 8TreeB (and primed)
// The touch scene "drawer" (funi/drawer.fpe, built from touch/drawer.txt):
// the planetarium's reception desk, seen from the visitor's side. The
// places below are the scene's areas and pictures; the description names
// the same numbers.
// Area 0 (drag): the closed drawer's front, pulled down to open it.
constexpr int kDrawerLeft = 300, kDrawerTop = 310, kDrawerRight = 500, kDrawerBottom = 376;
// Pictures 1 and 2: the drawer pulled out, with the key and without it.
constexpr int kOpenDrawerX = 270, kOpenDrawerY = 296;
constexpr int kOpenDrawerWidth = 260, kOpenDrawerHeight = 160;
// Area 1 (click): the key lying in the open drawer.
constexpr int kKeyLeft = 340, kKeyTop = 366, kKeyRight = 460, kKeyBottom = 426;
// Area 2 (bend): the star plush sitting on the desk.
constexpr int kPlushLeft = 560, kPlushTop = 180, kPlushRight = 660, kPlushBottom = 262;
Picture DrawReceptionDesk();             // picture 0, the whole screen
Picture DrawOpenDrawer(bool withKey);    // pictures 1 and 2
// sys_cur25, the hand the touch scene shows over what can be touched:
// colour on the left, mask on the right, kCursorSize square each.
constexpr int kCursorSize = 32;
Picture DrawHandCursor();
// The recollection screen (ss_kaiso), the same with every control lit
// (ss_kaiso2), and the spare slot panel (ss_kaiso_p, loaded, never shown).
Picture DrawRecollectionScreen(bool lit);
Picture DrawRecollectionPanel();

// A character picture and its mask (same size).
struct CharacterPicture {
  Picture colour;
  Picture mask;
};

enum class Character { Koharu, Akari, Minato, Director };
enum class Expression { Calm, Bright };

CharacterPicture DrawCharacter(Character who, Expression expression);

// Which picture set an entry goes to: the packed pictures of vg_gra.vlm,
// or the JPEG set (vg_gjp.vlm) for photographic backgrounds.
enum class PictureStore { Packed, Jpeg };

struct NamedPicture {
  std::string name;  // as scripts and the engine ask for it
  PictureStore store;
  Picture picture;
};

// The viewer's screens (the script "view" gives the same places). Gallery
// and scene slots are thumbnails of 224 x 168; music slots are bars.
constexpr int kGalleryThumbWidth = 224;
constexpr int kGalleryThumbHeight = 168;
constexpr int kGallerySlotX[] = {40, 288, 536};
constexpr int kGallerySlotY = 180;
constexpr int kSceneSlotX[] = {152, 424};
constexpr int kSceneSlotY = 180;
constexpr int kMusicThumbWidth = 320;
constexpr int kMusicThumbHeight = 56;
constexpr int kMusicSlotX = 240;
constexpr int kMusicSlotY[] = {160, 240, 320};
// The buttons as x1, y1, x2, y2.
constexpr int kPrevBox[] = {440, 520, 540, 570};
constexpr int kNextBox[] = {550, 520, 650, 570};
constexpr int kExitBox[] = {660, 520, 760, 570};
// Where the engine prints a scene's title (a band 246 x 20 at (454, 40))
// and the gallery's completion digits (y = 537).
constexpr int kCaptionX = 454, kCaptionY = 40, kCaptionWidth = 246, kCaptionHeight = 20;
constexpr int kDigitsY = 537;
// sys_vwnum: ten digit cells side by side, masks below.
constexpr int kDigitCellWidth = 32;
constexpr int kDigitCellHeight = 48;

enum class ViewerScreen { Gallery, Scenes, Music };
// The page as drawn under everything, the hover layer (what a slot or
// button shows under the pointer) and the thumbnail sheet (what an
// unlocked slot shows; for music, the look of the track that plays).
enum class ViewerLook { Page, Hover, Thumbnails };
// `shots` are the pictures shrunk into the slots, in slot order.
Picture DrawViewerScreen(ViewerScreen screen, ViewerLook look,
                         const std::vector<const Picture*>& shots);  // V_GAL, V_SCN, V_MUS...
Picture DrawViewerPlate();   // V_PLATE: the locked look, colour left and mask right
Picture DrawViewerDigits();  // sys_vwnum

// Every picture of the demo. Character pictures come with their masks
// (named with M in place of the first letter).
std::vector<NamedPicture> DemoPictures();

// Stacks `mask` under `colour` (sys_tw, sys_clickw) or puts it to the right
// (sys_sw): the two sheet layouts of the engine.
Picture StackBelow(const Picture& colour, const Picture& mask);
Picture SideBySide(const Picture& colour, const Picture& mask);

}  // namespace demo
