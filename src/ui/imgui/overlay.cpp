#include "ui/imgui/overlay.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string_view>
#include <utility>

#include "common/mapped_file.h"
#include "text/font_locator.h"
#include "text/player_text.h"
#include "ui/imgui/draw_list_raster.h"
#include "ui/imgui/window_layer.h"

namespace vellum {
namespace {

// The layer's face: the Gothic face the original's system dialogs used,
// found through fontconfig like the text font.
constexpr std::string_view kUiFace = "IPAGothic";
constexpr float kFontPixels = 16.0f;
// The strip's and the dialogs' face: proportional, 12 pixels, as the
// original's forms used.
constexpr std::string_view kStripFace = "IPAPGothic";
constexpr float kStripFontPixels = 12.0f;

constexpr float kPadding = 16.0f;
constexpr float kIconSize = 32.0f;
constexpr float kIconGap = 12.0f;
constexpr float kTextWrap = 520.0f;
constexpr float kButtonWidth = 80.0f;
constexpr float kButtonHeight = 24.0f;
constexpr float kButtonGap = 8.0f;
constexpr float kMinWidth = 240.0f;

// Pointer, key and text input in arrival order.
struct PointerEvent {
  enum Kind { Move, Button, KeyTap, Text, KeyText } kind = Move;
  MouseButton button = MouseButton::Left;
  bool down = false;
  int x = 0, y = 0;
  Key key = Key::None;
  KeyModifiers mods;  // held with the key
  char ch = 0;        // the letter of a Key::Character
  std::string text;
};

// The keys an edit box needs, as ImGui's key map indexes them; letters
// only as the shortcuts they make with Ctrl.
int ImGuiKeyOf(Key key, char ch = 0) {
  switch (key) {
    case Key::Backspace: return ImGuiKey_Backspace;
    case Key::Delete: return ImGuiKey_Delete;
    case Key::Home: return ImGuiKey_Home;
    case Key::End: return ImGuiKey_End;
    case Key::Left: return ImGuiKey_LeftArrow;
    case Key::Right: return ImGuiKey_RightArrow;
    case Key::Up: return ImGuiKey_UpArrow;
    case Key::Down: return ImGuiKey_DownArrow;
    case Key::Enter: return ImGuiKey_Enter;
    case Key::Escape: return ImGuiKey_Escape;
    case Key::Tab: return ImGuiKey_Tab;
    case Key::Character:
      switch (ch) {
        case 'a': case 'A': return ImGuiKey_A;
        case 'c': case 'C': return ImGuiKey_C;
        case 'v': case 'V': return ImGuiKey_V;
        case 'x': case 'X': return ImGuiKey_X;
        case 'y': case 'Y': return ImGuiKey_Y;
        case 'z': case 'Z': return ImGuiKey_Z;
        default: return -1;
      }
    default: return -1;
  }
}

// The keys of ImGuiKeyOf, each mapped to its own slot of io.KeysDown.
constexpr int kEditKeys[] = {ImGuiKey_Backspace, ImGuiKey_Delete,    ImGuiKey_Home,
                             ImGuiKey_End,       ImGuiKey_LeftArrow, ImGuiKey_RightArrow,
                             ImGuiKey_UpArrow,   ImGuiKey_DownArrow, ImGuiKey_Enter,
                             ImGuiKey_Escape,    ImGuiKey_Tab,       ImGuiKey_A,
                             ImGuiKey_C,         ImGuiKey_V,         ImGuiKey_X,
                             ImGuiKey_Y,         ImGuiKey_Z};

struct MessageBox {
  std::string caption;
  std::string text;
  MessageBoxKind kind = MessageBoxKind::Information;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  std::optional<MessageBoxAnswer> answer;
};

struct ButtonSpec {
  const char* label;
  MessageBoxAnswer answer;
};

int ButtonsOf(MessageBoxButtons buttons, ButtonSpec out[2]) {
  switch (buttons) {
    case MessageBoxButtons::Ok:
      break;
    case MessageBoxButtons::OkCancel:
      out[0] = {PlayerText("OK"), MessageBoxAnswer::Ok};
      out[1] = {PlayerText("キャンセル"), MessageBoxAnswer::Cancel};
      return 2;
    case MessageBoxButtons::YesNo:
      out[0] = {PlayerText("はい"), MessageBoxAnswer::Yes};
      out[1] = {PlayerText("いいえ"), MessageBoxAnswer::No};
      return 2;
  }
  out[0] = {PlayerText("OK"), MessageBoxAnswer::Ok};  // every box has at least one button
  return 1;
}

int ImGuiButtonIndex(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return 0;
    case MouseButton::Right: return 1;
    case MouseButton::Middle: return 2;
    default: return -1;  // side buttons mean nothing to a dialog
  }
}

void ApplyStyle() {
  ImGuiStyle& style = ImGui::GetStyle();
  ImGui::StyleColorsLight(&style);
  style.WindowRounding = 0;
  style.FrameRounding = 0;
  style.WindowBorderSize = 1;
  style.FrameBorderSize = 1;
  style.WindowPadding = ImVec2(0, 0);
  // The menu strip is a window 24 pixels tall; ImGui's usual 32-pixel
  // minimum would stretch it over the picture's top rows.
  style.WindowMinSize = ImVec2(1, 1);
  style.FramePadding = ImVec2(6, 4);
  style.AntiAliasedLinesUseTex = false;
  ImVec4* c = style.Colors;
  auto rgb = [](int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); };
  c[ImGuiCol_Text] = rgb(0, 0, 0);
  c[ImGuiCol_WindowBg] = rgb(240, 240, 240);
  c[ImGuiCol_Border] = rgb(100, 100, 100);
  c[ImGuiCol_TitleBg] = rgb(0, 84, 166);
  c[ImGuiCol_TitleBgActive] = rgb(0, 84, 166);
  c[ImGuiCol_TitleBgCollapsed] = rgb(0, 84, 166);
  c[ImGuiCol_Button] = rgb(225, 225, 225);
  c[ImGuiCol_ButtonHovered] = rgb(229, 241, 251);
  c[ImGuiCol_ButtonActive] = rgb(204, 228, 247);
}

void DrawIcon(ImDrawList* dl, ImVec2 at, MessageBoxKind kind) {
  const ImVec2 centre(at.x + kIconSize / 2, at.y + kIconSize / 2);
  const float r = kIconSize / 2 - 1;
  const ImU32 white = IM_COL32(255, 255, 255, 255);
  switch (kind) {
    case MessageBoxKind::Error: {
      dl->AddCircleFilled(centre, r, IM_COL32(204, 0, 0, 255), 32);
      const float d = r * 0.45f;
      dl->AddLine(ImVec2(centre.x - d, centre.y - d), ImVec2(centre.x + d, centre.y + d), white, 3.0f);
      dl->AddLine(ImVec2(centre.x - d, centre.y + d), ImVec2(centre.x + d, centre.y - d), white, 3.0f);
      break;
    }
    case MessageBoxKind::Warning: {
      const ImVec2 top(centre.x, at.y + 1), left(at.x + 1, at.y + kIconSize - 2),
          right(at.x + kIconSize - 1, at.y + kIconSize - 2);
      dl->AddTriangleFilled(top, right, left, IM_COL32(255, 200, 0, 255));
      dl->AddTriangle(top, right, left, IM_COL32(120, 90, 0, 255), 1.0f);
      dl->AddRectFilled(ImVec2(centre.x - 1.5f, at.y + 10), ImVec2(centre.x + 1.5f, at.y + 21),
                        IM_COL32(0, 0, 0, 255));
      dl->AddRectFilled(ImVec2(centre.x - 1.5f, at.y + 24), ImVec2(centre.x + 1.5f, at.y + 27),
                        IM_COL32(0, 0, 0, 255));
      break;
    }
    case MessageBoxKind::Information:
    case MessageBoxKind::Question: {
      dl->AddCircleFilled(centre, r, IM_COL32(0, 84, 166, 255), 32);
      const char* glyph = kind == MessageBoxKind::Question ? "?" : "i";
      ImFont* font = ImGui::GetFont();
      const float size = 24.0f;
      const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, glyph);
      dl->AddText(font, size,
                  ImVec2(std::floor(centre.x - extent.x / 2), std::floor(centre.y - extent.y / 2)),
                  white, glyph);
      break;
    }
  }
}

}  // namespace

namespace {

// FNV-1a over the bytes of what a frame draws.
class Digest {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3ull;
  }
  template <typename T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

uint64_t DigestOf(const ImDrawData& data, uint64_t atlasGeneration) {
  Digest d;
  d.AddValue(atlasGeneration);
  d.AddValue(data.DisplaySize.x);
  d.AddValue(data.DisplaySize.y);
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    d.Add(list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    d.Add(list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      d.AddValue(cmd.ClipRect);
      d.AddValue(cmd.TextureId);
      d.AddValue(cmd.VtxOffset);
      d.AddValue(cmd.IdxOffset);
      d.AddValue(cmd.ElemCount);
    }
  }
  return d.Value();
}

}  // namespace

struct Overlay::Impl {
  ImGuiContext* context = nullptr;
  int width = Platform::kPictureWidth;
  int height = Platform::kPictureHeight + Platform::kMenuStripHeight;
  int pictureTop = Platform::kMenuStripHeight;
  bool stripShown = true;
  std::deque<PointerEvent> pointer;
  // The key pressed in the last frame (released in the next), and the one
  // the layer hears about once the frame is over.
  int keyHeld = -1;
  Key frameKey = Key::None;
  // Controller buttons for ImGui's navigation: held now, and pressed since
  // the last frame (a press and release between two frames is still seen).
  bool padHeld[ImGuiNavInput_COUNT] = {};
  bool padTapped[ImGuiNavInput_COUNT] = {};
  bool padPending = false;
  std::optional<MessageBox> box;
  bool visible = false;
  // An input method's composition and its cursor (characters), and where
  // the edit box being edited had its cursor in the last frame.
  std::string composition;
  int compositionCursor = 0;
  Rect inputArea;
  // The system's clipboard, when the platform has one; the text ImGui was
  // last handed from it.
  std::function<std::string()> getClipboard;
  std::function<void(const std::string&)> setClipboard;
  std::string clipboardText;

  // The font atlas holds the Latin range and every character shown so far;
  // a text with a new character rebuilds it before the next frame.
  std::optional<FontFile> face;
  std::optional<FontFile> stripFace;
  // The faces' files, mapped rather than read whole: the atlas reads the
  // few glyphs it needs from them at each rebuild.
  MappedFile faceData;
  MappedFile stripFaceData;
  ImFont* stripFont = nullptr;
  ImFontGlyphRangesBuilder glyphs;
  ImVector<ImWchar> ranges;
  bool atlasStale = true;
  AlphaTexture texture;
  uint64_t atlasGeneration = 0;  // counts rebuilds: a new atlas moves glyphs
  uint64_t digest = 0;           // of the last frame's drawing

  ~Impl() {
    if (context) {
      ImGui::SetCurrentContext(context);
      DisownMappedFonts();
      ImGui::DestroyContext(context);
    }
  }

  // The context and the face are made when the layer first has something to
  // show: most runs never open a box.
  void Use() {
    if (!context) {
      context = ImGui::CreateContext();
      ImGui::SetCurrentContext(context);
      ImGuiIO& io = ImGui::GetIO();
      io.IniFilename = nullptr;  // nothing of the layer is stored between runs
      io.LogFilename = nullptr;
      ApplyStyle();
      FontLocator fonts;
      std::string error;
      if (auto resolved = fonts.Resolve(kUiFace, &error)) face = resolved->regular;
      if (auto resolved = fonts.Resolve(kStripFace, &error)) stripFace = resolved->regular;
      glyphs.AddRanges(io.Fonts->GetGlyphRangesDefault());
      for (int k : kEditKeys) io.KeyMap[k] = k;
      InstallClipboard();
      // A controller moves between a dialog's controls and a menu's items.
      io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
      io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    }
    ImGui::SetCurrentContext(context);
  }

  void InstallClipboard() {
    if (!context || !getClipboard || !setClipboard) return;
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = [](void* user) -> const char* {
      auto* self = static_cast<Impl*>(user);
      self->clipboardText = self->getClipboard();
      return self->clipboardText.c_str();
    };
    io.SetClipboardTextFn = [](void* user, const char* text) {
      static_cast<Impl*>(user)->setClipboard(text ? text : "");
    };
  }

  // The composition over the edit box being edited, from its cursor on, as
  // an input method shows it: on the box's white, underlined, with its own
  // cursor. Also notes where that box's cursor is.
  void DrawComposition() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool editing = g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId &&
                         !(g.PlatformImePos.x == 1.0f && g.PlatformImePos.y == 1.0f);
    if (!editing) {
      // The box it belonged to is gone; the method sends it again if it goes on.
      composition.clear();
      inputArea = {};
      return;
    }
    ImFont* font = stripFont ? stripFont : ImGui::GetFont();
    const float size = font->FontSize;
    // ImGui puts the point one pixel left of the cursor, at the line's top.
    const ImVec2 at(std::floor(g.PlatformImePos.x + 1), std::floor(g.PlatformImePos.y));
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, composition.c_str());
    inputArea = {int(at.x), int(at.y), std::max(1, int(std::ceil(extent.x))), int(std::ceil(size))};
    if (composition.empty()) return;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const ImU32 ink = IM_COL32(0, 0, 0, 255);
    const float w = std::ceil(extent.x), h = std::ceil(size);
    dl->AddRectFilled(at, ImVec2(at.x + w, at.y + h + 2), IM_COL32(255, 255, 255, 255));
    dl->AddText(font, size, at, ink, composition.c_str());
    dl->AddRectFilled(ImVec2(at.x, at.y + h), ImVec2(at.x + w, at.y + h + 1), ink);
    // The cursor after its `compositionCursor`-th character.
    const char* p = composition.c_str();
    const char* end = p + composition.size();
    for (int i = 0; i < compositionCursor && p < end; ++i) {
      unsigned int c = 0;
      const int n = ImTextCharFromUtf8(&c, p, end);
      if (n <= 0) break;
      p += n;
    }
    const float cx =
        at.x + std::floor(font->CalcTextSizeA(size, FLT_MAX, 0, composition.c_str(), p).x);
    dl->AddRectFilled(ImVec2(cx, at.y), ImVec2(cx + 1, at.y + h), ink);
  }

  void NeedGlyphs(std::string_view utf8) {
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
      unsigned int c = 0;
      int n = ImTextCharFromUtf8(&c, p, end);
      if (n <= 0) break;
      p += n;
      if (c < 0x10000 && !glyphs.GetBit(c)) {
        glyphs.AddChar(ImWchar(c));
        atlasStale = true;
      }
    }
  }

  // The atlas copies font data it is not told it owns, a whole file each
  // time it is rebuilt. It is given the mapped files as its own instead
  // (nothing copied, only the glyphs drawn read), and they are taken back
  // before it would free them.
  void DisownMappedFonts() {
    for (ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
      const auto* data = static_cast<const uint8_t*>(config.FontData);
      if (data && (data == faceData.Data() || data == stripFaceData.Data()))
        config.FontDataOwnedByAtlas = false;
    }
  }

  void RebuildAtlas() {
    ImGuiIO& io = ImGui::GetIO();
    DisownMappedFonts();
    io.Fonts->Clear();
    ranges.clear();
    glyphs.BuildRanges(&ranges);
    ImFont* font = nullptr;
    if (face) {
      ImFontConfig config;
      config.OversampleH = 1;  // glyphs land on whole pixels: crisp, and the
      config.OversampleV = 1;  // rasteriser samples texels one to one
      config.PixelSnapH = true;
      config.FontNo = face->index;
      if (faceData.IsOpen() || faceData.Open(face->path))
        font = io.Fonts->AddFontFromMemoryTTF(const_cast<uint8_t*>(faceData.Data()),
                                              int(faceData.Size()), kFontPixels, &config, ranges.Data);
    }
    if (!font) io.Fonts->AddFontDefault();
    stripFont = nullptr;
    if (stripFace) {
      ImFontConfig config;
      config.OversampleH = 1;
      config.OversampleV = 1;
      config.PixelSnapH = true;
      config.FontNo = stripFace->index;
      stripFont =
          stripFaceData.IsOpen() || stripFaceData.Open(stripFace->path)
              ? io.Fonts->AddFontFromMemoryTTF(const_cast<uint8_t*>(stripFaceData.Data()),
                                               int(stripFaceData.Size()), kStripFontPixels, &config,
                                               ranges.Data)
              : nullptr;
    }
    if (!stripFont) stripFont = font;
    io.Fonts->Build();
    // The atlas has what it needs from the faces until the next rebuild.
    faceData.DropPages();
    stripFaceData.DropPages();
    unsigned char* texels = nullptr;
    io.Fonts->GetTexDataAsAlpha8(&texels, &texture.width, &texture.height);
    texture.texels = texels;
    atlasStale = false;
    ++atlasGeneration;
  }

  // Feeds queued input until a button would change twice; a key takes a
  // frame of its own (pressed in one frame, released in the next). A button
  // never changes in the frame the pointer moved in: widgets see the pointer
  // hover for a frame first, as they do under a real mouse (tabs and other
  // overlapping items take a press only where the pointer already was).
  void TakeInput(WindowLayer* layer) {
    ImGuiIO& io = ImGui::GetIO();
    frameKey = Key::None;
    // A menu or dialog opens with its first control chosen but not shown:
    // the first press of the D-pad shows where the choice is rather than
    // moving past it unseen.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool direction = padTapped[ImGuiNavInput_DpadUp] || padTapped[ImGuiNavInput_DpadDown] ||
                           padTapped[ImGuiNavInput_DpadLeft] || padTapped[ImGuiNavInput_DpadRight];
    if (direction && (g.NavId == 0 || g.NavDisableHighlight)) {
      g.NavDisableHighlight = false;
      g.NavDisableMouseHover = true;
      for (int nav : {ImGuiNavInput_DpadUp, ImGuiNavInput_DpadDown, ImGuiNavInput_DpadLeft,
                      ImGuiNavInput_DpadRight})
        padTapped[nav] = padHeld[nav] = false;
    }
    // ImGui clears its navigation inputs after every frame.
    for (int i = 0; i < ImGuiNavInput_COUNT; ++i) {
      io.NavInputs[i] = padHeld[i] || padTapped[i] ? 1.0f : 0.0f;
      padTapped[i] = false;
    }
    padPending = false;
    if (keyHeld >= 0) {
      io.KeysDown[keyHeld] = false;
      io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
      keyHeld = -1;
      return;  // the release is this frame's input
    }
    bool changed[5] = {};
    bool moved = false;
    bool typed = false;
    while (!pointer.empty()) {
      PointerEvent& e = pointer.front();
      if (e.kind == PointerEvent::KeyTap) {
        // Text and a key wait for separate frames: an edit box drops the
        // characters of a frame in which Ctrl is down.
        if (changed[0] || changed[1] || changed[2] || typed) break;
        frameKey = e.key;
        if (int k = ImGuiKeyOf(e.key, e.ch); k >= 0) {
          io.KeysDown[k] = true;
          io.KeyCtrl = e.mods.ctrl;
          io.KeyShift = e.mods.shift;
          io.KeyAlt = e.mods.alt;
          keyHeld = k;
        }
        pointer.pop_front();
        break;
      }
      if (e.kind == PointerEvent::Text || e.kind == PointerEvent::KeyText) {
        if (e.kind == PointerEvent::KeyText) io.AddInputCharactersUTF8(e.text.c_str());
        else if (layer) layer->TypeText(e.text);
        typed = true;
        pointer.pop_front();
        continue;
      }
      const ImVec2 at(float(e.x), float(e.y));
      if (e.kind == PointerEvent::Button) {
        if (moved) break;
        if (at.x != io.MousePos.x || at.y != io.MousePos.y) {
          io.MousePos = at;
          break;
        }
        int b = ImGuiButtonIndex(e.button);
        if (b >= 0) {
          if (changed[b]) break;
          changed[b] = true;
          io.MouseDown[b] = e.down;
        }
      }
      if (at.x != io.MousePos.x || at.y != io.MousePos.y) moved = true;
      io.MousePos = at;
      pointer.pop_front();
    }
  }

  void DrawMessageBox() {
    MessageBox& b = *box;
    ButtonSpec buttons[2];
    const int count = ButtonsOf(b.buttons, buttons);
    const ImVec2 text = ImGui::CalcTextSize(b.text.c_str(), nullptr, false, kTextWrap);
    // Every button as wide as the widest label needs, and never narrower
    // than the usual 80 pixels.
    float buttonWidth = kButtonWidth;
    for (int i = 0; i < count; ++i)
      buttonWidth = std::max(buttonWidth, std::ceil(ImGui::CalcTextSize(buttons[i].label).x) + 24);
    const float buttonsWidth = count * buttonWidth + (count - 1) * kButtonGap;
    const float titleHeight = ImGui::GetFrameHeight();
    float width = std::max(kIconSize + kIconGap + text.x, buttonsWidth) + 2 * kPadding;
    width = std::max({width, kMinWidth, ImGui::CalcTextSize(b.caption.c_str()).x + 2 * kPadding});
    const float bodyHeight = std::max(kIconSize, text.y);
    const float height = titleHeight + kPadding + bodyHeight + kPadding + kButtonHeight + kPadding;
    width = std::ceil(width);
    const ImVec2 pos(std::floor((float(this->width) - width) / 2),
                     std::floor((float(this->height) - height) / 2));
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    // The caption in white on the title bar, the rest in black.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    const std::string title = b.caption + "###vellum-message-box";
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleColor();

    const ImVec2 body(pos.x + kPadding, pos.y + titleHeight + kPadding);
    DrawIcon(ImGui::GetWindowDrawList(), ImVec2(body.x, body.y + std::floor((bodyHeight - kIconSize) / 2)),
             b.kind);
    const float textX = body.x + kIconSize + kIconGap;
    ImGui::SetCursorScreenPos(ImVec2(textX, body.y + std::floor((bodyHeight - text.y) / 2)));
    ImGui::PushTextWrapPos(textX - pos.x + kTextWrap);
    ImGui::TextUnformatted(b.text.c_str());
    ImGui::PopTextWrapPos();

    float x = pos.x + std::floor((width - buttonsWidth) / 2);
    const float y = pos.y + height - kPadding - kButtonHeight;
    for (int i = 0; i < count; ++i) {
      ImGui::SetCursorScreenPos(ImVec2(x, y));
      if (ImGui::Button(buttons[i].label, ImVec2(buttonWidth, kButtonHeight)) && !b.answer)
        b.answer = buttons[i].answer;
      x += buttonWidth + kButtonGap;
    }
    ImGui::End();
  }
};

Overlay::Overlay() : impl_(std::make_unique<Impl>()) {}
Overlay::~Overlay() = default;

void Overlay::SetWindowSize(int width, int height) {
  impl_->width = std::max(1, width);
  impl_->height = std::max(1, height);
}

void Overlay::SetStrip(int pictureTop, bool shown) {
  impl_->pictureTop = pictureTop;
  impl_->stripShown = shown;
}

bool Overlay::InputCaptured() const { return ModalOpen() || (layer_ && layer_->ModalOpen()); }

bool Overlay::TakesPointer(int x, int y) const {
  if (InputCaptured()) return true;
  if (!layer_) return false;
  if (layer_->PopupOpen()) return true;
  return impl_->stripShown && y >= 0 && y < Platform::kMenuStripHeight && x >= 0 && x < impl_->width;
}

void Overlay::NeedGlyphs(std::string_view utf8) { impl_->NeedGlyphs(utf8); }

void Overlay::PointerMove(int x, int y) {
  PointerEvent e;
  e.x = x;
  e.y = y;
  impl_->pointer.push_back(std::move(e));
}

void Overlay::PointerButton(MouseButton button, bool down, int x, int y) {
  PointerEvent e;
  e.kind = PointerEvent::Button;
  e.button = button;
  e.down = down;
  e.x = x;
  e.y = y;
  impl_->pointer.push_back(std::move(e));
}

bool Overlay::InputPending() const {
  return !impl_->pointer.empty() || impl_->keyHeld >= 0 || impl_->padPending;
}

bool Overlay::TakesPad() const {
  return ModalOpen() || (layer_ && (layer_->ModalOpen() || layer_->PopupOpen()));
}

void Overlay::PadButton(vellum::PadButton button, bool down) {
  if (ModalOpen()) {
    // A takes the box's first button, as Enter does; B its last, as Esc.
    if (down && button == PadButton::A) impl_->box->answer = DefaultAnswer(impl_->box->buttons);
    else if (down && button == PadButton::B) impl_->box->answer = SafeAnswer(impl_->box->buttons);
    return;
  }
  if (!layer_ || !(layer_->ModalOpen() || layer_->PopupOpen())) return;
  // B leaves a dialog as Esc does; B and Start close a menu.
  if (button == PadButton::B || (button == PadButton::Start && !layer_->ModalOpen())) {
    if (!down) return;
    PointerEvent e;
    e.kind = PointerEvent::KeyTap;
    e.key = Key::Escape;
    impl_->pointer.push_back(std::move(e));
    return;
  }
  int nav = -1;
  switch (button) {
    case PadButton::A: nav = ImGuiNavInput_Activate; break;
    case PadButton::Up: nav = ImGuiNavInput_DpadUp; break;
    case PadButton::Down: nav = ImGuiNavInput_DpadDown; break;
    case PadButton::Left: nav = ImGuiNavInput_DpadLeft; break;
    case PadButton::Right: nav = ImGuiNavInput_DpadRight; break;
    default: return;
  }
  impl_->padHeld[nav] = down;
  if (down) {
    impl_->padTapped[nav] = true;
    impl_->padPending = true;
  }
}

void Overlay::KeyDown(Key key, KeyModifiers mods, char ch) {
  if (ModalOpen()) {
    if (key == Key::Enter) impl_->box->answer = DefaultAnswer(impl_->box->buttons);
    else if (key == Key::Escape) impl_->box->answer = SafeAnswer(impl_->box->buttons);
    return;
  }
  if (!layer_ || !layer_->ModalOpen()) return;
  PointerEvent e;
  e.kind = PointerEvent::KeyTap;
  e.key = key;
  e.mods = mods;
  e.ch = ch;
  impl_->pointer.push_back(std::move(e));
}

void Overlay::SetComposition(const std::string& utf8, int cursor) {
  impl_->composition = utf8;
  impl_->compositionCursor = std::max(0, cursor);
  impl_->NeedGlyphs(utf8);
}

bool Overlay::Composing() const { return !impl_->composition.empty(); }

Rect Overlay::TextInputArea() const { return impl_->inputArea; }

void Overlay::SetClipboard(std::function<std::string()> get,
                           std::function<void(const std::string&)> set) {
  impl_->getClipboard = std::move(get);
  impl_->setClipboard = std::move(set);
  if (impl_->context) {
    impl_->Use();
    impl_->InstallClipboard();
  }
}

void Overlay::TypeText(const std::string& utf8, bool keys) {
  if (ModalOpen() || !layer_ || !layer_->ModalOpen() || utf8.empty()) return;
  impl_->NeedGlyphs(utf8);
  PointerEvent e;
  e.kind = keys ? PointerEvent::KeyText : PointerEvent::Text;
  e.text = utf8;
  impl_->pointer.push_back(std::move(e));
}

void Overlay::OpenMessageBox(const std::string& caption, const std::string& text,
                             MessageBoxKind kind, MessageBoxButtons buttons) {
  impl_->Use();
  impl_->box = MessageBox{caption, text, kind, buttons, std::nullopt};
  impl_->NeedGlyphs(caption);
  impl_->NeedGlyphs(text);
  ButtonSpec specs[2];
  for (int i = 0, n = ButtonsOf(buttons, specs); i < n; ++i) impl_->NeedGlyphs(specs[i].label);
  // Whatever the pointer did before belongs to the game, not to the box.
  impl_->pointer.clear();
}

bool Overlay::ModalOpen() const { return impl_->box && !impl_->box->answer; }

void Overlay::AnswerModal(MessageBoxAnswer answer) {
  if (ModalOpen()) impl_->box->answer = answer;
}

std::optional<MessageBoxAnswer> Overlay::TakeAnswer() {
  if (!impl_->box || !impl_->box->answer) return std::nullopt;
  MessageBoxAnswer answer = *impl_->box->answer;
  impl_->box.reset();
  impl_->visible = false;
  // The buttons are up again for whatever the layer shows next.
  if (impl_->context) {
    impl_->Use();
    for (bool& down : ImGui::GetIO().MouseDown) down = false;
  }
  return answer;
}

MessageBoxAnswer Overlay::DefaultAnswer(MessageBoxButtons buttons) {
  ButtonSpec specs[2];
  ButtonsOf(buttons, specs);
  return specs[0].answer;
}

MessageBoxAnswer Overlay::SafeAnswer(MessageBoxButtons buttons) {
  ButtonSpec specs[2];
  return specs[ButtonsOf(buttons, specs) - 1].answer;
}

void Overlay::Frame(uint32_t elapsedMs) {
  if (!impl_->box && !layer_) {
    // Nothing to lay out: what arrived has nobody to go to.
    impl_->pointer.clear();
    impl_->visible = false;
    return;
  }
  impl_->Use();
  if (layer_) layer_->Prepare(*this);
  if (impl_->atlasStale) impl_->RebuildAtlas();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(impl_->width), float(impl_->height));
  io.DeltaTime = float(std::max<uint32_t>(elapsedMs, 1)) / 1000.0f;
  impl_->TakeInput(layer_);
  ImGui::NewFrame();
  if (layer_) {
    LayerFrame frame;
    frame.width = impl_->width;
    frame.height = impl_->height;
    frame.pictureTop = impl_->pictureTop;
    frame.stripShown = impl_->stripShown;
    frame.inputBlocked = impl_->box.has_value();
    frame.stripFont = impl_->stripFont;
    layer_->Draw(frame);
  }
  impl_->DrawComposition();
  if (impl_->box) impl_->DrawMessageBox();
  ImGui::Render();
  const ImDrawData* data = ImGui::GetDrawData();
  impl_->visible = data && data->TotalVtxCount > 0;
  impl_->digest = impl_->visible ? DigestOf(*data, impl_->atlasGeneration) : 0;
  if (layer_ && !impl_->box) {
    if (impl_->frameKey != Key::None) layer_->KeyDown(impl_->frameKey);
    impl_->frameKey = Key::None;
    layer_->AfterFrame();
  }
}

void Overlay::Update(uint32_t elapsedMs) {
  if (InputPending() && (impl_->box || layer_)) {
    // The input meets what is on screen now: a pop-up or a dialog that
    // opened since the last frame is laid out before it takes a click.
    std::deque<PointerEvent> held;
    held.swap(impl_->pointer);
    const int keyHeld = std::exchange(impl_->keyHeld, -1);
    // The controller's buttons wait too: a menu's navigation starts from
    // the menu on screen.
    bool padHeld[ImGuiNavInput_COUNT], padTapped[ImGuiNavInput_COUNT];
    std::copy(std::begin(impl_->padHeld), std::end(impl_->padHeld), padHeld);
    std::copy(std::begin(impl_->padTapped), std::end(impl_->padTapped), padTapped);
    const bool padPending = std::exchange(impl_->padPending, false);
    std::fill(std::begin(impl_->padHeld), std::end(impl_->padHeld), false);
    std::fill(std::begin(impl_->padTapped), std::end(impl_->padTapped), false);
    Frame(elapsedMs);
    elapsedMs = 0;
    held.insert(held.end(), impl_->pointer.begin(), impl_->pointer.end());
    impl_->pointer.swap(held);
    impl_->keyHeld = keyHeld;
    std::copy(std::begin(padHeld), std::end(padHeld), impl_->padHeld);
    for (int i = 0; i < ImGuiNavInput_COUNT; ++i) impl_->padTapped[i] = impl_->padTapped[i] || padTapped[i];
    impl_->padPending = impl_->padPending || padPending;
  }
  Frame(elapsedMs);
  // Later frames of the same update take the rest of the input at once.
  for (int guard = 0; InputPending() && guard < 1000; ++guard) Frame(0);
}

bool Overlay::Visible() const { return impl_->visible; }

uint64_t Overlay::DrawDigest() const { return impl_->digest; }

void Overlay::DrawOver(Picture& window) const {
  if (!impl_->visible) return;
  impl_->Use();
  if (const ImDrawData* data = ImGui::GetDrawData(); data && data->Valid)
    RasteriseDrawData(*data, impl_->texture, window);
}

}  // namespace vellum
