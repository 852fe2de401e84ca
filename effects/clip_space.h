// Screen-space passes draw straight in clip coordinates (x and y from -1 to 1, y up).
#pragma once

// All three transforms to identity and the depth test off.
void beginClipSpace();
// Depth test back on and the projection back to mainProjection; view and world stay identity.
void endClipSpace();
