// vantrel-bench: each figure is printed as one "name: value" line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

void benchReport(const char* name, double value);
// A keyboard's presses for frames that press nothing.
const std::vector<int>& benchNoPresses();
// The middle value (the upper one of an even count); `values` is not empty.
double benchMedian(std::vector<double> values);
// Milliseconds from a steady clock.
double benchNowMs();
// Processor time of the whole process (the rasterizer's threads included), milliseconds: on a
// busy machine the work a frame costs, where wall time also counts the waits for a core.
double benchProcessCpuMs();
// The least a frame can cost: both targets cleared, one full-screen quad, the resolve.
void benchFloorFrame();
// Weighs two settings of the frame: `use`(0) and `use`(1) set them, `runFrames`(n) draws n
// frames. Rounds of frames in the two settings in turns, in pairs whose order alternates, so
// that a slow spell of the machine falls on both; prints NAME_ms and NAME_cpu_ms, the medians of
// the pairs' differences (setting 0 less setting 1) in wall time and in processor time of all
// threads.
void benchWeigh(const std::string& name, const std::function<void(int)>& use, int pairs,
                const std::function<void(int)>& runFrames);
// benchWeigh with the run's frames and pairs.
using BenchWeigh = std::function<void(const std::string&, const std::function<void(int)>&)>;

// Pieces of the benchmark contributed by the subsystems (each prints its own figures).
void benchMetaballs(); // polygonise_ms, polygonise_plain_ms, mc_phase0_vertices,
                       // mc_phase0_triangles
void benchModel();     // mesh_build_ms, mesh_faces
// mesh_hidden_faces_saved_ms, _cpu_ms: frames drawn with every face against the meshes drawn.
void benchHiddenFaces(const BenchWeigh& weigh);
// render_fps, video_fps, video_to_render: `frames` frames at 60 per second from startMs.
void benchVideo(int frames, uint64_t startMs);
// video_jobs_seconds, video_jobs, video_jobs_one_ms, video_jobs_ms, video_jobs_speedup:
// vantrel-render's video in parts against one process, with Mesa's shader cache as a user's runs
// have it unless `shaderCacheChosen` (MESA_SHADER_CACHE_DISABLE was set for the benchmark).
void benchVideoJobs(bool shaderCacheChosen);
// png_shot_sync_ms, png_shot_main_ms, png_shot_to_sync: shots of frames from startMs.
void benchShots(uint64_t startMs);
// One sample with its edges smoothed beside four: smoothed_psnr_db, one_sample_psnr_db,
// smoothed_frame_ms, smoothed_frame_cpu_ms, smoothing_cost_ms, smoothing_cost_cpu_ms,
// smoothed_to_floor, smoothed_cpu_to_floor; frames of the show from startMs, `frames` of them
// timed.
void benchSmoothing(int frames, uint64_t startMs);
// The edge smoothing's shares by pattern, fitted to four-sample frames of the show from 8 s to
// 2 minutes in, printed as the shader's table (platform/gfx/edge_smoothing.cpp).
void benchFitSmoothingShares();
