// The page's side of the player: what the engine asks of the browser
// (storing a written file before the game goes on) and what the page hands
// to the engine (text from the device's keyboard, keys of the edit box).
#include <SDL.h>
#include <emscripten.h>

#include <cstring>
#include <string_view>

// The page copies the save folder into the browser's store (IndexedDB) and
// resolves once it is there; the game waits for it, so a tab closed right
// after a save loses nothing.
EM_ASYNC_JS(void, vellum_web_store_sync, (const char* path), {
  if (Module.vellumStoreWritten) await Module.vellumStoreWritten(UTF8ToString(path));
});

extern "C" void vellum_web_file_written(const char* path) { vellum_web_store_sync(path); }

extern "C" {

// Text typed on the device's keyboard (an input method's result included)
// reaches the focused edit box as SDL text events, split where SDL's event
// holds no more and never inside a character.
EMSCRIPTEN_KEEPALIVE void vellum_web_text(const char* utf8) {
  std::string_view text(utf8);
  while (!text.empty()) {
    size_t n = std::min(text.size(), sizeof(SDL_TextInputEvent::text) - 1);
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    if (n == 0) break;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    std::memcpy(e.text.text, text.data(), n);
    e.text.text[n] = '\0';
    SDL_PushEvent(&e);
    text.remove_prefix(n);
  }
}

// A key of the page's text field that edits rather than types
// (Backspace, Enter, Escape, the arrows): pressed and released.
EMSCRIPTEN_KEEPALIVE void vellum_web_key(int keycode) {
  const auto key = static_cast<SDL_Keycode>(keycode);
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.timestamp = SDL_GetTicks();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
  }
}

}  // extern "C"
