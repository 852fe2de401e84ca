#include "platform/window/window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

namespace {

struct WindowState {
    SDL_Window* window;
    bool closeRequested; // a close request since the last poll
    // Keys that went down during the last poll: a press that is already released again when
    // the poll runs still counts as down for that poll, so that no short press is lost.
    bool wentDown[SDL_NUM_SCANCODES];
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
} windowState;

SDL_Scancode scancodeOf(int key) {
    switch (key) {
    case keyLeft: return SDL_SCANCODE_LEFT;
    case keyUp: return SDL_SCANCODE_UP;
    case keyRight: return SDL_SCANCODE_RIGHT;
    case keyDown: return SDL_SCANCODE_DOWN;
    case keyEscape: return SDL_SCANCODE_ESCAPE;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

} // namespace

SDL_Window* windowCreate(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The desktop's own mode: the picture is scaled onto it with its aspect kept, which also
    // works where the display cannot switch to 1024 x 768.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                   SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN;
    windowState.window = SDL_CreateWindow("", 0, 0, width, height, flags);
    if (!windowState.window)
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
    return windowState.window;
}

void windowHideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void windowPollEvents() {
    windowState.closeRequested = false;
    for (bool& down : windowState.wentDown) down = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) windowState.closeRequested = true;
        if (event.type == SDL_KEYDOWN && !event.key.repeat &&
            event.key.keysym.scancode < SDL_NUM_SCANCODES)
            windowState.wentDown[event.key.keysym.scancode] = true;
    }
}

bool windowKeyDown(int key) {
    if (key == keyEscape && windowState.closeRequested) return true;
    SDL_Scancode code = scancodeOf(key);
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    if (windowState.wentDown[code]) return true;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return keys && code < count && keys[code];
}

uint64_t windowTimeMs() {
    auto elapsed = std::chrono::steady_clock::now() - windowState.start;
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void windowSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

void windowErrorBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, windowState.window);
}

void windowExitProcess(int code) { std::_Exit(code); }
