#include "script/choices.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/objects.h"
#include "graphics/scene.h"
#include "modes/selection_tree.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"
#include "text/text_out.h"

namespace vellum {

namespace {

// The line starting at `offset` up to its NUL (or the end of the script).
std::string_view LineAt(ByteSpan script, int offset) {
  if (offset < 0 || size_t(offset) >= script.size()) return {};
  const char* start = reinterpret_cast<const char*>(script.data()) + offset;
  size_t left = script.size() - size_t(offset);
  const void* nul = std::memchr(start, 0, left);
  return std::string_view(start, nul ? size_t(static_cast<const char*>(nul) - start) : left);
}

// The offset of the line after the one starting at `offset`.
int NextLine(ByteSpan script, int offset) {
  std::string_view line = LineAt(script, offset);
  return std::min(int(script.size()), offset + int(line.size()) + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The leading decimal number of a field (blanks skipped, optional sign).
int FieldNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = i < s.size() && s[i] == '-';
  if (negative) ++i;
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = std::min<int64_t>(v * 10 + (s[i] - '0'), 1000000);
    ++i;
  }
  return int(negative ? -v : v);
}

// Text width at a plain font of `height` pixels: the faces are fixed-pitch,
// a two-byte character as wide as the height and a one-byte one half that.
int PlainTextWidth(std::string_view text, int height, TextCodec codec) {
  int width = 0;
  for (size_t i = 0; i < text.size();) {
    int len = CharLength(codec, static_cast<unsigned char>(text[i]));
    // One byte is a half-width character in either encoding.
    width += len >= 2 ? height : height / 2;
    i += size_t(len);
  }
  return width;
}

}  // namespace

namespace {

// The first ":" followed by the name (compared without case, over the
// name's length); npos when there is none.
size_t FindClickMap(ByteSpan map, std::string_view name) {
  if (name.empty()) return std::string_view::npos;
  const std::string_view text(reinterpret_cast<const char*>(map.data()), map.size());
  for (size_t p = text.find(':'); p != std::string_view::npos; p = text.find(':', p + 1)) {
    if (p + 1 + name.size() <= text.size() && EqualNoCase(text.substr(p + 1, name.size()), name))
      return p;
  }
  return std::string_view::npos;
}

}  // namespace

bool HasClickMap(ByteSpan map, std::string_view name) {
  return FindClickMap(map, name) != std::string_view::npos;
}

std::vector<ClickMapEntry> ReadClickMapEntries(ByteSpan map, std::string_view name) {
  std::vector<ClickMapEntry> entries;
  const size_t at = FindClickMap(map, name);
  if (at == std::string_view::npos) return entries;
  // The count, then a line per entry: text up to the first comma and the
  // corners x1, y1, x2, y2 in either order.
  int line = NextLine(map, int(at));
  const int n = std::clamp(FieldNumber(LineAt(map, line)), 0, Choices::kMaxEntries);
  line = NextLine(map, line);
  for (int k = 0; k < n && size_t(line) < map.size(); ++k, line = NextLine(map, line)) {
    std::string_view l = LineAt(map, line);
    size_t comma = l.find(',');
    ClickMapEntry e;
    e.text = std::string(l.substr(0, std::min<size_t>(comma, Choices::kMaxTextBytes)));
    int v[4] = {0, 0, 0, 0};
    size_t p = comma;
    for (int f = 0; f < 4 && p != std::string_view::npos; ++f) {
      v[f] = FieldNumber(l.substr(p + 1));
      p = l.find(',', p + 1);
    }
    int x1 = std::min(v[0], v[2]), x2 = std::max(v[0], v[2]);
    int y1 = std::min(v[1], v[3]), y2 = std::max(v[1], v[3]);
    e.rect = {x1, y1, x2 - x1, y2 - y1};
    entries.push_back(std::move(e));
  }
  return entries;
}

bool Choices::ReadAnswerLine(int offset, std::string& text) const {
  const ByteSpan script = engine_.Interpreter().MainScript();
  std::string_view line = LineAt(script, offset);
  if (!line.empty()) line.remove_prefix(1);  // the "{"
  bool holds = true;
  text.clear();
  for (size_t i = 0; i < line.size() && text.size() < size_t(kMaxTextBytes);) {
    const char c = line[i];
    if (c == '(') {
      // A condition up to the next ")"; the text may go on after it.
      size_t close = line.find(')', i);
      std::string_view condition = line.substr(i, close == std::string_view::npos ? line.size() - i : close - i + 1);
      holds = TestCondition(condition, engine_.Vars(), engine_.Random());
      i = close == std::string_view::npos ? line.size() : close + 1;
      continue;
    }
    if (c == '$') {
      // "$" and a digit put in a string variable; a non-digit counts as 0.
      int n = (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') ? line[i + 1] - '0' : 0;
      std::string value = engine_.Vars().Name(n).substr(0, 63);
      text += value;
      i += 2;
      continue;
    }
    size_t len = size_t(CharLength(engine_.Codec(), static_cast<unsigned char>(c)));
    text.append(line.substr(i, len));
    i += len;
  }
  // Longer text is cut, never in the middle of a character.
  text.resize(TextPrefix(engine_.Codec(), text, kMaxTextBytes).size());
  return holds;
}

void Choices::ForEachAnswer(
    const std::function<void(int, std::string&, bool, int)>& answer) {
  // Answer lines "{" up to the list's closing "}" line, at most 32.
  Interpreter& interpreter = engine_.Interpreter();
  const ByteSpan script = interpreter.MainScript();
  int pos = interpreter.ReadPos;
  for (int k = 0; k < kMaxEntries; ++k) {
    const int open = interpreter.NextLineStartingWith(pos, '{');
    const int close = interpreter.NextLineStartingWith(pos, '}');
    if (open >= close) return;
    pos = NextLine(script, open);
    std::string text;
    const bool holds = ReadAnswerLine(open, text);
    answer(k, text, holds, pos);
  }
}

void Choices::PlayNamedFromString(int stringVariable, const char* fallback) {
  std::string name = engine_.Vars().Name(stringVariable);
  if (name.empty()) {
    if (!fallback) return;
    name = fallback;
  }
  engine_.Sound().PlayNamedSound(name);
}

void Choices::BuildChoiceList() {
  RunState& run = engine_.Run();
  Variables& vars = engine_.Vars();
  const bool fullScreen = vars.S(150) != 0;

  engine_.Sound().PlayNamedSound("SSE02");
  run.Busy = true;
  run.InputWait = fullScreen ? 2 : 1;

  count_ = 0;
  ForEachAnswer([&](int, std::string& text, bool holds, int target) {
    if (!holds) return;  // a failed condition takes no number
    Entry& e = entries_[size_t(count_++)];
    e = Entry{};
    e.text = std::move(text);
    e.target = target;
    if (fullScreen) {
      // The answers stand below the text on the page.
      MessageWindow& window = engine_.MessageWindow();
      int row = window.TextRow();
      int y1 = 32 + 40 * row;
      e.rect = {32, y1, 14 * int(e.text.size()), 24};
      window.Page().SetPosition(window.TextCol(), row + 1);
    }
  });

  std::vector<std::string> answers;
  for (int k = 0; k < count_; ++k) answers.push_back(entries_[size_t(k)].text);
  const vellum::Interpreter& script = engine_.Interpreter();
  engine_.TextOut().ChoicesShown(answers, script.LoadedName, script.LineNumber());

  Scene& scene = engine_.Scene();
  scene.Previous().CopyFrom(scene.Composed());
  replayed_ = false;
  if (!fullScreen) DrawChoiceBox();

  highlighted_ = -1;
  int x, y;
  engine_.Platform().GetPointer(x, y);
  ChoiceHover(x, y);
  run.Busy = false;

  // A replay answers from the history at once.
  if (!fullScreen && vars.S(151) == 2) {
    int position = std::clamp(vars.S(153), 0, kHistorySize - 1);
    highlighted_ = history_[size_t(position)];
    vars.SetS(153, vars.S(153) + 1);
    if (vars.S(153) >= vars.S(152)) {
      // The record has run out: record from here on.
      vars.SetS(151, 1);
      vars.SetS(152, vars.S(153));
    }
    replayed_ = true;
    AnswerChoice(0);
  }
}

void Choices::DrawChoiceBox() {
  Scene& scene = engine_.Scene();
  const SystemPictures& pictures = engine_.SystemPictures();
  const Picture& normal = pictures.sw;
  const Picture& lit = pictures.sw2;
  Picture& composed = scene.Composed();
  Picture& highlight = scene.Spare();

  boxTop_ = 190 - 21 * count_;
  boxWidth_ = normal.Width() / 2;
  boxLeft_ = (800 - boxWidth_) / 2;
  scene.Previous().CopyFrom(composed);
  highlight.CopyFrom(composed);

  const Blender& blender = engine_.Blender();
  const int groups = GroupsForPixels(boxWidth_);
  auto blendButton = [&](const Picture& button, Picture& into, int y) {
    for (int r = 0; r < button.Height(); ++r) {
      int row = y + r;
      if (row < 0 || row >= into.Height() || boxLeft_ < 0 || boxLeft_ + boxWidth_ > into.Width()) continue;
      if (button.Width() < 2 * boxWidth_) continue;
      uint8_t* out = into.Row(row) + boxLeft_ * 3;
      blender.MaskBlendRow(out, button.Row(r), groups, button.Row(r) + boxWidth_ * 3, out);
    }
  };
  for (int k = 0; k < count_; ++k) {
    const int y = boxTop_ + kRowHeight * k;
    blendButton(normal, composed, y);
    if (lit.Width() / 2 == boxWidth_) blendButton(lit, highlight, y);
    const std::string& text = entries_[size_t(k)].text;
    // Centred by its width: 13 pixels a byte, or a translation's set width.
    const int width = engine_.Translated()
                          ? engine_.Glyphs().SetProportionally(text, 0, [](std::string_view, int) {})
                          : 13 * int(text.size());
    const int x0 = boxLeft_ + (boxWidth_ - width) / 2 - 14;
    DrawAnswerText(composed, text, x0, y + 2);
    DrawAnswerText(highlight, text, x0, y + 2);
  }
  scene.PresentComposed();
}

void Choices::DrawAnswerText(Picture& picture, const std::string& text, int x0, int y) const {
  // Each character in colour 0 at x0 + 13 × (its first byte's 1-based
  // position).
  MessageWindow& window = engine_.MessageWindow();
  if (engine_.Translated()) {
    // A translation's answer is set proportionally from the first cell.
    engine_.Glyphs().SetProportionally(text, x0 + 13, [&](std::string_view character, int x) {
      window.DrawCharacterAt(picture, character, 0, x, y);
    });
    return;
  }
  for (size_t i = 0; i < text.size();) {
    size_t len = size_t(Cp932CharLength(static_cast<unsigned char>(text[i])));
    window.DrawCharacterAt(picture, std::string_view(text).substr(i, len), 0, x0 + 13 * int(i + 1), y);
    i += len;
  }
}

void Choices::CopyBoxRow(int entry, bool lit) {
  Scene& scene = engine_.Scene();
  const Picture& from = lit ? scene.Spare() : scene.Composed();
  const int y = boxTop_ + kRowHeight * (entry - 1);
  Picture& box = engine_.Platform().PaintBox();
  box.CopyFrom(from, boxLeft_, y, boxWidth_, kRowHeight, boxLeft_, y);
  engine_.Platform().Invalidate({boxLeft_, y, boxWidth_, kRowHeight});
}

void Choices::ChoiceHover(int x, int y) {
  const bool fullScreen = engine_.Run().InputWait == 2;
  int entry = 0;
  if (!fullScreen) {
    if (x > boxLeft_ && x < boxLeft_ + boxWidth_ && y > boxTop_ && y < boxTop_ + kRowHeight * count_)
      entry = (y - boxTop_) / kRowHeight + 1;
  } else {
    for (int k = 0; k < count_; ++k) {
      const Rect& r = entries_[size_t(k)].rect;
      if (x > r.x && x < r.Right() && y > r.y && y < r.Bottom()) {
        entry = k + 1;
        break;
      }
    }
  }
  if (entry == highlighted_) return;
  highlighted_ = entry;
  if (fullScreen) {
    RedrawFullScreenAnswers();
  } else {
    for (int k = 1; k <= count_; ++k) CopyBoxRow(k, k == entry);
  }
}

void Choices::RedrawFullScreenAnswers() {
  // Height-24 text with a black shadow; white for the highlighted answer,
  // silver for the others.
  Picture& box = engine_.Platform().PaintBox();
  MessageWindow& window = engine_.MessageWindow();
  for (int k = 0; k < count_; ++k) {
    const Entry& e = entries_[size_t(k)];
    window.DrawPlainText(box, e.text, e.rect.x + 2, e.rect.y + 2, 24, 0x000000);
    window.DrawPlainText(box, e.text, e.rect.x, e.rect.y, 24, k + 1 == highlighted_ ? 0xFFFFFF : 0xC0C0C0);
    engine_.Platform().Invalidate({e.rect.x, e.rect.y, e.rect.w + 2, e.rect.h + 2});
  }
}

void Choices::FlashChosenRow(bool replayed) {
  RunState& run = engine_.Run();
  vellum::Platform& platform = engine_.Platform();
  run.Busy = true;
  const int flashes = replayed ? 14 : 4;
  uint64_t start = platform.NowMs();
  for (int i = 0; i < flashes; ++i) {
    // Alternately the plain and the lit row, 100 ms a frame.
    CopyBoxRow(highlighted_, i % 2 == 1);
    platform.Present();
    platform.SleepUntil(start + 100 * uint64_t(i + 1));
    platform.PumpMessages();
  }
  run.Busy = false;
}

void Choices::AnswerChoice(int button) {
  RunState& run = engine_.Run();
  Variables& vars = engine_.Vars();
  // The replay mark covers one answer at most: whatever is answered next
  // (a list or a click map) is the player's own and is recorded.
  const bool replayed = replayed_;
  replayed_ = false;
  if (highlighted_ <= 0 && run.InputWait != 6) return;
  if (highlighted_ > count_) return;

  PlayNamedFromString(8, "SSE01");
  // An answer taken from the history is not recorded again: the last one
  // replayed would otherwise stand twice in the record.
  if (vars.S(151) == 1 && !replayed && vars.S(152) >= 0 && vars.S(152) < kHistorySize) {
    history_[size_t(vars.S(152))] = uint8_t(highlighted_);
    vars.SetS(152, vars.S(152) + 1);
  }

  Scene& scene = engine_.Scene();
  switch (run.InputWait) {
    case 1:
      FlashChosenRow(replayed);
      vars.SetS(15, 0);
      run.InputWait = 0;
      scene.Composed().CopyFrom(scene.Previous());
      scene.PresentComposed();
      if (run.WindowShown) engine_.MessageWindow().OpenPage();
      break;
    case 2:
      vars.SetS(15, 0);
      engine_.MessageWindow().OpenPage();
      break;
    case 4: {
      const Rect& r = entries_[size_t(highlighted_ - 1)].rect;
      if (vars.S(15) != 0) {
        // The second parts sheet holds the chosen look of the entry.
        Picture& box = engine_.Platform().PaintBox();
        box.CopyFrom(scene.EffectWork(), r.x, r.y, r.w, r.h, r.x, r.y);
        scene.Composed().CopyFrom(scene.EffectWork(), r.x, r.y, r.w, r.h, r.x, r.y);
        engine_.Platform().Invalidate(r);
      } else {
        scene.RefreshScreen();
      }
      vars.SetS(15, 0);
      break;
    }
    case 6:
      engine_.SelectionTree().AnswerChoice(button);
      return;
    default:
      break;
  }
  engine_.Interpreter().JumpTo(entries_[size_t(highlighted_ - 1)].target);
  vars.SetS(10, 0);
  run.LineDone = true;
  run.InputWait = 0;
}

void Choices::PlaceLabel(Entry& e) const {
  const int w = PlainTextWidth(e.text, 16, engine_.Codec()) + 32;
  e.labelLeft = e.rect.x + (e.rect.w - w) / 2;
  e.labelRight = e.labelLeft + w;
  e.labelTop = e.rect.y + (e.rect.h - 24) / 2;
}

void Choices::BuildClickMap(std::string_view name) {
  RunState& run = engine_.Run();
  Interpreter& interpreter = engine_.Interpreter();
  count_ = 0;
  highlighted_ = 0;

  if (interpreter.LoadScript("map", 2)) {
    for (const ClickMapEntry& read : ReadClickMapEntries(interpreter.DataScript(), name)) {
      Entry& e = entries_[size_t(count_++)];
      e = Entry{};
      // Enabled only by an answer line below: an entry without one has no
      // block to continue at.
      e.enabled = false;
      e.text = read.text;
      e.rect = read.rect;
      PlaceLabel(e);
    }
  }
  run.InputWait = 4;

  // The answers after the command: conditions, texts and targets in order.
  ForEachAnswer([&](int k, std::string& text, bool holds, int target) {
    if (k >= count_) return;  // more answers than the map has entries
    Entry& e = entries_[size_t(k)];
    e.enabled = holds;
    if (!text.empty()) {
      e.text = std::move(text);
      PlaceLabel(e);
    }
    e.target = target;
  });

  int x, y;
  engine_.Platform().GetPointer(x, y);
  ClickMapHover(x, y);
}

void Choices::ShowClickMapLabel(const Entry& e) {
  // A 24-pixel label from the picture under it, darkened towards blue, with
  // the text in white.
  Picture& box = engine_.Platform().PaintBox();
  const int w = e.labelRight - e.labelLeft;
  if (w <= 0) return;
  Picture label(w, 24);
  label.CopyFrom(box, e.labelLeft, e.labelTop, w, 24, 0, 0);
  for (int y = 0; y < 24; ++y) {
    uint8_t* p = label.Row(y);
    for (int c = 0; c < w; ++c, p += 3) {
      int b = p[0], g = p[1], r = p[2];
      if (c < 16) {
        g = g * (32 - c) / 32;
        r = r * (32 - c) / 32;
        b = b * (32 - c) / 32 + 8 * c;
      } else if (c >= w - 16) {
        int k = c - (w - 16);
        b = b * (16 + k) / 32 + 8 * (15 - k);
        g = g * (16 + k) / 32;
        r = r * (16 + k) / 32;
      } else {
        b = b / 2 + 128;
        g /= 2;
        r /= 2;
      }
      p[0] = uint8_t(b);
      p[1] = uint8_t(g);
      p[2] = uint8_t(r);
    }
  }
  engine_.MessageWindow().DrawPlainText(label, e.text, 16, 4, 16, 0xFFFFFF);
  box.CopyFrom(label, 0, 0, w, 24, e.labelLeft, e.labelTop);
  engine_.Platform().Invalidate({e.labelLeft, e.labelTop, w, 24});
}

void Choices::ClickMapHover(int x, int y) {
  int entry = 0;
  for (int k = 0; k < count_; ++k) {
    const Entry& e = entries_[size_t(k)];
    const Rect& r = e.rect;
    if (e.enabled && x > r.x && x < r.Right() && y > r.y && y < r.Bottom()) {
      entry = k + 1;
      break;
    }
  }
  if (entry == highlighted_) return;
  Picture& box = engine_.Platform().PaintBox();
  const Picture& composed = engine_.Scene().Composed();
  if (highlighted_ > 0) {
    const Entry& old = entries_[size_t(highlighted_ - 1)];
    Rect area;
    if (!old.text.empty() && old.text[0] == '*') {
      area = old.rect;
    } else if (old.text.empty() || old.text[0] != '@') {
      area = {old.labelLeft, old.labelTop, old.labelRight - old.labelLeft, 24};
    }
    box.CopyFrom(composed, area.x, area.y, area.w, area.h, area.x, area.y);
    engine_.Platform().Invalidate(area);
  }
  highlighted_ = entry;
  if (entry == 0) return;
  PlayNamedFromString(7, nullptr);
  const Entry& e = entries_[size_t(entry - 1)];
  if (!e.text.empty() && e.text[0] == '*') {
    // The entry's look from the parts picture.
    const Picture& parts = engine_.Objects().PartsPicture();
    box.CopyFrom(parts, e.rect.x, e.rect.y, e.rect.w, e.rect.h, e.rect.x, e.rect.y);
    engine_.Platform().Invalidate(e.rect);
  } else if (e.text.empty() || e.text[0] != '@') {
    ShowClickMapLabel(e);
  }
}

void Choices::Switch(std::string_view name) {
  Interpreter& interpreter = engine_.Interpreter();
  const ByteSpan script = interpreter.MainScript();
  const int start = interpreter.ReadPos;
  // Each branch line "{" or "{:" + name: "(" tests a condition, a line
  // with nothing more is taken at once, anything else is not a branch.
  auto branchTaken = [&](int offset, size_t after) {
    std::string_view line = LineAt(script, offset);
    if (after >= line.size()) return true;
    if (line[after] != '(') return false;
    return TestCondition(line.substr(after), engine_.Vars(), engine_.Random());
  };
  if (!name.empty()) {
    const int end = interpreter.FindBlockEnd(start, name);
    for (int p = interpreter.FindBlockStart(start, name); p < end;
         p = interpreter.FindBlockStart(NextLine(script, p), name)) {
      if (branchTaken(p, 2 + name.size())) {
        interpreter.JumpTo(NextLine(script, p));
        return;
      }
    }
    interpreter.JumpTo(end);
    return;
  }
  const int end = interpreter.NextLineStartingWith(start, '}');
  for (int p = interpreter.NextLineStartingWith(start, '{'); p < end;
       p = interpreter.NextLineStartingWith(NextLine(script, p), '{')) {
    if (branchTaken(p, 1)) {
      interpreter.JumpTo(NextLine(script, p));
      return;
    }
  }
  interpreter.JumpTo(end);
}

void Choices::WriteDump(JsonWriter& json) const {
  json.Key("choices");
  json.BeginObject();
  json.Key("count");
  json.Int(count_);
  json.Key("highlighted");
  json.Int(highlighted_);
  json.Key("texts");
  json.BeginArray();
  for (int k = 0; k < count_; ++k) json.String(engine_.TextToUtf8(entries_[size_t(k)].text));
  json.EndArray();
  json.EndObject();
}

}  // namespace vellum
