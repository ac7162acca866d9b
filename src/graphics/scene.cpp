/*
 * Holds the pictures behind the screen: a background, cached character pictures with masks, the
 * scene drawn from them and the composed screen. ShowGraphic and ClearCharacters turn text
 * arguments into names and a layout. UpdateScreen then saves the outgoing picture, draws and
 * filters the scene, has the message window recompose the screen and runs the transition. Engine
 * variables choose character centres, drawing order and filter. The stored background name and
 * character text let RebuildScene load the pictures again.
 */
#include "graphics/scene.h"

#include <algorithm>
#include <cctype>

#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace vellum {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

// Hex digits rise in steps of 16, so 'f' gives 240 and only 'g' reaches 255. Any other character
// counts as 0.
int ColourDigit(char c) {
  if (c >= '0' && c <= '9') return (c - '0') * 16;
  if (c >= 'a' && c <= 'f') return (c - 'a' + 10) * 16;
  if (c >= 'A' && c <= 'F') return (c - 'A' + 10) * 16;
  if (c == 'g' || c == 'G') return 255;
  return 0;
}

Colour SolidColour(std::string_view name) {
  // Colour digits after the letter, in the order blue, green, red.
  auto digit = [&](size_t i) { return i < name.size() ? ColourDigit(name[i]) : 0; };
  // "S08g" gives blue 0, green 128 and red 255, packed as 0x0080FF. Missing digits count as 0.
  return Colour(digit(1)) << 16 | Colour(digit(2)) << 8 | Colour(digit(3));
}

Scene::Scene(Engine& engine) : engine_(engine) {}

void Scene::CreatePictures() {
  for (Picture* p : {&background_, &scene_, &composed_, &previous_, &effectWork_, &spare_})
    p->Resize(kWidth, kHeight);
  // The names are cleared with the buffers because SetCharacters finds a slot by name alone and
  // would take an old name for a loaded picture.
  for (auto& slot : slots_) {
    slot.colour.Resize(kCharacterWidth, kHeight);
    slot.mask.Resize(kCharacterWidth, kHeight);
    slot.name.clear();
  }
  replacement_ = 0;
  layoutSize_ = 0;
  for (auto& n : positionNames_) n.clear();
  positionSlots_.fill(0);
}

void Scene::SetBackgroundName(std::string_view name) {
  BackgroundName = std::string(Cp932Prefix(name, kBackgroundNameMax));
}

void Scene::SetCharacterText(std::string text) {
  CharacterText = std::string(Cp932Prefix(text, kCharacterTextMax));
}

void Scene::ShowNewBackground(int transition) {
  // A new background comes without characters.
  layoutSize_ = 0;
  positionNames_[0].clear();
  positionNames_[1].clear();
  CharacterText.clear();
  // The layout is emptied first because this composes at once, and ComposeScene goes by
  // layoutSize_ to decide which positions to draw.
  UpdateScreen(transition);
}

// "A01,L12R3" gives the name A01, transition 3 and the right side. The limit of 64 counts from the
// start of the argument, so options beyond it are ignored.
GraphicArgument ParseGraphicArgument(std::string_view argument) {
  GraphicArgument parsed;
  // The name runs to the first blank, comma, ']' or the end (64 at most).
  size_t end = 0;
  while (end < argument.size() && end < 64 && !IsSeparator(argument[end]) && argument[end] != ']')
    ++end;
  parsed.name = std::string(argument.substr(0, end));
  if (end < argument.size() && argument[end] != ']') {
    // Options: digits give the transition number (the last run wins), L or R
    // the side (the last one wins); everything else is skipped.
    size_t i = end;
    while (i < argument.size() && i < 64 && argument[i] != ']') {
      char c = argument[i];
      if (c >= '0' && c <= '9') {
        int value = 0;
        while (i < argument.size() && i < 64 && argument[i] >= '0' && argument[i] <= '9') {
          value = value * 10 + (argument[i] - '0');
          // Clamped after each digit, so a long run of digits cannot overflow the int.
          if (value > 1000000) value = 1000000;
          ++i;
        }
        parsed.transition = value;
        // i already stands behind the digits; the increment below would skip the character after
        // them.
        continue;
      }
      if (c == 'L' || c == 'l') parsed.left = true, parsed.right = false;
      else if (c == 'R' || c == 'r') parsed.right = true, parsed.left = false;
      ++i;
    }
  }
  return parsed;
}

CharacterFields SplitCharacterText(std::string_view characterText) {
  const std::string text = Cp932UpperCase(characterText);
  // Field i lies between the i-th and (i+1)-th comma.
  CharacterFields fields;
  size_t field = 0, start = 0;
  for (size_t i = 0; i <= text.size() && field < fields.size(); ++i) {
    // A plain byte search is enough, since the second byte of a CP932 character is never a comma.
    // The end of the text closes the last field, so "a,,b" gives A, an empty field and B.
    if (i == text.size() || text[i] == ',') {
      fields[field++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  return fields;
}

// The mask differs from its character picture in the first letter only: B01 has the mask M01.
std::string MaskPictureName(std::string_view characterName) {
  std::string mask(characterName);
  if (!mask.empty()) mask[0] = 'M';
  return mask;
}

std::vector<std::string> CharacterTextPictures(std::string_view characterText) {
  const CharacterFields fields = SplitCharacterText(characterText);
  int last = -1;
  for (int i = int(fields.size()) - 1; i >= 0 && last < 0; --i)
    if (!fields[size_t(i)].empty()) last = i;
  std::vector<std::string> names;
  for (int i = 0; i <= last; ++i) {
    const std::string& field = fields[size_t(i)];
    // "-" tells SetCharacters to keep the character already there, so it names no picture:
    // "B01,-,3" yields just B01.
    if (field.empty() || field == "-") continue;
    // The last named field is the transition number when it starts with a digit.
    if (i == last && field[0] >= '0' && field[0] <= '9') continue;
    names.push_back(field);
  }
  return names;
}

void Scene::ShowGraphic(std::string_view argument) {
  const GraphicArgument parsed = ParseGraphicArgument(argument);
  const std::string& name = parsed.name;
  const int transition = parsed.transition;
  const bool left = parsed.left, right = parsed.right;
  if (name.empty()) return;

  switch (name[0]) {
    case 'A':
    case 'a': {
      // The seen mark and the name are both set before the fast-skip return, so a skipped
      // background still counts as seen and RebuildScene can load it later.
      engine_.MarkPictureSeen(Cp932UpperCase(name));
      SetBackgroundName(name);
      if (engine_.Run().SkipActive == 3) return;  // fast skip loads no backgrounds
      if (engine_.LoadPicture(name, background_) && !NoUpdateMark) ShowNewBackground(transition);
      return;
    }
    case 'S':
    case 's': {
      SetBackgroundName(name);
      background_.Fill(SolidColour(name));
      if (!NoUpdateMark) ShowNewBackground(transition);
      return;
    }
    case 'B':
    case 'b': {
      std::string text;
      // Without a side the character stands alone. With one, the other side's name is kept and the
      // comma makes SetCharacters lay out two positions, even when one is empty.
      if (!left && !right) {
        layoutSize_ = 1;
        text = name;
        for (int i = 0; i < 4; ++i) positionNames_[size_t(i)].clear();
      } else if (left) {
        positionNames_[0] = name;
        text = positionNames_[0] + "," + positionNames_[1];
      } else {
        // A lone character also sits in position 0; uncleared, it would turn into the left one of
        // a pair.
        if (layoutSize_ == 1) positionNames_[0].clear();
        positionNames_[1] = name;
        text = positionNames_[0] + "," + positionNames_[1];
      }
      SetCharacterText(text);
      SetCharacters(text);
      if (!NoUpdateMark) {
        Variables& v = engine_.Vars();
        // 2 makes UpdateScreen hide the window before the change; it puts the cell back to 1
        // itself. A 0 stays 0.
        if (v.S(55) != 0) v.SetS(55, 2);
        UpdateScreen(transition);
      }
      return;
    }
    default:
      return;
  }
}

void Scene::ClearCharacters(std::string_view argument) {
  int transition = 0;
  size_t i = 0;
  while (i < argument.size() && (argument[i] == ' ' || argument[i] == '\t')) ++i;
  while (i < argument.size() && argument[i] >= '0' && argument[i] <= '9') {
    transition = std::min(transition * 10 + (argument[i] - '0'), 1000000);
    ++i;
  }
  // The side is read from the very last character, apart from the number: "12 L" clears the left
  // with transition 12. For one side layoutSize_ stays, so in a pair the remaining character does
  // not move.
  char last = argument.empty() ? 0 : argument.back();
  if (last == 'L' || last == 'l') {
    positionNames_[0].clear();
    SetCharacterText("," + positionNames_[1]);
  } else if (last == 'R' || last == 'r') {
    positionNames_[1].clear();
    SetCharacterText(positionNames_[0] + ",");
  } else {
    positionNames_[0].clear();
    positionNames_[1].clear();
    layoutSize_ = 0;
    CharacterText.clear();
  }
  UpdateScreen(transition);
}

// Merges the fields into the position names, derives the layout size, then finds or loads a slot
// for each named position. Returns the trailing transition number, 1 when the last name is a
// picture, or 0 when no characters are left.
int Scene::SetCharacters(std::string_view characterText) {
  const std::string text = Cp932UpperCase(characterText);
  const CharacterFields fields = SplitCharacterText(text);
  for (int i = 0; i < kSlots; ++i)
    if (fields[size_t(i)] != "-") positionNames_[size_t(i)] = fields[size_t(i)];

  int last = -1;
  for (int i = kSlots - 1; i >= 0; --i) {
    if (!positionNames_[size_t(i)].empty()) {
      last = i;
      break;
    }
  }
  // An empty list (or one of only commas) leaves no characters.
  if (text.empty() || last < 0) {
    layoutSize_ = 0;
    return 0;
  }
  int result = 1;
  const std::string& lastName = positionNames_[size_t(last)];
  if (lastName[0] >= '0' && lastName[0] <= '9') {
    // Not a character: the transition number.
    result = 0;
    for (char c : lastName) {
      if (c < '0' || c > '9') break;
      result = std::min(result * 10 + (c - '0'), 1000000);
    }
    // The number's own position is left out of the layout: "B01,B02,5" returns 5 with two
    // positions.
    layoutSize_ = last;
  } else {
    layoutSize_ = last + 1;
  }
  // A trailing comma stands for one more, empty position. "B01," lays out two, so the character is
  // centred by S(81) and not by S(80).
  if (text.back() == ',') layoutSize_ += 1;
  layoutSize_ = std::min(layoutSize_, kSlots);

  // Every position gets a slot holding its picture; a name not cached is
  // loaded into the slot at the replacement pointer.
  bool loaded = true;
  // The scan restarts after a load because that load may have replaced a slot an earlier position
  // was using. Replacement goes round in order and the layout has at most kSlots names, so at most
  // kSlots loads are needed.
  while (loaded) {
    loaded = false;
    for (int j = 0; j < layoutSize_ && !loaded; ++j) {
      const std::string& name = positionNames_[size_t(j)];
      if (name.empty()) continue;
      int found = -1;
      for (int s = 0; s < kSlots; ++s) {
        if (slots_[size_t(s)].name == name) {
          found = s;
          break;
        }
      }
      if (found >= 0) {
        positionSlots_[size_t(j)] = found;
        continue;
      }
      // Loaded even during a fast skip: a slot is found by its name alone, so
      // a name over the slot's old picture would be drawn stale by every
      // later update and rebuild.
      CharacterSlot& slot = slots_[size_t(replacement_)];
      // Set without regard to the load's result; a name that cannot be loaded would otherwise be
      // missing on each pass and the loop would not end.
      slot.name = name;
      engine_.LoadPicture(name, slot.colour);
      engine_.LoadPicture(MaskPictureName(name), slot.mask);
      replacement_ = (replacement_ + 1) % kSlots;
      loaded = true;
    }
  }
  return result;
}

// Relies on SetCharacters having assigned the position's slot. A picture 300 wide at centre 320
// starts at x = 170.
void Scene::DrawCharacter(int position, int centre) {
  const CharacterSlot& slot = slots_[size_t(positionSlots_[size_t(position)])];
  int x = centre - slot.colour.Width() / 2;
  engine_.Blender().DrawMasked(scene_, slot.colour, slot.mask, x, 0);
}

void Scene::ComposeScene() {
  // The window's image is blended from the scene: it must be built again.
  engine_.MessageWindow().InvalidateWindowImage();
  scene_.CopyFrom(background_);
  const Variables& v = engine_.Vars();
  auto drawIfNamed = [&](int position, int centreCell) {
    if (!positionNames_[size_t(position)].empty()) DrawCharacter(position, v.S(centreCell));
  };
  const bool swapped = v.S(24) != 0;
  switch (layoutSize_) {
    case 1:
      DrawCharacter(0, v.S(80));  // drawn even when its name is empty
      break;
    case 2:
      // Later drawing covers earlier, so position 1 normally overlaps position 0 and a non-zero
      // S(24) reverses that.
      if (swapped) {
        drawIfNamed(1, 82);
        drawIfNamed(0, 81);
      } else {
        drawIfNamed(0, 81);
        drawIfNamed(1, 82);
      }
      break;
    case 3:
      // Position 1 comes last and so lies over both others.
      drawIfNamed(0, 83);
      drawIfNamed(2, 85);
      drawIfNamed(1, 84);
      break;
    case 4:
      // Position 1 ends on top when swapped, position 2 otherwise.
      if (swapped) {
        drawIfNamed(3, 89);
        drawIfNamed(2, 88);
        drawIfNamed(0, 86);
        drawIfNamed(1, 87);
      } else {
        drawIfNamed(0, 86);
        drawIfNamed(1, 87);
        drawIfNamed(3, 89);
        drawIfNamed(2, 88);
      }
      break;
    default:
      break;
  }
}

// Works on scene_ in place, so it belongs once after each ComposeScene: a second pass would darken
// again or turn the picture back.
void Scene::ApplySceneFilter() {
  const Variables& v = engine_.Vars();
  const int kind = v.S(11);
  if (kind >= 1 && kind <= 4) engine_.MessageWindow().InvalidateWindowImage();
  const int w = scene_.Width(), h = scene_.Height();
  switch (kind) {
    case 1: {
      const uint32_t level = uint32_t(v.S(13));
      for (int y = 0; y < h; ++y) {
        uint8_t* p = scene_.Row(y);
        // Level 16 leaves a channel unchanged; level 8 turns 200 into 100.
        for (int i = 0; i < w * 3; ++i) p[i] = uint8_t((p[i] * level) >> 4);
      }
      break;
    }
    case 2:
    case 3:
      for (int y = 0; y < h; ++y) {
        uint8_t* p = scene_.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
          int g = (p[0] + p[1] + p[2]) / 3;
          if (kind == 2) {
            // A brown tint in blue, green, red order: an average of 100 becomes 25, 75, 100.
            p[0] = uint8_t(g / 4);
            p[1] = uint8_t(3 * g / 4);
            p[2] = uint8_t(g);
          } else {
            p[0] = p[1] = p[2] = uint8_t(g);
          }
        }
      }
      break;
    case 4: {
      // Turned by 180°: the pixel order of the whole picture reversed.
      uint8_t* data = scene_.Data();
      size_t pixels = size_t(w) * h;
      // Channels are swapped pixel by pixel, since reversing the bytes outright would exchange
      // blue and red.
      for (size_t i = 0, j = pixels - 1; i < j; ++i, --j)
        for (int c = 0; c < 3; ++c) std::swap(data[i * 3 + c], data[j * 3 + c]);
      break;
    }
    default:
      break;
  }
}

void Scene::UpdateScreen(int number) {
  RunState& run = engine_.Run();
  Variables& v = engine_.Vars();
  run.Busy = true;
  const int hideWindow = v.S(55);
  // The outgoing picture must be saved before ComposeScene overwrites scene_.
  if (hideWindow == 0 || hideWindow == 1) {
    previous_.CopyFrom(composed_);
  } else if (hideWindow == 2) {
    // The change is shown without the window: the old scene first.
    previous_.CopyFrom(scene_);
    engine_.Platform().PaintBox().CopyFrom(scene_);
    engine_.Platform().InvalidateAll();
    v.SetS(55, 1);
    run.WindowShown = false;
  }
  ComposeScene();
  ApplySceneFilter();
  engine_.MessageWindow().RecomposeScreen();
  engine_.Transitions().RunTransition(number);
}

// Takes what the paint box shows now as both scene and composed picture. The window image is
// dropped because it was blended from the old scene.
void Scene::FixScreen() {
  scene_.CopyFrom(engine_.Platform().PaintBox());
  engine_.MessageWindow().InvalidateWindowImage();
  engine_.Vars().SetS(23, 0);
  composed_.CopyFrom(scene_);
}

void Scene::RefreshScreen() {
  engine_.MessageWindow().RecomposeScreen();
  PresentComposed();
}

void Scene::PaintPictureArea() {
  const Picture& source = engine_.Run().EngineMode == 1 ? scene_ : composed_;
  engine_.Platform().PaintBox().CopyFrom(source);
  engine_.Platform().InvalidateAll();
}

void Scene::PresentComposed() { PresentComposed(composed_.Bounds()); }

// Source and target use the same coordinates, so only the given rectangle is copied and repainted.
void Scene::PresentComposed(const Rect& area) {
  Picture& box = engine_.Platform().PaintBox();
  box.CopyFrom(composed_, area.x, area.y, area.w, area.h, area.x, area.y);
  engine_.Platform().Invalidate(area);
}

// Composition arrives with the scene feature.
void Scene::RebuildScene() {
  if (!BackgroundName.empty()) {
    char kind = BackgroundName[0];
    if (kind == 'A' || kind == 'a') {
      engine_.LoadPicture(BackgroundName, background_);
    } else if (kind == 'S' || kind == 's') {
      background_.Fill(SolidColour(BackgroundName));
    }
  }
  // Restores names, slots and layout from the stored text. The returned transition number is not
  // needed, as nothing is drawn here.
  SetCharacters(CharacterText);
}

}  // namespace vellum
