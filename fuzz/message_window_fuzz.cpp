// The message window on arbitrary text and positions: characters, names,
// ruby and redraws of a page whose bytes came from anywhere (a save slot),
// at any write position, size and mode. Nothing may crash or write outside
// the pictures.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "graphics/scene.h"
#include "platform/headless/headless_platform.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace {

struct Harness {
  vellum::HeadlessPlatform platform{vellum::HeadlessOptions{}};
  std::unique_ptr<vellum::Engine> engine;

  Harness() {
    vellum::EngineOptions options;
    options.gameDir = std::filesystem::temp_directory_path() / "vellum-fuzz-no-game";
    options.configPath = options.gameDir / "settings.ini";
    engine = std::make_unique<vellum::Engine>(platform, options);
    engine->Create();
    vellum::Picture& tw = engine->SystemPictures().tw;
    tw.Resize(640, 272);
    tw.Fill(0x80FF40);
    vellum::Picture& clickw = engine->SystemPictures().clickw;
    clickw.Resize(192, 48);
    clickw.Fill(0xFFFFFF);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  vellum::Engine& engine = *harness.engine;
  vellum::MessageWindow& window = engine.MessageWindow();
  engine.Run().SkipActive = 1;  // no fades: they only take time
  engine.Run().WindowShown = false;
  engine.Vars().SetS(150, 0);
  window.ClearPage();

  // Each operation: a byte choosing it, a byte of argument, then a length
  // byte and that many bytes of text.
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t op = next();
    const uint8_t arg = next();
    const size_t length = std::min<size_t>(next(), size - i);
    const std::string_view text(reinterpret_cast<const char*>(data + i), length);
    i += length;
    vellum::PageGrid& page = window.Page();
    switch (op % 12) {
      case 0:
        window.TypeCharacter(text.substr(0, 2));
        break;
      case 1:
        window.DrawSpeakerName(text);
        break;
      case 2:
        window.DrawRuby(int(int8_t(arg)) * 1000 + arg, text);
        break;
      case 3:
        page.SetPosition(int(int8_t(arg)) * 3, int(int8_t(text.empty() ? 0 : text[0])));
        break;
      case 4:
        page.SetCharSize(arg % 4);
        break;
      case 5:
        // A page restored from elsewhere: any bytes in any cell.
        for (size_t k = 0; k < text.size(); ++k) {
          page.Chars()[(size_t(arg) * 37 + k) % page.Chars().size()] = uint8_t(text[k]);
          page.Attributes()[(size_t(arg) * 11 + k) % page.Attributes().size()] = uint8_t(text[k]);
        }
        page.SetEmpty(false);
        window.RedrawPage();
        break;
      case 6:
        engine.Vars().SetS(150, arg & 1);
        window.RecomposeScreen();
        break;
      case 7:
        window.OpenPage();
        break;
      case 8:
        window.AnimateClickIcon();
        window.EraseClickIcon();
        break;
      case 9:
        window.CloseWindow();
        break;
      case 10:
        window.SetTextColour(int(int8_t(arg)));
        break;
      default:
        engine.Vars().SetS(9, arg & 1);
        engine.Vars().SetS(8, int(int8_t(arg)));
        break;
    }
  }
  return 0;
}
