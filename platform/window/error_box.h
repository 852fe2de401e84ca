// The window layer's message box, one backend a platform (inside the layer only): shows the box
// and returns when it is closed.
#pragma once

#include <SDL.h>

void showErrorBox(const char* text, const char* caption, SDL_Window* parent);
