// Every asset the program shows or plays, compiled into its read-only data at build time.
// The program reads no file at run time.
#pragma once

#include <cstdint>

struct EmbeddedAsset {
    const uint8_t* bytes;
    uint32_t size; // bytes; 0 when the build had no generator for it
};

extern const EmbeddedAsset assetPlayerModel;  // 3DS
extern const EmbeddedAsset assetScrollerFont; // PNG 320 x 280 RGBA
extern const EmbeddedAsset assetDisplayFont;  // PNG 95 x 69 palette
extern const EmbeddedAsset assetLogo;         // PNG 468 x 484 RGBA
extern const EmbeddedAsset assetPreviousIcon; // PNG 58 x 58 grey, stored upside down
extern const EmbeddedAsset assetMenuIcon;
extern const EmbeddedAsset assetPlayPauseIcon;
extern const EmbeddedAsset assetNextIcon;
extern const EmbeddedAsset assetSongs[10]; // rows 0..9 (row 6 is the four-channel module)

extern const char* const assetTitles[10]; // one per row, NUL-terminated
extern const char assetScrollText[];      // NUL-terminated

extern const char assetMetaballVertexShader[]; // GLSL bodies, NUL-terminated
extern const char assetMetaballPixelShader[];
extern const char assetModelVertexShader[];
extern const char assetModelPixelShader[];
