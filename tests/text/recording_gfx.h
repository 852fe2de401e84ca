// A stand-in for the graphics layer that records the calls the text passes make, in order.
#pragma once

#include <vector>

#include "text/text.h"

struct GfxCall {
    enum Kind { CullMode, AlphaBlend, BlendFactors, Texture, VertexFormat, DrawUP } kind;
    int a = 0, b = 0;                  // the call's enum or flag arguments
    GfxTexture* texture = nullptr;     // Texture
    int stride = 0;                    // DrawUP
    std::vector<GlyphVertex> vertices; // DrawUP: primitives + 2 vertices of a fan
};

extern std::vector<GfxCall> gfxCalls;
