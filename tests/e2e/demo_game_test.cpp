// The demo game as the build leaves it: every picture the engine loads by
// name is there at its size, every name the scripts use is in the archives,
// the sounds decode and are not silent, and a second build gives the same
// bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "archive/script_text.h"
#include "common/text_encoding.h"
#include "e2e/harness.h"
#include "graphics/effect_script.h"
#include "graphics/movie_entry.h"
#include "graphics/picture_loader.h"
#include "modes/map_script.h"
#include "modes/recollection_list.h"
#include "modes/tree_script.h"
#include "modes/view_script.h"
#include "platform/bmp_file.h"
#include "script/command_table.h"
#include "sound/ogg_vorbis.h"
#include "sound/riff_wave.h"
#include "sound/wady_decoder.h"
#include "text/font_locator.h"
#include "text/plain_text.h"

namespace e2e {
namespace {

using vellum::ArchiveId;
using vellum::Archives;
using vellum::Bytes;

const fs::path kDemoDir = VELLUM_DEMO_DIR;

bool DemoBuilt() { return fs::exists(kDemoDir / "vg_data.vlm"); }

#define SKIP_WITHOUT_DEMO() \
  if (!DemoBuilt()) GTEST_SKIP() << "the demo game is not built (VELLUM_DEMO=OFF)"

Archives OpenDemo() {
  Archives a;
  a.OpenScriptArchives(kDemoDir);
  a.OpenDataArchives(kDemoDir, "NULL");
  return a;
}

struct Script {
  std::string name;
  std::vector<std::string> lines;  // CP932, without their NULs
};

std::vector<Script> ReadScripts(const Archives& a) {
  std::vector<Script> out;
  const vellum::ArchiveSet& set = a.Set(ArchiveId::Scripts);
  for (size_t i = 0; i < set.names.size(); ++i) {
    Bytes bytes;
    EXPECT_TRUE(set.ReadEntry(int(i), bytes));
    vellum::NegateScriptBytes(bytes);
    Script s{set.names[i], {}};
    std::string line;
    for (uint8_t b : bytes) {
      if (b == 0) {
        s.lines.push_back(line);
        line.clear();
      } else {
        line += char(b);
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return s;
}

// A picture name as the engine parses it: up to a blank, comma or "]".
std::string PictureName(std::string_view text) {
  size_t end = text.find_first_of(" ,]");
  return std::string(text.substr(0, end));
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = text.find(sep, start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

bool IsVoiceSet(ArchiveId id) {
  return (id >= ArchiveId::Voice1 && id <= ArchiveId::Voice5) ||
         (id >= ArchiveId::Ogg1 && id <= ArchiveId::Ogg3);
}

bool IsEffectSet(ArchiveId id) { return id >= ArchiveId::Effects0 && id <= ArchiveId::Effects2; }

// Checks one script's names against the archives. `where` names the line
// in failure messages.
class ScriptChecker {
 public:
  ScriptChecker(const Archives& a, const std::vector<Script>& scripts) : a_(a), scripts_(scripts) {}

  void Check(const Script& s) {
    if (s.name == "STAFFROLL" || s.name == "ENDROLL") {
      CheckRollPictures(s);
      return;
    }
    if (s.name == "VIEW") return;  // read through the `viewer` commands
    if (s.name == "SYS_FLASHBAK") {
      CheckRecollectionList(s);
      return;
    }
    for (size_t i = 0; i < s.lines.size(); ++i) {
      where_ =
          s.name + " line " + std::to_string(i + 1) + ": " + vellum::Cp932ToUtf8Lossy(s.lines[i]);
      const std::string& line = s.lines[i];
      if (!line.empty() && (line[0] == '*' || line[0] == '@')) {
        CheckCommand(s, i);
      } else if (!line.empty() && std::string(";:!{}>\\~+=").find(line[0]) == std::string::npos) {
        CheckTextLine(line);
      }
    }
  }

 private:
  void Picture(const std::string& name, int width = 0, int height = 0) {
    vellum::Picture p;
    if (!vellum::LoadPicture(a_, name, p)) {
      ADD_FAILURE() << where_ << ": no picture " << name;
      return;
    }
    if (width) {
      EXPECT_EQ(p.Width(), width) << where_ << ": " << name;
      EXPECT_EQ(p.Height(), height) << where_ << ": " << name;
    }
  }

  // A character picture and its mask (M in place of the first letter), of one size.
  void Character(const std::string& name) {
    vellum::Picture colour, mask;
    std::string maskName = "M" + name.substr(1);
    ASSERT_TRUE(vellum::LoadPicture(a_, name, colour)) << where_ << ": no picture " << name;
    ASSERT_TRUE(vellum::LoadPicture(a_, maskName, mask)) << where_ << ": no mask " << maskName;
    EXPECT_EQ(colour.Width(), mask.Width()) << where_;
    EXPECT_EQ(colour.Height(), mask.Height()) << where_;
  }

  void ShowGraphic(const std::string& text) {
    std::string name = PictureName(text);
    ASSERT_FALSE(name.empty()) << where_;
    switch (name[0]) {
      case 'A':
      case 'a':
        Picture(name, 800, 600);
        break;
      case 'B':
      case 'b':
        Character(name);
        break;
      case 'S':
      case 's':
        ASSERT_EQ(name.size(), 4u) << where_;
        for (char d : name.substr(1)) {
          EXPECT_NE(std::string("0123456789abcdefgABCDEFG").find(d), std::string::npos)
              << where_ << ": colour digit " << d;
        }
        break;
      default:
        ADD_FAILURE() << where_ << ": " << name << " is neither background, character nor colour";
    }
  }

  void Sound(const std::string& name, bool voice) {
    vellum::EntryRef ref = a_.FindSound(Upper(name), {});
    ASSERT_TRUE(ref.Found()) << where_ << ": no sound " << name;
    EXPECT_TRUE(voice ? IsVoiceSet(ref.archive) : IsEffectSet(ref.archive))
        << where_ << ": " << name << " is in the wrong kind of archive";
  }

  // A movie the player accepts, in one of the animation archives.
  void Movie(const std::string& argument) {
    const std::string name = Upper(argument.substr(0, argument.find(',')));
    for (ArchiveId id : {ArchiveId::Animation, ArchiveId::Animation2}) {
      const int index = a_.Set(id).FindEntry(name);
      if (index < 0) continue;
      vellum::Bytes entry;
      ASSERT_TRUE(a_.Set(id).ReadEntry(index, entry)) << where_;
      vellum::MovieEntry movie;
      std::string why;
      EXPECT_TRUE(vellum::ParseMovieEntry(entry, entry.size(), movie, &why))
          << where_ << ": " << why;
      return;
    }
    ADD_FAILURE() << where_ << ": no movie " << name;
  }

  void ScriptEntry(const std::string& argument) {
    std::string name = argument.substr(0, argument.find_first_of(" :"));
    EXPECT_TRUE(a_.FindScript(name).Found()) << where_ << ": no script " << name;
  }

  // The answer lines of a choice list or click map, up to the closing "}".
  int Answers(const std::vector<std::string>& lines, size_t from) {
    int count = 0;
    for (size_t k = from + 1; k < lines.size(); ++k) {
      if (lines[k].starts_with("}")) return count;
      if (lines[k].starts_with("{")) ++count;
    }
    ADD_FAILURE() << where_ << ": no closing line";
    return count;
  }

  void CheckCommand(const Script& s, size_t i) {
    const std::string& line = s.lines[i];
    std::optional<vellum::Command> command = vellum::MatchCommand(std::string_view(line).substr(1));
    ASSERT_TRUE(command.has_value()) << where_ << ": no such command";
    const size_t offset = size_t(vellum::GetCommandInfo(*command).argumentOffset);
    const std::string argument = offset && offset <= line.size() ? line.substr(offset) : "";
    using C = vellum::Command;
    switch (*command) {
      case C::Gra:
      case C::Grb:
        ShowGraphic(argument);
        break;
      case C::Spr:
        for (const std::string& field : Split(Upper(argument), ',')) {
          if (!field.empty() && field != "-" && !std::isdigit(uint8_t(field[0]))) Character(field);
        }
        break;
      case C::Cv:
        Sound(argument, true);
        break;
      case C::Se:
      case C::SeLoop:
        Sound(argument, false);
        break;
      case C::Music: {
        int n = std::stoi(argument);
        if (n > 0) {
          EXPECT_TRUE(a_.FindMusic(n).Found()) << where_ << ": no track " << n;
        }
        break;
      }
      case C::Chain:
      case C::Call:
        ScriptEntry(argument);
        break;
      case C::Obj:
        if (Upper(argument).starts_with("LOAD ")) Picture(argument.substr(argument.find(',') + 1));
        break;
      case C::PartsLoad:
        for (const std::string& field : Split(argument, ',')) Picture(field);
        break;
      case C::BgAnim: {
        // Picture mode names its frames, whole screens, up to a "#" order.
        const std::vector<std::string> fields = Split(Upper(argument), ',');
        if (fields.empty() || fields[0] == "END" || fields[0] == "OFS") break;
        for (size_t k = 1; k < fields.size() && !fields[k].starts_with("#"); ++k)
          Picture(fields[k], 800, 600);
        break;
      }
      case C::Scroll: {
        // A picture larger than the screen in the direction it scrolls.
        vellum::Picture p;
        const std::string name = argument.substr(0, argument.find(','));
        ASSERT_TRUE(vellum::LoadPicture(a_, name, p)) << where_ << ": no picture " << name;
        const std::vector<std::string> fields = Split(argument, ',');
        ASSERT_EQ(fields.size(), 4u) << where_;
        const int direction = std::stoi(fields[1]);
        EXPECT_GT(direction % 2 == 0 ? p.Height() - 600 : p.Width() - 800, 0) << where_;
        break;
      }
      case C::Effect: {
        const Script* effect = nullptr;
        for (const auto& e : scripts_) {
          if (e.name == "EFFECT") effect = &e;
        }
        ASSERT_NE(effect, nullptr) << where_ << ": no data script effect";
        Bytes bytes;
        for (const std::string& l : effect->lines) {
          bytes.insert(bytes.end(), l.begin(), l.end());
          bytes.push_back(0);
        }
        std::vector<vellum::EffectStep> steps;
        EXPECT_EQ(vellum::ReadEffectSection(bytes, argument, steps), vellum::EffectRead::kOk)
            << where_;
        EXPECT_FALSE(steps.empty()) << where_;
        break;
      }
      case C::Select:
        EXPECT_GE(Answers(s.lines, i), 1) << where_;
        break;
      case C::Viewer:
        ViewerSection(argument);
        break;
      case C::ClickMap: {
        EXPECT_GE(Answers(s.lines, i), 1) << where_;
        ClickMap(argument);
        break;
      }
      case C::Anim:
        Movie(line.starts_with("*animq") ? line.substr(7) : argument);
        break;
      case C::Switch:
        if (!argument.empty()) {
          bool closed = false;
          for (size_t k = i + 1; k < s.lines.size(); ++k) closed |= s.lines[k] == "}:" + argument;
          EXPECT_TRUE(closed) << where_ << ": no line }:" << argument;
        }
        break;
      case C::Cjmp: {
        // Branches opened by lines that are exactly "{", closed by exactly "}".
        size_t k = i + 1;
        for (; k < s.lines.size() && !s.lines[k].starts_with("}"); ++k) {
          if (s.lines[k].starts_with("{")) {
            EXPECT_EQ(s.lines[k], "{") << where_;
          }
        }
        ASSERT_LT(k, s.lines.size()) << where_ << ": no closing line";
        EXPECT_EQ(s.lines[k], "}") << where_;
        break;
      }
      case C::Go: {
        bool found = false;
        for (const std::string& l : s.lines) found |= Upper(l) == ":" + Upper(argument);
        EXPECT_TRUE(found) << where_ << ": no label";
        break;
      }
      default:
        break;
    }
  }

  // A section of "view": its pictures at the screen's size, its plate
  // and its replayed scripts in the archives, its music tracks there too.
  void ViewerSection(const std::string& name) {
    const Script* view = nullptr;
    for (const auto& s : scripts_) {
      if (s.name == "VIEW") view = &s;
    }
    ASSERT_NE(view, nullptr) << where_ << ": no data script view";
    Bytes bytes;
    for (const std::string& l : view->lines) {
      bytes.insert(bytes.end(), l.begin(), l.end());
      bytes.push_back(0);
    }
    const std::optional<vellum::ViewSection> section = vellum::ReadViewSection(bytes, name);
    ASSERT_TRUE(section) << where_ << ": view has no :" << name;
    EXPECT_EQ(int(section->sets.size()), section->setCount) << where_;
    for (const std::string& p : section->headerGra) Picture(p, 800, 600);
    if (!section->plate.empty()) Picture(section->plate);
    for (const vellum::ViewSet& set : section->sets) {
      if (set.hasGra)
        for (const std::string& p : set.gra) Picture(p, 800, 600);
      for (const vellum::ViewSlotLine& line : set.slots) {
        EXPECT_NE(section->slotX[size_t(line.slot)] + section->slotY[size_t(line.slot)], 0)
            << where_ << ": slot " << line.slot << " has no place";
        if (section->type == vellum::kViewGallery) {
          for (const std::string& p : line.fields) Picture(p, 800, 600);
        } else if (section->type == vellum::kViewSceneReplay) {
          const std::optional<vellum::ReplaySlot> replay = vellum::ParseReplaySlot(line);
          ASSERT_TRUE(replay) << where_ << ": slot " << line.slot;
          ScriptEntry(replay->script);
        } else if (section->type == vellum::kViewMusicRoom) {
          EXPECT_TRUE(a_.FindMusic(line.slot).Found()) << where_ << ": no track " << line.slot;
        }
      }
    }
  }

  // "map": a line ":" + name, the entry count, then "text,x1,y1,x2,y2" lines.
  void ClickMap(const std::string& name) {
    const Script* map = nullptr;
    for (const auto& s : scripts_) {
      if (s.name == "MAP") map = &s;
    }
    ASSERT_NE(map, nullptr) << where_ << ": no data script map";
    for (size_t k = 0; k + 1 < map->lines.size(); ++k) {
      if (Upper(map->lines[k]) != ":" + Upper(name)) continue;
      int count = std::stoi(map->lines[k + 1]);
      ASSERT_GE(count, 1) << where_;
      ASSERT_LE(k + 2 + size_t(count), map->lines.size()) << where_;
      for (int e = 0; e < count; ++e) {
        std::vector<std::string> fields = Split(map->lines[k + 2 + size_t(e)], ',');
        ASSERT_EQ(fields.size(), 5u) << where_ << ": map entry " << e;
        for (int f = 1; f <= 4; ++f) {
          int v = std::stoi(fields[size_t(f)]);
          EXPECT_TRUE(v >= 0 && v < (f % 2 ? 800 : 600)) << where_ << ": map entry " << e;
        }
      }
      return;
    }
    ADD_FAILURE() << where_ << ": map has no :" << name;
  }

  // The data scripts of the rolls name full-screen pictures: the staff
  // roll in its "@GRA " lines, the credit column in its "name,row" lines
  // before the first "*".
  void CheckRollPictures(const Script& s) {
    for (size_t i = 0; i < s.lines.size(); ++i) {
      where_ = s.name + " line " + std::to_string(i + 1);
      const std::string& line = s.lines[i];
      if (s.name == "STAFFROLL" && line.starts_with("@GRA ")) Picture(line.substr(5), 800, 600);
      if (s.name == "ENDROLL") {
        if (line.starts_with("*")) return;
        if (i > 0) Picture(line.substr(0, line.find(',')), 800, 600);
      }
    }
  }

  // The recollection list: every scene's label names the story script that
  // unlocks it and, after "k_", the script that replays it.
  void CheckRecollectionList(const Script& s) {
    int scenes = 0;
    for (size_t i = 0; i < s.lines.size(); ++i) {
      where_ = s.name + " line " + std::to_string(i + 1) + ": " + vellum::Cp932ToUtf8Lossy(s.lines[i]);
      const std::string& line = s.lines[i];
      if (line.empty() || line[0] == ':' || line[0] == '*') continue;
      const size_t comma = line.find(',');
      ASSERT_NE(comma, std::string::npos) << where_ << ": no scene label";
      const std::string label = Upper(line.substr(comma + 1));
      EXPECT_TRUE(a_.FindScript(label).Found()) << where_ << ": no script " << label;
      EXPECT_TRUE(a_.FindScript("K_" + label).Found()) << where_ << ": no script K_" << label;
      ++scenes;
    }
    EXPECT_GT(scenes, 0) << s.name;
  }

  // Inline tags that name pictures or voices.
  void CheckTextLine(const std::string& line) {
    for (size_t p = line.find('['); p != std::string::npos; p = line.find('[', p + 1)) {
      std::string_view rest = std::string_view(line).substr(p + 1);
      std::optional<vellum::InlineTag> tag = vellum::MatchInlineTag(rest);
      if (!tag) continue;
      std::string argument(rest.substr(size_t(vellum::GetInlineTagInfo(*tag).argumentOffset)));
      if (*tag == vellum::InlineTag::Gra) ShowGraphic(argument);
      if (*tag == vellum::InlineTag::Voice) Sound(argument, true);
    }
  }

  const Archives& a_;
  const std::vector<Script>& scripts_;
  std::string where_;
};

TEST(DemoGame, HoldsEveryPictureTheEngineLoadsByNameAtItsSize) {
  SKIP_WITHOUT_DEMO();
  Archives a = OpenDemo();
  struct Case {
    const char* name;
    int width, height;  // 0: any
  } cases[] = {
      {"sys_tw", 640, 272},   {"sys_sw", 800, 42},     {"sys_sw2", 800, 42},
      {"sys_qbtn", 544, 152}, {"sys_clickw", 192, 48}, {"sys_empty", 160, 120},
      {"sys_gaiji", 0, 0},    {"AUTO_BAR", 0, 0},      {"AUTO_CR", 0, 0},
      {"sys_m1btn", 0, 0},
      // Loaded when the backlog opens.
      {"sys_bl_bar", 128, 570}, {"sys_bl_cur", 24, 60}, {"sys_blVR", 160, 18},
      {"sys_blVR2", 160, 18},
      // Loaded by the viewer.
      {"sys_vwnum", 320, 96},
      // The map's panels and mini-map, the tree's nodes.
      {"sys_mcb", 1280, 128}, {"sys_mab", 512, 56}, {"sys_mpm5", 184, 44}, {"sys_mpb5", 184, 188},
      {"sys_mpc0", 20, 40}, {"sys_mpc3", 20, 40}, {"TreeMain", 1520, 572}, {"TreeA", 360, 40},
      {"TreeA'", 360, 40}, {"TreeB", 328, 40}, {"8TreeA", 620, 40}, {"8TreeB'", 576, 40},
      // Loaded when recollection mode opens.
      {"ss_kaiso", 800, 600}, {"ss_kaiso2", 800, 600}, {"ss_kaiso_p", 0, 0},
  };
  for (const Case& c : cases) {
    vellum::Picture p;
    ASSERT_TRUE(vellum::LoadPicture(a, c.name, p)) << c.name;
    if (c.width) {
      EXPECT_EQ(p.Width(), c.width) << c.name;
      EXPECT_EQ(p.Height(), c.height) << c.name;
    }
  }
  // Both picture sets are in use.
  EXPECT_FALSE(a.Set(ArchiveId::Graphics1).Empty());
  EXPECT_FALSE(a.Set(ArchiveId::Jpeg).Empty());
}

TEST(DemoGame, TheCoverPictureIsABitmapOfTheWholePicture) {
  SKIP_WITHOUT_DEMO();
  vellum::Picture cover;
  std::string why;
  ASSERT_TRUE(vellum::LoadBmpFile(kDemoDir / "panic.bmp", cover, &why)) << why;
  EXPECT_EQ(cover.Width(), 800);
  EXPECT_EQ(cover.Height(), 600);
}

TEST(DemoGame, ScriptsNameOnlyWhatTheArchivesHold) {
  SKIP_WITHOUT_DEMO();
  Archives a = OpenDemo();
  std::vector<Script> scripts = ReadScripts(a);
  ASSERT_TRUE(a.FindScript("main").Found());
  ScriptChecker checker(a, scripts);
  for (const Script& s : scripts) checker.Check(s);
}

// The town can be walked everywhere: every way leads to a position with a
// record, every position shows a view in each direction (or is left on
// arrival with a picture of its own), and every jump of the map and of the
// branch tree names a script that exists.
TEST(DemoGame, TheTownAndTheTreeLeadOnlyToWhatExists) {
  SKIP_WITHOUT_DEMO();
  Archives a = OpenDemo();
  auto data = [&](const std::string& name) {
    Bytes bytes;
    EXPECT_TRUE(a.Read(a.FindScript(name), bytes)) << name;
    vellum::NegateScriptBytes(bytes);
    return bytes;
  };
  auto scriptOf = [&](std::string jump) {
    if (!jump.empty() && jump[0] == '!') jump.erase(0, 1);
    const std::string name = vellum::SplitMapJump(jump).script;
    EXPECT_TRUE(a.FindScript(name).Found()) << jump;
  };
  const vellum::MapScript map = vellum::ParseMapScript(data("MAPCTRL"));
  ASSERT_GE(map.positions.size(), 6u);
  for (const vellum::MapPosition& p : map.positions) {
    for (int n : p.neighbours) EXPECT_TRUE(n == 0 || map.Find(n)) << p.id << " -> " << n;
    bool leftOnArrival = false;
    for (int i = p.firstLine; i < p.endLine; ++i) {
      const std::optional<vellum::MapLine> line = vellum::ParseMapLine(map.lines[size_t(i)]);
      ASSERT_TRUE(line) << map.lines[size_t(i)];
      if (!line->action.empty()) scriptOf(line->action);
      if (!line->action.empty() && line->action[0] == '!') {
        leftOnArrival = true;
        vellum::Picture picture;
        EXPECT_TRUE(vellum::LoadPicture(a, line->picture, picture)) << line->picture;
      }
    }
    if (leftOnArrival) continue;
    for (char f : std::string("NESW")) {
      const std::string name = "ABG" + std::to_string(p.id) + f;
      vellum::Picture view;
      EXPECT_TRUE(vellum::LoadPicture(a, name, view)) << name;
    }
  }
  const std::vector<vellum::Tree> trees = vellum::ParseTreeScript(data("SELTREE"));
  ASSERT_FALSE(trees.empty());
  for (const vellum::TreeEntry& e : trees[0])
    if (!e.target.empty()) scriptOf(e.target);
}

// Skip stops only at a read mark not set before, so every page must open
// with a mark of its own: a page without one is skipped unread, and a
// number used twice makes the second page count as read.
TEST(DemoGame, EveryPageOpensWithAReadMarkOfItsOwn) {
  SKIP_WITHOUT_DEMO();
  Archives a = OpenDemo();
  std::map<int, std::string> marks;  // number -> where it was first used
  for (const Script& s : ReadScripts(a)) {
    // The click map's, the effects' and the rolls' data, not scenarios.
    if (s.name == "MAP" || s.name == "EFFECT" || s.name == "STAFFROLL" || s.name == "ENDROLL" ||
        s.name == "VIEW" || s.name == "MAPCTRL" || s.name == "SELTREE" || s.name == "SYS_FLASHBAK")
      continue;
    // A mark seen since the last page end or block start.
    bool marked = false;
    for (size_t i = 0; i < s.lines.size(); ++i) {
      const std::string& line = s.lines[i];
      const std::string where =
          s.name + " line " + std::to_string(i + 1) + ": " + vellum::Cp932ToUtf8Lossy(line);
      if (line.starts_with("*mark ")) {
        const int n = std::stoi(line.substr(6));
        EXPECT_TRUE(n >= 0 && n <= 80000) << where;
        auto [at, fresh] = marks.emplace(n, where);
        EXPECT_TRUE(fresh) << where << " reuses the mark of " << at->second;
        marked = true;
      } else if (line.starts_with("\\") || line.starts_with("~") || line.starts_with("+") ||
                 line.starts_with("{")) {
        marked = false;
      } else if (!line.empty() && std::string(";:!}=*@").find(line[0]) == std::string::npos) {
        EXPECT_TRUE(marked) << where << ": text before the page's read mark";
        marked = true;  // one report a page
      }
    }
  }
  EXPECT_FALSE(marks.empty());
}

// `*kaisou` from any script opens the demo's recollection screen: with the
// first chapter's marks in save0.dat (its header and scene, entries 1 and
// 2) its scene is listed, plays, and 回想モード終了 (once the scene's opening
// transitions are over) brings the screen back.
TEST(DemoGame, TheRecollectionScreenReplaysAnUnlockedScene) {
  SKIP_WITHOUT_DEMO();
  Game game;
  fs::copy(kDemoDir, game.Dir(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  PackScripts(game.Dir(), {{"main", "*kaisou\n"}}, "vg_data2.vlm");
  std::string save0(10880, '\0');
  save0[384] = 0x06;
  WriteText(game.File("save0.dat"), save0);
  RunResult r = game.Play(
      DumpLine(game, 1000, "screen") + ShotLine(game, 1000, "screen") + At(1100, "click 35 157") +
      At(1200, "click 167 531") + DumpLine(game, 6000, "scene") + At(6100, "wclick 28 10") +
      At(6200, "wclick 40 74") + DumpLine(game, 6300, "back") + At(6400, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json screen = Dump(game, "screen");
  EXPECT_EQ(screen["EngineMode"].Int(), 8);
  ASSERT_EQ(screen["recollection"]["cells"].array.size(), 4u);
  EXPECT_EQ(screen["recollection"]["cells"][3].Int(), 2);
  // Tab 0 is lit, tab 1 is not.
  const vellum::Picture shot = ReadScreenshot(game.File("screen.png"));
  EXPECT_NE(shot.PixelAt(90, 40), shot.PixelAt(154, 40));
  const Json scene = Dump(game, "scene");
  EXPECT_EQ(scene["ReplayFlag"].Int(), 2);
  EXPECT_EQ(scene["LoadedName"].string, "k_S01");
  EXPECT_EQ(scene["background"].string, "A_STREET");
  const Json back = Dump(game, "back");
  EXPECT_EQ(back["EngineMode"].Int(), 8);
  EXPECT_EQ(back["ReplayFlag"].Int(), 0);
}

// The English demo's other screens: the recollection list, a scene
// replay's title, the staff roll and the credit column show the
// translation (the dump), drawn in the language's face (the pixels: the
// translation's ink where the list, the roll and the column draw white).
TEST(DemoGame, TheEnglishDemoShowsItsModesInEnglish) {
  SKIP_WITHOUT_DEMO();
  Game game;
  fs::copy(kDemoDir, game.Dir(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // A patch of the game's own opens the modes one after the other; the
  // translation is built over it, as over any game's patch.
  PackScripts(
      game.Dir(),
      {{"main", "!E003=1\n!E004=1\n*kaisou\n*viewer SCENE\n*sroll staffroll\n*special 5\n"}},
      "vg_data2.vlm");
  const RunResult built = RunVlmtool({"translate", "build", game.Dir().string(),
                                      std::string(VELLUM_SOURCE_DIR) + "/demo/translations/en",
                                      (game.Dir() / "vg_data2.vlm").string()});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  std::string save0(10880, '\0');  // every recollection mark set
  for (size_t i = 384; i < 400; ++i) save0[i] = '\xFF';
  WriteText(game.File("save0.dat"), save0);
  RunResult r = game.Play(
      DumpLine(game, 1000, "list") + ShotLine(game, 1000, "list") + At(1100, "click 700 17") +
      At(1500, "move 264 264") + DumpLine(game, 1600, "viewer") + At(1700, "click 710 545") +
      DumpLine(game, 4000, "roll") + ShotLine(game, 4000, "roll") + At(4100, "click 400 300") +
      DumpLine(game, 13000, "credits") + ShotLine(game, 13000, "credits") + At(13100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  using vellum::PlainFont;
  constexpr auto kUtf8 = vellum::TextCodec::Utf8;
  constexpr vellum::Colour kWhite = 0xFFFFFF;
  vellum::Picture ink(800, 600);

  // The first tab: a heading in bold and two scenes, white over a shadow.
  const Json list = Dump(game, "list");
  ASSERT_EQ(list["EngineMode"].Int(), 8) << r.err;
  const std::vector<std::string> texts = {"To Hoshimi Hall", "The Town at Dusk",
                                          "The Night the Stars Fall"};
  ASSERT_EQ(list["recollection"]["texts"].array.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(list["recollection"]["texts"][i].string, texts[i]);
  auto gothic = TranslationFace("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
  ASSERT_TRUE(gothic);
  const PlainFont plain{gothic.get(), vellum::PointsForCellHeight(*gothic, 10, false), false,
                        kUtf8};
  const PlainFont bold{gothic.get(), vellum::PointsForCellHeight(*gothic, 10, true), true, kUtf8};
  ink.Fill(0);
  vellum::DrawPlainText(ink, bold, texts[0], vellum::SceneCellX(0), vellum::SceneCellY(0), kWhite);
  vellum::DrawPlainText(ink, plain, texts[1], vellum::SceneCellX(3), vellum::SceneCellY(3), kWhite);
  vellum::DrawPlainText(ink, plain, texts[2], vellum::SceneCellX(4), vellum::SceneCellY(4), kWhite);
  EXPECT_EQ(InkMismatches(ReadScreenshot(game.File("list.png")), ink, {25, 140, 450, 36}, kWhite),
            0);

  // The scene's title as written, not in capitals.
  EXPECT_EQ(Dump(game, "viewer")["viewer"]["caption"].string, "A Riverside Memory");

  // The staff roll's first block, fully faded in: on the odd rows, which
  // the roll leaves black under its text, exactly the text's pixels light.
  const Json roll = Dump(game, "roll");
  ASSERT_FALSE(roll["roll"].type == Json::Type::Null) << r.err;
  ASSERT_EQ(roll["roll"]["text"].array.size(), 1u);
  const std::string title = "Starfall Planetarium";
  EXPECT_EQ(roll["roll"]["text"][0].string, title);
  auto pmincho = TranslationFace("\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9");
  ASSERT_TRUE(pmincho);
  const PlainFont rollFont{pmincho.get(), 26, true, kUtf8};
  const int blockHeight = 36 + std::max(0, vellum::PlainLineHeight(rollFont) - 36);
  const int rollY = (600 - blockHeight) / 2;
  ink.Fill(0);
  vellum::DrawPlainText(ink, rollFont, title,
                        150 + (500 - vellum::PlainTextWidth(rollFont, title)) / 2, rollY, kWhite);
  const vellum::Picture rollShot = ReadScreenshot(game.File("roll.png"));
  int mismatches = 0, lit = 0;
  for (int y = rollY | 1; y < rollY + blockHeight; y += 2) {
    mismatches += InkMismatches(rollShot, ink, {150, y, 500, 1}, 0xFEFEFE);
    lit += InkMismatches(rollShot, vellum::Picture(800, 600), {150, y, 500, 1}, 0xFEFEFE);
  }
  EXPECT_GT(lit, 100);
  EXPECT_EQ(mismatches, 0);

  // The credits in the column at full brightness (rows 128..351), each at
  // its place for the scroll offset of the shot.
  const Json credits = Dump(game, "credits");
  ASSERT_EQ(credits["roll"]["kind"].string, "endroll") << r.err;
  const int offset = int(credits["roll"]["offset"].Int());
  const std::vector<std::string> column = {"　　　Afterword",
                                           "",
                                           "　　　Story",
                                           "　　　　Starfall",
                                           "　　　　Planetarium",
                                           "",
                                           "　　　Pictures",
                                           "　　　　demo_assets",
                                           "",
                                           "　　　Music",
                                           "　　　　demo_assets",
                                           "",
                                           "　　　Engine",
                                           "　　　　Vellum",
                                           "",
                                           "　　　Thank you",
                                           "　　　for playing"};
  auto mincho = TranslationFace(vellum::kDefaultFaceName);
  ASSERT_TRUE(mincho);
  const PlainFont creditFont{mincho.get(), vellum::PointsForCellHeight(*mincho, 30, false), false,
                             kUtf8};
  const vellum::Picture creditShot = ReadScreenshot(game.File("credits.png"));
  int checked = 0;
  for (size_t i = 0; i < column.size(); ++i) {
    const int top = 600 + 32 * int(i) - offset;
    if (top < 128 || top + 32 > 352 || column[i].empty()) continue;
    SCOPED_TRACE(column[i]);
    ink.Fill(0);
    vellum::DrawPlainText(ink, creditFont, column[i], 544 - 64, top, kWhite);
    EXPECT_EQ(InkMismatches(creditShot, ink, {544, top, 256, 32}, kWhite), 0);
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

// The root mean square of a clip's samples.
double Loudness(const vellum::PcmClip& clip) {
  double sum = 0;
  for (int16_t s : clip.samples) sum += double(s) * s;
  return clip.samples.empty() ? 0 : std::sqrt(sum / double(clip.samples.size()));
}

TEST(DemoGame, SoundsDecodeAndAreNotSilent) {
  SKIP_WITHOUT_DEMO();
  Archives a = OpenDemo();
  auto each = [&](ArchiveId id, auto decode) {
    const vellum::ArchiveSet& set = a.Set(id);
    ASSERT_FALSE(set.Empty()) << Archives::FileName(id);
    for (size_t i = 0; i < set.names.size(); ++i) {
      Bytes entry;
      ASSERT_TRUE(set.ReadEntry(int(i), entry));
      std::optional<vellum::PcmClip> clip = decode(vellum::ByteSpan(entry));
      ASSERT_TRUE(clip.has_value()) << set.names[i];
      EXPECT_GT(clip->Frames(), size_t(clip->rate / 10)) << set.names[i];
      EXPECT_GT(Loudness(*clip), 500) << set.names[i];
    }
  };
  each(ArchiveId::Effects0, vellum::DecodeWadyBlockEntry);
  each(ArchiveId::Ogg1, vellum::DecodeOggEntry);
  each(ArchiveId::Voice1, vellum::DecodeWaveEntry);  // PCM and IMA ADPCM
  each(ArchiveId::Music, vellum::DecodeWadyStreamEntry);
  for (const char* name : {"SSE01", "SSE02", "SSE05", "SSE06", "SSE07", "SSE09"}) {
    vellum::EntryRef ref = a.FindSound(name, {});
    ASSERT_TRUE(ref.Found()) << name;
    EXPECT_TRUE(IsEffectSet(ref.archive)) << name;
  }
  // Music goes back to a point inside the track when it reaches the end.
  const vellum::ArchiveSet& music = a.Set(ArchiveId::Music);
  ASSERT_GE(music.names.size(), 2u);
  for (size_t i = 0; i < music.names.size(); ++i) {
    Bytes entry;
    ASSERT_TRUE(music.ReadEntry(int(i), entry));
    std::optional<vellum::WadyHeader> h = vellum::WadyHeader::Parse(entry);
    ASSERT_TRUE(h.has_value()) << music.names[i];
    EXPECT_GT(h->loopStart, 0u) << music.names[i];
    EXPECT_LT(h->loopStart, h->codedLength) << music.names[i];
  }
  EXPECT_TRUE(a.FindMusic(1).Found());
  EXPECT_TRUE(a.FindMusic(2).Found());
}

#ifdef DEMO_ASSETS_BIN
TEST(DemoGame, ASecondBuildGivesTheSameBytes) {
  SKIP_WITHOUT_DEMO();
  TempDir again;
  RunResult r = e2e::Run(DEMO_ASSETS_BIN, {again.Path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int compared = 0;
  for (const auto& file : fs::directory_iterator(again.Path())) {
    EXPECT_EQ(ReadText(file.path()), ReadText(kDemoDir / file.path().filename()))
        << file.path().filename();
    ++compared;
  }
  EXPECT_GE(compared, 6);
}
#endif

}  // namespace
}  // namespace e2e
