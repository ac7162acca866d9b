#include "graphics/objects.h"

#include <algorithm>
#include <vector>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/movie_player.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "common/numbers.h"
#include "shell/engine.h"

namespace vellum {
namespace {

// Positions come from script expressions and may be anything a 32-bit value
// holds; everything drawn lies far inside this range, and keeping to it
// means no clipping arithmetic can overflow.
constexpr int kCoordinateLimit = 1 << 20;
int Coordinate(int32_t v) { return std::clamp<int32_t>(v, -kCoordinateLimit, kCoordinateLimit); }

// `direct` keeps at most 31 bytes of its picture name.
constexpr size_t kDirectNameMax = 31;
// While `direct` holds the script, messages are let through this often.
constexpr uint64_t kDirectPumpMs = 10;

// The parts sheet's colour key: cyan (blue 255, green 255, red 0).
constexpr Colour kPartsKey = 0xFFFF00;

enum class SubCommand { None, Load, Del, Set, Era, BMake, BEnd, BReset, BSet, BShow, Fix };

struct SubCommandWord {
  std::string_view word;
  SubCommand kind;
};

// Matched in this order, the first prefix wins.
constexpr SubCommandWord kSubCommands[] = {
    {"load ", SubCommand::Load},     {"del ", SubCommand::Del},     {"set ", SubCommand::Set},
    {"era ", SubCommand::Era},       {"b_make", SubCommand::BMake}, {"b_end", SubCommand::BEnd},
    {"b_reset", SubCommand::BReset}, {"b_set ", SubCommand::BSet},  {"b_show", SubCommand::BShow},
    {"fix", SubCommand::Fix},
};

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

Objects::Objects(Engine& engine) : engine_(engine) {}

// --- Sprite objects ------------------------------------------------------------

void Objects::ComposeObject(SpriteObject& object, const Picture& under, int x, int y) {
  Picture& work = object.work;
  const Picture& sheet = object.sheet;
  work.CopyFrom(under, x, y, work.Width(), work.Height(), 0, 0);
  const int half = sheet.Height() / 2;
  const int rows = std::min(work.Height(), half);
  const int groups = GroupsForPixels(std::min(work.Width(), sheet.Width()));
  const Blender& blender = engine_.Blender();
  for (int r = 0; r < rows; ++r)
    blender.MaskBlendRow(work.Row(r), sheet.Row(r), groups, sheet.Row(half + r), work.Row(r));
}

void Objects::ShowOnPaintBox(const Picture& source, int sx, int sy, int w, int h, int dx, int dy) {
  Platform& platform = engine_.Platform();
  Picture& box = platform.PaintBox();
  box.CopyFrom(source, sx, sy, w, h, dx, dy);
  const Rect area = Intersect({dx, dy, w, h}, box.Bounds());
  if (!area.Empty()) platform.Invalidate(area);
}

void Objects::ShowWork(const SpriteObject& object, int x, int y) {
  ShowOnPaintBox(object.work, 0, 0, object.work.Width(), object.work.Height(), x, y);
}

// The "era " sub-command is left open by the original's behaviour, which
// copied a strip of the screen into the work picture and then drew the raw
// sheet, colour and mask halves together, onto the paint box: a picture no
// script can have wanted. Its name and its arguments say "erase the object
// placed at (x, y)", so here it takes the object off the paint box by
// showing the composed screen picture's area under it (the work picture's
// size), then waits as "set " does. The composed picture is not changed.
void Objects::ObjectCommand(std::string_view text) {
  SubCommand kind = SubCommand::None;
  size_t skip = 0;
  for (const SubCommandWord& sub : kSubCommands) {
    if (StartsWithNoCase(text, sub.word)) {
      kind = sub.kind;
      // A word without its own blank is followed by one separator byte, as
      // the commands' arguments are.
      skip = sub.word.size() + (sub.word.back() == ' ' ? 0 : 1);
      break;
    }
  }
  if (kind == SubCommand::None) return;

  Transitions& clock = engine_.Transitions();
  Scene& scene = engine_.Scene();
  switch (kind) {
    case SubCommand::BMake:
      if (!haveBackBuffer_) {
        backBuffer_.Resize(Scene::kWidth, Scene::kHeight);
        haveBackBuffer_ = true;
        clock.StartFrameClock();
      }
      return;
    case SubCommand::BEnd:
      backBuffer_ = Picture();
      haveBackBuffer_ = false;
      return;
    case SubCommand::BReset:
      if (haveBackBuffer_) {
        clock.StartFrameClock();
        backBuffer_.CopyFrom(scene.Composed());
      }
      return;
    case SubCommand::BShow:
      if (haveBackBuffer_)
        ShowOnPaintBox(backBuffer_, 0, 0, backBuffer_.Width(), backBuffer_.Height(), 0, 0);
      return;
    default:
      break;
  }

  const std::string_view args = text.substr(std::min(skip, text.size()));
  const std::vector<std::string_view> fields = SplitFields(args);
  auto value = [&](size_t i) { return i < fields.size() ? engine_.Evaluate(fields[i]) : 0; };
  // The table has 32 entries; an index past either end names no object and
  // the sub-command does nothing at all.
  const int32_t index = value(0);
  if (index < 0 || index >= kObjectCount) return;
  SpriteObject& object = objects_[size_t(index)];

  switch (kind) {
    case SubCommand::Load: {
      const std::string_view name = fields.size() > 1 ? args.substr(fields[0].size() + 1) : "";
      object.loaded = true;
      // A name no archive holds keeps the sheet the entry had (if any).
      if (engine_.LoadPicture(name, object.sheet)) object.name = std::string(name);
      object.work.Resize(object.sheet.Width(), object.sheet.Height() / 2);
      return;
    }
    case SubCommand::Del:
      if (object.loaded) object = SpriteObject();
      return;
    case SubCommand::BSet: {
      if (!haveBackBuffer_ || !object.loaded) return;
      const int x = Coordinate(value(1)), y = Coordinate(value(2));
      ComposeObject(object, backBuffer_, x, y);
      backBuffer_.CopyFrom(object.work, 0, 0, object.work.Width(), object.work.Height(), x, y);
      object.x = x;
      object.y = y;
      return;
    }
    case SubCommand::Set:
    case SubCommand::Fix:
    case SubCommand::Era: {
      const int x = Coordinate(value(1)), y = Coordinate(value(2));
      const int32_t wait = value(3);
      clock.StartFrameClock();
      if (object.loaded) {
        if (kind == SubCommand::Era) {
          object.work.CopyFrom(scene.Composed(), x, y, object.work.Width(), object.work.Height(), 0,
                               0);
        } else {
          ComposeObject(object, scene.Composed(), x, y);
        }
        ShowWork(object, x, y);
        if (kind == SubCommand::Fix)
          scene.Composed().CopyFrom(object.work, 0, 0, object.work.Width(), object.work.Height(), x,
                                    y);
        object.x = x;
        object.y = y;
      }
      if (wait != 0) {
        engine_.Platform().Present();
        clock.WaitFrame(wait);
      }
      return;
    }
    default:
      return;
  }
}

// --- Parts and timed pictures ----------------------------------------------------

void Objects::LoadParts(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    engine_.LoadPicture(text, parts_);
    engine_.Vars().SetS(15, 0);
    return;
  }
  engine_.LoadPicture(text.substr(0, comma), parts_);
  // The second sheet lives in the effect work picture, which every
  // transition uses as its 800 × 600 canvas: a sheet of another size is laid
  // into it at (0, 0) rather than resizing it, so the next transition still
  // has the whole canvas to draw in.
  Picture second;
  if (engine_.LoadPicture(text.substr(comma + 1), second))
    engine_.Scene().EffectWork().CopyFrom(second);
  engine_.Vars().SetS(15, 1);
}

void Objects::PutPart(std::string_view text) {
  std::string upper = Cp932UpperCase(text);
  std::replace(upper.begin(), upper.end(), '\t', ' ');
  const std::vector<std::string_view> fields = SplitFields(upper);
  int v[6] = {};
  for (size_t i = 0; i < 6; ++i)
    if (i < fields.size()) v[i] = Coordinate(engine_.Evaluate(fields[i]));
  // The source rectangle ends before (x2, y2); it is clipped to the parts
  // picture and the destination to the paint box, moving the other with it.
  Rect source = Intersect({v[0], v[1], v[2] - v[0], v[3] - v[1]}, parts_.Bounds());
  if (source.Empty()) return;
  Platform& platform = engine_.Platform();
  Picture& box = platform.PaintBox();
  const int dx = v[4] + (source.x - v[0]), dy = v[5] + (source.y - v[1]);
  const Rect target = Intersect({dx, dy, source.w, source.h}, box.Bounds());
  if (target.Empty()) return;
  const int sx = source.x + (target.x - dx), sy = source.y + (target.y - dy);
  for (int r = 0; r < target.h; ++r) {
    const uint8_t* s = parts_.Row(sy + r) + size_t(sx) * 3;
    uint8_t* d = box.Row(target.y + r) + size_t(target.x) * 3;
    for (int c = 0; c < target.w; ++c, s += 3, d += 3) {
      if (s[0] == uint8_t(kPartsKey >> 16) && s[1] == uint8_t(kPartsKey >> 8) &&
          s[2] == uint8_t(kPartsKey))
        continue;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  platform.Invalidate(target);
}

void Objects::ShowDirect(std::string_view text) {
  RunState& run = engine_.Run();
  Platform& platform = engine_.Platform();
  run.ScriptRunning = false;
  const uint64_t start = platform.NowMs();
  const std::vector<std::string_view> fields = SplitFields(text);
  auto number = [&](size_t i) { return i < fields.size() ? ParseNumber(fields[i]) : 0; };
  const std::string_view name = fields[0].substr(0, kDirectNameMax);
  const int ms = number(1);
  const int x = Coordinate(number(2)), y = Coordinate(number(3));
  engine_.LoadPicture(name, parts_);
  ShowOnPaintBox(parts_, 0, 0, parts_.Width(), parts_.Height(), x, y);
  platform.Present();
  // The script holds, but the window does not: input, repaints and the
  // timer go on being handled while the picture stands.
  const uint64_t end = start + uint64_t(std::max(ms, 0));
  while (!platform.Finished()) {
    platform.PumpMessages();
    platform.Present();
    const uint64_t now = platform.NowMs();
    if (now >= end) break;
    platform.SleepUntil(std::min(end, now + kDirectPumpMs));
  }
  run.ScriptRunning = true;
}

// --- Movies ----------------------------------------------------------------------

void Objects::PlayMovie(std::string_view text) { engine_.Movies().PlayMovie(text); }
void Objects::PlayMovieDoubled(std::string_view text) { engine_.Movies().PlayMovieDoubled(text); }

// --- Dump ------------------------------------------------------------------------

void Objects::WriteDump(JsonWriter& json) const {
  json.Key("objects");
  json.BeginArray();
  for (int i = 0; i < kObjectCount; ++i) {
    const SpriteObject& object = objects_[size_t(i)];
    if (!object.loaded) continue;
    json.BeginObject();
    json.Key("index");
    json.Int(i);
    json.Key("name");
    json.String(Cp932ToUtf8Lossy(object.name));
    json.Key("x");
    json.Int(object.x);
    json.Key("y");
    json.Int(object.y);
    json.EndObject();
  }
  json.EndArray();
  json.Key("bg_anim");
  json.BeginObject();
  json.Key("frames");
  json.Int(int64_t(frames_.size()));
  json.Key("speed");
  json.Int(speed_);
  json.Key("frame");
  json.Int(currentFrame_);
  json.EndObject();
}

}  // namespace vellum
