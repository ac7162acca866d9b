#include "ui/imgui/overlay.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string_view>

#include "text/font_locator.h"
#include "ui/imgui/draw_list_raster.h"

namespace vellum {
namespace {

// The layer's face: the Gothic face the original's system dialogs used,
// found through fontconfig like the text font.
constexpr std::string_view kUiFace = "IPAGothic";
constexpr float kFontPixels = 16.0f;

constexpr float kPadding = 16.0f;
constexpr float kIconSize = 32.0f;
constexpr float kIconGap = 12.0f;
constexpr float kTextWrap = 520.0f;
constexpr float kButtonWidth = 80.0f;
constexpr float kButtonHeight = 24.0f;
constexpr float kButtonGap = 8.0f;
constexpr float kMinWidth = 240.0f;

struct PointerEvent {
  bool move = false;
  MouseButton button = MouseButton::Left;
  bool down = false;
  int x = 0, y = 0;
};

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
      out[0] = {"OK", MessageBoxAnswer::Ok};
      out[1] = {"キャンセル", MessageBoxAnswer::Cancel};
      return 2;
    case MessageBoxButtons::YesNo:
      out[0] = {"はい", MessageBoxAnswer::Yes};
      out[1] = {"いいえ", MessageBoxAnswer::No};
      return 2;
  }
  out[0] = {"OK", MessageBoxAnswer::Ok};  // every box has at least one button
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

struct Overlay::Impl {
  ImGuiContext* context = nullptr;
  int width = Platform::kPictureWidth;
  int height = Platform::kPictureHeight + Platform::kMenuStripHeight;
  std::deque<PointerEvent> pointer;
  std::optional<MessageBox> box;
  bool visible = false;

  // The font atlas holds the Latin range and every character shown so far;
  // a text with a new character rebuilds it before the next frame.
  std::optional<FontFile> face;
  ImFontGlyphRangesBuilder glyphs;
  ImVector<ImWchar> ranges;
  bool atlasStale = true;
  AlphaTexture texture;

  ~Impl() {
    if (context) ImGui::DestroyContext(context);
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
      glyphs.AddRanges(io.Fonts->GetGlyphRangesDefault());
    }
    ImGui::SetCurrentContext(context);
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

  void RebuildAtlas() {
    ImGuiIO& io = ImGui::GetIO();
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
      font = io.Fonts->AddFontFromFileTTF(face->path.c_str(), kFontPixels, &config, ranges.Data);
    }
    if (!font) io.Fonts->AddFontDefault();
    io.Fonts->Build();
    unsigned char* texels = nullptr;
    io.Fonts->GetTexDataAsAlpha8(&texels, &texture.width, &texture.height);
    texture.texels = texels;
    atlasStale = false;
  }

  // Feeds queued pointer events until a button would change twice.
  void TakePointerInput() {
    ImGuiIO& io = ImGui::GetIO();
    bool changed[5] = {};
    while (!pointer.empty()) {
      const PointerEvent& e = pointer.front();
      if (!e.move) {
        int b = ImGuiButtonIndex(e.button);
        if (b >= 0) {
          if (changed[b]) break;
          changed[b] = true;
          io.MouseDown[b] = e.down;
        }
      }
      io.MousePos = ImVec2(float(e.x), float(e.y));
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

void Overlay::PointerMove(int x, int y) { impl_->pointer.push_back({true, MouseButton::Left, false, x, y}); }

void Overlay::PointerButton(MouseButton button, bool down, int x, int y) {
  impl_->pointer.push_back({false, button, down, x, y});
}

bool Overlay::InputPending() const { return !impl_->pointer.empty(); }

void Overlay::KeyDown(Key key) {
  if (!ModalOpen()) return;
  if (key == Key::Enter) impl_->box->answer = DefaultAnswer(impl_->box->buttons);
  else if (key == Key::Escape) impl_->box->answer = SafeAnswer(impl_->box->buttons);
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
  if (!impl_->box) return;  // nothing to lay out
  impl_->Use();
  if (impl_->atlasStale) impl_->RebuildAtlas();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(impl_->width), float(impl_->height));
  io.DeltaTime = float(std::max<uint32_t>(elapsedMs, 1)) / 1000.0f;
  impl_->TakePointerInput();
  ImGui::NewFrame();
  impl_->DrawMessageBox();
  ImGui::Render();
  impl_->visible = true;
}

bool Overlay::Visible() const { return impl_->visible; }

void Overlay::DrawOver(Picture& window) const {
  if (!impl_->visible) return;
  impl_->Use();
  if (const ImDrawData* data = ImGui::GetDrawData(); data && data->Valid)
    RasteriseDrawData(*data, impl_->texture, window);
}

}  // namespace vellum
