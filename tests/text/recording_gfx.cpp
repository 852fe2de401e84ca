/*
 * Each function appends one entry to the shared gfxCalls, so the order of entries is the order of
 * the calls. Nothing here empties the list; it grows until its user clears it.
 */
#include "tests/text/recording_gfx.h"

#include <cstring>

std::vector<GfxCall> gfxCalls;

void gfxSetCullMode(GfxCull mode) {
    gfxCalls.push_back({GfxCall::CullMode, int(mode)});
}
void gfxSetAlphaBlend(bool on) {
    gfxCalls.push_back({GfxCall::AlphaBlend, on});
}
void gfxSetBlendFactors(GfxBlend source, GfxBlend destination) {
    gfxCalls.push_back({GfxCall::BlendFactors, int(source), int(destination)});
}
void gfxSetTexture(GfxTexture* texture) {
    GfxCall call{GfxCall::Texture};
    call.texture = texture;
    gfxCalls.push_back(call);
}
void gfxSetVertexFormat(GfxVertexFormat format) {
    gfxCalls.push_back({GfxCall::VertexFormat, int(format)});
}
void gfxDrawUP(GfxPrimitive primitive, int primitiveCount, const void* vertices, int stride) {
    GfxCall call{GfxCall::DrawUP, int(primitive), primitiveCount};
    call.stride = stride;
    // Only fans of glyph vertices are expected here; a stride that is not 24 is recorded as is
    // and fails the tests' checks.
    if (primitive == GfxPrimitive::TriangleFan && stride == int(sizeof(GlyphVertex))) {
        // A fan of n triangles has n + 2 vertices, so a glyph's 2 triangles give 4. They are
        // copied because drawGlyph's array is gone once it returns.
        call.vertices.resize(size_t(primitiveCount) + 2);
        std::memcpy(call.vertices.data(), vertices, call.vertices.size() * sizeof(GlyphVertex));
    }
    gfxCalls.push_back(call);
}
