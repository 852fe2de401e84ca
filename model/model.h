// The player model: the 3DS reader, mesh preparation and the model pass.
#pragma once

#include <cstddef>
#include <cstdint>

struct Model;

// Reads a model file (bytes and length) into named objects.
Model* readModel(const uint8_t* bytes, size_t length);
// Prepares every object and fills state.modelMeshes, one entry per object in file order.
void buildModelMeshes(Model* model);
// Stage B, slot B3: sets viewMatrix and worldMatrix and draws every mesh.
void drawModel();
