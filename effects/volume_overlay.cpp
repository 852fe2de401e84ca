// The volume after a change of it: a line in the display font over the picture's top right, on a
// dark band, for a second and a half, fading out over the last half second.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/clip_space.h"
#include "effects/colour.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"

namespace {

constexpr float shownSeconds = 1.5f;
constexpr float fadeSeconds = 0.5f;
constexpr float advance = 0.05f, glyphWidth = 0.045f; // clip x
constexpr float top = 0.8f, bottom = 0.72f;           // clip y
constexpr float right = 0.96f;

} // namespace

int formatVolumeLine(const DemoState::Music& music, char (&line)[volumeLineCapacity]) {
    int n = 0;
    if (music.muted)
        n = std::snprintf(line, volumeLineCapacity, "muted");
    else if (music.volumeDrop < 0.5f)
        n = std::snprintf(line, volumeLineCapacity, "volume 0 db");
    else
        n = std::snprintf(line, volumeLineCapacity, "volume -%ld db",
                          std::lround(music.volumeDrop));
    return n < 0 ? 0 : n;
}

float volumeOverlayOpacity(float sceneTime, const DemoState::Music& music) {
    if (!music.volumeChanged) return 0.0f;
    const float age = sceneTime - music.volumeShownAt;
    if (age < 0.0f || age >= shownSeconds) return 0.0f;
    return std::fmin(1.0f, (shownSeconds - age) / fadeSeconds);
}

void drawVolumeOverlay() {
    const float opacity = volumeOverlayOpacity(state.clock.sceneTime, state.music);
    if (opacity <= 0.0f) return;
    char line[volumeLineCapacity];
    const int n = formatVolumeLine(state.music, line);
    const float left = right - float(n) * advance;
    beginClipSpace();
    drawColorRect(left - 0.02f, top + 0.02f, right + 0.01f, bottom - 0.02f,
                  argb(colourChannel(0.6f * opacity), 0, 0, 0));
    // Added to the picture, so that it fades out to nothing with its brightness.
    const uint32_t grey = colourChannel(opacity);
    const FontTexture& font = state.gfx.displayFont;
    gfxSetCullMode(GfxCull::None);
    gfxSetAlphaBlend(true);
    gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::One);
    gfxSetTexture(font.texture);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
    for (int i = 0; i < n; ++i) {
        const float x = left + float(i) * advance;
        GlyphVertex quad[4];
        if (!buildGlyphVertices({x, bottom, 0.0f}, {x, top, 0.0f}, {x + glyphWidth, top, 0.0f},
                                {x + glyphWidth, bottom, 0.0f}, uint8_t(line[i]), font.insetU,
                                font.insetV, quad, argb(255, grey, grey, grey)))
            continue;
        gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(GlyphVertex));
    }
    gfxSetTexture(nullptr);
    gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha);
    gfxSetAlphaBlend(false);
    gfxSetCullMode(GfxCull::CounterClockwise);
    endClipSpace();
}
