// Message boxes over SDL (see message_box.h).
#include "platform/message_box.h"

#include <SDL.h>  // SDL_ShowSimpleMessageBox

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A box needs a real display: without one (or under the offscreen and dummy
// drivers of headless runs) SDL would fail or, worse, wait for nobody.
bool CanShowBox() {
  if (std::getenv("KETRA3D_NO_MESSAGE_BOX") != nullptr) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return false;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace

void ShowMessageBox(const char* text, const char* title, MessageBoxKind kind) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  if (!CanShowBox()) return;
  Uint32 flags = kind == MessageBoxKind::kError     ? SDL_MESSAGEBOX_ERROR
                 : kind == MessageBoxKind::kWarning ? SDL_MESSAGEBOX_WARNING
                                                    : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
}
