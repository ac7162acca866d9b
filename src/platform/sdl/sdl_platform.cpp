#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cstring>

namespace vellum {

SdlPlatform::SdlPlatform(SdlOptions options) : options_(options) {
  options_.windowScale = std::clamp(options_.windowScale, 1, 8);
  paintBox_.Resize(kPictureWidth, kPictureHeight);
}

SdlPlatform::~SdlPlatform() {
  CloseAudio();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlPlatform::Open(const std::string& utf8Title, std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  const int scale = options_.windowScale;
  window_ = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kPictureWidth * scale, (kPictureHeight + kMenuStripHeight) * scale,
                             SDL_WINDOW_SHOWN);
  if (!window_) {
    if (error) *error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The picture's bytes are blue, green, red in memory: SDL's BGR24.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                               kPictureWidth, kPictureHeight);
  if (!texture_) {
    if (error) *error = std::string("cannot create the picture texture: ") + SDL_GetError();
    return false;
  }
  startTicks_ = SDL_GetTicks64();
  InvalidateAll();
  Render();
  return true;
}

void SdlPlatform::SleepUntil(uint64_t t) {
  uint64_t now = NowMs();
  if (t > now) SDL_Delay(uint32_t(t - now));
}

void SdlPlatform::PumpMessages() {
  SDL_Event e;
  while (!finished_ && SDL_PollEvent(&e)) HandleEvent(e);
  if (finished_) return;
  uint64_t now = NowMs();
  // At most one tick per pump, however long the engine was away.
  if (now >= nextTick_) {
    nextTick_ = (now / kTimerPeriodMs + 1) * kTimerPeriodMs;
    if (handler_) handler_->OnTimerTick();
  }
  Present();
}

int SdlPlatform::PictureTop() const {
  return (mode_ == DisplayMode::Window && menuStripVisible_) ? kMenuStripHeight : 0;
}

bool SdlPlatform::ToPicture(int wx, int wy, int& x, int& y) const {
  const int scale = options_.windowScale;
  x = wx / scale - offsetX_;
  y = wy / scale - PictureTop() - offsetY_;
  return x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight;
}

namespace {

MouseButton ToButton(uint8_t b) {
  if (b == SDL_BUTTON_RIGHT) return MouseButton::Right;
  if (b == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
  return MouseButton::Left;
}

Key ToKey(SDL_Keycode k, char& ch) {
  ch = 0;
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: ch = '\r'; return Key::Enter;
    case SDLK_SPACE: ch = ' '; return Key::Space;
    case SDLK_BACKSPACE: ch = '\b'; return Key::Backspace;
    case SDLK_ESCAPE: ch = 27; return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LCTRL: case SDLK_RCTRL: return Key::Control;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return Key::Shift;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
  return Key::None;
}

}  // namespace

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  if (!handler_) {
    if (e.type == SDL_QUIT) finished_ = true;
    return;
  }
  int x, y;
  switch (e.type) {
    case SDL_QUIT:
      handler_->OnCloseRequest();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        handler_->OnPaint();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        handler_->OnFocusChange(true);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        handler_->OnFocusChange(false);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (ToPicture(e.button.x, e.button.y, x, y)) {
        pointerX_ = x;
        pointerY_ = y;
        handler_->OnMouseDown(ToButton(e.button.button), x, y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (ToPicture(e.button.x, e.button.y, x, y)) handler_->OnMouseUp(ToButton(e.button.button), x, y);
      break;
    case SDL_MOUSEMOTION:
      if (ToPicture(e.motion.x, e.motion.y, x, y)) {
        pointerX_ = x;
        pointerY_ = y;
        handler_->OnMouseMove(x, y);
      }
      break;
    case SDL_MOUSEWHEEL: {
      int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (delta != 0) handler_->OnMouseWheel(delta);
      break;
    }
    case SDL_KEYDOWN: {
      char ch = 0;
      Key key = ToKey(e.key.keysym.sym, ch);
      bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      if (key != Key::None) {
        handler_->OnKeyDown(key, ch, ctrl);
        if (ch != 0 && !finished_) handler_->OnKeyPress(ch);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // Printable characters arrive as text; one byte each for ASCII.
      const char* t = e.text.text;
      if (t[0] > 0x20 && t[0] < 0x7F && t[1] == 0) {
        handler_->OnKeyDown(Key::Character, t[0], (SDL_GetModState() & KMOD_CTRL) != 0);
        if (!finished_) handler_->OnKeyPress(t[0]);
      }
      break;
    }
    default:
      break;
  }
}

void SdlPlatform::Present() {
  if (dirty_.Empty()) return;
  dirty_ = {};
  Render();
}

void SdlPlatform::Render() {
  if (!renderer_) return;
  SDL_UpdateTexture(texture_, nullptr, paintBox_.Data(), paintBox_.Stride());
  const int scale = options_.windowScale;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (PictureTop() > 0) {
    // The menu strip, in the system's face colour until the menu bar draws it.
    SDL_SetRenderDrawColor(renderer_, 0xD8, 0xD8, 0xD8, 255);
    SDL_Rect strip{0, 0, kPictureWidth * scale, kMenuStripHeight * scale};
    SDL_RenderFillRect(renderer_, &strip);
  }
  SDL_Rect dst{offsetX_ * scale, (PictureTop() + offsetY_) * scale, kPictureWidth * scale,
               kPictureHeight * scale};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::SetTitle(const std::string& utf8Title) {
  if (window_) SDL_SetWindowTitle(window_, utf8Title.c_str());
}

void SdlPlatform::SetPictureOffset(int dx, int dy) {
  offsetX_ = dx;
  offsetY_ = dy;
  InvalidateAll();
}

void SdlPlatform::ResizeWindowForMode() {
  const int scale = options_.windowScale;
  int h = kPictureHeight + PictureTop();
  SDL_SetWindowSize(window_, kPictureWidth * scale, h * scale);
}

bool SdlPlatform::SetDisplayMode(DisplayMode mode) {
  if (!window_) return false;
  if (mode == mode_) return true;
  if (mode_ == DisplayMode::Window) SDL_GetWindowPosition(window_, &savedX_, &savedY_);
  if (mode == DisplayMode::FullScreen) {
    // Exclusive full screen at 800 × 600: 24 bits, then 32, then 16.
    int display = SDL_GetWindowDisplayIndex(window_);
    int count = SDL_GetNumDisplayModes(display);
    for (int bits : {24, 32, 16}) {
      for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        if (m.w != kPictureWidth || m.h != kPictureHeight ||
            int(SDL_BITSPERPIXEL(m.format)) != bits)
          continue;
        if (SDL_SetWindowDisplayMode(window_, &m) != 0) continue;
        DisplayMode previous = mode_;
        mode_ = DisplayMode::FullScreen;
        SDL_SetWindowSize(window_, kPictureWidth, kPictureHeight);
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0) {
          InvalidateAll();
          return true;
        }
        mode_ = previous;
        ResizeWindowForMode();
      }
    }
    return false;
  }
  SDL_SetWindowFullscreen(window_, 0);
  mode_ = mode;
  if (mode == DisplayMode::Borderless) {
    SDL_SetWindowBordered(window_, SDL_FALSE);
    ResizeWindowForMode();
    SDL_SetWindowPosition(window_, 0, 0);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    ResizeWindowForMode();
    SDL_SetWindowPosition(window_, savedX_, savedY_);
  }
  InvalidateAll();
  return true;
}

int SdlPlatform::ScreenWidth() const {
  SDL_DisplayMode m;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &m) != 0) return 1024;
  return m.w;
}

void SdlPlatform::SetMenuStripVisible(bool visible) {
  if (visible == menuStripVisible_) return;
  menuStripVisible_ = visible;
  InvalidateAll();
}

void SdlPlatform::GetPointer(int& x, int& y) {
  x = pointerX_;
  y = pointerY_;
}

void SdlPlatform::WarpPointer(int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  if (window_) {
    const int scale = options_.windowScale;
    SDL_WarpMouseInWindow(window_, (x + offsetX_) * scale + scale / 2,
                          (y + PictureTop() + offsetY_) * scale + scale / 2);
  }
}

void SdlPlatform::AudioCallback(void* user, Uint8* stream, int len) {
  auto* self = static_cast<SdlPlatform*>(user);
  int frames = len / 4;
  if (self->audioSource_) {
    self->audioSource_->Mix(reinterpret_cast<int16_t*>(stream), frames);
  } else {
    std::memset(stream, 0, size_t(len));
  }
}

int SdlPlatform::OpenAudio(AudioSource* source) {
  if (options_.mute) return 0;
  if (audioDevice_ == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = this;
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audioDevice_ == 0) return 0;
    SDL_LockAudioDevice(audioDevice_);
    audioSource_ = source;
    SDL_UnlockAudioDevice(audioDevice_);
    SDL_PauseAudioDevice(audioDevice_, 0);
    audioRate_ = have.freq;
    return audioRate_;
  }
  SDL_LockAudioDevice(audioDevice_);
  audioSource_ = source;
  SDL_UnlockAudioDevice(audioDevice_);
  return audioRate_;
}

void SdlPlatform::CloseAudio() {
  if (audioDevice_ != 0) {
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
  }
  audioSource_ = nullptr;
}

void SdlPlatform::LockAudio() {
  if (audioDevice_) SDL_LockAudioDevice(audioDevice_);
}

void SdlPlatform::UnlockAudio() {
  if (audioDevice_) SDL_UnlockAudioDevice(audioDevice_);
}

MessageBoxAnswer SdlPlatform::ShowMessageBox(const std::string& caption, const std::string& text,
                                             MessageBoxKind kind, MessageBoxButtons buttons) {
  Uint32 flags = kind == MessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                 : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                   : SDL_MESSAGEBOX_INFORMATION;
  SDL_MessageBoxButtonData data[2];
  int count = 0;
  switch (buttons) {
    case MessageBoxButtons::Ok:
      data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
      break;
    case MessageBoxButtons::OkCancel:
      data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
      data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "キャンセル"};
      break;
    case MessageBoxButtons::YesNo:
      data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 2, "はい"};
      data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 3, "いいえ"};
      break;
  }
  SDL_MessageBoxData box{flags, window_, caption.c_str(), text.c_str(), count, data, nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) {
    // No way to ask (no display): OK, or the safe answer of a question.
    return buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok
           : buttons == MessageBoxButtons::OkCancel ? MessageBoxAnswer::Cancel
                                                    : MessageBoxAnswer::No;
  }
  static const MessageBoxAnswer kAnswers[] = {MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel,
                                              MessageBoxAnswer::Yes, MessageBoxAnswer::No};
  // Clicks queued while the box was up belong to it, not to the game.
  SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
  return kAnswers[pressed];
}

}  // namespace vellum
