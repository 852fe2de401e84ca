// The portable music player: ten objects in the order the intro's model file carries them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gen-model/mesh.h"

// The objects, in file order: the click wheel, the four buttons (next, play/pause, menu,
// previous), the display, the case, and the three detail parts on the top and bottom edges.
std::vector<MeshObject> buildPlayer();
// The whole model file (3DS chunks) as gen-model writes it.
std::vector<uint8_t> playerFile();
