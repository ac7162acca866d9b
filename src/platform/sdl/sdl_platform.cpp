#include "platform/sdl/sdl_platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/termination.h"
#include "platform/window_picture.h"
#include "ui/imgui/window_layer.h"

namespace vellum {
namespace {

// ALSA prints its own errors on stderr while SDL probes devices that are not
// there (eight lines on a machine without a sound card). SDL loads the
// library itself; the same copy gets a handler that says nothing, and the
// program says in one line what it means for the player.
[[maybe_unused]] void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors() {
#ifdef __EMSCRIPTEN__
  // The browser has no ALSA, and dlopen there aborts.
  return;
#else
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(IgnoreAlsaError);
  // The library stays loaded for SDL; its handler lives as long.
#endif
}

// Without a graphics processor the accelerated renderer is OpenGL drawn by
// the processor (Mesa's llvmpipe), which maps a compiler of some 60 MB to do
// what SDL's own software renderer does in a few: the window's picture is
// composed in software either way. Linux tells by its render nodes; a
// renderer named in SDL_RENDER_DRIVER is always taken.
bool SoftwareDrawsBetter() {
#ifdef __linux__
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().starts_with("renderD")) return false;
  return true;
#else
  return false;
#endif
}

}  // namespace

SdlPlatform::SdlPlatform(SdlOptions options) : options_(options) {
  options_.windowScale = std::clamp(options_.windowScale, 0, 8);
  paintBox_.Resize(kPictureWidth, kPictureHeight);
}

SdlPlatform::~SdlPlatform() {
  CloseAudio();
  if (cursor_) SDL_FreeCursor(cursor_);
  if (windowTexture_) SDL_DestroyTexture(windowTexture_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlPlatform::Open(const std::string& utf8Title, std::string* error) {
  // The program's own handlers turn signals into a close without a question;
  // SDL's quit then only means the session is ending, and closing the window
  // asks first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#ifdef SDL_HINT_IME_SUPPORT_EXTENDED_TEXT
  // A Japanese name being composed is longer than SDL's 32-byte event text.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drivers that draw nowhere: the
  // player would run unseen and never end. Only asked for by name are
  // they used.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    if (error) *error = "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  const bool followDesktop = options_.windowScale == 0;
  if (followDesktop) {
    options_.windowScale = std::min(DesktopScale(), LargestFittingScale());
  } else if (int fits = LargestFittingScale(); fits < options_.windowScale) {
    std::fprintf(stderr, "vellum: --window-scale %d does not fit the screen; using %d\n",
                 options_.windowScale, fits);
    options_.windowScale = fits;
  }
#ifdef __EMSCRIPTEN__
  // In the browser the page scales the canvas to the window (sharp,
  // letterboxed): the canvas keeps the window's own size, and a resizable
  // window would take the page's size for its own.
  options_.windowScale = 1;
  constexpr Uint32 kWindowFlags = SDL_WINDOW_SHOWN;
#else
  constexpr Uint32 kWindowFlags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  const int scale = options_.windowScale;
  window_ = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kPictureWidth * scale, (kPictureHeight + kMenuStripHeight) * scale,
                             kWindowFlags);
  if (!window_) {
    if (error) *error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  if (SoftwareDrawsBetter()) {
    // The software renderer's window surface would otherwise be drawn
    // through OpenGL itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  if (followDesktop && options_.windowScale > 1) {
    // Where the system already gives the window more pixels than points
    // (Wayland, macOS), it scales for us: one point per picture pixel.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ww > 0 && ow >= 2 * ww) {
      options_.windowScale = 1;
      SDL_SetWindowSize(window_, kPictureWidth, kPictureHeight + kMenuStripHeight);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The picture's bytes are blue, green, red in memory: SDL's BGR24.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                               kPictureWidth, kPictureHeight);
  if (!texture_) {
    if (error) *error = std::string("cannot create the picture texture: ") + SDL_GetError();
    return false;
  }
  // Controllers are welcome but not needed: without the subsystem the
  // game plays with mouse and keys.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    std::fprintf(stderr, "vellum: no game controller support: %s\n", SDL_GetError());
  // The edit boxes copy to and paste from the desktop's clipboard.
  overlay_.SetClipboard([this] { return ClipboardText(); },
                        [this](const std::string& text) { SetClipboardText(text); });
  startTicks_ = SDL_GetTicks64();
  InvalidateAll();
  Render();
  return true;
}

void SdlPlatform::SleepUntil(uint64_t t) {
  // A long wait (an effect step, a shake period, a movie frame) is slept
  // in short slices, so the window stays alive through it: see
  // KeepWindowAlive. A signal or the session's end cuts it short.
  for (uint64_t now = NowMs(); t > now; now = NowMs()) {
    const uint64_t left = t - now;
    if (left <= kSleepSliceMs) {
      SDL_Delay(uint32_t(left));
      return;
    }
    SDL_Delay(kSleepSliceMs);
    KeepWindowAlive();
    if (finished_ || TerminationPending()) return;
  }
}

void SdlPlatform::KeepWindowAlive() {
  // Pumping answers the window manager (its pings, so the window is not
  // taken for hung) and gathers the queue; of it only the window's own
  // events are looked at. A repaint draws what the paint box holds now;
  // the close button is noted by the engine, which asks once the step is
  // over; the rest, and all other input, waits for the next pump.
  SDL_PumpEvents();
  SDL_Event e;
  bool repaint = false;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
      // As in a pump: nothing while a box is open.
      if (handler_ && !overlay_.ModalOpen()) handler_->OnCloseRequestWhileAsleep();
      continue;
    }
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      repaint = true;
    heldEvents_.push_back(e);
  }
  if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) == 1) quitEvent_ = true;
  if (repaint) {
    InvalidateAll();
    Present();
  }
}

bool SdlPlatform::NextEvent(SDL_Event& e) {
  if (!heldEvents_.empty()) {
    e = heldEvents_.front();
    heldEvents_.pop_front();
    return true;
  }
  return SDL_PollEvent(&e) == 1;
}

int SdlPlatform::DesktopScale() {
  // GTK's scale is what a desktop set to draw at twice the size tells its
  // applications on X11; else the screen's density.
  if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) {
    const int scale = std::atoi(gdk);
    if (scale >= 1) return std::min(scale, 8);
  }
  float ddpi = 0, hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && hdpi >= 144)
    return std::clamp(int(std::lround(hdpi / 96.0f)), 1, 8);
  return 1;
}

int SdlPlatform::LargestFittingScale() const {
  SDL_Rect usable;
  // A screen of unknown size holds any scale.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 8;
  int scale = 8;
  while (scale > 1 && (kPictureWidth * scale > usable.w ||
                       (kPictureHeight + kMenuStripHeight) * scale > usable.h))
    --scale;
  return scale;
}

void SdlPlatform::PumpMessages() {
  SDL_Event e;
  while (!finished_ && NextEvent(e)) HandleEvent(e);
  if (!finished_) GlidePointer();
  if (!finished_ && TerminationPending()) DeliverTermination();
  if (finished_) return;
  DeliverDueTick();
  if (finished_) return;
  UpdateOverlay();
  Present();
}

void SdlPlatform::UpdateOverlay() {
  overlay_.SetWindowSize(kPictureWidth, kPictureHeight + PictureTop());
  overlay_.SetStrip(PictureTop(), mode_ != DisplayMode::Borderless && menuStripVisible_);
  const uint64_t now = NowMs();
  overlay_.Update(uint32_t(std::min<uint64_t>(now - lastFrameMs_, 1000)));
  lastFrameMs_ = now;
  PlaceTextInput();
}

void SdlPlatform::PlaceTextInput() {
  const Rect area = overlay_.TextInputArea();
  if (area == textInputArea_) return;
  textInputArea_ = area;
#ifdef __EMSCRIPTEN__
  // A phone shows its keyboard only for a field of the page: the page puts
  // one over the edit box (window coordinates; an empty area closes it).
  EM_ASM({ if (Module.vellumTextField) Module.vellumTextField($0, $1, $2, $3); }, area.x, area.y,
         area.w, area.h);
#endif
  if (area.Empty() || !window_) return;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ToWindowPoints(area.x, area.y, x0, y0);
  ToWindowPoints(area.Right(), area.Bottom(), x1, y1);
  // The input method opens its candidate list under this rectangle.
  textInputRect_ = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
  SDL_Rect r{textInputRect_.x, textInputRect_.y, textInputRect_.w, textInputRect_.h};
  SDL_SetTextInputRect(&r);
}

Picture SdlPlatform::WindowPicture() const {
  return ComposeWindowPicture(paintBox_, PictureTop(), offsetX_, offsetY_, &overlay_);
}

void SdlPlatform::DeliverDueTick() {
  uint64_t now = NowMs();
  // At most one tick per pump, however long the engine was away.
  if (now >= nextTick_) {
    nextTick_ = (now / kTimerPeriodMs + 1) * kTimerPeriodMs;
    if (handler_) handler_->OnTimerTick();
  }
}

bool SdlPlatform::TerminationPending() const {
  return !terminateDelivered_ && (quitEvent_ || TerminationRequested());
}

void SdlPlatform::DeliverTermination() {
  terminateDelivered_ = true;
  if (handler_) handler_->OnTerminate();
  else finished_ = true;
}

int SdlPlatform::PictureTop() const { return Platform::PictureTop(mode_, menuStripVisible_); }

Letterbox SdlPlatform::CurrentFit() const {
  int w = 0, h = 0;
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
    w = kPictureWidth * options_.windowScale;
    h = (kPictureHeight + PictureTop()) * options_.windowScale;
  }
  return FitLetterbox(w, h, kPictureWidth, kPictureHeight + PictureTop(), smoothScaling_);
}

void SdlPlatform::ToContent(int wx, int wy, int& cx, int& cy) const {
  // On a HiDPI display the drawable has more pixels than the window has
  // points: events come in points.
  int ww = 0, wh = 0, ow = 0, oh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
    wx = int(int64_t(wx) * ow / ww);
    wy = int(int64_t(wy) * oh / wh);
  }
  OutputToSource(CurrentFit(), kPictureWidth, kPictureHeight + PictureTop(), wx, wy, cx, cy);
}

void SdlPlatform::ToWindowPoints(int cx, int cy, int& wx, int& wy) const {
  SourceToOutput(CurrentFit(), kPictureWidth, kPictureHeight + PictureTop(), cx, cy, wx, wy);
  // Drawable pixels back to window points (they differ on HiDPI displays).
  int ww = 0, wh = 0, ow = 0, oh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
    wx = int(int64_t(wx) * ww / ow);
    wy = int(int64_t(wy) * wh / oh);
  }
}

bool SdlPlatform::ToPicture(int wx, int wy, int& x, int& y) const {
  ToContent(wx, wy, x, y);
  x -= offsetX_;
  y -= PictureTop() + offsetY_;
  return x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight;
}

double SdlPlatform::DisplayScale() const { return CurrentFit().Scale(kPictureWidth); }

void SdlPlatform::SetSmoothScaling(bool smooth) {
  smoothScaling_ = smooth;
  InvalidateAll();
}

namespace {

MouseButton ToButton(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return MouseButton::Left;
  }
}

KeyModifiers ToModifiers(uint16_t mod) {
  KeyModifiers mods;
  mods.ctrl = (mod & KMOD_CTRL) != 0;
  mods.alt = (mod & KMOD_ALT) != 0;
  mods.shift = (mod & KMOD_SHIFT) != 0;
  return mods;
}

// Letters come as text, and no text comes for a letter with Ctrl: such a
// key is a shortcut, given as the letter's Key::Character. True for one.
bool CtrlLetter(const SDL_Keysym& keysym, Key& key, char& ch) {
  if (key != Key::None || !(keysym.mod & KMOD_CTRL) || keysym.sym < SDLK_a || keysym.sym > SDLK_z)
    return false;
  key = Key::Character;
  ch = char(keysym.sym);
  return true;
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
    case SDLK_PRINTSCREEN: return Key::PrintScreen;
    case SDLK_HOME: case SDLK_KP_7: return Key::Home;
    case SDLK_END: case SDLK_KP_1: return Key::End;
    case SDLK_DELETE: case SDLK_KP_PERIOD: return Key::Delete;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
  return Key::None;
}

}  // namespace

void SdlPlatform::HoldInput(bool held) {
  if (held == inputHeld_) return;
  inputHeld_ = held;
  if (!held) {
    heldBefore_ = true;
    heldUntil_ = uint32_t(SDL_GetTicks());
  }
}

bool SdlPlatform::HeldBack(const SDL_Event& e) const {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_CONTROLLERBUTTONDOWN:
      break;
    default:
      return false;
  }
  if (inputHeld_) return true;
  // Stamped with the ticks when SDL queued it.
  return heldBefore_ && !SDL_TICKS_PASSED(e.common.timestamp, heldUntil_ + 1);
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    quitEvent_ = true;
    return;
  }
  if (HeldBack(e)) return;
  if (HandlePadEvent(e)) return;
  if (!handler_) return;
  int x, y;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        handler_->OnCloseRequest();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        InvalidateAll();
        handler_->OnPaint();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        handler_->OnFocusChange(true);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        handler_->OnFocusChange(false);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int cx = 0, cy = 0;
      ToContent(e.button.x, e.button.y, cx, cy);
      // The strip and an open pop-up menu take their clicks from the picture.
      if (overlay_.TakesPointer(cx, cy)) {
        overlay_.PointerButton(ToButton(e.button.button), down, cx, cy);
        break;
      }
      if (!ToPicture(e.button.x, e.button.y, x, y)) break;
      if (down) {
        pointerX_ = x;
        pointerY_ = y;
        handler_->OnMouseDown(ToButton(e.button.button), x, y);
      } else {
        handler_->OnMouseUp(ToButton(e.button.button), x, y);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      int cx = 0, cy = 0;
      ToContent(e.motion.x, e.motion.y, cx, cy);
      MovePointer(cx, cy);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (delta != 0) handler_->OnMouseWheel(delta);
      break;
    }
    case SDL_KEYDOWN: {
      char ch = 0;
      Key key = ToKey(e.key.keysym.sym, ch);
      if (CtrlLetter(e.key.keysym, key, ch)) {
        // A shortcut (Ctrl+C copies the page): it types nothing.
        handler_->OnKeyDown(key, ch, ToModifiers(e.key.keysym.mod));
        break;
      }
      if (key != Key::None) {
        handler_->OnKeyDown(key, ch, ToModifiers(e.key.keysym.mod));
        if (ch != 0 && !finished_) handler_->OnKeyPress(ch);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // Printable characters arrive as text; one byte each for ASCII.
      const char* t = e.text.text;
      if (t[0] > 0x20 && t[0] < 0x7F && t[1] == 0) {
        handler_->OnKeyDown(Key::Character, t[0], ToModifiers(uint16_t(SDL_GetModState())));
        if (!finished_) handler_->OnKeyPress(t[0]);
      }
      break;
    }
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT:
      SDL_free(e.editExt.text);  // the game has no edit box of its own
      break;
#endif
    default:
      break;
  }
}

void SdlPlatform::Present() {
  // A still screen costs nothing: the window is drawn again only when the
  // picture was touched or the layer (strip, pop-up, dialog, hover) draws
  // something else than what is shown.
  const uint64_t layer = overlay_.Visible() ? overlay_.DrawDigest() : 0;
  if (dirty_.Empty() && layer == shownLayerDigest_) return;
  Render();
}

void SdlPlatform::Render() {
  dirty_ = {};
  shownLayerDigest_ = overlay_.Visible() ? overlay_.DrawDigest() : 0;
  if (!renderer_) return;
  const Letterbox fit = CurrentFit();
  const Rect& box = fit.box;
  const int contentHeight = kPictureHeight + PictureTop();
  // Content x, y to drawable pixels (edges, so neighbours meet exactly).
  auto edgeX = [&](int x) { return box.x + int(int64_t(x) * box.w / kPictureWidth); };
  auto edgeY = [&](int y) { return box.y + int(int64_t(y) * box.h / contentHeight); };
  const SDL_ScaleMode filter = fit.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (box.Empty()) {
    SDL_RenderPresent(renderer_);
    return;
  }
  const SDL_Rect boxRect{box.x, box.y, box.w, box.h};
  if (overlay_.Visible()) {
    // The layer is drawn in software over the whole window, exactly as the
    // headless mode draws it.
    const Picture window = ComposeWindowPicture(paintBox_, PictureTop(), offsetX_, offsetY_, &overlay_);
    if (!windowTexture_ || windowTextureHeight_ != window.Height()) {
      if (windowTexture_) SDL_DestroyTexture(windowTexture_);
      windowTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                         window.Width(), window.Height());
      windowTextureHeight_ = window.Height();
    }
    if (windowTexture_) {
      SDL_SetTextureScaleMode(windowTexture_, filter);
      SDL_UpdateTexture(windowTexture_, nullptr, window.Data(), window.Stride());
      SDL_RenderCopy(renderer_, windowTexture_, nullptr, &boxRect);
      SDL_RenderPresent(renderer_);
      return;
    }
  }
  SDL_UpdateTexture(texture_, nullptr, paintBox_.Data(), paintBox_.Stride());
  SDL_SetTextureScaleMode(texture_, filter);
  // A shaken picture stays inside its box; the bars stay black.
  SDL_RenderSetClipRect(renderer_, &boxRect);
  if (PictureTop() > 0) {
    // Colours are 0xBBGGRR.
    SDL_SetRenderDrawColor(renderer_, kMenuStripColour & 0xFF, (kMenuStripColour >> 8) & 0xFF,
                           (kMenuStripColour >> 16) & 0xFF, 255);
    SDL_Rect strip{box.x, box.y, box.w, edgeY(kMenuStripHeight) - box.y};
    SDL_RenderFillRect(renderer_, &strip);
  }
  const int top = PictureTop() + offsetY_;
  SDL_Rect dst{edgeX(offsetX_), edgeY(top), edgeX(offsetX_ + kPictureWidth) - edgeX(offsetX_),
               edgeY(top + kPictureHeight) - edgeY(top)};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::SetClipboardText(const std::string& utf8) {
  // A desktop without a clipboard has nowhere to put it; nothing is lost.
  SDL_SetClipboardText(utf8.c_str());
}

std::string SdlPlatform::ClipboardText() {
  char* text = SDL_GetClipboardText();
  std::string copy = text ? text : "";
  SDL_free(text);
  return copy;
}

void SdlPlatform::SetTitle(const std::string& utf8Title) {
  if (window_) SDL_SetWindowTitle(window_, utf8Title.c_str());
}

void SdlPlatform::SetPictureOffset(int dx, int dy) {
  offsetX_ = dx;
  offsetY_ = dy;
  InvalidateAll();
}

void SdlPlatform::SetWindowOffset(int dx, int dy) {
  // Only a framed window can move, and Wayland does not let a program place
  // its own window: there the picture moves inside the window instead.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool movable = window_ && mode_ == DisplayMode::Window &&
                       !(driver && SDL_strcmp(driver, "wayland") == 0);
  if (!movable) {
    SetPictureOffset(dx, dy);
    return;
  }
  if (!windowShaken_) SDL_GetWindowPosition(window_, &restX_, &restY_);
  windowShaken_ = dx != 0 || dy != 0;
  SDL_SetWindowPosition(window_, restX_ + dx, restY_ + dy);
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
    // The original's exclusive 800 × 600 mode becomes the desktop's own
    // size with the picture fitted: no mode switch, no other window moved.
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    mode_ = DisplayMode::FullScreen;
    InvalidateAll();
    return true;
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
#ifdef __EMSCRIPTEN__
  // The page scales the window to whatever screen it is on (a phone's
  // included), so the game always has room for the framed window and its
  // strip.
  return 1024;
#else
  SDL_DisplayMode m;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &m) != 0) return 1024;
  return m.w;
#endif
}

void SdlPlatform::SetMenuStripVisible(bool visible) {
  if (visible == menuStripVisible_) return;
  menuStripVisible_ = visible;
  InvalidateAll();
}

bool SdlPlatform::PlaceWindow(int x, int y) {
  if (!window_) return false;
  const SDL_Point corner{x, y};
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
      SDL_SetWindowPosition(window_, x, y);
      return true;
    }
  }
  return false;
}

void SdlPlatform::GetPointer(int& x, int& y) {
  x = pointerX_;
  y = pointerY_;
}

void SdlPlatform::SetCursor(const CursorImage& cursor) {
  cursorNumber_ = cursor.number;
  SDL_Cursor* made = nullptr;
  const Picture& c = cursor.colour;
  if (cursor.number != 0 && !c.Empty() && cursor.mask.Width() == c.Width() &&
      cursor.mask.Height() == c.Height()) {
    // The mask's weight becomes the cursor's alpha.
    if (SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, c.Width(), c.Height(), 32, SDL_PIXELFORMAT_RGBA32)) {
      for (int y = 0; y < c.Height(); ++y) {
        const uint8_t* from = c.Row(y);
        const uint8_t* weight = cursor.mask.Row(y);
        uint8_t* to = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < c.Width(); ++x) {
          to[x * 4 + 0] = from[x * 3 + 2];
          to[x * 4 + 1] = from[x * 3 + 1];
          to[x * 4 + 2] = from[x * 3 + 0];
          to[x * 4 + 3] = weight[x * 3];
        }
      }
      made = SDL_CreateColorCursor(surface, std::clamp(cursor.hotX, 0, c.Width() - 1),
                                   std::clamp(cursor.hotY, 0, c.Height() - 1));
      SDL_FreeSurface(surface);
    }
  }
  SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = made;
}

void SdlPlatform::WarpPointer(int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  if (window_) {
    int ox = 0, oy = 0;
    ToWindowPoints(x + offsetX_, y + PictureTop() + offsetY_, ox, oy);
    SDL_WarpMouseInWindow(window_, ox, oy);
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
    SilenceAlsaErrors();
    auto noDevice = [] {
      std::fprintf(stderr, "vellum: no audio device: playing without sound\n");
      return 0;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return noDevice();
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = this;
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audioDevice_ == 0) return noDevice();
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
  if (finished_ || TerminationPending()) return Overlay::SafeAnswer(buttons);
  if (!window_) {
    // Before the window exists only the system can ask.
    std::fprintf(stderr, "vellum: %s: %s\n", caption.c_str(), text.c_str());
    Uint32 flags = kind == MessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                   : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                     : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
    return Overlay::SafeAnswer(buttons);
  }
  overlay_.SetWindowSize(kPictureWidth, kPictureHeight + PictureTop());
  overlay_.OpenMessageBox(caption, text, kind, buttons);
  // The pointer where it is now, so the box knows what it hovers.
  int wx = 0, wy = 0, cx = 0, cy = 0;
  SDL_GetMouseState(&wx, &wy);
  ToContent(wx, wy, cx, cy);
  overlay_.PointerMove(cx, cy);
  // Ending now: the box gives the answer that changes nothing, and the
  // next pump hands the engine the termination.
  ModalLoop([&] { return overlay_.ModalOpen(); },
            [&] {
              overlay_.AnswerModal(Overlay::SafeAnswer(buttons));
              return true;
            });
  InvalidateAll();
  return overlay_.TakeAnswer().value_or(Overlay::SafeAnswer(buttons));
}

void SdlPlatform::RunModal(const std::function<bool()>& stillOpen) {
  if (!window_) return;
  int wx = 0, wy = 0, cx = 0, cy = 0;
  SDL_GetMouseState(&wx, &wy);
  ToContent(wx, wy, cx, cy);
  overlay_.PointerMove(cx, cy);
  ModalLoop(stillOpen, [] { return false; });
  InvalidateAll();
}

void SdlPlatform::ModalLoop(const std::function<bool()>& stillOpen,
                            const std::function<bool()>& onEnding) {
  while (stillOpen()) {
    SDL_Event e;
    while (NextEvent(e)) HandleModalEvent(e);
    GlidePointer();
    if (TerminationPending()) {
      if (!onEnding()) return;
      continue;
    }
    DeliverDueTick();
    UpdateOverlay();
    Present();
    SleepUntil(NowMs() + Overlay::kFrameMs);
  }
}

void SdlPlatform::HandleModalEvent(const SDL_Event& e) {
  if (HeldBack(e)) return;
  if (HandlePadEvent(e)) return;
  int cx = 0, cy = 0;
  switch (e.type) {
    case SDL_QUIT:
      HandleEvent(e);
      break;
    case SDL_WINDOWEVENT:
      // The close button does nothing while a box is open, as with any
      // modal box; over a dialog the engine notes it and asks once the
      // dialog has closed. Focus and repaints still reach the engine.
      if (e.window.event != SDL_WINDOWEVENT_CLOSE || !overlay_.ModalOpen()) HandleEvent(e);
      break;
    case SDL_MOUSEMOTION:
      ToContent(e.motion.x, e.motion.y, cx, cy);
      overlay_.PointerMove(cx, cy);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ToContent(e.button.x, e.button.y, cx, cy);
      overlay_.PointerButton(ToButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, cx, cy);
      break;
    case SDL_KEYDOWN: {
      // While the input method composes, the keys are its own (some
      // methods pass them on as well).
      if (overlay_.Composing()) break;
      char ch = 0;
      Key key = ToKey(e.key.keysym.sym, ch);
      // Letters come as text, except with Ctrl: the edit boxes' shortcuts.
      CtrlLetter(e.key.keysym, key, ch);
      overlay_.KeyDown(key, ToModifiers(e.key.keysym.mod), ch);
      break;
    }
    case SDL_TEXTINPUT:
      // Typed or committed by the input method: the composition is done.
      overlay_.SetComposition("", 0);
      overlay_.TypeText(e.text.text, true);
      break;
    case SDL_TEXTEDITING:
      overlay_.SetComposition(e.edit.text, e.edit.start);
      break;
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT:
      overlay_.SetComposition(e.editExt.text ? e.editExt.text : "", e.editExt.start);
      SDL_free(e.editExt.text);
      break;
#endif
    default:
      break;
  }
}

namespace {

bool ToPadButton(uint8_t b, PadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::Right; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    default: return false;
  }
}

}  // namespace

bool SdlPlatform::HandlePadEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Opened controllers report their events; SDL closes them at quit.
      if (!SDL_GameControllerOpen(e.cdevice.which))
        std::fprintf(stderr, "vellum: cannot use a game controller: %s\n", SDL_GetError());
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
        SDL_GameControllerClose(pad);
        // A stick leaning as its controller left stops leaning.
        stickX_ = stickY_ = 0;
        padPointer_.SetStick(0, 0);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton button;
      if (!ToPadButton(e.cbutton.button, button)) break;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (overlay_.TakesPad()) overlay_.PadButton(button, down);
      else if (handler_) handler_->OnPadButton(button, down);
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = e.caxis.value;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = e.caxis.value;
      else break;
      padPointer_.SetStick(stickX_ / 32767.0, stickY_ / 32767.0);
      break;
    default:
      return false;
  }
  return true;
}

void SdlPlatform::MovePointer(int cx, int cy) {
  overlay_.PointerMove(cx, cy);
  // Over the strip the engine still follows the pointer where the strip
  // lies over the picture (full screen): it decides when the strip hides.
  if (overlay_.TakesPointer(cx, cy) &&
      (PictureTop() > 0 || overlay_.Layer() == nullptr || overlay_.Layer()->PopupOpen()))
    return;
  const int x = cx - offsetX_, y = cy - PictureTop() - offsetY_;
  if (x < 0 || x >= kPictureWidth || y < 0 || y >= kPictureHeight) return;
  pointerX_ = x;
  pointerY_ = y;
  if (handler_) handler_->OnMouseMove(x, y);
}

void SdlPlatform::GlidePointer() {
  int x = pointerX_, y = pointerY_;
  if (!padPointer_.Advance(NowMs(), x, y)) return;
  // The system's pointer goes along, so a mouse picks up where the stick left it.
  WarpPointer(x, y);
  MovePointer(x + offsetX_, y + PictureTop() + offsetY_);
}

}  // namespace vellum
