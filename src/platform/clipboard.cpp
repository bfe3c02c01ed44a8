/*
 * Sets and reads the system clipboard through SDL, both directions giving up at once while the
 * video subsystem is not up.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include "runtime/net_log.h"

namespace tolmar {

bool set_clipboard_text(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  net_log(std::string("clipboard: ") + SDL_GetError());
  return false;
}

std::optional<std::string> clipboard_text() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return std::nullopt;
  // SDL hands over an allocated buffer, so the text is copied before SDL_free releases it.
  std::string copy(text);
  SDL_free(text);
  return copy;
}

}  // namespace tolmar
