// Start-up: window, device and every resource, created once and kept until the process ends.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/clock.h"
#include "assets/assets.h"
#include "effects/effects.h"
#include "metaballs/metaballs.h"
#include "model/model.h"
#include "music/music.h"
#include "music/playlist.h"
#include "platform/files/whole_file.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "platform/png/png.h"
#include "platform/window/window.h"
#include "platform/worker/worker.h"
#include "scene/state.h"

namespace {

// A driver's log on one line, so that a fault is one line of standard error.
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            // A run of line breaks becomes one space and none is put at the start: "a\r\nb\n" ends
            // up as "a b" once the trailing space is dropped.
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

constexpr float fieldOfView = 1.3089969f; // 75 degrees
constexpr int displaySize = 512;
constexpr int glowSize = 64;
constexpr const char* errorCaption = "Vantrel Error";

// Compiled and linked now, every variant, so that a pair the driver refuses ends the start-up
// instead of leaving its pass out of every frame.
bool createShaderPair(const char* vertexSource, const char* pixelSource, ShaderPair& pair,
                      const char* name) {
    std::string error;
    pair.vertex = gfxCreateVertexProgram(vertexSource, error);
    if (!pair.vertex) {
        std::fprintf(stderr, "vantrel: the %s vertex program does not compile:\n%s\n", name,
                     error.c_str());
        return false;
    }
    pair.pixel = gfxCreatePixelProgram(pixelSource, error);
    if (!pair.pixel) {
        std::fprintf(stderr, "vantrel: the %s pixel program does not compile:\n%s\n", name,
                     error.c_str());
        return false;
    }
    // Two programs that compile alone can still disagree about what one passes to the other, which
    // only linking shows.
    if (!gfxLinkPrograms(pair.vertex, pair.pixel, error)) {
        std::fprintf(stderr, "vantrel: the %s programs cannot be made: %s\n", name,
                     oneLine(error).c_str());
        return false;
    }
    return true;
}

// Reports a resource that cannot be made, in one line naming it.
bool made(const void* resource, const char* name, const std::string& error) {
    if (!resource)
        std::fprintf(stderr, "vantrel: the %s cannot be made: %s\n", name, oneLine(error).c_str());
    return resource != nullptr;
}

// The seven images, decoded beside the main thread (where there are threads) while it opens the
// device, shows the black frame and compiles the programs; their textures are made in their order
// once that is done.
struct ImageDecode {
    const EmbeddedAsset* asset;
    const char* name;
    GfxTexture** texture; // where in state.gfx it goes
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    std::string error;
    bool decoded = false;
};

struct ImageDecoding {
    ImageDecode images[7] = {
        {&assetScrollerFont, "scroller font", &state.gfx.scrollerFont.texture},
        {&assetDisplayFont, "display font", &state.gfx.displayFont.texture},
        {&assetLogo, "logo", &state.gfx.logoTexture},
        {&assetPreviousIcon, "previous icon", &state.gfx.previousIcon},
        {&assetMenuIcon, "menu icon", &state.gfx.menuIcon},
        {&assetNextIcon, "next icon", &state.gfx.nextIcon},
        {&assetPlayPauseIcon, "play/pause icon", &state.gfx.playPauseIcon},
    };
    // Declared after the images because members are destroyed in reverse order: the worker is
    // joined before the records it writes to go away.
    Worker worker; // joined when the decoding ends, at the latest on the way out
};

void startDecoding(ImageDecoding& decoding) {
    // The thread works on the caller's object through a reference, so that object must stay where
    // it is until the join. Results and error texts are only stored here; reporting and texture
    // making wait for createImages.
    workerStart(decoding.worker, [&decoding] {
        for (ImageDecode& image : decoding.images)
            image.decoded = pngDecodeRgba(image.asset->bytes, image.asset->size, image.rgba,
                                          image.width, image.height, image.error);
    });
}

bool createImages(ImageDecoding& decoding) {
    // Until this join the records belong to the worker, and after it to the main thread alone,
    // which is why they need no lock.
    workerJoin(decoding.worker);
    for (ImageDecode& image : decoding.images) {
        // The first failure in array order ends the start-up, even if a later image failed as
        // well.
        if (!image.decoded) {
            std::fprintf(stderr, "vantrel: the %s image: %s\n", image.name, image.error.c_str());
            return false;
        }
        std::string error;
        *image.texture =
            gfxCreateTextureFromRgba(image.rgba.data(), image.width, image.height, &error);
        if (!made(*image.texture, (std::string(image.name) + " texture").c_str(), error))
            return false;
    }
    return true;
}

void storeInsets(FontTexture& font) {
    // The insets are the size of one texel in texture coordinates: a texture 256 texels wide gives
    // 1/256 = 0.00390625. The size is read from the texture, so createImages must have made it
    // first.
    GfxSurfaceDesc desc = gfxSurfaceDesc(gfxTextureSurface(font.texture));
    font.insetU = 1.0f / float(desc.width);
    font.insetV = 1.0f / float(desc.height);
}

void fillGlowTexture() {
    GfxLockedRect rect = gfxLockTexture(state.gfx.glowTexture);
    for (int y = 0; y < glowSize; ++y) {
        // Rows lie pitch bytes apart, which can be more than the 64 * 4 = 256 bytes of their
        // texels, so each row is found by a byte offset.
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rect.texels) +
                                                    size_t(y) * size_t(rect.pitch));
        for (int x = 0; x < glowSize; ++x)
            row[x] = glowTexel(x, y);
    }
    gfxUnlockTexture(state.gfx.glowTexture);
}

// The model is kept for the whole run: the meshes' names point into it.
bool createModelMeshes(const EmbeddedAsset& file) {
    state.playerModel = readModel(file.bytes, file.size);
    const Model& model = *state.playerModel;
    // A failed read is told by the fault in the model, with the byte where it was met, and not by
    // a null pointer.
    if (model.fault != ModelFault::None) {
        std::fprintf(stderr, "vantrel: the player model cannot be read: %s at byte %zu\n",
                     modelFaultText(model.fault), model.faultOffset);
        return false;
    }
    buildModelMeshes(state.playerModel);
    // A file can be read without a fault and still hold no mesh; that ends the start-up as well.
    if (state.modelMeshes.empty()) {
        std::fprintf(stderr, "vantrel: the player model cannot be read: it holds no mesh\n");
        return false;
    }
    return true;
}

// Everything the frame loop draws with: matrices, programs, textures, effect arrays, the model
// and the metaball objects.
bool createResources(ImageDecoding& decoding, const EmbeddedAsset& model) {
    // The two projections differ only in aspect ratio, 4:3 and 1:1; both have their near plane at
    // 1 and their far plane at 1024.
    state.gfx.mainProjection = matPerspectiveFovLH(fieldOfView, 1.3333334f, 1.0f, 1024.0f);
    state.gfx.squareProjection = matPerspectiveFovLH(fieldOfView, 1.0f, 1.0f, 1024.0f);
    state.viewMatrix = matIdentity();
    state.worldMatrix = matIdentity();

    // The model pair is not tried once the metaball pair has failed, so one fault is reported.
    if (!createShaderPair(assetMetaballVertexShader, assetMetaballPixelShader,
                          state.gfx.metaballShaders, "metaball") ||
        !createShaderPair(assetModelVertexShader, assetModelPixelShader, state.gfx.modelShaders,
                          "model"))
        return false;

    gfxSetLighting(false);
    state.gfx.backBuffer = gfxBackBuffer();

    initRayFan();
    initStarMesh();

    std::string error;
    state.gfx.displayTexture = gfxCreateTexture(displaySize, displaySize, true, &error);
    if (!made(state.gfx.displayTexture, "display texture (the player's screen)", error))
        return false;
    state.gfx.displaySurface = gfxTextureSurface(state.gfx.displayTexture);
    state.gfx.glowTexture = gfxCreateTexture(glowSize, glowSize, false, &error);
    if (!made(state.gfx.glowTexture, "glow texture", error)) return false;
    fillGlowTexture();

    DemoState::Graphics& g = state.gfx;
    // Waits for the worker if it is still decoding. The insets below need the font textures made
    // here.
    if (!createImages(decoding)) return false;
    storeInsets(g.scrollerFont);
    storeInsets(g.displayFont);

    if (!createModelMeshes(model)) return false;
    initMetaballs();
    return true;
}

void showBlackFrame() {
    gfxClear(0x00000000, 1.0f, 0);
    gfxBeginScene();
    gfxEndScene();
    gfxPresent();
}

} // namespace

// White everywhere, with an alpha that falls evenly from 255 in the middle to 0 at distance 1. The
// factor is 1/32, so texel 0 lies at -1 and texel 32 at 0. For (48, 32), u is 0.5 and v is 0, so a
// is 0.5, alpha is 127 and the texel 0x7FFFFFFF.
uint32_t glowTexel(int x, int y) {
    float u = float(x) * 0.03125f - 1.0f;
    float v = float(y) * 0.03125f - 1.0f;
    float a = 1.0f - std::sqrt(u * u + v * v);
    // The corners lie beyond distance 1: (0, 0) gives about -0.414, which without this line would
    // be masked to an alpha of 151 instead of 0.
    if (a < 0.0f) a = 0.0f;
    uint32_t alpha = uint32_t(int(a * 255.0f)) & 0xFF;
    return alpha * 0x1000000u + 0xFFFFFF;
}

// Returns 0 when the device and the resources are ready, otherwise 1 after a message. blackFrameMs
// is set only once the black frame has been presented. The decoding is a local object, so an early
// return also waits for its worker.
int startDevice(const StartupMode& mode, uint64_t& blackFrameMs) {
    ImageDecoding decoding;
    startDecoding(decoding);
    std::string error;
    GfxConfig config;
    config.multiSamples = mode.samples;
    if (mode.headless) {
        if (!gfxCreateHeadless(config, error)) {
            std::fprintf(stderr, "vantrel: no OpenGL 3.3 device: %s\n", error.c_str());
            return 1;
        }
    } else {
        const WindowRequest request{.width = config.backBufferWidth,
                                    .height = config.backBufferHeight,
                                    .fullScreen = !mode.windowed,
                                    .displayIndex = mode.displayIndex,
                                    .title = mode.windowed ? "Vantrel" : ""};
        state.gfx.window = windowCreate(request, error);
        if (!state.gfx.window) {
            std::fprintf(stderr, "vantrel: %s\n", error.c_str());
            return 1;
        }
        if (!gfxCreateOnWindow(state.gfx.window, config, error)) {
            std::fprintf(stderr, "vantrel: no OpenGL 3.3 device: %s\n", error.c_str());
            return 1;
        }
        windowHideCursor();
    }
    // Fewer samples do not stop the show. mode.samples keeps the count asked for, so the callers
    // take the real one from gfxBackBufferSamples.
    if (gfxBackBufferSamples() < mode.samples)
        std::fprintf(stderr,
                     "vantrel: the graphics driver gives %d sample%s per pixel, not %d: edges are "
                     "rougher\n",
                     gfxBackBufferSamples(), gfxBackBufferSamples() == 1 ? "" : "s", mode.samples);

    // The black frame needs nothing but the device: it is shown first, and the pause that follows
    // is the time to make the resources and to have the driver compile what the frames will need.
    showBlackFrame();
    if (mode.afterBlackFrame) mode.afterBlackFrame();
    // Read after the callback, so the time that takes is not counted as part of the black pause,
    // while making the resources and rehearsing are.
    blackFrameMs = windowTimeMs();
    if (!createResources(decoding, mode.model ? *mode.model : assetPlayerModel)) return 1;
    rehearseFrames();
    return 0;
}

// Returns 0 with the first song started, -1 when there is no sound and 2 when no module plays. As
// a process exit code, -1 is seen as 255.
int startMusic(const StartupMode& mode) {
    if (modGetVersion() != 2) {
        windowErrorBox("Error loading BASS audio system", errorCaption, "vantrel");
        return -1;
    }
    // Callers that mix offline turn time into audio frames themselves, so their rate must equal
    // this one, as the web page's 44100 does.
    int opened = mode.offlineAudio ? modInitOffline(44100) : modInit(-1, 44100, 0);
    if (!opened) {
        std::string reason = printableName(modInitFailure()); // it may name SDL_AUDIODRIVER's value
        std::string text = "Error initializing sound device" +
                           (reason.empty() ? "" : ": " + reason) +
                           "\nSDL_AUDIODRIVER chooses the output (pipewire, pulseaudio, alsa, ...)";
        windowErrorBox(text.c_str(), errorCaption, "vantrel");
        return -1;
    }

    // Set before playFirstSong, so that it already holds for the first song.
    state.music.waitForLevel = mode.offlineAudio;
    if (!playFirstSong()) {
        std::fprintf(stderr, "vantrel: none of the modules plays\n");
        return 2;
    }

    // Started after the song, so the time spent loading it is not scene time. The frames must be
    // run with readings of this same timer, as the web page's shot does with its frame count.
    startSceneClock(mode.readTimer(), mode.startAt);
    state.input.fadeLevel = 1.0f;
    state.input.exiting = false;
    return 0;
}

int startUp(const StartupMode& mode) {
    uint64_t blackFrameMs = 0;
    if (int code = startDevice(mode, blackFrameMs); code != 0) return code;
    // The work done behind the black frame is taken off the pause: if the pause were 2000 ms and
    // the work took 1500, 500 would be slept. The comparison comes before the unsigned
    // subtraction, which would wrap round if the work took longer.
    uint64_t warmed = windowTimeMs() - blackFrameMs;
    if (mode.blackPause) windowSleep(warmed < blackPauseMs ? uint32_t(blackPauseMs - warmed) : 0);
    return startMusic(mode);
}

// The meshes go with the model because their names point into it, so no frame may be drawn
// afterwards. With the pointer set to null a second call deletes nothing.
void freePlayerModel() {
    delete state.playerModel;
    state.playerModel = nullptr;
    state.modelMeshes.clear();
}
