/*
 * Turns one seeded number stream into timed input events and message box answers, and separately
 * measures the process's memory. Next and Answer both draw from that stream through Pick, so a
 * replay needs the same calls in the same order with the same times and arguments. An added,
 * dropped or reordered draw changes everything after it. Next sets its following due time before
 * it builds an event. The memory figures use none of this state.
 */
#include "platform/headless/monkey.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

// Under the address sanitizer the heap is its own; it says what is in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace vellum {

// The seed changes only the low 32 bits of the state; nothing is due before 500 ms.
Monkey::Monkey(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) { nextAt_ = 500; }

int Monkey::Pick(int n) {
  // SplitMix64: small, fast and fully specified.
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The state has advanced even when n is zero or negative, so such a call still uses up a draw.
  return n <= 0 ? 0 : int(z % uint64_t(n));
}

// A quit question and a plain Ok box return without a draw; other questions take one, with even
// odds.
MessageBoxAnswer Monkey::Answer(const std::string& text, MessageBoxButtons buttons) {
  // Leaving the game is the one thing the monkey never agrees to.
  const bool quitting = text.find("終了しますか") != std::string::npos;
  switch (buttons) {
    case MessageBoxButtons::Ok:
      return MessageBoxAnswer::Ok;
    case MessageBoxButtons::OkCancel:
      return quitting || Pick(2) ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
    case MessageBoxButtons::YesNo:
      return quitting || Pick(2) ? MessageBoxAnswer::No : MessageBoxAnswer::Yes;
  }
  return MessageBoxAnswer::Cancel;
}

std::optional<InputEvent> Monkey::Next(uint64_t now, bool dialog) {
  // Returning before the first draw keeps early polls from disturbing the stream. Once due, one
  // gap in four is 500 to 3499 ms, the others 20 to 319 ms.
  if (now < nextAt_) return std::nullopt;
  // Bursts of quick input and pauses in which the story goes on alone.
  nextAt_ = now + (Pick(4) == 0 ? 500 + uint64_t(Pick(3000)) : 20 + uint64_t(Pick(300)));
  InputEvent ev;
  ev.time = now;
  // Left fills four of the six places, so it comes up about two times in three.
  static const MouseButton kButtons[] = {MouseButton::Left, MouseButton::Left, MouseButton::Left,
                                         MouseButton::Left, MouseButton::Right, MouseButton::Middle};
  static const char* const kKeys[] = {"Enter", "Space", "Backspace", "Esc",  "Tab", "Ctrl",
                                      "Up",    "Down",  "Left",      "Right", "z",   "s",
                                      "l",     "q",     "w",         "v",     "x",   "F11",
                                      "Alt+Enter", "a", "1", "F1"};
  static const PadButton kPad[] = {PadButton::A,     PadButton::B,    PadButton::Start,
                                   PadButton::Back,  PadButton::Up,   PadButton::Down,
                                   PadButton::Left,  PadButton::Right, PadButton::LeftShoulder,
                                   PadButton::RightShoulder};
  static const char* const kTexts[] = {"あ", "名前", "abc", "一二三四五", "x"};
  // One roll picks the kind of event by rising thresholds: 35 to 44 is a move, 45 to 61 a key.
  // With a dialog open, below 60 clicks, 60 to 69 types text and 70 up taps a key.
  const int roll = Pick(100);
  if (dialog || roll < 35) {
    // A click: anywhere in the window while a dialog is open, else mostly
    // in the picture, where the story's answers and buttons are.
    ev.action = dialog ? InputAction::WClick : InputAction::Click;
    ev.x = Pick(Platform::kPictureWidth);
    ev.y = Pick(dialog ? Platform::kPictureHeight + Platform::kMenuStripHeight : Platform::kPictureHeight);
    ev.button = kButtons[Pick(6)];
    // The click's draws are already made here, so its position and button stay in the event under
    // the new action.
    if (dialog && roll >= 70) {
      ev.action = InputAction::KeyTap;
      ParseKeyName(kKeys[Pick(int(std::size(kKeys)))], ev.key, ev.ch, &ev.mods);
    } else if (dialog && roll >= 60) {
      ev.action = InputAction::Text;
      ev.text = kTexts[Pick(int(std::size(kTexts)))];
    }
  } else if (roll < 45) {
    ev.action = InputAction::Move;
    ev.x = Pick(Platform::kPictureWidth);
    ev.y = Pick(Platform::kPictureHeight);
  } else if (roll < 62) {
    ev.action = InputAction::KeyTap;
    ParseKeyName(kKeys[Pick(int(std::size(kKeys)))], ev.key, ev.ch, &ev.mods);
  } else if (roll < 72) {
    // The menu strip: its buttons and the auto-play slider.
    ev.action = InputAction::WClick;
    ev.x = Pick(400);
    ev.y = Pick(Platform::kMenuStripHeight);
  } else if (roll < 78) {
    ev.action = InputAction::Wheel;
    // Gives -3 to 3; zero is possible.
    ev.x = Pick(7) - 3;
  } else if (roll < 90) {
    ev.action = InputAction::Pad;
    ev.pad = kPad[Pick(int(std::size(kPad)))];
  } else if (roll < 95) {
    ev.action = InputAction::Stick;
    // Each axis is centred at least one time in three, otherwise -100 to 100 percent, so straight
    // leans turn up as well as diagonal ones.
    ev.x = Pick(3) == 0 ? 0 : Pick(201) - 100;
    ev.y = Pick(3) == 0 ? 0 : Pick(201) - 100;
  } else if (roll < 97) {
    ev.action = InputAction::Close;
  } else {
    ev.action = InputAction::Text;
    ev.text = kTexts[Pick(int(std::size(kTexts)))];
  }
  return ev;
}

ProcessMemory MeasureProcessMemory() {
  ProcessMemory m;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long long size = 0, resident = 0;
    // The first two fields of statm count pages: 300 resident pages of 4096 bytes make 1200 KiB.
    // If either fails to parse, the resident size stays 0.
    if (std::fscanf(f, "%llu %llu", &size, &resident) == 2)
      m.residentKb = resident * uint64_t(sysconf(_SC_PAGESIZE)) / 1024;
    std::fclose(f);
  }
  // The weak symbol is null unless a sanitizer runtime supplies it, so its address must be tested
  // before the call.
  if (__sanitizer_get_current_allocated_bytes) {
    m.heapKb = __sanitizer_get_current_allocated_bytes() / 1024;
  } else {
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
#else
    const struct mallinfo info = mallinfo();  // musl's (the browser's) has no mallinfo2
#endif
    // Blocks in use inside the arenas plus those mapped on their own, which the first figure
    // leaves out.
    m.heapKb = (info.uordblks + info.hblkhd) / 1024;
  }
  return m;
}

}  // namespace vellum
