// The headless context on Windows, which has no EGL: the OpenGL 3.3 core context of a window that
// is never shown. The device draws into its own framebuffers, so the window's size is immaterial.
#include <SDL.h>

#include "platform/gfx/device.h"

bool gfxCreateHeadless(const GfxConfig& config, std::string& error) {
    GfxDevice& d = gfxDevice;
    if (d.created) gfxDestroy();
    d.config = config;
    d.windowCanBeTarget = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for a hidden window: ") + SDL_GetError();
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window =
        SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    d.hiddenWindow = window;
    d.hiddenContext = context;
    if (!gfxInitDevice(error)) {
        gfxDestroy();
        return false;
    }
    return true;
}

void gfxDestroyHeadlessContext() {
    GfxDevice& d = gfxDevice;
    if (!d.hiddenWindow) return;
    SDL_GL_MakeCurrent(d.hiddenWindow, nullptr);
    if (d.hiddenContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(d.hiddenContext));
    SDL_DestroyWindow(d.hiddenWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    d.hiddenWindow = nullptr;
    d.hiddenContext = nullptr;
}
