// The demo game played through headless, both routes from the title to
// their endings and back to the title.
//
// The player is driven by watching it, not by a timetable, so that a change
// of wording or pacing in the scripts does not break the walk while a
// change that breaks the game does: it clicks on an empty part of the
// picture every kClickPeriodMs to go on through the text, dumps the state
// just before each click, and finds the first dump in which the next choice
// is up. That moment is then fixed, the answer is given, and the next stretch
// is played on top of everything decided so far (each run starts from the
// title again; the same input gives the same run). Stretches under message
// skip are watched without clicking, since a click would end the skip.
//
// The English demo (the same game with its translation's patch) walks the
// same routes, looking for the translation's words, with no line of its
// text running past the last row of a page.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "generator/palette.h"
#include "generator/pictures.h"

namespace e2e {
namespace {

// The words each walk looks for, in the demo's language.
struct DemoWords {
  fs::path dir;
  std::vector<std::string> title, titleAfterEnding;
  std::string firstPage, calledByName;
  std::vector<std::string> planetarium;
  std::string thanks, locked, shop;
  std::vector<std::string> wishes;  // the third only after talking to Akari
  std::string theEnd, hillReaction, seaReaction, otherAnswersPage;
};

const DemoWords kJapanese{VELLUM_DEMO_DIR,
                          {"はじめから", "つづきから", "おまけ", "おわる"},
                          {"はじめから", "つづきから", "あとがき", "分岐ツリー", "おまけ", "おわる"},
                          "夕焼けに染まった商店街は",
                          "ねえ航一、",
                          {"声をかける", "そっとしておく"},
                          "それだ",
                          "扉に鍵をかける",
                          "ラムネ",
                          {"流れ星に願いごとをする", "となりにいる人の顔を見る", "灯にもらった星図を広げる"},
                          "おしまい",
                          "星図を広げると",
                          "目を閉じて",
                          "僕たちは、少し離れた席に腰を下ろした。"};

const DemoWords kEnglish{VELLUM_DEMO_EN_DIR,
                         {"New Game", "Continue", "Extras", "Quit"},
                         {"New Game", "Continue", "Afterword", "Branch Tree", "Extras", "Quit"},
                         "The sunset-red street was a little quieter than usual.",
                         "Hey, 航一, come with me",
                         {"Talk to her", "Leave her be"},
                         "Ah, there it is!",
                         "The director locked the door",
                         "ramune",
                         {"Wish on a shooting star", "Look at who's beside me",
                          "Open Akari's star chart"},
                         "The End",
                         "shooting",
                         "silent",
                         "We sat down a few seats away."};

constexpr int kClickPeriodMs = 400;
constexpr int kWalkStepMs = 1000;   // longer than any move's transition  // more than the 10 idle passes of the click guard
constexpr int kStretchMs = 30000;    // virtual time one run looks ahead
constexpr int kGiveUpMs = 240000;    // no stretch of the demo is this long
// Clicks here only move the text on: outside the choice boxes, the click-map
// areas, the quick buttons and the full-screen text mode's control.
constexpr int kNeutralX = 400, kNeutralY = 300;

// What the engine shows for a colour drawn through a mask byte of 255.
vellum::Colour Shown(vellum::Colour c) {
  auto ch = [&](int shift) { return ((c >> shift & 0xFF) * 255 / 256) << shift; };
  return ch(0) | ch(8) | ch(16);
}

bool Contains(const Json& array, int64_t value) {
  for (const Json& v : array.array) {
    if (v.Int() == value) return true;
  }
  return false;
}

std::vector<std::string> Texts(const Json& choices) {
  std::vector<std::string> out;
  for (const Json& t : choices["texts"].array) out.push_back(t.string);
  return out;
}

std::string WithoutBlanks(const std::string& text) {
  std::string packed;
  for (char c : text)
    if (c != ' ') packed += c;
  return packed;
}

// Enlarged characters stand several cells apart, and translated text breaks
// between words, so the page is read as one run without blanks.
bool PageShows(const Json& dump, const std::string& text) {
  std::string page;
  for (const Json& row : dump["page"].array) page += row.string;
  return WithoutBlanks(page).find(WithoutBlanks(text)) != std::string::npos;
}

// Whether a line of the backlog holds the text; translated lines break
// between words, so blanks are dropped here too.
bool BacklogHolds(const Json& dump, const std::string& text) {
  for (const Json& line : dump["backlog"].array)
    if (WithoutBlanks(line.string).find(WithoutBlanks(text)) != std::string::npos) return true;
  return false;
}

class DemoPlayer {
 public:
  explicit DemoPlayer(const DemoWords& words = kJapanese) {
    fs::copy(words.dir, game_.Path(), fs::copy_options::recursive);
    WriteText(Config(), "[FARSTEAD]\n");
  }

  fs::path Config() const { return game_ / "settings.ini"; }
  int64_t Now() const { return now_; }

  // Plays on, clicking through the text (or only watching), until a dump
  // satisfies `wanted`; returns that dump. The moment becomes the new
  // present.
  Json PlayUntil(const std::function<bool(const Json&)>& wanted, const std::string& what,
                 bool clicking = true) {
    for (int64_t from = now_; from - now_ < kGiveUpMs; from += kStretchMs) {
      std::ostringstream input;
      input << decided_;
      std::vector<int64_t> times;
      for (int64_t t = from + kClickPeriodMs; t <= from + kStretchMs; t += kClickPeriodMs) {
        times.push_back(t);
        input << t << " dump " << DumpPath(times.size()).string() << "\n";
        if (clicking)
          input << t + kClickPeriodMs / 2 << " click " << kNeutralX << " " << kNeutralY << "\n";
      }
      input << from + kStretchMs + kClickPeriodMs << " quit\n";
      Run(input.str());
      std::ostringstream clicks;
      for (size_t k = 0; k < times.size(); ++k) {
        Json dump = ReadDump(DumpPath(k + 1));
        if (wanted(dump)) {
          decided_ += clicks.str();
          now_ = times[k];
          return dump;
        }
        if (clicking)
          clicks << times[k] + kClickPeriodMs / 2 << " click " << kNeutralX << " " << kNeutralY
                 << "\n";
      }
      decided_ += clicks.str();
    }
    ADD_FAILURE() << "never reached: " << what;
    return {};
  }

  // Points at (x, y) and clicks there, once the click guard of the last
  // click has run out.
  void ClickAt(int x, int y) {
    now_ += kClickPeriodMs;
    std::ostringstream line;
    line << now_ << " move " << x << " " << y << "\n"
         << now_ + 100 << " click " << x << " " << y << "\n";
    decided_ += line.str();
    now_ += 100;
  }

  // Pointer actions ("move X Y", "press X Y", ...), each `gapMs` after the
  // one before, starting once the click guard of the last click has run out.
  void Pointer(const std::vector<std::string>& actions, int gapMs = 100) {
    now_ += kClickPeriodMs - gapMs;
    for (const std::string& action : actions) {
      now_ += gapMs;
      decided_ += std::to_string(now_) + " " + action + "\n";
    }
  }

  // Presses a key, once the click guard of the last click has run out.
  void Key(const std::string& name) {
    now_ += kClickPeriodMs;
    decided_ += std::to_string(now_) + " key " + name + "\n";
  }

  // A step on the map: the key, then time for its transition to end.
  void Walk(const std::string& name) {
    Key(name);
    now_ += kWalkStepMs;
  }

  // Picks answer `row` (0-based) of the choice box described by `dump`.
  void Choose(const Json& dump, int row) {
    const int count = int(dump["choices"]["count"].Int());
    ClickAt(400, 190 - 21 * count + 42 * row + 21);
  }

  // The state and the picture area now, without changing what comes next.
  std::pair<Json, vellum::Picture> Look() {
    std::ostringstream input;
    input << decided_ << now_ << " dump " << (game_ / "look.json").string() << "\n"
          << now_ << " screenshot " << (game_ / "look.png").string() << "\n"
          << now_ + 1 << " quit\n";
    Run(input.str());
    return {ReadDump(game_ / "look.json"), ReadScreenshot(game_ / "look.png")};
  }

 private:
  fs::path DumpPath(size_t k) const { return game_ / ("d" + std::to_string(k) + ".json"); }

  void Run(const std::string& input) {
    fs::path inputPath = game_ / "input.txt";
    WriteText(inputPath, input);
    RunResult r = RunVellum({"--headless", "--game-dir", game_.Path().string(), "--config",
                             Config().string(), "--input", inputPath.string(), "--seed", "1",
                             "--verbose"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Every page's text fits its rows (--verbose names any that does not).
    EXPECT_EQ(r.err.find("text past the last row"), std::string::npos) << r.err;
    // Each run starts from the same saved state: none.
    std::error_code ec;
    fs::remove(game_ / "save0.dat", ec);
    fs::remove(game_ / "kaiso.dat", ec);
  }

  TempDir game_;
  std::string decided_;  // the input lines fixed so far
  int64_t now_ = 0;
};

// A list or map is up and waiting (not the last one still flashing its
// answer, which keeps the engine busy).
auto ChoiceUp = [](const Json& d) { return d["InputWait"].Int() == 1 && !d["Busy"].boolean; };
auto MapUp = [](const Json& d) { return d["EngineMode"].Int() == 4 && !d["Busy"].boolean; };
// A page typed out and waiting for the click that ends it.
auto PageWaits = [](const Json& d) { return d["TextWait"].Int() == 1 && !d["Busy"].boolean; };

// Before a choice the characters stand at the two outer places of the
// four-place layout, clear of the choice box in the middle, so the box
// covers no face.
constexpr int kSideLeftX = 100, kSideRightX = 700;  // S086 and S089 as the game starts

void ExpectAtTheSides(const vellum::Picture& shot, vellum::Colour left, vellum::Colour right) {
  const int boxLeft = (800 - demo::kChoiceWidth) / 2, boxRight = boxLeft + demo::kChoiceWidth;
  EXPECT_LE(kSideLeftX + demo::kCharacterWidth / 2, boxLeft);
  EXPECT_GE(kSideRightX - demo::kCharacterWidth / 2, boxRight);
  const int half = demo::kCharacterWidth / 2;
  EXPECT_EQ(shot.PixelAt(kSideLeftX - half + demo::kCharacterProbeX, demo::kCharacterProbeY),
            Shown(left));
  EXPECT_EQ(shot.PixelAt(kSideRightX - half + demo::kCharacterProbeX, demo::kCharacterProbeY),
            Shown(right));
}

enum class Route { Hill, Sea };

// The whole walk of one route. The hill route talks to Akari, so that the
// shooting-star choice offers her star chart; the sea route does not.
void PlayRoute(Route route, const DemoWords& w) {
  DemoPlayer p(w);
  const bool hill = route == Route::Hill;

  Json title = p.PlayUntil(ChoiceUp, "the title's choice");
  EXPECT_EQ(title["ScriptName"].string, "main");
  EXPECT_EQ(Texts(title["choices"]), w.title);
  // A first play asks for the protagonist's name; the story calls him by it.
  p.Choose(title, 0);
  Json naming = p.PlayUntil([](const Json& d) { return d["dialog"].string == "name"; },
                            "the name entry", /*clicking=*/false);
  EXPECT_TRUE(naming["Busy"].boolean);
  p.Key("Enter");
  // Skip started then stops at the story's first page, which was never read.
  p.Key("Ctrl");
  Json unread = p.PlayUntil(PageWaits, "the first page", /*clicking=*/false);
  EXPECT_EQ(unread["ScriptName"].string, "s01");
  EXPECT_EQ(unread["SkipActive"].Int(), 0);
  EXPECT_TRUE(PageShows(unread, w.firstPage));
  p.PlayUntil([&](const Json& d) { return PageShows(d, w.calledByName); },
              "Koharu calling him by name");

  Json first = p.PlayUntil(ChoiceUp, "the choice at the planetarium");
  EXPECT_EQ(first["ScriptName"].string, "s01");
  EXPECT_EQ(first["background"].string, "A_DOME");
  EXPECT_EQ(Texts(first["choices"]), w.planetarium);
  EXPECT_EQ(first["S"]["0"].Int(), 0);  // the menus opened with the story
  {
    auto [dump, shot] = p.Look();
    EXPECT_TRUE(dump["WindowShown"].boolean);
    // The window's frame line, the two characters stepped aside and the
    // box's first button.
    EXPECT_EQ(shot.PixelAt(400, 454 + demo::kWindowEdgeRow), Shown(demo::kWindowEdge));
    ExpectAtTheSides(shot, demo::kKoharuClothes, demo::kAkariClothes);
    const int top = 190 - 21 * 2;
    EXPECT_EQ(shot.PixelAt(200 + demo::kChoiceEdgeX, top + demo::kChoiceEdgeRow),
              Shown(demo::kChoiceEdge));
    EXPECT_EQ(shot.PixelAt(200 + demo::kChoiceEdgeX, top + 42 + demo::kChoiceEdgeRow),
              Shown(demo::kChoiceEdge));
  }
  p.Choose(first, hill ? 0 : 1);

  // On the way out the director cannot find the key: the touch scene at the
  // reception desk. The drawer is pulled down until it opens (the release
  // waits for its cross-fade, which a release would not get through), then
  // the key in it is touched.
  Json desk = p.PlayUntil([](const Json& d) { return d["EngineMode"].Int() == 11; },
                          "the touch scene");
  EXPECT_EQ(desk["ScriptName"].string, "s02");
  EXPECT_EQ(desk["touch"]["file"].string, "drawer");
  EXPECT_EQ(desk["S"]["92"].Int(), 1);
  p.Pointer({"move 400 330", "press 400 330", "move 400 338", "move 400 350"});
  p.Pointer({"release 400 350"}, 700);
  {
    auto [dump, shot] = p.Look();
    EXPECT_EQ(dump["EngineMode"].Int(), 11);
    EXPECT_EQ(dump["touch"]["cursor"].Int(), 1);  // the hand over the drawer
    EXPECT_FALSE(dump["touch"]["caption"].string.empty());  // the director's hint
    EXPECT_EQ(V(dump, 613), 1);                             // the open drawer shown
    EXPECT_EQ(shot.PixelAt(400, 396), demo::kKeyGold);
  }
  p.ClickAt(400, 396);
  Json thanks = p.PlayUntil([&](const Json& d) { return PageShows(d, w.thanks); },
                            "the director's thanks");
  EXPECT_EQ(thanks["EngineMode"].Int(), 0);
  EXPECT_EQ(thanks["CallDepth"].Int(), 1);
  EXPECT_NE(thanks["S"]["91"].Int(), 0);
  EXPECT_EQ(thanks["touch"]["area"].Int(), 1);
  Json locked = p.PlayUntil([&](const Json& d) { return PageShows(d, w.locked); },
                            "the door locked");
  EXPECT_EQ(locked["ScriptName"].string, "s02");
  EXPECT_EQ(locked["CallDepth"].Int(), 0);
  EXPECT_EQ(locked["S"]["92"].Int(), 0);
  EXPECT_TRUE(locked["touch"].type == Json::Type::Null);

  // The town is walked from the planetarium (507, facing north). The hill
  // route looks into the shop on the way and comes back to the map.
  Json map = p.PlayUntil(MapUp, "the town map");
  EXPECT_EQ(map["ScriptName"].string, "s02");
  EXPECT_EQ(map["map"]["position"].Int(), 507);
  EXPECT_EQ(map["map"]["background"].string, "ABG507N");
  EXPECT_EQ(Contains(map["F"], 1), hill);
  p.Walk("Right");  // east
  p.Walk("8");      // the shopping street (508)
  if (hill) {
    p.Walk("Enter");
    Json back = p.PlayUntil(MapUp, "the map after the shop");
    EXPECT_EQ(back["map"]["position"].Int(), 508);
    EXPECT_TRUE(Contains(back["T"], 3));
    EXPECT_TRUE(BacklogHolds(back, w.shop));
    p.Walk("Left");  // north
    p.Walk("Up");    // the square (502)
    p.Walk("Up");    // the hill (505): the ending begins on arrival
  } else {
    p.Walk("8");     // the riverside (509)
    p.Walk("4");     // turn left: north
    {
      auto [dump, shot] = p.Look();
      EXPECT_EQ(dump["map"]["position"].Int(), 509);
      EXPECT_EQ(dump["map"]["facing"].Int(), 0);
      EXPECT_EQ(dump["background"].string, "ABG509N");
    }
    p.Walk("8");     // the harbour road (503)
    p.Walk("8");     // the lighthouse (506)
  }

  Json stars = p.PlayUntil(ChoiceUp, "the shooting-star choice");
  EXPECT_EQ(stars["ScriptName"].string, "s_wish");
  EXPECT_EQ(stars["CallDepth"].Int(), 1);
  EXPECT_EQ(stars["V"]["10"].Int(), hill ? 1 : 2);
  std::vector<std::string> wishes = w.wishes;
  if (!hill) wishes.pop_back();
  EXPECT_EQ(Texts(stars["choices"]), wishes);
  {
    auto [dump, shot] = p.Look();
    EXPECT_EQ(dump["LoadedName"].string, "s_wish");
    if (hill) {
      ExpectAtTheSides(shot, demo::kKoharuClothes, demo::kAkariClothes);
    } else {
      ExpectAtTheSides(shot, demo::kAkariClothes, demo::kKoharuClothes);
    }
    // The box of two or three buttons, none lit: the pointer is elsewhere.
    const int top = 190 - 21 * int(wishes.size());
    for (size_t row = 0; row < wishes.size(); ++row) {
      EXPECT_EQ(shot.PixelAt(200 + demo::kChoiceEdgeX, top + 42 * int(row) + demo::kChoiceEdgeRow),
                Shown(demo::kChoiceEdge))
          << row;
    }
  }
  // Hill: spread the star chart (the third answer, there only after talking
  // to Akari). Sea: make a wish.
  p.Choose(stars, hill ? 2 : 0);

  const std::string endingScript = hill ? "e_hill" : "e_sea";
  Json back = p.PlayUntil([&](const Json& d) { return PageShows(d, w.theEnd); }, "the ending");
  EXPECT_EQ(back["ScriptName"].string, endingScript);
  EXPECT_EQ(back["CallDepth"].Int(), 0);
  EXPECT_EQ(back["V"]["11"].Int(), hill ? 2 : 0);
  EXPECT_EQ(back["music"]["playing"].Int(), 3);
  EXPECT_EQ(back["background"].string, hill ? "A_DOME" : "A_SEA");
  // The reaction to the answer is in the backlog.
  EXPECT_TRUE(BacklogHolds(back, hill ? w.hillReaction : w.seaReaction));

  // The credits roll over the ending's pictures once the last page is
  // clicked away; they are watched without clicking, since a click ends them.
  p.PlayUntil(PageWaits, "the end of the last page", /*clicking=*/false);
  p.ClickAt(kNeutralX, kNeutralY);
  Json credits = p.PlayUntil([](const Json& d) { return d["roll"]["kind"].string == "sroll"; },
                             "the staff roll", /*clicking=*/false);
  EXPECT_EQ(credits["ScriptName"].string, endingScript);
  EXPECT_EQ(credits["EngineMode"].Int(), 3);
  EXPECT_TRUE(credits["MenuLocked"].boolean);

  Json again = p.PlayUntil(ChoiceUp, "the title after the ending");
  EXPECT_EQ(again["ScriptName"].string, "main");
  EXPECT_TRUE(Contains(again["E"], hill ? 1 : 2));
  EXPECT_FALSE(Contains(again["E"], hill ? 2 : 1));
  // An ending seen opens the afterword on the title.
  // So does a branch reached, the tree of branches.
  EXPECT_EQ(Texts(again["choices"]), w.titleAfterEnding);
  if (!hill) {
    // The afterword ends with the credit column scrolling up the right
    // edge, then the title comes back.
    p.Choose(again, 2);
    Json column = p.PlayUntil(
        [](const Json& d) { return d["roll"]["kind"].string == "endroll"; }, "the end roll");
    EXPECT_EQ(column["ScriptName"].string, "s_after");
    Json title = p.PlayUntil(ChoiceUp, "the title after the afterword");
    EXPECT_EQ(title["ScriptName"].string, "main");
    EXPECT_TRUE(title["roll"].type == Json::Type::Null);
    return;
  }

  // A second play in the same run: skip from the title passes every page
  // read before and goes on to the planetarium's choice, where it ends.
  p.Key("Ctrl");
  p.Choose(again, 0);
  Json skipped = p.PlayUntil(ChoiceUp, "the planetarium's choice, by skip", /*clicking=*/false);
  EXPECT_EQ(skipped["ScriptName"].string, "s01");
  EXPECT_EQ(Texts(skipped["choices"]), w.planetarium);
  // The answer not taken the first time leads to pages never read: skip
  // started again stops at the first of them.
  p.Key("Ctrl");
  p.Choose(skipped, 1);
  Json other = p.PlayUntil(PageWaits, "the other answer's first page", /*clicking=*/false);
  EXPECT_EQ(other["SkipActive"].Int(), 0);
  EXPECT_TRUE(PageShows(other, w.otherAnswersPage));
}

// A returning player loads from the title: the answer opens the load
// dialog over the title, and closing it brings the title back.
TEST(DemoPlaythrough, TheTitleOffersToContinueFromASave) {
  DemoPlayer p;
  Json title = p.PlayUntil(ChoiceUp, "the title's choice");
  p.Choose(title, 1);
  Json dialog = p.PlayUntil([](const Json& d) { return d["dialog"].string == "load"; },
                            "the load dialog", /*clicking=*/false);
  EXPECT_EQ(dialog["ScriptName"].string, "main");
  p.Key("Esc");
  Json again = p.PlayUntil(ChoiceUp, "the title after the dialog", /*clicking=*/false);
  EXPECT_EQ(again["dialog"].string, "");
  EXPECT_EQ(Texts(again["choices"]), Texts(title["choices"]));
}

TEST(DemoPlaythrough, HillRouteTalksToAkariAndSpreadsHerStarChart) {
  PlayRoute(Route::Hill, kJapanese);
}

TEST(DemoPlaythrough, SeaRouteLeavesAkariAloneAndMakesAWish) {
  PlayRoute(Route::Sea, kJapanese);
}

TEST(DemoPlaythrough, InEnglishTheHillRouteReadsToItsEnding) { PlayRoute(Route::Hill, kEnglish); }

TEST(DemoPlaythrough, InEnglishTheSeaRouteReadsToItsEnding) { PlayRoute(Route::Sea, kEnglish); }

}  // namespace
}  // namespace e2e
