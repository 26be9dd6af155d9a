// Shared between the window layer and the GL device: the SDL window behind a
// window handle. Only for files of the platform layer.
#pragma once

#include "platform/window_messages.h"

struct SDL_Window;

SDL_Window* SdlWindowOf(WindowHandle window);
