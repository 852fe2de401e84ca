// The error box in a page: SDL shows it as the browser's alert.
#include "platform/window/error_box.h"

void showErrorBox(const char* text, const char* caption, SDL_Window* parent) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
}
