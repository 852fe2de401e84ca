// Writes meshes as a 3DS file the way a modelling package exports them: main chunk, editor chunk
// with version, materials and master scale, then one named object with a triangle mesh each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gen-model/mesh.h"

struct Material {
    std::string name;
    uint32_t ambient, diffuse, specular; // 0xRRGGBB
    uint16_t shininess;                  // percent
};

// Positions go out in the file's axes (x, z up, y), which is a mirror image of the meshes'
// axes, so each face's second and third corners change places to stay counter-clockwise seen
// from outside. Objects name their material, which must be in `materials`.
std::vector<uint8_t> write3ds(const std::vector<Material>& materials,
                              const std::vector<MeshObject>& objects);
