// vantrel-bench: each figure is printed as one "name: value" line.
#pragma once

#include <cstdint>

void benchReport(const char* name, double value);
// Milliseconds from a steady clock.
double benchNowMs();

// Pieces of the benchmark contributed by the subsystems (each prints its own figures).
void benchMetaballs(); // polygonise_ms, polygonise_plain_ms, mc_phase0_vertices,
                       // mc_phase0_triangles
void benchModel();     // mesh_build_ms
// render_fps, video_fps, video_to_render: `frames` frames at 60 per second from startMs.
void benchVideo(int frames, uint64_t startMs);
