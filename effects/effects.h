// Background and overlay passes: ray fan, star tunnel, background gradient and logo, note bars,
// fade and highlight quads, sparkles, the song list. Each pass leaves the device in the standing
// state.
#pragma once

#include <cstdint>

#include "platform/gfx/math.h"
#include "scene/state.h"
#include "text/text.h"

// Ray fan (stage A, slot A1).
void initRayFan();
// The two wedge colours for scene time t (seconds): odd wedges first.
void rayFanColors(float t, uint32_t& odd, uint32_t& even);
void setRayFanColors(uint32_t odd, uint32_t even);
void drawRayFan();

// Star tunnel (stage B, slot B2).
void initStarMesh();
void setStarColors(uint32_t centre, uint32_t inner, uint32_t tip);
void drawStarTunnel();

// Background gradient (B1) and logo (B7), in clip space.
void drawBackgroundGradient();
void drawLogo();

// Note bars (B6).
void updateNoteSquares();
void drawNoteBars();

// Fade (B8) and the highlight rectangle of the song list.
void drawFade(float level);
void drawColorRect(float x0, float y0, float x1, float y1, uint32_t colour);

// Sparkles (B4), in the model's space.
void drawSparkles();

// Song list (B5): the playlist with its highlight bar.
void drawSongList();

// The volume overlay, after the logo (B7): shown for a moment after each change of the volume;
// draws nothing while the volume has not changed, so that the picture is the show's.
void drawVolumeOverlay();

// ---- the geometry and colours behind the passes -------------------------------------------

// The vertex arrays behind the passes are state.effects (scene/state.h).

// Where star i (0..255) flies at scene time t with the latest accent at accentTime.
struct StarPlacement {
    float z;    // depth of the star on the tunnel, 6 (far) down to 0
    float size; // scale of the star mesh
    float spin; // w: the star's own spin parameter, 0 for stars of size 1 or more
    Mat4 world; // scaling, own rotation, ring position, tunnel turn and bend
};
StarPlacement starPlacement(int index, float t, float accentTime);

struct StarColors {
    uint32_t centre, inner, tip; // 0xAARRGGBB
};
StarColors starColors(int index, float t);

// Fan order bottom-left, top-left, top-right, bottom-right, in clip coordinates.
void backgroundGradientQuad(float t, ColorVertex quad[4]);
// The logo's texture coordinates run from (0, 0) at the image's top-left to (1, 1).
void logoQuad(float t, GlyphVertex quad[4]);

// Black with the level's opacity: alpha = trunc(255 x level), clamped to 0..255.
uint32_t fadeColor(float level);

// The volume overlay's line: "volume -N db" (N the whole dB below full), "volume 0 db" or
// "muted"; returns its length.
constexpr int volumeLineCapacity = 24;
int formatVolumeLine(const DemoState::Music& music, char (&line)[volumeLineCapacity]);
// The overlay's opacity at sceneTime: 1 after a change, falling to 0 over the last half of its
// second and a half; 0 before any change.
float volumeOverlayOpacity(float sceneTime, const DemoState::Music& music);

// Rebuilds sparklePoints for scene time t.
void fillSparklePoints(float t);
