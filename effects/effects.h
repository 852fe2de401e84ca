// Background and overlay passes: ray fan, star tunnel, background gradient and logo, note bars,
// fade and highlight quads, sparkles. Each pass leaves the device in the standing state.
#pragma once

#include <cstdint>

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
