// The SDL front end's edit boxes on a virtual X display: what an input
// method composes shows at the box (and the method is told where the box's
// cursor is) without being typed; committed text, the editing keys and the
// desktop's clipboard reach the box; keys pressed while the method composes
// are its own.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "support/muted_window.h"
#include "ui/imgui/dialog_window.h"
#include "ui/imgui/overlay.h"
#include "ui/imgui/window_layer.h"

namespace {

using vellum::Picture;
using vellum::Rect;

// A dialog with one edit box, which has the keyboard from the start.
class BoxLayer : public vellum::WindowLayer {
 public:
  char text[64] = {};
  Rect box;  // where the box is, in window pixels

  void Prepare(vellum::Overlay& overlay) override {
    overlay.NeedGlyphs("かな仮名貼x");
    overlay.NeedGlyphs(text);
  }
  void Draw(const vellum::LayerFrame& frame) override {
    const ImVec2 origin = vellum::BeginDialogWindow(frame, "box###box", ImVec2(300, 100));
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 20, origin.y + 30));
    ImGui::SetNextItemWidth(200);
    if (focus_) {
      ImGui::SetKeyboardFocusHere();
      focus_ = false;
    }
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 255));
    ImGui::InputText("##text", text, sizeof text);
    ImGui::PopStyleColor();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    box = {int(a.x), int(a.y), int(b.x - a.x), int(b.y - a.y)};
    vellum::EndDialogWindow(frame);
  }
  void AfterFrame() override {}
  bool PopupOpen() const override { return false; }
  bool ModalOpen() const override { return true; }
  void KeyDown(vellum::Key) override {}
  void TypeText(const std::string& utf8) override {
    ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
  }

 private:
  bool focus_ = true;
};

void PushEditing(const char* utf8, int cursor) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
  e.edit.start = cursor;
  SDL_PushEvent(&e);
}

void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

// Pixels that differ between two pictures of the same size.
std::vector<std::pair<int, int>> Changes(const Picture& a, const Picture& b) {
  std::vector<std::pair<int, int>> changed;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelAt(x, y) != b.PixelAt(x, y)) changed.emplace_back(x, y);
  return changed;
}

TEST(SdlTextInput, CompositionShowsAtTheBoxAndTextAndKeysEditIt) {
  testing_support::MutedWindow window("text");
  if (window.NoDisplay()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(window.Opened()) << window.Error();
  vellum::SdlPlatform& platform = window.Platform();
  BoxLayer layer;
  platform.SetWindowLayer(&layer);

  // Each step runs, then the dialog's loop runs a few frames before the
  // next step looks at the result.
  Picture before, composing;
  std::string afterCommit, afterKeys, afterPaste, afterHeldKey;
  Rect inputRect;
  const std::vector<std::function<void()>> steps{
      [&] { before = platform.WindowPicture(); },
      [&] { PushEditing("かな", 1); },
      [&] {
        composing = platform.WindowPicture();
        inputRect = platform.TextInputRect();
        PushText("仮名");
        PushEditing("", 0);
      },
      [&] {
        afterCommit = layer.text;
        PushKey(SDLK_HOME);
        PushText("x");
        PushKey(SDLK_HOME);
        PushKey(SDLK_DELETE);
        PushKey(SDLK_END);
        PushText("y");
      },
      [&] {
        afterKeys = layer.text;
        SDL_SetClipboardText("貼");
        PushKey(SDLK_a, KMOD_LCTRL);
        PushKey(SDLK_v, KMOD_LCTRL);
      },
      [&] {
        afterPaste = layer.text;
        PushEditing("か", 1);
        PushKey(SDLK_BACKSPACE);
      },
      [&] {
        PushEditing("", 0);
        PushText("z");
      },
      [&] { afterHeldKey = layer.text; },
  };
  size_t next = 0;
  int frame = 0;
  platform.RunModal([&] {
    if (++frame % 6 != 0) return true;
    if (next == steps.size()) return false;
    steps[next++]();
    return true;
  });
  platform.SetWindowLayer(nullptr);

  // The composition is drawn inside the box, right of its (empty) text's
  // start, and is not typed.
  const std::vector<std::pair<int, int>> changed = Changes(before, composing);
  ASSERT_FALSE(changed.empty());
  const Rect& box = layer.box;
  for (const auto& [x, y] : changed) {
    ASSERT_GE(y, box.y) << x << "," << y;
    ASSERT_LT(y, box.Bottom()) << x << "," << y;
    ASSERT_GE(x, box.x) << x << "," << y;
  }
  // The input method's windows go under the box's cursor, one line tall.
  EXPECT_GE(inputRect.x, box.x);
  EXPECT_LT(inputRect.x, box.x + 10);
  EXPECT_GE(inputRect.y, box.y);
  EXPECT_LE(inputRect.Bottom(), box.Bottom());
  EXPECT_GT(inputRect.w, 10);  // as wide as the composition

  EXPECT_EQ(afterCommit, "仮名");
  EXPECT_EQ(afterKeys, "仮名y");
  EXPECT_EQ(afterPaste, "貼");
  // The Backspace pressed during the composition was the method's.
  EXPECT_EQ(afterHeldKey, "貼z");
}

}  // namespace
