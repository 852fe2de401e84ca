#include "platform/window/window.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    case keySpace: return SDL_SCANCODE_SPACE;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

// SDL's drivers that open no window anyone can see.
bool showsNothing(const char* driver) {
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

} // namespace

SDL_Window* windowCreate(const WindowRequest& request, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (showsNothing(SDL_GetCurrentVideoDriver())) {
        error = std::string("no display (only SDL's ") + SDL_GetCurrentVideoDriver() +
                " video driver, which shows nothing)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    int displays = SDL_GetNumVideoDisplays();
    int display = request.displayIndex < 0 ? 0 : request.displayIndex;
    if (display >= displays) {
        error = "no display " + std::to_string(display) + " (this machine has " +
                std::to_string(displays) + ", counted from 0)";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth and stencil of the window's own framebuffer let a picture be drawn straight into it.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    int x = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    int y = x, width = request.width, height = request.height;
    if (request.fullScreen) {
        // The desktop's own mode: the picture is scaled onto it with its aspect kept, which also
        // works where the display cannot switch to 1024 x 768. The window starts at the
        // monitor's size and place: without a window manager nobody resizes it.
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            x = bounds.x;
            y = bounds.y;
            width = bounds.w;
            height = bounds.h;
        }
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    windowState.window = SDL_CreateWindow(request.title, x, y, width, height, flags);
    if (!windowState.window) { // none with those: SDL's defaults, and the picture copied over
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        windowState.window = SDL_CreateWindow(request.title, x, y, width, height, flags);
    }
    if (!windowState.window) error = std::string("cannot open a window: ") + SDL_GetError();
    return windowState.window;
}

int windowRefreshRate() {
    SDL_DisplayMode mode{};
    if (!windowState.window) return 0;
    int display = SDL_GetWindowDisplayIndex(windowState.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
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
    // SDL turns these signals into a quit request, which the box's own event loop never reads:
    // with their default actions back, they end the program as they end any other.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, windowState.window);
}

void windowExitProcess(int code) { std::_Exit(code); }
