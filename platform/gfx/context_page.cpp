// The browser has no headless context: a page draws on its canvas, the window's.
#include "platform/gfx/device.h"

bool gfxCreateHeadless(const GfxConfig&, std::string& error) {
    error = "a page has no headless device; it draws on its canvas";
    return false;
}

void gfxDestroyHeadlessContext() {}
