// The headless context on Linux: EGL's surfaceless platform, desktop OpenGL 3.3 core.
#include <epoxy/egl.h>

#include "platform/gfx/device.h"

// Builds a current OpenGL 3.3 core context with no window or surface behind it, then has
// gfxInitDevice make the GL objects in it. Any device already created is destroyed first, and a
// failure returns false with the reason in `error`. The display and context stay in local
// variables until the context is current; from then on the shared gfxDevice record holds them, and
// gfxDestroyHeadlessContext releases them from there.
bool gfxCreateHeadless(const GfxConfig& config, std::string& error) {
    GfxDevice& d = gfxDevice;
    if (d.created) gfxDestroy();
    d.config = config;
    d.windowCanBeTarget = false;
    // EGL_NO_DISPLAY asks for the client extensions, which can be queried before a display is
    // open.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return false;
    }
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error =
            "EGL cannot open the surfaceless display (error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    // The bound API decides what eglCreateContext makes, and EGL starts out with OpenGL ES, so
    // this must come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL does not offer desktop OpenGL";
        return false;
    }
    EGLConfig eglConfig = EGL_NO_CONFIG_KHR;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // Finding no match still counts as success in EGL, hence the separate test of the count.
        if (!eglChooseConfig(display, attributes, &eglConfig, 1, &count) || count == 0) {
            error = "EGL has no configuration for desktop OpenGL";
            return false;
        }
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, eglConfig, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        // The error is read before eglTerminate, since each EGL call replaces the last error.
        error = "EGL cannot create an OpenGL 3.3 core context (error " +
                std::to_string(eglGetError()) + ")";
        eglTerminate(display);
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = "EGL cannot make the context current without a surface (error " +
                std::to_string(eglGetError()) + ")";
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    d.eglDisplay = display;
    d.eglContext = context;
    if (!gfxInitDevice(error)) {
        gfxDestroy();
        return false;
    }
    return true;
}

void gfxDestroyHeadlessContext() {
    GfxDevice& d = gfxDevice;
    // Without an EGL display there is nothing to release.
    if (!d.eglDisplay) return;
    // A context that is still current would only be marked for deletion, so it is released first.
    eglMakeCurrent(d.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (d.eglContext) eglDestroyContext(d.eglDisplay, d.eglContext);
    eglTerminate(d.eglDisplay);
}
