#include "platform/window/window.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "platform/window/error_box.h"

// The signals that end a program (Windows has no SIGHUP).
#ifdef SIGHUP
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int endingSignals[] = {SIGINT, SIGTERM};
#endif

namespace {

struct WindowState {
    SDL_Window* window;
    std::vector<int> presses;          // during the last poll, in order
    std::vector<std::string> dropped;  // drops completed during the last poll, in order
    std::vector<std::string> dropping; // the paths of a drop still coming
    bool inDrop;                       // between a drop's begin and its completion
    bool hidden;                       // hidden or minimised, as of the last poll
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
} windowState;

// The key code of window.h for a key; 0 for the keys the program does not use. The arrows,
// Space, Escape and the media keys by their place, the characters by what the layout makes of
// them (+ is shifted = on some keyboards, a key of its own on others).
int keyOf(const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return keyPlus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return keyMinus;
    case SDLK_m:
        return keyM;
    default:
        break;
    }
    switch (key.scancode) {
    case SDL_SCANCODE_AUDIOPLAY:
        return keySpace;
    case SDL_SCANCODE_AUDIONEXT:
        return keyRight;
    case SDL_SCANCODE_AUDIOPREV:
        return keyLeft;
    case SDL_SCANCODE_AUDIOSTOP:
        return keyEscape;
    case SDL_SCANCODE_AUDIOMUTE:
    case SDL_SCANCODE_MUTE: // what X11's and Linux's mute key arrive as
        return keyM;
    case SDL_SCANCODE_VOLUMEUP:
        return keyPlus;
    case SDL_SCANCODE_VOLUMEDOWN:
        return keyMinus;
    case SDL_SCANCODE_LEFT:
        return keyLeft;
    case SDL_SCANCODE_UP:
        return keyUp;
    case SDL_SCANCODE_RIGHT:
        return keyRight;
    case SDL_SCANCODE_DOWN:
        return keyDown;
    case SDL_SCANCODE_ESCAPE:
        return keyEscape;
    case SDL_SCANCODE_SPACE:
        return keySpace;
    case SDL_SCANCODE_PERIOD:
        return keyPeriod;
    case SDL_SCANCODE_COMMA:
        return keyComma;
    case SDL_SCANCODE_LEFTBRACKET:
        return keyLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
        return keyRightBracket;
    default:
        return 0;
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

void windowSetSize(int width, int height) {
    int w = 0, h = 0;
    SDL_GetWindowSize(windowState.window, &w, &h);
    if (w != width || h != height) SDL_SetWindowSize(windowState.window, width, height);
}

int windowRefreshRate() {
    SDL_DisplayMode mode{};
    if (!windowState.window) return 0;
    int display = SDL_GetWindowDisplayIndex(windowState.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void windowHideCursor() {
    SDL_ShowCursor(SDL_DISABLE);
}

namespace {

// A drop's events: its begin, its files (a folder is a file too), its completion. A file
// without a begin (as from older drivers) is a drop of its own.
void takeDropEvent(const SDL_Event& event) {
    WindowState& w = windowState;
    if (event.type == SDL_DROPBEGIN) {
        w.inDrop = true;
        w.dropping.clear();
    } else if (event.type == SDL_DROPFILE && event.drop.file) {
        w.dropping.push_back(event.drop.file);
        SDL_free(event.drop.file);
    }
    if (event.type == SDL_DROPCOMPLETE || (event.type == SDL_DROPFILE && !w.inDrop)) {
        w.inDrop = false;
        for (std::string& path : w.dropping)
            w.dropped.push_back(std::move(path));
        w.dropping.clear();
    }
}

} // namespace

void windowPollEvents() {
    windowState.presses.clear();
    windowState.dropped.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) windowState.presses.push_back(keyEscape);
        if (event.type == SDL_DROPBEGIN || event.type == SDL_DROPFILE ||
            event.type == SDL_DROPCOMPLETE)
            takeDropEvent(event);
        if (event.type == SDL_WINDOWEVENT) {
            const Uint8 what = event.window.event;
            if (what == SDL_WINDOWEVENT_HIDDEN || what == SDL_WINDOWEVENT_MINIMIZED)
                windowState.hidden = true;
            if (what == SDL_WINDOWEVENT_SHOWN || what == SDL_WINDOWEVENT_RESTORED ||
                what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_MAXIMIZED)
                windowState.hidden = false;
        }
        if (event.type != SDL_KEYDOWN || event.key.repeat) continue;
        if (int key = keyOf(event.key.keysym)) windowState.presses.push_back(key);
    }
}

const std::vector<int>& windowKeyPresses() {
    return windowState.presses;
}

const std::vector<std::string>& windowDroppedPaths() {
    return windowState.dropped;
}

bool windowHidden() {
    return windowState.hidden;
}

void windowWaitEvents(uint32_t milliseconds) {
    SDL_WaitEventTimeout(nullptr, int(milliseconds));
}

uint64_t windowTimeMs() {
    auto elapsed = std::chrono::steady_clock::now() - windowState.start;
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void windowSleep(uint32_t milliseconds) {
    SDL_Delay(milliseconds);
}

void windowErrorBox(const char* text, const char* caption, const char* program) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "%s: %s\n", program, line.c_str());
    std::fflush(stderr);
    // SDL turns these signals into a quit request, which the box's own event loop never reads:
    // with their default actions back, they end the program as they end any other.
    for (int signal : endingSignals)
        std::signal(signal, SIG_DFL);
    showErrorBox(text, caption, windowState.window);
}

void windowExitProcess(int code) {
    std::_Exit(code);
}
