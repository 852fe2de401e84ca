// The error box where SDL's own ends with the program: the browser's alert in a page, the
// system's message box on Windows.
#include "platform/window/error_box.h"

void showErrorBox(const char* text, const char* caption, SDL_Window* parent) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
}
